// The debug overlay: its font from the current folder, console lines, timed
// messages, queued and immediate text, and the shapes it queues.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FontImageBuilder.h"
#include "DrawingUtils/DebugInfo.h"
#include "Graphics/ResourceManager.h"
#include "TextDevice.h"
#include "LogCapture.h"
#include "Utils/Timer.h"

namespace {

// The temporary stream is closed at the end of the statement, so the file is complete before an
// overlay opens it. Binary mode keeps Windows from expanding newline bytes inside the font data.
void WriteBytes(const char* path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& needle)
{
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Fixture for tests that construct overlays, which look for their font files in the current
// folder. That folder is state shared between tests, so the files are put into a known condition
// before each one and removed after it.
class DebugOverlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(TextDevice::Get(), nullptr);
        // SmallFont.fnt is preferred when both files exist, so one left behind would hide the font
        // written next. Removing a file that is not there merely returns an error, which is
        // ignored.
        std::remove("SmallFont.fnt");
        WriteBytes("NewFont.fnt", ReadRcData("NEWFONT.FNT"));
    }
    void TearDown() override
    {
        std::remove("SmallFont.fnt");
        std::remove("NewFont.fnt");
    }
};

} // namespace

TEST_F(DebugOverlay, FontComesFromTheCurrentFolderOrTheLogSaysThereIsNone)
{
    {
        // The capture starts before the overlay is built, because the constructor is what looks
        // for the font and logs the outcome.
        TestSupport::LogCapture log;
        CDebugInfo overlay;
        EXPECT_EQ(overlay.GetFont().GetLineHeight(), 43);
        EXPECT_NE(overlay.GetFont().GetTexture(), nullptr);
        EXPECT_FALSE(overlay.GetQueuedText().GetLinearFiltering());
        EXPECT_EQ(Count(log.Text(), "FAILED"), 0u);
    }
    {
        FontImageBuilder small;
        small.lineHeight = 7;
        small.glyphs = {{'A', 0, 0, 0, 0, 4, 4, 5}};
        // NewFont.fnt from SetUp is still in place here, so a line height of 7 rather than 43
        // proves which file wins.
        WriteBytes("SmallFont.fnt", small.Build());
        CDebugInfo overlay;
        EXPECT_EQ(overlay.GetFont().GetLineHeight(), 7);
    }
    std::remove("SmallFont.fnt");
    std::remove("NewFont.fnt");
    TestSupport::LogCapture log;
    CDebugInfo overlay;
    EXPECT_EQ(Count(log.Text(), "CDebugInfo: FAILED to find any fonts\n"), 1u);
    EXPECT_FALSE(overlay.GetFont().HasGlyphs());
    overlay.PrintLine("still works"); // lays out nothing, but keeps counting lines
    EXPECT_EQ(overlay.GetQueuedText().GetItems().size(), 1u);
}

TEST_F(DebugOverlay, PrintedLinesStackInTheConsoleArea)
{
    CDebugInfo overlay;
    // Arguments are left, top and line step. The lines land at y = 10 and 10 + 9 = 19, each plus
    // the half pixel, and the next one would go to 28.
    overlay.SetPrintArea(500, 10, 9);
    overlay.PrintLine("one");
    overlay.PrintLine("three");
    const std::vector<CachedText::Item>& items = overlay.GetQueuedText().GetItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FLOAT_EQ(items[0].x, 500.5f);
    EXPECT_FLOAT_EQ(items[0].y, 10.5f);
    EXPECT_FLOAT_EQ(items[1].y, 19.5f);
    EXPECT_EQ(overlay.GetCurrentY(), 28);
    EXPECT_EQ(overlay.GetWidestLine(), overlay.GetTextWidth("three"));
    EXPECT_GT(overlay.GetWidestLine(), overlay.GetTextWidth("one"));

    overlay.Printf("Object: %s", "Oak01");
    overlay.Printf("%s", std::string(3000, 'x').c_str());
    // Only the Printf lines are kept in this list; the two earlier PrintLine calls went straight
    // to the queued text.
    ASSERT_EQ(overlay.GetPrintedLines().size(), 2u);
    EXPECT_EQ(overlay.GetPrintedLines()[0], "Object: Oak01");
    // Formatted text is cut at 2046 characters, so an overlong line is shortened instead of
    // rejected.
    EXPECT_EQ(overlay.GetPrintedLines()[1], std::string(2046, 'x'));

    overlay.Clear();
    EXPECT_EQ(overlay.GetCurrentY(), 10);
    EXPECT_TRUE(overlay.GetQueuedText().GetItems().empty());
    EXPECT_TRUE(overlay.GetPrintedLines().empty());
    // The widest line outlives Clear, unlike the position and the texts. The long Printf line has
    // not widened it either.
    EXPECT_EQ(overlay.GetWidestLine(), overlay.GetTextWidth("three"));
}

