// The desktop as the wallpaper's cover check asks about it: the monitors under
// its window, the top-level windows from the front and what is known of each.
// The real implementation asks the window manager; tests stand in for it with
// a desktop of their own making.
#pragma once

#include "D3DApplication/ScreensaverAppInclude/WindowCoverage.h"

#include <windows.h>

#include <vector>

class ICoverDesktop {
public:
    virtual ~ICoverDesktop() = default;
    // The monitors the window's rectangle lies on (the nearest one when it has no area).
    virtual std::vector<CoverMonitor> MonitorsUnder(HWND window) = 0;
    // Every top-level window, from the front.
    virtual std::vector<HWND> WindowsFromFront() = 0;
    // What is known of one window. The cheap questions come first: a hidden window, or one with no area on the
    // monitors, is left with those answers alone.
    virtual CoverWindowFacts FactsOf(HWND window, const std::vector<CoverMonitor>& monitors) = 0;
};

// The process-wide implementation over the window manager.
ICoverDesktop& GetSystemCoverDesktop();
