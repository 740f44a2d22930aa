// The desktop's real windows and monitors for the cover check.
#include "D3DApplication/ScreensaverAppInclude/CoverDesktop.h"

#include "D3DApplication/ScreensaverAppInclude/WindowRegionCache.h"

#include <dwmapi.h>

#include <vector>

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

BOOL CALLBACK AddMonitorRect(HMONITOR hMonitor, HDC, LPRECT pRect, LPARAM lParam)
{
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    reinterpret_cast<std::vector<RECT>*>(lParam)->push_back(GetMonitorInfoA(hMonitor, &info) ? info.rcMonitor : *pRect);
    return TRUE;
}

BOOL CALLBACK AddWindow(HWND hWnd, LPARAM lParam)
{
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

// Seconds from the performance counter: a region's read is timed to the microsecond.
double CounterSeconds()
{
    LARGE_INTEGER count = {}, frequency = {};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart > 0 ? static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart) : 0.0;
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

    std::vector<RECT> MonitorRectsUnder(HWND hWnd) override
    {
        std::vector<RECT> rects;
        RECT rect = {};
        if (GetWindowRect(hWnd, &rect) && rect.right > rect.left && rect.bottom > rect.top)
            EnumDisplayMonitors(nullptr, &rect, AddMonitorRect, reinterpret_cast<LPARAM>(&rects));
        if (rects.empty()) {
            const HMONITOR nearest = MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST);
            MONITORINFO info = {};
            info.cbSize = sizeof(info);
            if (GetMonitorInfoA(nearest, &info)) rects.push_back(info.rcMonitor);
        }
        return rects;
    }

    std::vector<HWND> WindowsFromFront() override
    {
        std::vector<HWND> windows;
        EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&windows));
        return windows;
    }

    // Under Wine each question about another program's window crosses to the window server: most top-level
    // windows are hidden or lie off the monitors, and they cost one or two.
    CoverWindowFacts GlanceAt(HWND hWnd, const std::vector<CoverMonitor>& monitors) override
    {
        CoverWindowFacts facts;
        // One read of the style answers three questions: a top-level window's parent, the desktop, is always shown.
        const LONG_PTR style = GetWindowLongPtrA(hWnd, GWL_STYLE);
        facts.visible = (style & WS_VISIBLE) != 0;
        facts.minimised = (style & WS_MINIMIZE) != 0;
        facts.maximised = (style & WS_MAXIMIZE) != 0;
        if (!facts.visible || facts.minimised) return facts;
        GetWindowRect(hWnd, &facts.rect);
        if (!LiesOnMonitors(facts.rect, monitors)) return facts;
        DWORD processId = 0;
        GetWindowThreadProcessId(hWnd, &processId);
        facts.ownProcess = processId == GetCurrentProcessId();
        return facts;
    }

    void LookCloselyAt(HWND hWnd, const std::vector<CoverMonitor>& monitors, CoverWindowFacts& facts) override
    {
        const RECT window = facts.rect; // the glance's, which the region's coordinates start from
        const LONG_PTR exStyle = GetWindowLongPtrA(hWnd, GWL_EXSTYLE);
        facts.clickThrough = (exStyle & WS_EX_TRANSPARENT) != 0;
        if (exStyle & WS_EX_LAYERED) {
            BYTE alpha = 255;
            DWORD flags = 0;
            if (GetLayeredWindowAttributes(hWnd, nullptr, &alpha, &flags)) {
                if (flags & LWA_ALPHA) facts.constantAlpha = alpha;
                facts.colourKeyed = (flags & LWA_COLORKEY) != 0;
            } else {
                // Drawn with UpdateLayeredWindow: its alpha is per pixel and cannot be read.
                facts.perPixelAlpha = true;
            }
            if (IsSeenThrough(facts)) return;
        }
        char className[64] = {};
        GetClassNameA(hWnd, className, sizeof(className));
        facts.className = className;
        if (IsShellClass(facts.className)) return;
        DWORD cloaked = 0;
        facts.cloaked = SUCCEEDED(DwmGetWindowAttribute(hWnd, DWMWA_CLOAKED, &cloaked, sizeof(cloaked))) && cloaked != 0;
        if (facts.cloaked) return;

        // The frame without its invisible borders, in physical pixels: brought into the monitors' coordinates.
        RECT frame = {};
        if (SUCCEEDED(DwmGetWindowAttribute(hWnd, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof(frame)))) {
            if (const CoverMonitor* monitor = MonitorOfPhysical(monitors, frame))
                facts.rect = PhysicalToSeen(frame, *monitor);
        }
        ReadRegion(hWnd, window, monitors, facts);
        // A window destroyed since the glance is nothing a user sees: no region reads as the whole window, and the
        // region kept from an earlier read as what it drew. Asked last, so that nothing this look read is of a
        // window gone by its end.
        if (!IsWindow(hWnd)) facts.visible = false;
    }

private:
    // Only what its region leaves of a window is drawn, and of that only what lies on the monitors; read again only
    // when the window or the monitors changed, or the read's spacing passed.
    void ReadRegion(HWND hWnd, const RECT& window, const std::vector<CoverMonitor>& monitors, CoverWindowFacts& facts)
    {
        const std::vector<RECT> seen = SeenRects(monitors);
        const WindowRegion& region = m_Regions.Look(
                hWnd, window, facts.rect, seen, [&] { return ReadRegionNow(hWnd, window, facts.rect, seen); });
        facts.hasRegion = region.kind == WindowRegion::Kind::kParts;
        facts.regionParts = region.parts;
        facts.fullyTransparent = region.kind == WindowRegion::Kind::kEmpty || (facts.hasRegion && region.parts.empty());
    }

    // The region as the window manager holds it now (in the window's own coordinates, from window's corner).
    static WindowRegion ReadRegionNow(HWND hWnd, const RECT& window, const RECT& visible, const std::vector<RECT>& seen)
    {
        WindowRegion read;
        const HRGN region = CreateRectRgn(0, 0, 0, 0);
        if (!region) return read;
        switch (GetWindowRgn(hWnd, region)) {
        case NULLREGION: read.kind = WindowRegion::Kind::kEmpty; break;
        case SIMPLEREGION:
        case COMPLEXREGION: {
            read.kind = WindowRegion::Kind::kParts;
            OffsetRgn(region, window.left, window.top);
            const std::vector<RECT> rects = RegionRects(region);
            read.rects = rects.size();
            read.parts = RegionPartsOnMonitors(rects, visible, seen);
            break;
        }
        default: break; // no region: the whole window (or no window: the look's end leaves it out)
        }
        DeleteObject(region);
        return read;
    }

    // Every rectangle of the region, however many (a rounded shape has one a row, scattered boxes one each): they
    // never overlap, so what the window draws is their sum, and the cover's union takes them as they are. Their
    // bounding box would count a ring or a scatter of snow as the whole window. None when the copy can't be read
    // (no memory for it): nothing known drawn, so the wallpaper draws.
    static std::vector<RECT> RegionRects(HRGN region)
    {
        const DWORD size = GetRegionData(region, 0, nullptr);
        if (size < sizeof(RGNDATAHEADER)) return {};
        std::vector<unsigned char> bytes(size);
        auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
        if (GetRegionData(region, size, data) != size) return {};
        const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
        return std::vector<RECT>(rects, rects + data->rdh.nCount);
    }

    CWindowRegionCache m_Regions {CounterSeconds};
};

} // namespace

ICoverDesktop& GetSystemCoverDesktop()
{
    static CSystemCoverDesktop desktop;
    return desktop;
}