TEST_F(DebugOverlay, TimedMessagesShowUntilTheirTimeIsUsedUp)
{
    CDebugInfo overlay;
    overlay.SetPrintArea(0, 0, 10);
    // Each update uses up 0.02 of the 0.05 seconds: 0.03 remain after the first and 0.01 after the
    // second. The third exhausts the time, so the message is dropped without being shown again.
    GetGlobalTimer()->SetFrameTime(0.02f);
    overlay.AddTimedMessage(0.05f, "message %d", 7);
    // These are running totals, since nothing clears the queue between the updates: two showings
    // leave two items.
    const size_t shown[] = {1, 2, 2};
    const size_t kept[] = {1, 1, 0};
    for (int frame = 0; frame < 3; ++frame) {
        overlay.UpdateTimedMessages();
        EXPECT_EQ(overlay.GetQueuedText().GetItems().size(), shown[frame]) << frame;
        EXPECT_EQ(overlay.GetTimedMessageCount(), kept[frame]) << frame;
    }
    EXPECT_EQ(overlay.GetQueuedText().GetItems()[0].text, "message 7");
    // The timer is global, so its frame time is put back to zero for the tests that follow.
    GetGlobalTimer()->SetFrameTime(0.0f);
}

TEST_F(DebugOverlay, ImmediateTextIsDrawnAtOnceAndQueuedTextOnlyByRender)
{
    CDebugInfo overlay;
    // The console area is kept well away from the two texts below, so that each can be looked for
    // in a region of its own.
    overlay.SetPrintArea(300, 200, 20);
    TextDevice::BeginFrame(D3DCOLOR_XRGB(0, 0, 128));
    overlay.AddText(20, 20, "Immediate", D3DXCOLOR(1, 1, 1, 1), true);
    overlay.AddText(20, 100, "Queued", D3DXCOLOR(1, 1, 1, 1), false);
    TextDevice::EndFrame();
    // Counts the pixels with strong red in a half-open rectangle. The background is pure dark blue
    // with no red, so only the white text can contribute.
    auto brightIn = [](int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += ToRgb(TextDevice::Pixel(x, y)).r > 200;
        return n;
    };
    // The regions are 43 pixels tall, the line height of the font. More than 50 bright pixels
    // shows that text is there without tying the test to exact glyph shapes.
    EXPECT_GT(brightIn(20, 20, 200, 63), 50);
    EXPECT_EQ(brightIn(20, 100, 200, 143), 0);
    // Drawing at once does not remove the item from its list.
    EXPECT_TRUE(overlay.GetImmediateText().GetItems().size() == 1u);
    EXPECT_EQ(overlay.GetQueuedText().GetItems().size(), 1u);

    // Render draws the queued texts and a backdrop behind the printed lines.
    overlay.PrintLine("Printed");
    TextDevice::BeginFrame(D3DCOLOR_XRGB(0, 0, 128));
    // Queued text appears in this frame because Render runs between BeginFrame and EndFrame.
    overlay.Render();
    TextDevice::EndFrame();
    EXPECT_GT(brightIn(20, 100, 200, 143), 50);
    EXPECT_GT(brightIn(300, 200, 450, 243), 50);
    EXPECT_TRUE(ColorNear(TextDevice::Pixel(297, 197), {0, 0, 0}));   // backdrop margin
    EXPECT_TRUE(ColorNear(TextDevice::Pixel(600, 300), {0, 0, 128})); // untouched
}

