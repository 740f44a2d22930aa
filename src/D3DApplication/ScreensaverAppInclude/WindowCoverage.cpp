// The cover test of the wallpaper: a filter on top-level windows, the union
// area of their rectangles on a monitor, and the enumeration of the real ones.
#include "D3DApplication/ScreensaverAppInclude/WindowCoverage.h"

#include <dwmapi.h>

#include <algorithm>
#include <cstring>
#include <utility>

bool CountsAsCover(const CoverWindowFacts& window)
{
    if (window.ownProcess || !window.visible || window.minimised || window.cloaked || window.clickThroughOverlay)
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

namespace {

CoverWindowFacts FactsOf(HWND hWnd)
{
    CoverWindowFacts facts;
    DWORD processId = 0;
    GetWindowThreadProcessId(hWnd, &processId);
    facts.ownProcess = processId == GetCurrentProcessId();
    facts.visible = IsWindowVisible(hWnd) != FALSE;
    facts.minimised = IsIconic(hWnd) != FALSE;
    if (facts.ownProcess || !facts.visible || facts.minimised) return facts;

    DWORD cloaked = 0;
    facts.cloaked = SUCCEEDED(DwmGetWindowAttribute(hWnd, DWMWA_CLOAKED, &cloaked, sizeof(cloaked))) && cloaked != 0;
    const LONG_PTR exStyle = GetWindowLongPtrA(hWnd, GWL_EXSTYLE);
    facts.clickThroughOverlay = (exStyle & WS_EX_LAYERED) && (exStyle & WS_EX_TRANSPARENT);
    char className[64] = {};
    GetClassNameA(hWnd, className, sizeof(className));
    facts.className = className;
    // Without the window manager's frame bounds, the window's own rectangle (its invisible borders included).
    if (FAILED(DwmGetWindowAttribute(hWnd, DWMWA_EXTENDED_FRAME_BOUNDS, &facts.rect, sizeof(facts.rect))))
        GetWindowRect(hWnd, &facts.rect);
    return facts;
}

BOOL CALLBACK AddCoveringWindow(HWND hWnd, LPARAM lParam)
{
    const CoverWindowFacts facts = FactsOf(hWnd);
    if (CountsAsCover(facts)) reinterpret_cast<std::vector<RECT>*>(lParam)->push_back(facts.rect);
    return TRUE;
}

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT pRect, LPARAM lParam)
{
    reinterpret_cast<std::vector<RECT>*>(lParam)->push_back(*pRect);
    return TRUE;
}

} // namespace

std::vector<RECT> CollectCoveringWindows()
{
    std::vector<RECT> windows;
    EnumWindows(AddCoveringWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<RECT> MonitorsUnder(HWND hWnd)
{
    std::vector<RECT> monitors;
    RECT rect = {};
    if (GetWindowRect(hWnd, &rect) && rect.right > rect.left && rect.bottom > rect.top)
        EnumDisplayMonitors(nullptr, &rect, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    if (monitors.empty()) {
        MONITORINFO info = {};
        info.cbSize = sizeof(info);
        if (GetMonitorInfoA(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &info)) monitors.push_back(info.rcMonitor);
    }
    return monitors;
}
