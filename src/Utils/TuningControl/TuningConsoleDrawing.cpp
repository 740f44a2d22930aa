// The tuning console's lines laid out: each line's texts queued into the text sink at their places, and its
// background rectangle filled at once.
#include "Utils/TuningControl/TuningConsoleDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using Style = TuningControl::CConsoleStyle;
using Rgba = TuningControl::CRgba;
using ValueKind = TuningControl::ValueKind;

using Sink = TuningControl::CTextSink;

int LineHeight(const Sink& text)
{
    return text.GetLineHeight();
}

int AddText(Sink& text, const std::string& s, float x, float y, const Rgba& c, float scale)
{
    return text.AddText(s, x, y, c, scale);
}

// The margins widen the rectangle on all four sides of the text, and each edge is then truncated
// to whole pixels. The bottom comes in as a float because callers add a scaled line height to it.
void FillBackground(Sink& text, const Style& style, int left, int top, int right, float bottom)
{
    if (!style.enableBackground) return;
    text.FillRect(int(float(left) - style.backgroundDisplX), int(float(top) - style.backgroundDisplY),
            int(float(right) + style.backgroundDisplX), int(bottom + style.backgroundDisplY), style.background);
}

// Lines further than the shown count from the cursor line are skipped.
bool InWindow(const Style& style, int line, int cursorLine)
{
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

// The colour of a console line, lit when the cursor is on it.
Rgba ActiveColor(const Rgba& color, const Style& style, bool active)
{
    if (!active) return color;
    Rgba lit;
    // Each channel is capped at full intensity: 0.8 plus an addition of 0.5 gives 1.0, not 1.3.
    lit.r = std::min(1.0f, color.r + style.activeAdd.r);
    lit.g = std::min(1.0f, color.g + style.activeAdd.g);
    lit.b = std::min(1.0f, color.b + style.activeAdd.b);
    // The alpha is set rather than added, so a lit line is opaque even when its base colour is
    // translucent.
    lit.a = 1.0f;
    return lit;
}

// Queues the prefix and the name of a tree line at its depth, placed relative to
// the cursor line, over their background; returns their width.
int DrawNameLine(Sink& text, const Style& style, int line, int depth, const std::string& prefix,
        const std::string& name, const Rgba& color, int cursorLine)
{
    const int h = LineHeight(text);
    const LinePlace at = Place(style, h, line, depth, cursorLine);
    int width = AddText(text, prefix, float(at.x), float(at.y), color, style.fontScale);
    // The width AddText returned for the prefix is the offset of the name, so the two join without
    // a gap.
    width += AddText(text, name, float(at.x + width), float(at.y), color, style.fontScale);
    FillBackground(text, style, at.x, at.y, at.x + width, float(at.y) + float(h) * style.fontScale);
    return width;
}

// The console draws the tree by walking it: every visible node has one line,
// an open branch its children's lines after it, an open array leaf one line
// per value.
class ConsolePainter {
public:
    ConsolePainter(Sink& text, const Style& style, int cursorLine, bool details)
        : m_text(text), m_style(style), m_h(LineHeight(text)), m_cursorLine(cursorLine), m_details(details)
    { }

    // Being outside the window skips only the branch's own text, not the walk: a branch scrolled
    // off the top can still have children within the window.
    void Branch(TuningControl::CBranch& branch, int line, int depth, const std::string& name)
    {
        if (!branch.IsVisible()) return;
        if (InWindow(m_style, line, m_cursorLine))
            DrawNameLine(m_text, m_style, line, depth, branch.IsOpen() ? "- " : "+ ", name,
                    ActiveColor(m_style.branches, m_style, branch.IsActive()), m_cursorLine);
        if (!branch.IsOpen()) return;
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

    // A plain leaf is one row of name, value and details. An array leaf has a header row of name
    // and details, then one indented row per value while it is open.
    void Leaf(TuningControl::CLeaf& leaf, int line, int depth, const std::string& name)
    {
        if (!leaf.IsVisible()) return;
        const Style& s = m_style;
        const LinePlace at = Place(s, m_h, line, depth, m_cursorLine);
        const float lineBottom = float(at.y) + float(m_h) * s.fontScale;
        if (!leaf.IsArray()) {
            if (!InWindow(s, line, m_cursorLine)) return;
            // CLeaf::GetLine reports element 0 for a plain leaf, and MoveCursor passes that on as
            // the selection, so 0 here means the row itself.
            const bool active = leaf.IsActive() && leaf.GetSelected() == 0;
            int x = at.x
                    + DrawNameLine(m_text, s, line, depth, "", name, ActiveColor(s.leaves, s, active), m_cursorLine);
            x += AddText(m_text, " = ", float(x), float(at.y), ActiveColor(s.leaves, s, active), s.fontScale);
            x += AddText(m_text, leaf.GetValue(0).FormatValue(), float(x), float(at.y),
                    ActiveColor(s.values, s, active), s.fontScale);
            x += AddText(m_text, " ", float(x), float(at.y), s.leaves, s.fontScale);
            x += leaf.DrawDetails(m_text, s, float(x), float(at.y), m_details && active, active);
            // By now x is the end of the last text queued, so this rectangle spans name, value and
            // details.
            FillBackground(m_text, s, at.x, at.y, x, lineBottom);
            return;
        }

        if (InWindow(s, line, m_cursorLine)) {
            // The header row of an array is selected as -1, since 0 already stands for its first
            // value.
            const bool active = leaf.IsActive() && leaf.GetSelected() == -1;
            int x = at.x
                    + DrawNameLine(m_text, s, line, depth, leaf.IsOpen() ? "- " : "+ ", name,
                            ActiveColor(s.leaves, s, active), m_cursorLine);
            x += AddText(m_text, " ", float(x), float(at.y), s.leaves, s.fontScale);
            x += leaf.DrawDetails(m_text, s, float(x), float(at.y), m_details && active, active);
            FillBackground(m_text, s, at.x, at.y, x, lineBottom);
        }
        if (!leaf.IsOpen()) return;
        const int step = int(float(m_h) * s.fontScale);
        for (int i = 0; i < leaf.GetValueCount(); ++i) {
            if (!InWindow(s, line + 1 + i, m_cursorLine)) continue;
            const bool active = leaf.IsActive() && leaf.GetSelected() == i;
            // The header's place serves as the origin even when the header row was outside the
            // window and not drawn.
            const int ex = at.x + s.tabShift, ey = at.y + (i + 1) * step;
            const Rgba names = ActiveColor(s.leaves, s, active);
            int x = ex;
            x += AddText(m_text, "[", float(x), float(ey), names, s.fontScale);
            x += AddText(m_text, std::to_string(i), float(x), float(ey), names, s.fontScale);
            x += AddText(m_text, "] = ", float(x), float(ey), names, s.fontScale);
            x += AddText(m_text, leaf.GetValue(i).FormatValue(), float(x), float(ey), ActiveColor(s.values, s, active),
                    s.fontScale);
            FillBackground(m_text, s, ex, ey, x, float(ey) + float(m_h) * s.fontScale);
        }
    }

private:
    Sink& m_text;
    const Style& m_style;
    int m_h;
    int m_cursorLine;
    bool m_details;
};

} // namespace

namespace TuningConsoleDrawing {

void DrawNode(TuningControl::CNode& node, Sink& text, const Style& style, int line, int depth,
        const std::string& name, int cursorLine, bool details)
{
    // The painter keeps references to the sink and the style, so it lives only for this one walk.
    ConsolePainter painter(text, style, cursorLine, details);
    // The casts are unchecked and rely on GetType matching the real class of the node.
    if (node.GetType() == TuningControl::CNode::BranchType)
        painter.Branch(static_cast<TuningControl::CBranch&>(node), line, depth, name);
    else
        painter.Leaf(static_cast<TuningControl::CLeaf&>(node), line, depth, name);
}

} // namespace TuningConsoleDrawing

// Returns the width queued, so the caller can move its x along; a Bool leaf queues nothing and
// returns 0. The full form gives the step and, if there is a limit, the range: step exponent -1
// with minimum 0 and no maximum reads like "(0.1 [0 - ..])", with digits as FormatValue writes
// them. Otherwise it is "(..)".
int TuningControl::CLeaf::DrawDetails(
        Sink& text, const CConsoleStyle& style, float x, float y, bool full, bool active) const
{
    const CFormat& format = GetFormat();
    if (format.kind == ValueKind::Bool) return 0;
    // A temporary value carrying the leaf's format makes the step and limits read in the same
    // style as the leaf's values.
    auto show = [&](float v) { return CValue(v, &format, false).FormatValue(); };
    std::string details = "(";
    if (full) {
        details += show(std::pow(10.0f, float(format.stepExponent)));
        if (format.hasMinimum || format.hasMaximum)
            details += " [" + (format.hasMinimum ? show(format.minimum) : std::string("..")) + " - "
                    + (format.hasMaximum ? show(format.maximum) : std::string("..")) + "]";
    } else {
        details += "..";
    }
    details += ")";
    return AddText(text, details, x, y, ActiveColor(style.details, style, active), style.fontScale);
}

void TuningControl::DrawHeader(Sink& text, const CConsoleStyle& style)
{
    const int h = LineHeight(text);
    const float s = style.fontScale;
    const int x = int(style.posX);
    // The header starts two rows above the topmost row of the window, which leaves one row empty
    // between them. With a count of 5, line height 16, scale 1 and posY 200, the header is at 200
    // - 7 * 16 = 88 and the first tree row at 200 - 5 * 16 = 120.
    const int y = int(float((-2 - style.showedParametersDispl) * h) * s + style.posY);
    int end = x + AddText(text, GetCursorPath(), float(x), float(y), style.path, s);
    const std::string& filter = GetFilter().GetText();
    if (!filter.empty()) end += AddText(text, " (" + filter + ")", float(end), float(y), style.filter, s);
    FillBackground(text, style, x, y, end, float(y) + float(h) * s);
}

void TuningControl::Draw(Sink& text, const CConsoleStyle& style)
{
    DrawHeader(text, style);
    TuningConsoleDrawing::DrawNode(GetRoot(), text, style, 0, 0, " --------", GetCursorLine(), GetShowDetails());
}
