/*
 * Collects debug lines, triangles, text and graphs from the running program and draws them
 * together in Render. The Draw functions break shapes into AddLine, AddTriangle and AddScreenLine
 * calls, which fill vertex lists; text waits in its own lists, and world-space text is projected
 * only when it is drawn. Printed lines share a running y position that SetPrintArea and Clear put
 * back to the top, and timed messages are printed through the same path during Render. Clear
 * empties the queued geometry and text but leaves graph values and timed messages alone. Immediate
 * text skips the queue and is drawn inside the call.
 */
#include "DrawingUtils/DebugInfo.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "DrawingUtils/DXUtilFrustum.h"
#include "Graphics/DXUtilDraw.h"
#include "Graphics/FontFiles.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TextColor.h"
#include "Utils/Log.h"
#include "Utils/StartupGlobals.h"
#include "Utils/VectorMath.h"

namespace {

typedef float FloatRgba[4];

void ToRgba(const D3DXCOLOR& color, FloatRgba& out)
{
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = color.a;
}

D3DCOLOR Pack(const D3DXCOLOR& color)
{
    return PackColor(color.r, color.g, color.b, color.a);
}

// Formats into one process-wide buffer, zeroed first, keeping at most
// CDebugInfo::FormatLimit characters.
std::string FormatInto(char (&buffer)[2048], const char* format, va_list args)
{
    std::memset(buffer, 0, sizeof(buffer));
    // The size includes the terminator, hence the + 1, and must stay within the buffer's 2048
    // bytes. Longer text is cut. The returned string is a copy, so the next call may overwrite the
    // buffer.
    std::vsnprintf(buffer, CDebugInfo::FormatLimit + 1, format, args);
    return buffer;
}

char g_PrintBuffer[2048];
char g_MessageBuffer[2048];

// The circle's axes: neither is normalised, so the drawn radius is the given
// one times the length of u.
void CircleAxes(const D3DXVECTOR3& normal, D3DXVECTOR3& u, D3DXVECTOR3& v)
{
    // A normal close to +z is crossed with the y axis instead, since its product with z would
    // shrink towards zero. For the normal (0, 0.6, 0.8) u is (0.6, 0, 0), so a radius of 10 is
    // drawn as 6.
    u = normal.z > 0.9f ? Cross(normal, D3DXVECTOR3(0, 1, 0)) : Cross(normal, D3DXVECTOR3(0, 0, 1));
    v = Cross(u, normal);
}

} // namespace

