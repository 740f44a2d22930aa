// The cover test of the wallpaper: a filter on top-level windows, the union
// area of their rectangles on a monitor, a shaped window's region cut to the
// monitors, a maximised window's monitor, the DPI scaling of the window
// manager's frames, and the bounded walk over the desktop's windows that asks
// the costly questions only where they can matter.
#include "D3DApplication/ScreensaverAppInclude/WindowCoverage.h"

#include "D3DApplication/ScreensaverAppInclude/CoverDesktop.h"

#include <algorithm>
#include <iterator>
#include <utility>

bool CountsAsCover(const CoverWindowFacts& window)
{
    if (!MayCountAsCover(window) || window.cloaked || window.fullyTransparent || IsSeenThrough(window)) return false;
    // A colour key cuts holes where its colour is drawn: only a region tells cheaply where the rest lies.
    if (window.colourKeyed && !window.hasRegion) return false;
    return !IsShellClass(window.className);
}

bool IsSeenThrough(const CoverWindowFacts& window)
{
    // Per-pixel alpha can't be read: a window that takes the mouse is taken for what it draws, one the mouse goes
    // through for an overlay. A constant alpha is known: below half, the wallpaper is what a user sees.
    return (window.perPixelAlpha && window.clickThrough) || window.constantAlpha < kSeeThroughAlpha;
}

bool IsShellClass(const std::string& className)
{
    static const char* const kShellClasses[] = {"Progman", "WorkerW", "Shell_TrayWnd", "Shell_SecondaryTrayWnd"};
    return std::any_of(std::begin(kShellClasses), std::end(kShellClasses),
            [&](const char* shellClass) { return className == shellClass; });
}

bool MayCountAsCover(const CoverWindowFacts& glance)
{
    return glance.visible && !glance.minimised && !glance.ownProcess && glance.rect.right > glance.rect.left
            && glance.rect.bottom > glance.rect.top;
}

std::vector<RECT> DrawnRects(const CoverWindowFacts& window)
{
    return window.hasRegion ? window.regionParts : std::vector<RECT>{window.rect};
}

std::vector<RECT> RegionPartsOnMonitors(
        const std::vector<RECT>& parts, const RECT& bounds, const std::vector<RECT>& monitors)
{
    // Cut to the box round the monitors, not to each monitor: a part over two monitors stays one, and monitors that
    // overlap (mirrored ones) never count a part twice. The union cuts what is left to each monitor exactly.
    RECT box = {};
    for (const RECT& monitor : monitors) UnionRect(&box, &box, &monitor);
    RECT within;
    if (!IntersectRect(&within, &bounds, &box)) return {};
    std::vector<RECT> kept;
    for (const RECT& part : parts) {
        RECT cut;
        if (!IntersectRect(&cut, &part, &within)) continue;
        const bool seen = std::any_of(monitors.begin(), monitors.end(), [&](const RECT& monitor) {
            RECT on;
            return IntersectRect(&on, &cut, &monitor) != FALSE;
        });
        if (seen) kept.push_back(cut);
    }
    return kept;
}

CoverWindowFacts ICoverDesktop::FactsOf(HWND window, const std::vector<CoverMonitor>& monitors)
{
    CoverWindowFacts facts = GlanceAt(window, monitors);
    if (MayCountAsCover(facts)) LookCloselyAt(window, monitors, facts);
    return facts;
}

namespace {

// The area two rectangles share, without a call per pair into the system (a region may hold tens of thousands).
long long OverlapArea(const RECT& a, const RECT& b)
{
    const LONG width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const LONG height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? static_cast<long long>(width) * height : 0;
}

// The length of the covered x intervals over the distinct left and right edges, as rectangles' tops and bottoms
// add and take away spans: each node holds how many spans cover all of its interval and the length covered below.
class CCoveredSpans {
public:
    explicit CCoveredSpans(std::vector<LONG> edges)
        : m_Edges(std::move(edges)), m_Count(4 * m_Edges.size()), m_Length(4 * m_Edges.size())
    { }
    void Add(LONG left, LONG right, int delta)
    {
        const size_t first = Index(left), last = Index(right);
        if (first < last) Update(1, 0, m_Edges.size() - 1, first, last, delta);
    }
    long long Length() const { return m_Edges.size() < 2 ? 0 : m_Length[1]; }

private:
    size_t Index(LONG edge) const
    {
        return static_cast<size_t>(std::lower_bound(m_Edges.begin(), m_Edges.end(), edge) - m_Edges.begin());
    }
    // The node covers the edges lo..hi; the span the edges first..last.
    void Update(size_t node, size_t lo, size_t hi, size_t first, size_t last, int delta)
    {
        if (last <= lo || hi <= first) return;
        if (first <= lo && hi <= last) {
            m_Count[node] += delta;
        } else {
            const size_t middle = (lo + hi) / 2;
            Update(2 * node, lo, middle, first, last, delta);
            Update(2 * node + 1, middle, hi, first, last, delta);
        }
        if (m_Count[node] > 0)
            m_Length[node] = m_Edges[hi] - m_Edges[lo];
        else if (hi - lo == 1)
            m_Length[node] = 0;
        else
            m_Length[node] = m_Length[2 * node] + m_Length[2 * node + 1];
    }

