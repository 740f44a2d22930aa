// The desktop's real windows and monitors for the cover check.
#include "D3DApplication/ScreensaverAppInclude/CoverDesktop.h"

#include <dwmapi.h>

namespace {

// The monitor whose physical rectangle holds the middle of a physical rectangle; null when none does.
const CoverMonitor* MonitorOfPhysical(const std::vector<CoverMonitor>& monitors, const RECT& physical)
{
    const POINT middle = {(physical.left + physical.right) / 2, (physical.top + physical.bottom) / 2};
    for (const CoverMonitor& monitor : monitors)
        if (PtInRect(&monitor.physical, middle)) return &monitor;
    return nullptr;
}

bool LiesOnMonitors(const RECT& rect, const std::vector<CoverMonitor>& monitors)
{
    for (const CoverMonitor& monitor : monitors) {
        RECT part;
        if (IntersectRect(&part, &rect, &monitor.seen)) return true;
    }
    return false;
}

BOOL CALLBACK AddMonitor(HMONITOR hMonitor, HDC, LPRECT pRect, LPARAM lParam)
{
    CoverMonitor monitor;
    monitor.seen = *pRect;
    monitor.physical = *pRect;
    MONITORINFOEXA info = {};
    info.cbSize = sizeof(info);
    DEVMODEA mode = {};
    mode.dmSize = sizeof(mode);
    if (GetMonitorInfoA(hMonitor, &info) && EnumDisplaySettingsA(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)
            && mode.dmPelsWidth > 0 && mode.dmPelsHeight > 0) {
        monitor.seen = info.rcMonitor;
        monitor.physical = {mode.dmPosition.x, mode.dmPosition.y, mode.dmPosition.x + static_cast<LONG>(mode.dmPelsWidth),
                mode.dmPosition.y + static_cast<LONG>(mode.dmPelsHeight)};
    }
    reinterpret_cast<std::vector<CoverMonitor>*>(lParam)->push_back(monitor);
    return TRUE;
}

BOOL CALLBACK AddWindow(HWND hWnd, LPARAM lParam)
{
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

class CSystemCoverDesktop : public ICoverDesktop {
public:
    std::vector<CoverMonitor> MonitorsUnder(HWND hWnd) override
    {
        std::vector<CoverMonitor> monitors;
        RECT rect = {};
        if (GetWindowRect(hWnd, &rect) && rect.right > rect.left && rect.bottom > rect.top)
            EnumDisplayMonitors(nullptr, &rect, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
        if (monitors.empty()) {
            const HMONITOR nearest = MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST);
            MONITORINFO info = {};
            info.cbSize = sizeof(info);
            if (GetMonitorInfoA(nearest, &info))
                AddMonitor(nearest, nullptr, &info.rcMonitor, reinterpret_cast<LPARAM>(&monitors));
        }
        return monitors;
    }

    std::vector<HWND> WindowsFromFront() override
    {
        std::vector<HWND> windows;
        EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&windows));
        return windows;
    }

    // Each question may cross to the window server: most top-level windows are hidden or lie off the monitors, and
    // they cost one or two.
    CoverWindowFacts FactsOf(HWND hWnd, const std::vector<CoverMonitor>& monitors) override
    {
        CoverWindowFacts facts;
        facts.visible = IsWindowVisible(hWnd) != FALSE;
        if (!facts.visible) return facts;
        RECT window = {};
        GetWindowRect(hWnd, &window);
        facts.rect = window;
        if (!LiesOnMonitors(window, monitors)) return facts;
        DWORD processId = 0;
        GetWindowThreadProcessId(hWnd, &processId);
        facts.ownProcess = processId == GetCurrentProcessId();
        facts.minimised = IsIconic(hWnd) != FALSE;
        if (facts.minimised) return facts;

        DWORD cloaked = 0;
        facts.cloaked = SUCCEEDED(DwmGetWindowAttribute(hWnd, DWMWA_CLOAKED, &cloaked, sizeof(cloaked))) && cloaked != 0;
        facts.maximised = IsZoomed(hWnd) != FALSE;
        char className[64] = {};
        GetClassNameA(hWnd, className, sizeof(className));
        facts.className = className;

        // The frame without its invisible borders, in physical pixels: brought into the monitors' coordinates.
        RECT frame = {};
        if (SUCCEEDED(DwmGetWindowAttribute(hWnd, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof(frame)))) {
            if (const CoverMonitor* monitor = MonitorOfPhysical(monitors, frame))
                facts.rect = PhysicalToSeen(frame, *monitor);
        }

        // Only what its region leaves of a window is drawn (the region lies in the window's own coordinates).
        RECT regionBox = {};
        switch (GetWindowRgnBox(hWnd, &regionBox)) {
        case NULLREGION: facts.fullyTransparent = true; break;
        case SIMPLEREGION:
        case COMPLEXREGION:
            OffsetRect(&regionBox, window.left, window.top);
            if (!IntersectRect(&facts.rect, &facts.rect, &regionBox)) facts.fullyTransparent = true;
            break;
        default: break; // no region: the whole window
        }
        const LONG_PTR exStyle = GetWindowLongPtrA(hWnd, GWL_EXSTYLE);
        if (exStyle & WS_EX_LAYERED) {
            BYTE alpha = 255;
            DWORD flags = 0;
            if (GetLayeredWindowAttributes(hWnd, nullptr, &alpha, &flags)) {
                // A layered window at alpha 0 is drawn invisibly, whether or not it takes the mouse.
                if ((flags & LWA_ALPHA) && alpha == 0) facts.fullyTransparent = true;
            } else {
                // Drawn with UpdateLayeredWindow: its alpha is per pixel and cannot be read.
                facts.perPixelAlpha = true;
            }
        }
        facts.clickThrough = (exStyle & WS_EX_TRANSPARENT) != 0;
        return facts;
    }
};

} // namespace

ICoverDesktop& GetSystemCoverDesktop()
{
    static CSystemCoverDesktop desktop;
    return desktop;
}