// Splits the text at line feeds and adds every piece at the same x, one lineStep further down.
// Empty pieces take up a line too: "a\n\nb" at y 10 with a step of 12 puts a at 10 and b at 34.
void AddTextLines(CachedText& list, const std::string& text, float x, float y, float lineStep, const float (&color)[4],
        float scale)
{
    size_t start = 0;
    for (int line = 0;; ++line) {
        const size_t end = text.find('\n', start);
        const float position[2] = {x, y + float(line) * lineStep};
        list.AddText(
                text.substr(start, end == std::string::npos ? std::string::npos : end - start), position, color, scale);
        // Tested after the piece is added, so the last one, which has no line feed behind it,
        // isn't lost.
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

namespace {

// Built first of the process-wide objects, so deleted last, after the log.
CStartupSingleton<CDebugInfo> g_DebugInfoSlot __attribute__((init_priority(kStartupOrderCore - 9)));

} // namespace

CDebugInfo* CDebugInfo::Instance()
{
    return g_DebugInfoSlot.GetOrCreate([] { return new CDebugInfo(); });
}

CDebugInfo::CDebugInfo() : m_pCache(CResourceManager::Instance()), m_Timer(1.0f, 0.0f, GetGlobalTimer())
{
    // The second font is tried only when the first is missing. If both are, an empty font stands
    // in, so the text lists still receive a valid pointer.
    m_Font = SharedFontFile("SmallFont.fnt");
    if (!m_Font) m_Font = SharedFontFile("NewFont.fnt");
    if (!m_Font) {
        LogPrintf(&MainLog, "CDebugInfo: FAILED to find any fonts\n");
        m_Font = std::make_shared<PackedFont>();
    }
    for (CachedText* list : {&m_QueuedText, &m_ImmediateText, &m_WorldText}) {
        // The lists get a bare pointer that carries no ownership; m_Font is what holds the font
        // for them.
        list->SetFont(m_Font.get());
        list->SetLinearFiltering(false);
    }
}

void CDebugInfo::Clear()
{
    m_Lines.Clear();
    m_ScreenLines.Clear();
    m_Triangles.Clear();
    m_QueuedText.Clear();
    m_WorldTexts.clear();
    m_PrintedLines.clear();
    // The next PrintLine starts at the top of the print area again. The widest line measured so
    // far is kept.
    m_nCurrentY = m_nConsoleY;
}

// Each line brings two vertices of its own and one index for each, using the position AddVertex
// returns. Nothing is shared between lines, so they can be added in any order.
void CDebugInfo::AddLine(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DXCOLOR& color)
{
    const D3DCOLOR c = Pack(color);
    m_Lines.AddIndex(DWORD(m_Lines.AddVertex({from.x, from.y, from.z, c})));
    m_Lines.AddIndex(DWORD(m_Lines.AddVertex({to.x, to.y, to.z, c})));
}

void CDebugInfo::AddTriangle(
        const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXCOLOR& color)
{
    const D3DCOLOR c = Pack(color);
    for (const D3DXVECTOR3* p : {&p0, &p1, &p2})
        m_Triangles.AddIndex(DWORD(m_Triangles.AddVertex({p->x, p->y, p->z, c})));
}

void CDebugInfo::AddScreenLine(const D3DXVECTOR2& from, const D3DXVECTOR2& to, const D3DXCOLOR& color)
{
    const D3DCOLOR c = Pack(color);
    // Screen lines are given in pixels already, so they carry depth 0 and a fourth coordinate of 1
    // in place of a world position.
    m_ScreenLines.AddIndex(DWORD(m_ScreenLines.AddVertex({from.x, from.y, 0.0f, 1.0f, c})));
    m_ScreenLines.AddIndex(DWORD(m_ScreenLines.AddVertex({to.x, to.y, 0.0f, 1.0f, c})));
}

void CDebugInfo::AddText3D(const D3DXVECTOR3& position, const std::string& text, const D3DXCOLOR& color, float scale)
{
    // Only stored here. FlushText3D projects the position while rendering, so the text follows the
    // view in force then, not the one at this call.
    m_WorldTexts.push_back({position, text, color, scale});
}

void CDebugInfo::AddGraphValue(const std::string& name, float value)
{
    // The first value under a new name creates its series. Values stay in order of arrival, which
    // DrawGraph relies on to find the newest at the end.
    m_Graphs[name].push_back(value);
}

void CDebugInfo::AddText(unsigned x, unsigned y, const std::string& text, const D3DXCOLOR& color, bool immediate)
{
    FloatRgba c;
    ToRgba(color, c);
    const float position[2] = {float(x), float(y)};
    if (!immediate) {
        m_QueuedText.AddText(text, position, c, 1.0f);
        return;
    }
    // Immediate text has a list of its own, so clearing and drawing it leaves the queued text
    // untouched.
    m_ImmediateText.Clear();
    m_ImmediateText.AddText(text, position, c, 1.0f);
    m_ImmediateText.Draw();
}

void CDebugInfo::AddTextAligned(unsigned x, unsigned y, float alignX, float alignY, const std::string& text,
        const D3DXCOLOR& color, bool immediate)
{
    FloatRgba c;
    ToRgba(color, c);
    const float position[2] = {float(x), float(y)};
    const float alignment[2] = {alignX, alignY};
    if (!immediate) {
        m_QueuedText.AddTextAligned(text, position, alignment, c, 1.0f);
        return;
    }
    m_ImmediateText.Clear();
    m_ImmediateText.AddTextAligned(text, position, alignment, c, 1.0f);
    m_ImmediateText.Draw();
}

int CDebugInfo::GetTextWidth(const std::string& text) const
{
    // Measured at scale 1, the scale at which AddText queues its text, so the width fits what is
    // drawn.
    return int(m_QueuedText.GetTextWidth(text, 1.0f));
}

void CDebugInfo::SetPrintArea(int x, int y, int lineHeight)
{
    m_nConsoleX = x;
    m_nConsoleY = y;
    m_nLineHeight = lineHeight;
    // Printing restarts at the new top. Lines queued earlier keep the positions they were given.
    m_nCurrentY = y;
}

// Queues the text at the current print position in white and moves the position down. From y 20
// with a line height of 12, two calls print at 20 and 32 and leave the position at 44, which
// Render uses as the lower end of the backdrop.
void CDebugInfo::PrintLine(const std::string& text)
{
    AddText(unsigned(m_nConsoleX), unsigned(m_nCurrentY), text, D3DXCOLOR(1, 1, 1, 1), false);
    m_nCurrentY += m_nLineHeight;
    // Render takes the backdrop's width from this maximum.
    m_nWidestLine = std::max(m_nWidestLine, GetTextWidth(text));
}

void CDebugInfo::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_PrintedLines.push_back(FormatInto(g_PrintBuffer, format, args));
    va_end(args);
}

void CDebugInfo::AddTimedMessage(float seconds, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Formatted once, now, so the arguments needn't outlive the call. UpdateTimedMessages counts
    // the seconds down and prints the text until they run out.
    m_TimedMessages.push_back({seconds, FormatInto(g_MessageBuffer, format, args)});
    va_end(args);
}

// --- Shapes -----------------------------------------------------------------------

void CDebugInfo::DrawDiamond(float size, const D3DXVECTOR3& c, const D3DXCOLOR& color)
{
    // A square of the given size in the xy plane with a tip above and below, twelve lines in all.
    // The tips lie three quarters of the size from the centre: size 2 gives corners at 1 and tips
    // at 1.5.
    const float h = size / 2;
    const D3DXVECTOR3 corners[4]
            = {{c.x - h, c.y - h, c.z}, {c.x - h, c.y + h, c.z}, {c.x + h, c.y + h, c.z}, {c.x + h, c.y - h, c.z}};
    for (int i = 0; i < 4; ++i) AddLine(corners[i], corners[(i + 1) % 4], color);
    const D3DXVECTOR3 upper(c.x, c.y, c.z + 1.5f * h), lower(c.x, c.y, c.z - 1.5f * h);
    for (const D3DXVECTOR3& corner : corners) AddLine(corner, upper, color);
    for (const D3DXVECTOR3& corner : corners) AddLine(corner, lower, color);
}

void CDebugInfo::DrawBox(
        const D3DXVECTOR3& c, const D3DXVECTOR3& size, const D3DXMATRIX& rotation, const D3DXCOLOR& color)
{
    const float x = size.x / 2, y = size.y / 2, z = size.z / 2;
    D3DXVECTOR3 corners[8]
            = {{-x, -y, z}, {-x, y, z}, {x, y, z}, {x, -y, z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {x, -y, -z}};
    for (D3DXVECTOR3& corner : corners) {
        // Transformed as a direction, which leaves out the matrix's translation; the position
        // comes from the centre added afterwards. A scale in the matrix would still change the
        // box.
        D3DXVec3TransformNormal(&corner, &corner, &rotation);
        corner += c;
    }
    DrawBoxCorners(corners, color);
}

// Corners 0 to 3 must run round one face and 4 to 7 round the opposite face in the same sense, so
// that corner i is joined to i + 4. DrawBox and FillBoxCorners both deliver this order; another
// one would draw diagonals.
void CDebugInfo::DrawBoxCorners(const D3DXVECTOR3 k[8], const D3DXCOLOR& color)
{
    static const int edges[12][2]
            = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {4, 0}, {5, 1}, {6, 2}, {7, 3}};
    for (const auto& edge : edges) AddLine(k[edge[0]], k[edge[1]], color);
}

void CDebugInfo::DrawAxisBox(float width, float height, const D3DXVECTOR3& centre, float depth, const D3DXCOLOR& color)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    DrawBox(centre, D3DXVECTOR3(width, height, depth), identity, color);
}

