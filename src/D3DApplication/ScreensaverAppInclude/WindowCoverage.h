// Whether other programs' windows hide the wallpaper as a user sees it: which
// top-level windows count, how much of a monitor they cover together, a
// maximised one, and the desktop's real windows and monitors. Every window a
// user sees counts, focused or not, click-through or not: a small window in
// front of a full-screen one leaves the monitor covered.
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
    std::string className;
};

// The share of a monitor that counts as covered.
constexpr double kCoveredShare = 0.95;
// The most visible windows a pass asks about, from the front (a hidden one costs a single question): a pass that
// reaches it without finding the monitors hidden has not seen the whole desktop and decides nothing.
constexpr size_t kCoverWindowBudget = 64;

// False for our own windows, the shell's desktop and taskbar windows, and windows nobody sees.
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

// The desktop as it is now: the top-level windows that count, from the front, until they hide the monitors or
// kCoverWindowBudget visible ones were asked about (then complete is false).
struct CoverWindows {
    std::vector<CoverWindowFacts> windows;
    bool complete = true;
};
CoverWindows CollectCoverWindows(const std::vector<CoverMonitor>& monitors);
// The monitors a window's rectangle lies on (the nearest one when it has no area).
std::vector<CoverMonitor> MonitorsUnder(HWND hWnd);
// The monitors' seen rectangles.
std::vector<RECT> SeenRects(const std::vector<CoverMonitor>& monitors);
