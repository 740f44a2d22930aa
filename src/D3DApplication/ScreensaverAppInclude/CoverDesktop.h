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
    // Their rectangles as this process sees them (MonitorsUnder's seen ones), without the display modes, which cost
    // more to read: what tells a paused look that the screen changed.
    virtual std::vector<RECT> MonitorRectsUnder(HWND window) { return SeenRects(MonitorsUnder(window)); }
    // Every top-level window, from the front.
    virtual std::vector<HWND> WindowsFromFront() = 0;
    // The cheap questions, asked of every window: shown, minimised or maximised, its rectangle, whether it is ours.
    // They end at the first answer that leaves the window out (hidden, minimised, off the monitors).
    virtual CoverWindowFacts GlanceAt(HWND window, const std::vector<CoverMonitor>& monitors) = 0;
    // The costly questions, asked of a window the glance left in only when the walk needs them: its layering,
    // class, cloaking, frame and region, into the glance's facts. They end at the first answer that leaves it out.
    virtual void LookCloselyAt(HWND window, const std::vector<CoverMonitor>& monitors, CoverWindowFacts& facts) = 0;

    // What is known of one window: the glance, and the close look when the glance leaves it in.
    CoverWindowFacts FactsOf(HWND window, const std::vector<CoverMonitor>& monitors);
};

// The process-wide implementation over the window manager.
ICoverDesktop& GetSystemCoverDesktop();