void CDebugInfo::DrawCube(float edge, const D3DXVECTOR3& centre, const D3DXCOLOR& color)
{
    DrawAxisBox(edge, edge, centre, edge, color);
}

// Builds the arrow from two flat shapes crossing at right angles along its direction, so it
// doesn't vanish when one of them is seen edge-on. Each has one head triangle and two shaft
// triangles. The head begins at the end point and reaches 2 * a beyond it: from x 0 to x 10 with a
// = 1, the tip is at 12. Both a and w are half widths.
void CDebugInfo::DrawArrow(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float a, float w, const D3DXCOLOR& color)
{
    const D3DXVECTOR3 d = Normalized(to - from);
    // A direction close to +z needs another helper axis, as its cross product with z would have
    // almost no length to normalise.
    const D3DXVECTOR3 u = Normalized(d.z < 0.99f ? Cross(d, D3DXVECTOR3(0, 0, 1)) : Cross(d, D3DXVECTOR3(0, 1, 0)));
    const D3DXVECTOR3 v = Normalized(Cross(d, u));
    const D3DXVECTOR3 tip = to + 2 * a * d;
    AddTriangle(tip, to + a * u, to - a * u, color);
    AddTriangle(to - a * v, to + a * v, tip, color);
    AddTriangle(from - w * u, from + w * u, to + w * u, color);
    AddTriangle(to + w * u, to - w * u, from - w * u, color);
    AddTriangle(from - w * v, from + w * v, to + w * v, color);
    AddTriangle(to + w * v, to - w * v, from - w * v, color);
}

