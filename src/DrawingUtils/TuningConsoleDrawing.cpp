// Drawing of the tuning console: the header with the cursor path and filter,
// and a window of tree lines around the cursor line, each line's texts queued
// into a text list and its background rectangle filled at once.

#include "Utils/TuningControl/TuningControl.h"

#include "Graphics/CachedText.h"
#include "Graphics/Font.h"
#include "Graphics/PackedFont.h"

#include <cmath>
#include <cstdlib>

namespace {

using Style = TuningControl::CConsoleStyle;
using Rgba = TuningControl::CRgba;

// A list without a font gives 0; Place then puts the lines on top of each other at posY.
int LineHeight(const CachedText& text)
{
    return text.GetFont() ? text.GetFont()->GetLineHeight() : 0;
}

// Returns the width CachedText reports for the queued string. Callers add it to their x, so the
// pieces of a line follow one another.
int AddText(CachedText& text, const std::string& s, float x, float y, const Rgba& c, float scale)
{
    const float position[2] = {x, y};
    const float color[4] = {c.r, c.g, c.b, c.a};
    return text.AddText(s, position, color, scale);
}

// Grows the text's rectangle by the style's margins on all four sides. It is drawn at once while
// the texts wait in their list, so the texts drawn later come out on top of it.
void FillBackground(const Style& style, int left, int top, int right, float bottom)
{
    if (!style.enableBackground) return;
    Font::DrawRect(nullptr, int(float(left) - style.backgroundDisplX), int(float(top) - style.backgroundDisplY),
            int(float(right) + style.backgroundDisplX), int(bottom + style.backgroundDisplY), style.background.r,
            style.background.g, style.background.b, style.background.a);
}

// Lines further than the shown count from the cursor line are skipped.
bool InWindow(const Style& style, int line, int cursorLine)
{
    // Both ends count: a displacement of 10 lets through at most 21 lines, ten above the cursor
    // line, the cursor line itself and ten below.
    return std::abs(line - cursorLine) <= style.showedParametersDispl;
}

struct LinePlace {
    int x, y;
};

LinePlace Place(const Style& style, int lineHeight, int line, int depth, int cursorLine)
{
    return {int(float(style.tabShift * depth) + style.posX),
            int(float(line - cursorLine) * float(lineHeight) * style.fontScale + style.posY)};
}

// The console draws the tree by walking it: every visible node has one line,
// an open branch its children's lines after it, an open array leaf one line
// per value.
class ConsolePainter {
public:
    // Keeps references to the list and the style, so both must outlive the painter. The line
    // height is read once here and serves the whole walk.
    ConsolePainter(CachedText& text, const Style& style, int cursorLine, bool details)
        : m_text(text), m_style(style), m_h(LineHeight(text)), m_cursorLine(cursorLine), m_details(details)
    { }

    // Draws the branch's own line, then walks its children depth first. A hidden branch returns
    // before its children, so its whole subtree stays undrawn.
    void Branch(TuningControl::CBranch& branch, int line, int depth, const std::string& name)
    {
        if (!branch.IsVisible()) return;
        if (InWindow(m_style, line, m_cursorLine))
            TuningControl::DrawNameLine(m_text, m_style, line, depth, branch.IsOpen() ? "- " : "+ ", name,
                    TuningControl::ActiveColor(m_style.branches, m_style, branch.IsActive()), m_cursorLine);
        // A branch outside the window still gets this far, because its children have other line
        // numbers and may fall inside.
        if (!branch.IsOpen()) return;
        // Starts at 1 because the branch's own line takes the first place. Each child then moves
        // the offset on by its GetLineCount, which must agree with the lines this walk gives that
        // child, or the siblings after it land on wrong rows.
        int offset = 1;
        for (auto& child : branch.GetBranches()) {
            Branch(child.second, line + offset, depth + 1, child.first);
            offset += child.second.GetLineCount();
        }
        for (auto& child : branch.GetLeaves()) {
            Leaf(child.second, line + offset, depth + 1, child.first);
            offset += child.second.GetLineCount();
        }
    }

