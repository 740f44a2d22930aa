// Whether other programs' windows hide the wallpaper as a user sees it: which
// top-level windows count, how much of a monitor they cover together, a
// maximised one, and the walk over the desktop's windows that decides it. Every
// window a user sees counts, focused or not, click-through or not: a small
// window in front of a full-screen one leaves the monitor covered. Only a
// click-through window whose alpha is per pixel is taken for an overlay.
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
    bool fullyTransparent = false; // layered at alpha 0, or an empty window region: there, but nothing of it is seen
    bool perPixelAlpha = false;    // layered and drawn with UpdateLayeredWindow: how much of it is seen can't be read
    bool clickThrough = false;     // the mouse goes through it (WS_EX_TRANSPARENT)
    std::string className;
};

// The share of a monitor that counts as covered.
constexpr double kCoveredShare = 0.95;
// The most windows that can matter a walk looks at (visible, with area on the wallpaper's monitors, another
// program's, not the shell's, neither cloaked nor minimised), far above a busy desktop's few hundred: a walk that
// reaches it judges the wallpaper not covered, so that it draws when in doubt rather than stays paused on what it
// could not see.
constexpr size_t kCoverWindowBudget = 2048;

// False for our own windows, the shell's desktop and taskbar windows, windows nobody sees, and click-through windows
// with per-pixel alpha (desktop clocks, meters, dimmers, game overlays: mostly clear, drawn over everything).
bool CountsAsCover(const CoverWindowFacts& window);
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
    size_t counted = 0;        // the windows that could matter, each charged to the budget
    bool budgetRanOut = false; // then the verdict is kOpen
};
// Walks the windows from the front until they cover the monitors or a maximised one hides its monitor; a walk that
// reaches the last window, or the budget, finds the wallpaper open.
CoverWalk WalkCover(ICoverDesktop& desktop, const std::vector<CoverMonitor>& monitors);
// The verdict of the deciding windows of an earlier walk as they are now: kOpen when they no longer decide alone
// (another window may still cover: only a walk tells).
CoverVerdict RecheckCover(
        ICoverDesktop& desktop, const std::vector<CoverMonitor>& monitors, const std::vector<HWND>& deciding);
// The monitors' seen rectangles.
std::vector<RECT> SeenRects(const std::vector<CoverMonitor>& monitors);