void CDebugInfo::DrawCircle(float r, const D3DXVECTOR3& c, const D3DXVECTOR3& normal, const D3DXCOLOR& color)
{
    D3DXVECTOR3 u, v;
    CircleAxes(normal, u, v);
    // One fortieth of a full turn, so the 40 segments close the circle.
    const float step = 0.15707964f;
    float t = 0.0f;
    for (int i = 0; i < 40; ++i, t += step)
        AddLine(c + r * (std::cos(t) * u + std::sin(t) * v), c + r * (std::cos(t + step) * u + std::sin(t + step) * v),
                color);
}

// Three circles round the coordinate axes suggest the sphere. For these normals CircleAxes gives
// axes of length 1, so the radius is drawn exactly.
void CDebugInfo::DrawSphere(float radius, const D3DXVECTOR3& centre, const D3DXCOLOR& color)
{
    DrawCircle(radius, centre, D3DXVECTOR3(1, 0, 0), color);
    DrawCircle(radius, centre, D3DXVECTOR3(0, 1, 0), color);
    DrawCircle(radius, centre, D3DXVECTOR3(0, 0, 1), color);
}

void CDebugInfo::DrawGrid(
        float width, float height, const D3DXVECTOR3& c, int columns, int rows, const D3DXCOLOR& color)
{
    // A count below one draws nothing, which also keeps the divisions below from dividing by zero.
    if (columns < 1 || rows < 1) return;
    // One line more than there are columns, to include both borders: width 10 with 5 columns
    // centred on 0 gives lines at -5, -3, -1, 1, 3 and 5.
    for (int i = 0; i <= columns; ++i) {
        const float x = c.x + float(i) * width / float(columns) - width / 2;
        AddLine(D3DXVECTOR3(x, c.y + height / 2, c.z), D3DXVECTOR3(x, c.y - height / 2, c.z), color);
    }
    for (int j = 0; j <= rows; ++j) {
        const float y = c.y + float(j) * height / float(rows) - height / 2;
        AddLine(D3DXVECTOR3(c.x + width / 2, y, c.z), D3DXVECTOR3(c.x - width / 2, y, c.z), color);
    }
}

void CDebugInfo::DrawCone(const D3DXVECTOR3& c, const D3DXVECTOR3& d, float length, float r, const D3DXCOLOR& color)
{
    // The given point is the centre of the base, and the apex lies along d. As d isn't normalised
    // here, its length multiplies the cone's height.
    const D3DXVECTOR3 apex = c + length * d;
    const D3DXVECTOR3 u = Normalized(Cross(d, D3DXVECTOR3(0, 1, 0)));
    const D3DXVECTOR3 v = Normalized(Cross(u, d));
    D3DXVECTOR3 previous;
    // Twenty steps make a full turn, and the twenty-first point falls on the first again to close
    // the base ring.
    for (int i = 0; i <= 20; ++i) {
        const float t = float(i) * 0.31415927f;
        const D3DXVECTOR3 q = c + r * (std::cos(t) * u + std::sin(t) * v);
        // The first point has no predecessor to be joined to.
        if (i > 0) AddLine(previous, q, color);
        AddLine(apex, q, color);
        previous = q;
    }
}