TEST_F(DebugOverlay, ShapesQueueTheirLinesAndTriangles)
{
    // One shape and the number of vertices it should add to each of the three lists. The shape is
    // a plain function pointer, so the lambdas in the table cannot capture anything.
    struct Case {
        const char* name;
        void (*draw)(CDebugInfo&);
        int lineVertices, triangleVertices, screenLineVertices;
    };
    // Static, because a lambda without captures may use a static local but not an ordinary one.
    static D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const Case cases[] = {
            {"diamond", [](CDebugInfo& o) { o.DrawDiamond(2, D3DXVECTOR3(0, 0, 0), D3DXCOLOR(1, 1, 1, 1)); }, 24, 0, 0},
            {"box",
                    [](CDebugInfo& o) {
                        o.DrawBox({1, 2, 3}, {2, 4, 6}, identity, D3DXCOLOR(1, 1, 1, 1));
                    },
                    24, 0, 0},
            {"axis box",
                    [](CDebugInfo& o) {
                        o.DrawAxisBox(1, 2, {0, 0, 0}, 3, D3DXCOLOR(1, 1, 1, 1));
                    },
                    24, 0, 0},
            {"arrow",
                    [](CDebugInfo& o) {
                        // Six triangles: two for the head and four for the shaft.
                        o.DrawArrow({0, 0, 0}, {0, 0, 1}, 0.05f, 0.01f, D3DXCOLOR(1, 1, 1, 1));
                    },
                    0, 18, 0},
            {"circle",
                    [](CDebugInfo& o) {
                        // 40 segments with two vertices each.
                        o.DrawCircle(1, {0, 0, 0}, {0, 0, 1}, D3DXCOLOR(1, 1, 1, 1));
                    },
                    80, 0, 0},
            {"sphere",
                    [](CDebugInfo& o) {
                        // As many vertices as three circles: 3 * 80.
                        o.DrawSphere(1, {0, 0, 0}, D3DXCOLOR(1, 1, 1, 1));
                    },
                    240, 0, 0},
            {"cone",
                    [](CDebugInfo& o) {
                        o.DrawCone({0, 0, 0}, {0, 0, 1}, 2, 1, D3DXCOLOR(1, 1, 1, 1));
                    },
                    82, 0, 0},
            {"cylinder",
                    [](CDebugInfo& o) {
                        o.DrawCylinder({0, 0, 0}, {0, 0, 1}, 2, true, false, D3DXCOLOR(1, 1, 1, 1), 1, 0);
                    },
                    640, 0, 0},
            {"grid",
                    [](CDebugInfo& o) {
                        // 2 by 3 cells need 2 + 1 lines one way and 3 + 1 the other, so 7 lines
                        // and 14 vertices.
                        o.DrawGrid(4, 6, {0, 0, 0}, 2, 3, D3DXCOLOR(1, 1, 1, 1));
                    },
                    14, 0, 0},
            {"empty grid",
                    [](CDebugInfo& o) {
                        // Zero cells in one direction suppress the whole grid, including the lines
                        // of the other direction.
                        o.DrawGrid(4, 6, {0, 0, 0}, 0, 3, D3DXCOLOR(1, 1, 1, 1));
                    },
                    0, 0, 0},
            {"graph",
                    [](CDebugInfo& o) {
                        // Ten values are more than the graph can show. At width 6 it draws 6 - 2 =
                        // 4 of them, and with the four edges that makes 8 lines or 16 vertices.
                        for (int i = 0; i < 10; ++i) o.AddGraphValue("fps", float(i));
                        o.DrawGraph(0, 0, 6, 20, "fps", 1, D3DXCOLOR(1, 1, 1, 1), D3DXCOLOR(1, 0, 0, 1));
                    },
                    0, 0, 16}, // width - 2 newest values and the four edges
    };
    CDebugInfo overlay;
    for (const Case& k : cases) {
        // The overlay is shared by all cases, so whatever Clear left in a list would be added to
        // the next shape's counts.
        overlay.Clear();
        k.draw(overlay);
        EXPECT_EQ(overlay.GetLines().GetVertexCount(), k.lineVertices) << k.name;
        // Lines do not share vertices: each endpoint is stored anew and has one index, hence the
        // same number for both.
        EXPECT_EQ(overlay.GetLines().GetIndexCount(), k.lineVertices) << k.name;
        EXPECT_EQ(overlay.GetTriangles().GetVertexCount(), k.triangleVertices) << k.name;
        EXPECT_EQ(overlay.GetScreenLines().GetVertexCount(), k.screenLineVertices) << k.name;
    }
}

