// Whether other programs' windows hide the wallpaper: which top-level windows
// count, how much of a monitor their rectangles cover together, and the
// desktop's real windows and monitors. Every window counts, focused or not: a
// small window in front of a full-screen one leaves the monitor covered.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What is known of one top-level window.
struct CoverWindowFacts {
    RECT rect = {};  // its visible bounds on the screen
    bool ownProcess = false;
    bool visible = false;
    bool minimised = false;
    bool cloaked = false;            // hidden by the window manager (another virtual desktop, a suspended app)
    bool clickThroughOverlay = false; // layered and transparent to the mouse: drawn over others, hides nothing
    std::string className;
};

// The share of a monitor that counts as covered.
constexpr double kCoveredShare = 0.95;

// False for our own windows, the shell's desktop and taskbar windows, and windows nobody sees.
bool CountsAsCover(const CoverWindowFacts& window);
// The share (0 to 1) of the monitor that the union of the rectangles covers.
double CoveredShare(const RECT& monitor, const std::vector<RECT>& windows);
// True when every monitor is covered by at least kCoveredShare; false without monitors.
bool AreMonitorsCovered(const std::vector<RECT>& monitors, const std::vector<RECT>& windows);

// The desktop as it is now: the rectangles of the top-level windows that count.
std::vector<RECT> CollectCoveringWindows();
// The monitors a window's rectangle lies on (the nearest one when it has no area).
std::vector<RECT> MonitorsUnder(HWND hWnd);