void CDebugInfo::DrawCylinder(const D3DXVECTOR3& c, const D3DXVECTOR3& axis, float height, bool topSpokes,
        bool baseSpokes, const D3DXCOLOR& color, float r, float startAngle)
{
    // Axes, and with them the radius, follow the rule of CircleAxes. The axis isn't normalised
    // either, so the height is multiplied by its length.
    D3DXVECTOR3 u, v;
    CircleAxes(axis, u, v);
    const D3DXVECTOR3 lift = height * axis;
    const float step = 0.07853982f;
    float t = startAngle;
    // Eighty steps make a full turn from the start angle. Each adds a piece of both rings and one
    // side line, 240 lines in total, and every kind of spoke adds 80 more.
    for (int i = 0; i < 80; ++i, t += step) {
        const D3DXVECTOR3 p = c + r * (std::cos(t) * u + std::sin(t) * v);
        const D3DXVECTOR3 q = c + r * (std::cos(t + step) * u + std::sin(t + step) * v);
        AddLine(p, q, color);
        if (baseSpokes) AddLine(c, p, color);
        AddLine(p + lift, q + lift, color);
        if (topSpokes) AddLine(c + lift, p + lift, color);
        AddLine(p, p + lift, color);
    }
}

void CDebugInfo::DrawGraph(int x, int y, int width, int height, const std::string& name, float scale,
        const D3DXCOLOR& color, const D3DXCOLOR& frameColor)
{
    AddText(unsigned(x + 1), unsigned(y + 1), name, color, false);
    // The zero line of the graph, halfway down the inside of the frame. With y 100 and height 52
    // it is row 126, and a value of 10 at scale 2 is drawn from there up to row 106. Values aren't
    // limited to the frame.
    const float middle = float(y + 1 + (height - 2) / 2);
    // Looked up with find, so asking for an unknown name doesn't create an empty series; its label
    // and frame are still drawn.
    auto series = m_Graphs.find(name);
    if (series != m_Graphs.end()) {
        // The newest value at the right edge, older ones to its left.
        const std::vector<float>& values = series->second;
        int drawn = 0;
        // One column per value, leaving out the frame's two: at x 0 and width 100, the newest goes
        // to column 98 and the 98th newest to column 1. Older values aren't drawn.
        for (auto it = values.rbegin(); it != values.rend() && drawn < width - 2; ++it, ++drawn) {
            const float column = float(x + width - 2 - drawn);
            AddScreenLine(D3DXVECTOR2(column, middle), D3DXVECTOR2(column, middle - scale * *it), color);
        }
    }
    const float l = float(x), t = float(y), r = float(x + width), b = float(y + height);
    AddScreenLine(D3DXVECTOR2(l, t), D3DXVECTOR2(r, t), frameColor);
    AddScreenLine(D3DXVECTOR2(r, t), D3DXVECTOR2(r, b), frameColor);
    AddScreenLine(D3DXVECTOR2(r, b), D3DXVECTOR2(l, b), frameColor);
    AddScreenLine(D3DXVECTOR2(l, b), D3DXVECTOR2(l, t), frameColor);
}

// --- Drawing ----------------------------------------------------------------------

void CDebugInfo::SetLineStates()
{
    // A bound pixel shader would take the place of the texture stages set below. With lighting,
    // fog and blending off and only the diffuse colour selected, lines appear in exactly their
    // vertex colour.
    CResourceManager::Instance()->SetPixelShader(nullptr);
    m_pCache->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_pCache->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    m_pCache->SetRenderState(D3DRS_FOGENABLE, FALSE);
    m_pCache->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    m_pCache->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    m_pCache->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_pCache->SetRenderState(D3DRS_LASTPIXEL, TRUE);
    m_pCache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    m_pCache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_pCache->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_pCache->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    CResourceManager::Instance()->SetTexture(0, nullptr);
}

void CDebugInfo::UpdateTimedMessages()
{
    const float frameTime = float(m_Timer.GetFrameTime());
    for (auto it = m_TimedMessages.begin(); it != m_TimedMessages.end();) {
        // Time is taken off before the test, so a message of 0.5 seconds at 0.2 seconds a frame is
        // printed twice and removed in the third frame.
        it->remaining -= frameTime;
        if (it->remaining > 0.0f) {
            PrintLine(it->text);
            ++it;
        } else {
            // erase returns the entry after the removed one, so the loop must not advance here as
            // well.
            it = m_TimedMessages.erase(it);
        }
    }
}