namespace {

// Keeps the order in which the vertices were queued, which the checks below rely on when they
// address points by index.
std::vector<D3DXVECTOR3> Points(const std::vector<SimpleMeshVertex>& vertices)
{
    std::vector<D3DXVECTOR3> points;
    for (const SimpleMeshVertex& v : vertices) points.push_back(D3DXVECTOR3(v.x, v.y, v.z));
    return points;
}

// Compares each axis with an absolute tolerance, which suits the small coordinates used here.
bool Near(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

} // namespace

TEST_F(DebugOverlay, ShapesPutTheirPointsWhereTheyBelong)
{
    CDebugInfo overlay;
    overlay.DrawDiamond(2, D3DXVECTOR3(0, 0, 0), D3DXCOLOR(1, 0, 0, 1));
    std::vector<D3DXVECTOR3> p = Points(overlay.GetLines().GetVertices());
    ASSERT_EQ(p.size(), 24u);
    // The middle square of a diamond of size 2, in the order its edges are drawn.
    const D3DXVECTOR3 square[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    // Vertices 0 to 7 are the four edges of the square, 8 to 15 run from its corners to the upper
    // tip and 16 to 23 to the lower one. The modulo closes the square: for i = 3 the edge ends at
    // corner 0.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Near(p[2 * i], square[i])) << i;
        EXPECT_TRUE(Near(p[2 * i + 1], square[(i + 1) % 4])) << i;
        EXPECT_TRUE(Near(p[8 + 2 * i], square[i]));
        EXPECT_TRUE(Near(p[8 + 2 * i + 1], D3DXVECTOR3(0, 0, 1.5f)));
        EXPECT_TRUE(Near(p[16 + 2 * i + 1], D3DXVECTOR3(0, 0, -1.5f)));
    }
    // Opaque red: the packed value holds alpha in the top byte, then red, green and blue.
    EXPECT_EQ(overlay.GetLines().GetVertices()[0].color, 0xFFFF0000u);

    // A cube of edge 10 about (5, 0, -5): its corners lie 5 away on every axis.
    overlay.Clear();
    overlay.DrawCube(10, D3DXVECTOR3(5, 0, -5), D3DXCOLOR(1, 1, 1, 1));
    p = Points(overlay.GetLines().GetVertices());
    ASSERT_EQ(p.size(), 24u);
    for (const D3DXVECTOR3& q : p) {
        // Exact comparison works because these are small whole numbers, which a float holds
        // without error.
        EXPECT_TRUE(q.x == 0 || q.x == 10);
        EXPECT_TRUE(q.y == -5 || q.y == 5);
        EXPECT_TRUE(q.z == -10 || q.z == 0);
    }

    // A box around (1, 2, 3) of size (2, 4, 6): every point is a corner of the
    // box from (0, 0, 0) to (2, 4, 6), and each of the 12 edges is one axis step.
    overlay.Clear();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    overlay.DrawBox(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(2, 4, 6), identity, D3DXCOLOR(1, 1, 1, 1));
    p = Points(overlay.GetLines().GetVertices());
    ASSERT_EQ(p.size(), 24u);
    // Every two vertices form one edge, so the loop advances by whole edges.
    for (size_t i = 0; i < p.size(); i += 2) {
        for (const D3DXVECTOR3& q : {p[i], p[i + 1]}) {
            EXPECT_TRUE(q.x == 0 || q.x == 2);
            EXPECT_TRUE(q.y == 0 || q.y == 4);
            EXPECT_TRUE(q.z == 0 || q.z == 6);
        }
        // Counts the axes on which the two ends differ. One means a true edge; zero would be a
        // point, two or three a diagonal.
        const int differing = (p[i].x != p[i + 1].x) + (p[i].y != p[i + 1].y) + (p[i].z != p[i + 1].z);
        EXPECT_EQ(differing, 1) << "edge " << i / 2;
    }

    // An arrow along z: the head's tip lies 2a beyond the end point.
    overlay.Clear();
    overlay.DrawArrow(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), 0.05f, 0.01f, D3DXCOLOR(1, 1, 1, 1));
    p = Points(overlay.GetTriangles().GetVertices());
    ASSERT_EQ(p.size(), 18u);
    // With a = 0.05 the tip is at 1 + 2 * 0.05 = 1.1. It is the first vertex of the first head
    // triangle and the last of the second.
    EXPECT_TRUE(Near(p[0], D3DXVECTOR3(0, 0, 1.1f)));
    EXPECT_TRUE(Near(p[5], D3DXVECTOR3(0, 0, 1.1f)));
    // The other four head vertices form its base, level with the end point and 0.05 away from the
    // axis.
    for (int k : {1, 2, 3, 4}) {
        EXPECT_NEAR(p[k].z, 1.0f, 1e-6f);
        EXPECT_NEAR(std::hypot(p[k].x, p[k].y), 0.05f, 1e-6f);
    }
    // The remaining twelve vertices belong to the shaft, which stays 0.01 from the axis along its
    // whole length.
    for (size_t k = 6; k < 18; ++k) EXPECT_NEAR(std::hypot(p[k].x, p[k].y), 0.01f, 1e-6f);
}