    std::vector<LONG> m_Edges;
    std::vector<int> m_Count;
    std::vector<long long> m_Length;
};

} // namespace

double CoveredShare(const RECT& monitor, const std::vector<RECT>& windows)
{
    const long long monitorArea
            = static_cast<long long>(monitor.right - monitor.left) * (monitor.bottom - monitor.top);
    if (monitorArea <= 0) return 0.0;

    // A sweep down the monitor, every rectangle taken as it is (a shaped window's region may hold thousands): at each
    // top or bottom the covered length of the row changes, and the area is that length times the rows it holds for.
    // Its cost grows as n log n with the rectangles: under a millisecond for a curved window's thousand.
    struct Side {
        LONG y;
        int delta; // +1 at a top, -1 at a bottom
        LONG left, right;
    };
    std::vector<Side> sides;
    std::vector<LONG> edges;
    sides.reserve(2 * windows.size());
    edges.reserve(2 * windows.size());
    for (const RECT& window : windows) {
        if (OverlapArea(window, monitor) == 0) continue;
        const RECT part = {std::max(window.left, monitor.left), std::max(window.top, monitor.top),
                std::min(window.right, monitor.right), std::min(window.bottom, monitor.bottom)};
        sides.push_back({part.top, +1, part.left, part.right});
        sides.push_back({part.bottom, -1, part.left, part.right});
        edges.push_back(part.left);
        edges.push_back(part.right);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::sort(sides.begin(), sides.end(), [](const Side& a, const Side& b) { return a.y < b.y; });

    CCoveredSpans spans(std::move(edges));
    long long covered = 0;
    for (size_t i = 0; i < sides.size(); ++i) {
        if (i > 0) covered += spans.Length() * (sides[i].y - sides[i - 1].y);
        spans.Add(sides[i].left, sides[i].right, sides[i].delta);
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
    std::vector<const CoverWindowFacts*> counting;
    for (const CoverWindowFacts& window : windows)
        if (CountsAsCover(window)) counting.push_back(&window);
    std::vector<RECT> rects;
    if (counting.size() > 1)
        for (const CoverWindowFacts* window : counting) {
            const std::vector<RECT> drawn = DrawnRects(*window);
            rects.insert(rects.end(), drawn.begin(), drawn.end());
        }
    // One window's rectangles never overlap (its region's parts, or its one rectangle): its share of a monitor is
    // their sum, without the union's sweep, which a paused tick's look at one shaped cover would pay every time.
    const auto shareOf = [&](const RECT& monitor) {
        if (counting.size() != 1) return CoveredShare(monitor, rects);
        const long long monitorArea = OverlapArea(monitor, monitor);
        long long drawn = 0;
        if (counting[0]->hasRegion) {
            for (const RECT& part : counting[0]->regionParts) drawn += OverlapArea(part, monitor);
        } else {
            drawn = OverlapArea(counting[0]->rect, monitor);
        }
        return monitorArea > 0 ? static_cast<double>(drawn) / static_cast<double>(monitorArea) : 0.0;
    };
    bool byMaximised = false;
    for (const RECT& monitor : monitors) {
        if (shareOf(monitor) >= kCoveredShare) continue;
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

// The area a window draws on the monitors (its region's parts do not overlap).
long long DrawnAreaOn(const CoverWindowFacts& window, const std::vector<RECT>& monitors)
{
    long long area = 0;
    for (const RECT& rect : DrawnRects(window)) area += AreaOn(rect, monitors);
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
    std::vector<long long> areas(counted.size()); // reckoned once: a shaped window's may take thousands of parts
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
        areas[i] = DrawnAreaOn(counted[i], monitors);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (counted[a].maximised != counted[b].maximised) return counted[a].maximised;
        return areas[a] > areas[b];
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

// A window the glance left in, on its way through the walk.
struct Candidate {
    HWND handle;
    CoverWindowFacts facts;
    long long area;        // on the monitors, as glanced
    bool lookedAt = false; // the costly questions asked: facts tell what it draws
};

// What the candidates can cover at most: the glanced rectangles of those not looked at yet, and what the others
// draw when they count.
std::vector<RECT> BoundRects(const std::vector<Candidate>& candidates)
{
    std::vector<RECT> rects;
    for (const Candidate& candidate : candidates) {
        if (!candidate.lookedAt) {
            rects.push_back(candidate.facts.rect);
        } else if (CountsAsCover(candidate.facts)) {
            const std::vector<RECT> drawn = DrawnRects(candidate.facts);
            rects.insert(rects.end(), drawn.begin(), drawn.end());
        }
    }
    return rects;
}

// The bound's reckonings a walk makes at most: each is a union over every window left in, and a desktop of many
// windows that do not count (overlays over the whole screen) would otherwise pay one for each.
constexpr int kMostBoundReckonings = 8;

} // namespace

CoverWalk WalkCover(ICoverDesktop& desktop, const std::vector<CoverMonitor>& monitors)
{
    CoverWalk walk;
    const std::vector<RECT> seen = SeenRects(monitors);
    if (seen.empty()) return walk;
    long long seenArea = 0;
    for (const RECT& monitor : seen) seenArea += RectArea(monitor);
    const auto share = static_cast<long long>(kCoveredShare * static_cast<double>(seenArea));

    // The glance at every window: those it leaves in, with their areas on the monitors.
    std::vector<Candidate> candidates;
    long long glancedArea = 0;
    size_t maximisedLeft = 0;
    for (HWND hWnd : desktop.WindowsFromFront()) {
        CoverWindowFacts facts = desktop.GlanceAt(hWnd, monitors);
        if (!MayCountAsCover(facts)) continue;
        const long long area = AreaOn(facts.rect, seen);
        if (area == 0) continue;
        if (candidates.size() == kCoverWindowBudget) {
            walk.budgetRanOut = true;
            return walk;
        }
        glancedArea += area;
        maximisedLeft += facts.maximised ? 1 : 0;
        candidates.push_back({hWnd, std::move(facts), area, false});
    }
    walk.counted = candidates.size();

    // What the windows left in can cover at most: their union as glanced (the sum of their areas while that is
    // below the share). While it stays below the share, no costly question can make them cover; a maximised window
    // left in may still hide its monitor alone.
    long long canCover = glancedArea < share ? glancedArea : UnionAreaOn(seen, BoundRects(candidates));
    if (maximisedLeft == 0 && canCover < share) return walk;

    // The largest first: a cover decides at its first close look, and a full-screen window that does not count
    // (the shell's desktop) takes the bound down soonest.
    std::vector<size_t> order(candidates.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return candidates[a].area > candidates[b].area; });

    std::vector<CoverWindowFacts> counted;
    std::vector<HWND> handles;
    std::vector<RECT> rects;
    // The union's area at the last judgement, and the areas added since: the union can't have grown by more, so
    // the walk judges again only when together they reach the covered share. Likewise the area the close looks
    // took from the bound since it was last reckoned: the bound is reckoned again only when it may have fallen
    // below the share, a few times a walk at most.
    long long unionArea = 0, addedSince = 0, lostSince = 0;
    int boundReckonings = 0;
    for (size_t index : order) {
        Candidate& candidate = candidates[index];
        desktop.LookCloselyAt(candidate.handle, monitors, candidate.facts);
        candidate.lookedAt = true;
        const long long area = CountsAsCover(candidate.facts) ? DrawnAreaOn(candidate.facts, seen) : 0;
        if (area == 0) maximisedLeft -= candidate.facts.maximised ? 1 : 0;
        lostSince += std::max(0LL, candidate.area - area);
        if (maximisedLeft == 0 && canCover - lostSince < share && boundReckonings < kMostBoundReckonings) {
            ++boundReckonings;
            canCover = UnionAreaOn(seen, BoundRects(candidates));
            lostSince = 0;
            if (canCover < share) return walk;
        }
        if (area == 0) continue;
        addedSince += area;
        const std::vector<RECT> drawn = DrawnRects(candidate.facts);
        rects.insert(rects.end(), drawn.begin(), drawn.end());
        const bool maximised = candidate.facts.maximised;
        counted.push_back(candidate.facts);
        handles.push_back(candidate.handle);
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