void CDebugInfo::FlushText3D()
{
    // Rebuilt at every render, because the screen positions change with the camera. The entries
    // themselves stay until Clear.
    m_WorldText.Clear();
    for (const WorldText& entry : m_WorldTexts) {
        D3DXVECTOR3 screen;
        DXUtil::ProjectToScreen(&screen, entry.position);
        // Points behind the camera would otherwise be projected onto the screen, mirrored.
        if (screen.z <= 0.0f) continue;
        FloatRgba c;
        ToRgba(entry.color, c);
        // Positions are rounded down to whole pixels. The line step is the print area's line
        // height and doesn't grow with the entry's scale.
        AddTextLines(m_WorldText, entry.text, std::floor(screen.x), std::floor(screen.y), float(m_nLineHeight), c,
                entry.scale);
    }
    m_WorldText.Draw();
}

// Draws everything collected, in a fixed order: lines, screen lines, triangles, world text, the
// backdrop and the queued text on top. The cached states are saved first and put back at the end,
// so the caller's rendering isn't disturbed.
void CDebugInfo::Render()
{
    m_pCache->PushStates();
    if (!m_pDevice) m_pDevice = m_pCache->GetDevice();
    if (!m_pDevice) {
        // The early way out must also undo PushStates, or the saved states would no longer pair
        // up.
        m_pCache->PopStates();
        return;
    }
    SetLineStates();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Vertices are already in world space, so a world matrix left by the scene would move them.
    m_pCache->SetTransform(D3DTS_WORLD, &identity);

    m_pCache->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    m_Lines.Render();
    m_ScreenLines.Render();

    // The states are set again in full rather than relying on what the line drawing left. Unlike
    // the lines, triangles blend with their vertex alpha, and culling is off so that flat shapes
    // such as arrows show from both sides.
    CResourceManager::Instance()->SetPixelShader(nullptr);
    m_pCache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pCache->SetRenderState(D3DRS_FOGENABLE, FALSE);
    m_pCache->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    m_pCache->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    m_pCache->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_pCache->SetRenderState(D3DRS_LASTPIXEL, TRUE);
    m_pCache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_pCache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    m_pCache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_pCache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    m_pCache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    m_pCache->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_pCache->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    CResourceManager::Instance()->SetTexture(0, nullptr);
    CResourceManager::Instance()->SetTexture(1, nullptr);
    m_Triangles.Render();

    // Has to run before the backdrop and the queued text are drawn: it adds lines to that text and
    // moves the print position, which sets the backdrop's height.
    UpdateTimedMessages();
    FlushText3D();

    // An unmoved print position means that nothing was printed, and no backdrop is drawn.
    if (m_nCurrentY != m_nConsoleY) {
        const RECT backdrop = {m_nConsoleX - 5, m_nConsoleY - 5, m_nConsoleX + m_nWidestLine + 5, m_nCurrentY + 3};
        DXUtil::DrawTexturedRect(m_pDevice, backdrop, nullptr, 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, 0);
    }
    m_QueuedText.Draw();
    m_pCache->PopStates();
}

// Lists the four corners at lo.z, then the four at hi.z in the same turn, as DrawBoxCorners
// expects. Corner 0 is lo and corner 6 is hi: for (0, 0, 0) and (1, 2, 3), corner 5 is (1, 0, 3).
void FillBoxCorners(D3DXVECTOR3 corners[8], const D3DXVECTOR3& lo, const D3DXVECTOR3& hi)
{
    const float zs[2] = {lo.z, hi.z};
    for (int face = 0; face < 2; ++face) {
        D3DXVECTOR3* c = corners + face * 4;
        c[0] = D3DXVECTOR3(lo.x, lo.y, zs[face]);
        c[1] = D3DXVECTOR3(hi.x, lo.y, zs[face]);
        c[2] = D3DXVECTOR3(hi.x, hi.y, zs[face]);
        c[3] = D3DXVECTOR3(lo.x, hi.y, zs[face]);
    }
}
