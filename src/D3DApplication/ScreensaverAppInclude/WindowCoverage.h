// Whether other programs' windows hide the wallpaper as a user sees it: which
// top-level windows count, how much of a monitor they cover together, a
// maximised one, and the walk over the desktop's windows that decides it. Every
// window a user sees counts, focused or not, click-through or not: a small
// window in front of a full-screen one leaves the monitor covered. What the
// wallpaper shows through does not: a click-through window whose alpha is per
// pixel is taken for an overlay, one at a constant alpha below half never
// counts, and a colour-keyed one counts only by its window region.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A monitor in the coordinates this process sees (scaled when Windows does not take it for DPI aware) and in
// physical pixels (its display mode): the window manager's frame bounds are physical whatever the process.
struct CoverMonitor {
    RECT seen = {};
    RECT physical = {};
};

// What is known of one top-level window.
struct CoverWindowFacts {
    RECT rect = {}; // its visible bounds, in the monitors' seen coordinates
    bool ownProcess = false;
    bool visible = false;
    bool minimised = false;
    bool maximised = false;
    bool cloaked = false;          // hidden by the window manager (another virtual desktop, a suspended app)
    bool fullyTransparent = false; // an empty window region, or one off its frame: there, but nothing of it is seen
    bool perPixelAlpha = false;    // layered and drawn with UpdateLayeredWindow: how much of it is seen can't be read
    BYTE constantAlpha = 255;      // layered with a constant alpha (SetLayeredWindowAttributes' LWA_ALPHA)
    bool colourKeyed = false;      // layered with a colour key: only its region says where it draws
    bool clickThrough = false;     // the mouse goes through it (WS_EX_TRANSPARENT)
    bool hasRegion = false;        // a window region leaves only the parts below of it drawn
    std::vector<RECT> regionParts; // the region's rectangles on the monitors, within rect, in the same coordinates
    std::string className;
};

// The constant alpha below which a window lets most of what lies behind it through: the wallpaper is seen.
constexpr BYTE kSeeThroughAlpha = 128;

// The share of a monitor that counts as covered.
constexpr double kCoveredShare = 0.95;
// The most windows that can matter a walk looks at (visible, with area on the wallpaper's monitors, another
// program's, not minimised), far above a busy desktop's few hundred: a walk that
// reaches it judges the wallpaper not covered, so that it draws when in doubt rather than stays paused on what it
// could not see.
constexpr size_t kCoverWindowBudget = 2048;

// False for our own windows, the shell's desktop and taskbar windows, windows nobody sees, click-through windows
// with per-pixel alpha (desktop clocks, meters, game overlays: mostly clear, drawn over everything), windows at a
// constant alpha below kSeeThroughAlpha, click-through or not (dimmers: the wallpaper shows through them), and
// colour-keyed windows without a region (docks, widgets: where they draw can't be known cheaply).
bool CountsAsCover(const CoverWindowFacts& window);
// True when what the window's layering says is enough to leave it out, whatever else is known of it.
bool IsSeenThrough(const CoverWindowFacts& window);
// True for the classes of the shell's desktop layers and taskbars: they lie behind or beside the wallpaper.
bool IsShellClass(const std::string& className);
// True when the cheap questions leave the window in: visible, not minimised, another program's, with area.
bool MayCountAsCover(const CoverWindowFacts& glance);
// The rectangles the window draws: its region's parts, or its whole rectangle.
std::vector<RECT> DrawnRects(const CoverWindowFacts& window);
// A window region's rectangles as the cover takes them: each cut to the window's visible bounds and to the box round
// the monitors, those that touch no monitor dropped. Nothing is merged or moved: the cover's union counts exactly what
// the window draws on the monitors, at any count of rectangles and wherever a monitor's edge cuts the window.
std::vector<RECT> RegionPartsOnMonitors(
        const std::vector<RECT>& parts, const RECT& bounds, const std::vector<RECT>& monitors);
// The share (0 to 1) of the monitor that the union of the rectangles covers.
double CoveredShare(const RECT& monitor, const std::vector<RECT>& windows);
// True when every monitor is covered by at least kCoveredShare; false without monitors.
bool AreMonitorsCovered(const std::vector<RECT>& monitors, const std::vector<RECT>& windows);
// Physical pixels on a monitor in the coordinates the process sees that monitor in.
RECT PhysicalToSeen(const RECT& physical, const CoverMonitor& monitor);

enum class CoverVerdict {
    kOpen,      // some monitor shows the wallpaper
    kCovered,   // the counting windows together cover every monitor
    kMaximised, // every monitor is covered or holds another program's maximised window, whatever its taskbar leaves
};
CoverVerdict JudgeCover(const std::vector<RECT>& monitors, const std::vector<CoverWindowFacts>& windows);

class ICoverDesktop;

// What one walk over the desktop's windows found.
struct CoverWalk {
    CoverVerdict verdict = CoverVerdict::kOpen;
    // While covered: a few of the windows that decide it by themselves, which a later check looks at first.
    std::vector<HWND> deciding;
    size_t counted = 0;        // the windows that could matter at a glance, each charged to the budget
    bool budgetRanOut = false; // then the verdict is kOpen
    // The rectangles its unions took, each time it took one: each counted window's once, and the glanced ones of
    // the windows not looked at yet for each of a few reckonings of what they may still cover.
    size_t rectanglesReckoned = 0;
};
// Glances at every window (the cheap questions), then asks the costly ones, the largest windows first, only while
// the windows left in can still cover the monitors together; stops as soon as the windows that count cover them or
// a maximised one hides its monitor. A walk whose windows can't cover, or past the budget, finds the wallpaper open.
// The counted windows' union grows by each window's rectangles once: its cost follows what they draw, whatever their
// number.
CoverWalk WalkCover(ICoverDesktop& desktop, const std::vector<CoverMonitor>& monitors);
// The verdict of the deciding windows of an earlier walk as they are now: kOpen when they no longer decide alone
// (another window may still cover: only a walk tells).
CoverVerdict RecheckCover(
        ICoverDesktop& desktop, const std::vector<CoverMonitor>& monitors, const std::vector<HWND>& deciding);
// The monitors' seen rectangles.
std::vector<RECT> SeenRects(const std::vector<CoverMonitor>& monitors);
// True when both lists hold the same rectangles in the same order.
bool SameRects(const std::vector<RECT>& a, const std::vector<RECT>& b);