TEST_F(DebugOverlay, WorldTextStandsWhereItsPointProjectsAndNotBehindTheCamera)
{
    CResourceManager* rm = CResourceManager::Instance();
    // The resource manager is shared, so both transforms are copied by value here and put back
    // before the checks.
    const D3DXMATRIX savedView = *rm->GetTransform(D3DTS_VIEW);
    const D3DXMATRIX savedProjection = *rm->GetTransform(D3DTS_PROJECTION);
    D3DXMATRIX view, projection;
    D3DXMatrixIdentity(&view);
    // With an identity view the camera sits at the origin looking along +z. A vertical angle of 90
    // degrees makes the visible half height equal to the depth, so at z = 10 the view reaches 10
    // up and 10 times the aspect ratio to the side.
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, float(TextDevice::Width) / TextDevice::Height, 1.0f, 100.0f);
    rm->SetTransform(D3DTS_VIEW, &view);
    rm->SetTransform(D3DTS_PROJECTION, &projection);

    CDebugInfo overlay;
    overlay.SetPrintArea(0, 0, 17); // its line step
    overlay.AddText3D(D3DXVECTOR3(0, 0, 10), "ahead\nsecond", D3DXCOLOR(1, 1, 0, 1), 1.0f);
    // The projection divides by depth, so a point at z = -10 on the axis would also come out at
    // the screen centre, on top of "ahead". It has to be rejected by its depth, not by its screen
    // position.
    overlay.AddText3D(D3DXVECTOR3(0, 0, -10), "behind", D3DXCOLOR(1, 1, 1, 1), 1.0f);
    // Up and right at 45 degrees: the top right corner of the view.
    overlay.AddText3D(D3DXVECTOR3(10.0f * float(TextDevice::Width) / TextDevice::Height, 10, 10), "corner",
            D3DXCOLOR(1, 1, 1, 1), 1.0f);
    overlay.FlushText3D();
    // Restored before the assertions, because a failing ASSERT leaves the function at once and
    // would skip this.
    rm->SetTransform(D3DTS_VIEW, &savedView);
    rm->SetTransform(D3DTS_PROJECTION, &savedProjection);

    const std::vector<CachedText::Item>& items = overlay.GetWorldText().GetItems();
    // The newline splits the first text into two items, "behind" adds none and "corner" adds one.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "ahead");
    // One pixel of tolerance leaves room for the move to a pixel centre.
    EXPECT_NEAR(items[0].x, TextDevice::Width / 2.0f, 1.0f);
    EXPECT_NEAR(items[0].y, TextDevice::Height / 2.0f, 1.0f);
    EXPECT_EQ(items[1].text, "second");
    // Lines of a world text are spaced by the print area's step, and the half pixel cancels out in
    // the difference.
    EXPECT_FLOAT_EQ(items[1].y - items[0].y, 17.0f);
    EXPECT_FLOAT_EQ(items[0].color[2], 0.0f);
    EXPECT_EQ(items[2].text, "corner");
    EXPECT_NEAR(items[2].x, float(TextDevice::Width), 1.0f);
    EXPECT_NEAR(items[2].y, 0.0f, 1.0f);
}
