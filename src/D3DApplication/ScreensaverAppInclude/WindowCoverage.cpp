// The cover test of the wallpaper: a filter on top-level windows, the union
// area of their rectangles on a monitor, a maximised window's monitor, the
// DPI scaling of the window manager's frames, and the bounded walk over the
// desktop's windows from the front.
#include "D3DApplication/ScreensaverAppInclude/WindowCoverage.h"

#include "D3DApplication/ScreensaverAppInclude/CoverDesktop.h"

#include <algorithm>
#include <cstring>
#include <utility>

bool CountsAsCover(const CoverWindowFacts& window)
{
    if (window.ownProcess || !window.visible || window.minimised || window.cloaked || window.fullyTransparent)
        return false;
    if (window.perPixelAlpha && window.clickThrough) return false;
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

long long RectArea(const RECT& rect)
{
    return static_cast<long long>(rect.right - rect.left) * (rect.bottom - rect.top);
}

long long AreaOn(const RECT& rect, const std::vector<RECT>& monitors)
{
    long long area = 0;
    for (const RECT& monitor : monitors) {
        RECT part;
        if (IntersectRect(&part, &rect, &monitor)) area += RectArea(part);
    }
    return area;
}

// The area of the union of the windows on the monitors.
long long UnionAreaOn(const std::vector<RECT>& monitors, const std::vector<RECT>& windows)
{
    long long area = 0;
    for (const RECT& monitor : monitors)
        area += static_cast<long long>(CoveredShare(monitor, windows) * static_cast<double>(RectArea(monitor)) + 0.5);
    return area;
}

// The most deciding windows a walk keeps: looking at them again is the cheap check while paused.
constexpr size_t kMostDecidingWindows = 8;

// A few windows that cover by themselves, the largest first; all of them when a few don't.
std::vector<HWND> DecidingWindows(const std::vector<RECT>& monitors, const std::vector<CoverWindowFacts>& counted,
        const std::vector<HWND>& handles)
{
    std::vector<size_t> order(counted.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (counted[a].maximised != counted[b].maximised) return counted[a].maximised;
        return AreaOn(counted[a].rect, monitors) > AreaOn(counted[b].rect, monitors);
    });
    std::vector<CoverWindowFacts> chosen;
    std::vector<HWND> deciding;
    for (size_t i = 0; i < order.size() && i < kMostDecidingWindows; ++i) {
        chosen.push_back(counted[order[i]]);
        deciding.push_back(handles[order[i]]);
        if (JudgeCover(monitors, chosen) != CoverVerdict::kOpen) return deciding;
    }
    return handles;
}

} // namespace

CoverWalk WalkCover(ICoverDesktop& desktop, const std::vector<CoverMonitor>& monitors)
{
    CoverWalk walk;
    const std::vector<RECT> seen = SeenRects(monitors);
    if (seen.empty()) return walk;
    long long seenArea = 0;
    for (const RECT& monitor : seen) seenArea += RectArea(monitor);
    const auto share = static_cast<long long>(kCoveredShare * static_cast<double>(seenArea));

    std::vector<CoverWindowFacts> counted;
    std::vector<HWND> handles;
    std::vector<RECT> rects;
    // The union's area at the last judgement, and the areas added since: the union can't have grown by more, so
    // the walk judges again only when together they reach the covered share.
    long long unionArea = 0, addedSince = 0;
    for (HWND hWnd : desktop.WindowsFromFront()) {
        CoverWindowFacts facts = desktop.FactsOf(hWnd, monitors);
        if (!CountsAsCover(facts)) continue;
        const long long area = AreaOn(facts.rect, seen);
        if (area == 0) continue;
        if (walk.counted == kCoverWindowBudget) {
            walk.budgetRanOut = true;
            return walk;
        }
        ++walk.counted;
        addedSince += area;
        rects.push_back(facts.rect);
        const bool maximised = facts.maximised;
        counted.push_back(std::move(facts));
        handles.push_back(hWnd);
        if (!maximised && unionArea + addedSince < share) continue;
        const CoverVerdict verdict = JudgeCover(seen, counted);
        if (verdict != CoverVerdict::kOpen) {
            walk.verdict = verdict;
            walk.deciding = DecidingWindows(seen, counted, handles);
            return walk;
        }
        unionArea = UnionAreaOn(seen, rects);
        addedSince = 0;
    }
    return walk;
}

CoverVerdict RecheckCover(
        ICoverDesktop& desktop, const std::vector<CoverMonitor>& monitors, const std::vector<HWND>& deciding)
{
    std::vector<CoverWindowFacts> facts;
    for (HWND hWnd : deciding) facts.push_back(desktop.FactsOf(hWnd, monitors));
    return deciding.empty() ? CoverVerdict::kOpen : JudgeCover(SeenRects(monitors), facts);
}

std::vector<RECT> SeenRects(const std::vector<CoverMonitor>& monitors)
{
    std::vector<RECT> rects;
    for (const CoverMonitor& monitor : monitors) rects.push_back(monitor.seen);
    return rects;
}