    // Draws a single value as one line of name, value and details, and an array as a heading line
    // followed, when open, by one line per value. GetSelected tells which of these lines is lit: 0
    // for a single value, -1 for an array's heading, i for its value i.
    void Leaf(TuningControl::CLeaf& leaf, int line, int depth, const std::string& name)
    {
        if (!leaf.IsVisible()) return;
        const Style& s = m_style;
        // Worked out before any window test, since the rows of an open array are measured from the
        // heading even when the heading itself is out of view.
        const LinePlace at = Place(s, m_h, line, depth, m_cursorLine);
        const float lineBottom = float(at.y) + float(m_h) * s.fontScale;
        if (!leaf.IsArray()) {
            if (!InWindow(s, line, m_cursorLine)) return;
            const bool active = leaf.IsActive() && leaf.GetSelected() == 0;
            int x = at.x
                    + TuningControl::DrawNameLine(m_text, s, line, depth, "", name,
                            TuningControl::ActiveColor(s.leaves, s, active), m_cursorLine);
            x += AddText(
                    m_text, " = ", float(x), float(at.y), TuningControl::ActiveColor(s.leaves, s, active), s.fontScale);
            x += AddText(m_text, leaf.GetValue(0).FormatValue(), float(x), float(at.y),
                    TuningControl::ActiveColor(s.values, s, active), s.fontScale);
            x += AddText(m_text, " ", float(x), float(at.y), s.leaves, s.fontScale);
            x += leaf.DrawDetails(m_text, s, float(x), float(at.y), m_details && active, active);
            // Comes last because the right edge is known only once the widths of all the pieces
            // have been added up.
            FillBackground(s, at.x, at.y, x, lineBottom);
            return;
        }

        if (InWindow(s, line, m_cursorLine)) {
            const bool active = leaf.IsActive() && leaf.GetSelected() == -1;
            int x = at.x
                    + TuningControl::DrawNameLine(m_text, s, line, depth, leaf.IsOpen() ? "- " : "+ ", name,
                            TuningControl::ActiveColor(s.leaves, s, active), m_cursorLine);
            x += AddText(m_text, " ", float(x), float(at.y), s.leaves, s.fontScale);
            x += leaf.DrawDetails(m_text, s, float(x), float(at.y), m_details && active, active);
            FillBackground(s, at.x, at.y, x, lineBottom);
        }
        if (!leaf.IsOpen()) return;
        const int step = int(float(m_h) * s.fontScale);
        for (int i = 0; i < leaf.GetValueCount(); ++i) {
            // Each value has its own line number, the first being one below the heading. The loop
            // goes on rather than stopping, because the early values may lie above the window
            // while later ones are in it.
            if (!InWindow(s, line + 1 + i, m_cursorLine)) continue;
            const bool active = leaf.IsActive() && leaf.GetSelected() == i;
            // One tab further in than the heading and i + 1 steps below it: with the heading at y
            // 100 and a step of 16, value 2 is drawn at y 148.
            const int ex = at.x + s.tabShift, ey = at.y + (i + 1) * step;
            const Rgba names = TuningControl::ActiveColor(s.leaves, s, active);
            int x = ex;
            x += AddText(m_text, "[", float(x), float(ey), names, s.fontScale);
            x += AddText(m_text, std::to_string(i), float(x), float(ey), names, s.fontScale);
            x += AddText(m_text, "] = ", float(x), float(ey), names, s.fontScale);
            x += AddText(m_text, leaf.GetValue(i).FormatValue(), float(x), float(ey),
                    TuningControl::ActiveColor(s.values, s, active), s.fontScale);
            FillBackground(s, ex, ey, x, float(ey) + float(m_h) * s.fontScale);
        }
    }

private:
    CachedText& m_text;
    const Style& m_style;
    int m_h;
    int m_cursorLine;
    bool m_details;
};

} // namespace

