// The cover test of the wallpaper: a filter on top-level windows, the union
// area of their rectangles on a monitor, a maximised window's monitor, the
// DPI scaling of the window manager's frames, and the bounded walk over the
// real windows from the front.
#include "D3DApplication/ScreensaverAppInclude/WindowCoverage.h"

#include <dwmapi.h>

#include <algorithm>
#include <cstring>
#include <utility>

bool CountsAsCover(const CoverWindowFacts& window)
{
    if (window.ownProcess || !window.visible || window.minimised || window.cloaked || window.fullyTransparent)
        return false;
    // The desktop's own layers and the taskbars belong to the shell: they lie behind or beside the wallpaper.
    static const char* const kShellClasses[] = {"Progman", "WorkerW", "Shell_TrayWnd", "Shell_SecondaryTrayWnd"};
    for (const char* shellClass : kShellClasses)
        if (window.className == shellClass) return false;
    return window.rect.right > window.rect.left && window.rect.bottom > window.rect.top;
}

double CoveredShare(const RECT& monitor, const std::vector<RECT>& windows)
{
    const long long monitorArea
            = static_cast<long long>(monitor.right - monitor.left) * (monitor.bottom - monitor.top);
    if (monitorArea <= 0) return 0.0;

    std::vector<RECT> parts;
    std::vector<LONG> edges;
    for (const RECT& window : windows) {
        RECT part;
        if (!IntersectRect(&part, &window, &monitor)) continue;
        parts.push_back(part);
        edges.push_back(part.left);
        edges.push_back(part.right);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    // Strips between neighbouring vertical edges: in each, the union of the spans of the parts that cross it.
    long long covered = 0;
    std::vector<std::pair<LONG, LONG>> spans;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        spans.clear();
        for (const RECT& part : parts)
            if (part.left <= edges[i] && part.right >= edges[i + 1]) spans.emplace_back(part.top, part.bottom);
        std::sort(spans.begin(), spans.end());
        long long height = 0;
        LONG top = 0, bottom = 0;
        bool open = false;
        for (const auto& span : spans) {
            if (open && span.first <= bottom) {
                bottom = std::max(bottom, span.second);
                continue;
            }
            if (open) height += bottom - top;
            top = span.first;
            bottom = span.second;
            open = true;
        }
        if (open) height += bottom - top;
        covered += height * (edges[i + 1] - edges[i]);
    }
    return static_cast<double>(covered) / static_cast<double>(monitorArea);
}

bool AreMonitorsCovered(const std::vector<RECT>& monitors, const std::vector<RECT>& windows)
{
    if (monitors.empty()) return false;
    for (const RECT& monitor : monitors)
        if (CoveredShare(monitor, windows) < kCoveredShare) return false;
    return true;
}

RECT PhysicalToSeen(const RECT& physical, const CoverMonitor& monitor)
{
    const LONG physicalWidth = monitor.physical.right - monitor.physical.left;
    const LONG physicalHeight = monitor.physical.bottom - monitor.physical.top;
    if (physicalWidth <= 0 || physicalHeight <= 0) return physical;
    const LONG seenWidth = monitor.seen.right - monitor.seen.left;
    const LONG seenHeight = monitor.seen.bottom - monitor.seen.top;
    // Rounded outwards: a frame that fills the monitor still fills it after the scaling.
    const auto scale = [](LONG offset, LONG seenSize, LONG physicalSize, bool up) {
        const long long product = static_cast<long long>(offset) * seenSize;
        long long quotient = product / physicalSize;
        if (up && quotient * physicalSize < product) ++quotient;
        if (!up && quotient * physicalSize > product) --quotient;
        return static_cast<LONG>(quotient);
    };
    RECT seen;
    seen.left = monitor.seen.left + scale(physical.left - monitor.physical.left, seenWidth, physicalWidth, false);
    seen.top = monitor.seen.top + scale(physical.top - monitor.physical.top, seenHeight, physicalHeight, false);
    seen.right = monitor.seen.left + scale(physical.right - monitor.physical.left, seenWidth, physicalWidth, true);
    seen.bottom = monitor.seen.top + scale(physical.bottom - monitor.physical.top, seenHeight, physicalHeight, true);
    return seen;
}

CoverVerdict JudgeCover(const std::vector<RECT>& monitors, const std::vector<CoverWindowFacts>& windows)
{
    if (monitors.empty()) return CoverVerdict::kOpen;
    std::vector<RECT> rects;
    for (const CoverWindowFacts& window : windows)
        if (CountsAsCover(window)) rects.push_back(window.rect);
    bool byMaximised = false;
    for (const RECT& monitor : monitors) {
        if (CoveredShare(monitor, rects) >= kCoveredShare) continue;
        // A maximised window belongs to the monitor its middle lies on, as the window manager places it.
        const bool maximisedHere = std::any_of(windows.begin(), windows.end(), [&](const CoverWindowFacts& window) {
            const POINT middle = {(window.rect.left + window.rect.right) / 2, (window.rect.top + window.rect.bottom) / 2};
            return window.maximised && CountsAsCover(window) && PtInRect(&monitor, middle);
        });
        if (!maximisedHere) return CoverVerdict::kOpen;
        byMaximised = true;
    }
    return byMaximised ? CoverVerdict::kMaximised : CoverVerdict::kCovered;
}

namespace {

// The monitor whose physical rectangle holds the middle of a physical rectangle; null when none does.
const CoverMonitor* MonitorOfPhysical(const std::vector<CoverMonitor>& monitors, const RECT& physical)
{
    const POINT middle = {(physical.left + physical.right) / 2, (physical.top + physical.bottom) / 2};
    for (const CoverMonitor& monitor : monitors)
        if (PtInRect(&monitor.physical, middle)) return &monitor;
    return nullptr;
}

// Cheapest questions first: most top-level windows are hidden, and each question may cross to the window server.
CoverWindowFacts FactsOf(HWND hWnd, const std::vector<CoverMonitor>& monitors)
{
    CoverWindowFacts facts;
    facts.visible = IsWindowVisible(hWnd) != FALSE;
    if (!facts.visible) return facts;
    DWORD processId = 0;
    GetWindowThreadProcessId(hWnd, &processId);
    facts.ownProcess = processId == GetCurrentProcessId();
    facts.minimised = IsIconic(hWnd) != FALSE;
    if (facts.ownProcess || facts.minimised) return facts;

    DWORD cloaked = 0;
    facts.cloaked = SUCCEEDED(DwmGetWindowAttribute(hWnd, DWMWA_CLOAKED, &cloaked, sizeof(cloaked))) && cloaked != 0;
    facts.maximised = IsZoomed(hWnd) != FALSE;
    char className[64] = {};
    GetClassNameA(hWnd, className, sizeof(className));
    facts.className = className;

    RECT window = {};
    GetWindowRect(hWnd, &window);
    facts.rect = window;
    // The frame without its invisible borders, in physical pixels: brought into the monitors' coordinates.
    RECT frame = {};
    if (SUCCEEDED(DwmGetWindowAttribute(hWnd, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof(frame)))) {
        if (const CoverMonitor* monitor = MonitorOfPhysical(monitors, frame)) facts.rect = PhysicalToSeen(frame, *monitor);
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
    // A layered window at alpha 0 is drawn invisibly, whether or not it takes the mouse.
    if (GetWindowLongPtrA(hWnd, GWL_EXSTYLE) & WS_EX_LAYERED) {
        BYTE alpha = 255;
        DWORD flags = 0;
        if (GetLayeredWindowAttributes(hWnd, nullptr, &alpha, &flags) && (flags & LWA_ALPHA) && alpha == 0)
            facts.fullyTransparent = true;
    }
    return facts;
}

struct CoverWalk {
    const std::vector<CoverMonitor>* monitors;
    std::vector<RECT> seen;
    long long seenArea = 0;
    long long foundArea = 0; // the windows' areas on the monitors added up: never less than their union's
    size_t asked = 0;
    CoverWindows found;
};

long long AreaOn(const RECT& rect, const std::vector<RECT>& monitors)
{
    long long area = 0;
    for (const RECT& monitor : monitors) {
        RECT part;
        if (IntersectRect(&part, &rect, &monitor))
            area += static_cast<long long>(part.right - part.left) * (part.bottom - part.top);
    }
    return area;
}

BOOL CALLBACK AddCoverWindow(HWND hWnd, LPARAM lParam)
{
    auto& walk = *reinterpret_cast<CoverWalk*>(lParam);
    CoverWindowFacts facts = FactsOf(hWnd, *walk.monitors);
    if (!facts.visible) return TRUE;
    if (CountsAsCover(facts)) {
        walk.foundArea += AreaOn(facts.rect, walk.seen);
        const bool maximised = facts.maximised;
        walk.found.windows.push_back(std::move(facts));
        // From the front: once the windows so far hide the monitors, those behind change nothing. The union is
        // worked out only when their areas could cover the monitors or a maximised one came.
        const bool mayHide = maximised || walk.foundArea >= static_cast<long long>(kCoveredShare * walk.seenArea);
        if (mayHide && JudgeCover(walk.seen, walk.found.windows) != CoverVerdict::kOpen) return FALSE;
    }
    if (++walk.asked < kCoverWindowBudget) return TRUE;
    walk.found.complete = false;
    return FALSE;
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

} // namespace

CoverWindows CollectCoverWindows(const std::vector<CoverMonitor>& monitors)
{
    CoverWalk walk;
    walk.monitors = &monitors;
    walk.seen = SeenRects(monitors);
    for (const RECT& monitor : walk.seen)
        walk.seenArea += static_cast<long long>(monitor.right - monitor.left) * (monitor.bottom - monitor.top);
    EnumWindows(AddCoverWindow, reinterpret_cast<LPARAM>(&walk));
    return std::move(walk.found);
}

std::vector<CoverMonitor> MonitorsUnder(HWND hWnd)
{
    std::vector<CoverMonitor> monitors;
    RECT rect = {};
    if (GetWindowRect(hWnd, &rect) && rect.right > rect.left && rect.bottom > rect.top)
        EnumDisplayMonitors(nullptr, &rect, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    if (monitors.empty()) {
        const HMONITOR nearest = MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST);
        MONITORINFO info = {};
        info.cbSize = sizeof(info);
        if (GetMonitorInfoA(nearest, &info)) AddMonitor(nearest, nullptr, &info.rcMonitor, reinterpret_cast<LPARAM>(&monitors));
    }
    return monitors;
}

std::vector<RECT> SeenRects(const std::vector<CoverMonitor>& monitors)
{
    std::vector<RECT> rects;
    for (const CoverMonitor& monitor : monitors) rects.push_back(monitor.seen);
    return rects;
}