// Brightens a colour by the style's activeAdd, holding each channel to 1: 0.8 plus 0.4 gives 1. A
// lit colour is fully opaque whatever alpha came in; an inactive one is returned unchanged, alpha
// included.
TuningControl::CRgba TuningControl::ActiveColor(const CRgba& color, const CConsoleStyle& style, bool active)
{
    if (!active) return color;
    CRgba lit;
    lit.r = std::min(1.0f, color.r + style.activeAdd.r);
    lit.g = std::min(1.0f, color.g + style.activeAdd.g);
    lit.b = std::min(1.0f, color.b + style.activeAdd.b);
    lit.a = 1.0f;
    return lit;
}

// Queues prefix and name as two texts, the name starting where the prefix ends, and returns their
// joint width so that Leaf can go on along the same line. The background filled here reaches only
// to the end of the name.
int TuningControl::DrawNameLine(CachedText& text, const CConsoleStyle& style, int line, int depth,
        const std::string& prefix, const std::string& name, const CRgba& color, int cursorLine)
{
    const int h = LineHeight(text);
    const LinePlace at = Place(style, h, line, depth, cursorLine);
    int width = AddText(text, prefix, float(at.x), float(at.y), color, style.fontScale);
    width += AddText(text, name, float(at.x + width), float(at.y), color, style.fontScale);
    FillBackground(style, at.x, at.y, at.x + width, float(at.y) + float(h) * style.fontScale);
    return width;
}

// Adds the bracketed note after a value and returns its width. A Bool gets no note and returns 0,
// so the caller's x stays put.
int TuningControl::CLeaf::DrawDetails(
        CachedText& text, const CConsoleStyle& style, float x, float y, bool full, bool active) const
{
    if (m_Format.kind == ValueKind::Bool) return 0;
    // Formats the step and the limits with the leaf's own format, so they are written in the same
    // way as its values.
    auto show = [&](float v) { return CValue(v, &m_Format, false).FormatValue(); };
    std::string details = "(";
    if (full) {
        // The step is stored as a power of ten: exponent -1 means 0.1. The limits follow if at
        // least one is set, with \"..\" for the open side, so a minimum of 0 alone reads like
        // \"(0.1 [0 - ..])\", its digits depending on the format.
        details += show(std::pow(10.0f, float(m_Format.stepExponent)));
        if (m_Format.hasMinimum || m_Format.hasMaximum)
            details += " [" + (m_Format.hasMinimum ? show(m_Format.minimum) : std::string("..")) + " - "
                    + (m_Format.hasMaximum ? show(m_Format.maximum) : std::string("..")) + "]";
    } else {
        details += "..";
    }
    details += ")";
    return AddText(text, details, x, y, ActiveColor(style.details, style, active), style.fontScale);
}

void TuningControl::DrawHeader(CachedText& text, const CConsoleStyle& style)
{
    const int h = LineHeight(text);
    const float s = style.fontScale;
    const int x = int(style.posX);
    const int y = int(float((-2 - style.showedParametersDispl) * h) * s + style.posY);
    int end = x + AddText(text, m_strCursorPath, float(x), float(y), style.path, s);
    if (!m_pFilter->GetText().empty())
        end += AddText(text, " (" + m_pFilter->GetText() + ")", float(end), float(y), style.filter, s);
    FillBackground(style, x, y, end, float(y) + float(h) * s);
}

// Starts the walk at this node. GetType decides the cast, so it must match the object's real
// class. Deeper nodes are reached inside the painter and do not come back through here.
void TuningControl::CNode::Draw(CachedText& text, const CConsoleStyle& style, int line, int depth,
        const std::string& name, int cursorLine, bool details)
{
    ConsolePainter painter(text, style, cursorLine, details);
    if (GetType() == BranchType)
        painter.Branch(static_cast<CBranch&>(*this), line, depth, name);
    else
        painter.Leaf(static_cast<CLeaf&>(*this), line, depth, name);
}

void TuningControl::Draw(CachedText& text, const CConsoleStyle& style)
{
    DrawHeader(text, style);
    m_pRoot->Draw(text, style, 0, 0, " --------", m_nCursorLine, m_bShowDetails);
}
