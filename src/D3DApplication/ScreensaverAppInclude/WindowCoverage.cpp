// The cover test of the wallpaper: a filter on top-level windows, the union
// area of their rectangles on a monitor, a shaped window's region cut to the
// monitors, a maximised window's monitor, the DPI scaling of the window
// manager's frames, and the bounded walk over the desktop's windows that asks
// the costly questions only where they can matter and grows the windows'
// union one window at a time.
#include "D3DApplication/ScreensaverAppInclude/WindowCoverage.h"

#include "D3DApplication/ScreensaverAppInclude/CoverDesktop.h"
#include "D3DApplication/ScreensaverAppInclude/CoveredPixels.h"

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

} // namespace

double CoveredShare(const RECT& monitor, const std::vector<RECT>& windows)
{
    // Every rectangle as it is (a shaped window's region may hold thousands), counted to the pixel.
    CCoveredPixels covered({monitor});
    covered.Add(windows);
    return covered.Share(0);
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

namespace {

long long RectArea(const RECT& rect)
{
    return static_cast<long long>(rect.right - rect.left) * (rect.bottom - rect.top);
}

// Every monitor is covered by its share, or holds a counting maximised window: a maximised window belongs to the
// monitor its middle lies on, as the window manager places it.
CoverVerdict VerdictOf(const std::vector<RECT>& monitors, const std::vector<double>& shares,
        const std::vector<const CoverWindowFacts*>& counting)
{
    bool byMaximised = false;
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (shares[i] >= kCoveredShare) continue;
        const bool maximisedHere = std::any_of(counting.begin(), counting.end(), [&](const CoverWindowFacts* window) {
            const POINT middle
                    = {(window->rect.left + window->rect.right) / 2, (window->rect.top + window->rect.bottom) / 2};
            return window->maximised && PtInRect(&monitors[i], middle);
        });
        if (!maximisedHere) return CoverVerdict::kOpen;
        byMaximised = true;
    }
    return byMaximised ? CoverVerdict::kMaximised : CoverVerdict::kCovered;
}

} // namespace

CoverVerdict JudgeCover(const std::vector<RECT>& monitors, const std::vector<CoverWindowFacts>& windows)
{
    if (monitors.empty()) return CoverVerdict::kOpen;
    std::vector<const CoverWindowFacts*> counting;
    for (const CoverWindowFacts& window : windows)
        if (CountsAsCover(window)) counting.push_back(&window);
    std::vector<double> shares(monitors.size());
    if (counting.size() == 1) {
        // One window's rectangles never overlap (its region's parts, or its one rectangle): its share of a monitor
        // is their sum, without the union's bits, which a paused tick's look at one shaped cover would pay each time.
        for (size_t i = 0; i < monitors.size(); ++i) {
            long long drawn = 0;
            for (const RECT& rect : DrawnRects(*counting[0])) drawn += OverlapArea(rect, monitors[i]);
            const long long area = RectArea(monitors[i]);
            shares[i] = area > 0 ? static_cast<double>(drawn) / static_cast<double>(area) : 0.0;
        }
    } else if (counting.size() > 1) {
        CCoveredPixels covered(monitors);
        for (const CoverWindowFacts* window : counting) covered.Add(DrawnRects(*window));
        for (size_t i = 0; i < monitors.size(); ++i) shares[i] = covered.Share(i);
    }
    return VerdictOf(monitors, shares, counting);
}

namespace {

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

// The most deciding windows a walk keeps: looking at them again is the cheap check while paused.
constexpr size_t kMostDecidingWindows = 8;

// A window the glance left in, on its way through the walk.
struct Candidate {
    HWND handle;
    CoverWindowFacts facts;
    long long area;        // on the monitors, as glanced; once looked at, as drawn (0 when it does not count)
    bool lookedAt = false; // the costly questions asked: facts tell what it draws
};

// A few windows that cover by themselves, the largest first; all of them when a few don't.
std::vector<HWND> DecidingWindows(const std::vector<RECT>& monitors, const std::vector<const Candidate*>& counted)
{
    std::vector<const Candidate*> order = counted;
    std::stable_sort(order.begin(), order.end(), [](const Candidate* a, const Candidate* b) {
        if (a->facts.maximised != b->facts.maximised) return a->facts.maximised;
        return a->area > b->area;
    });
    std::vector<CoverWindowFacts> chosen;
    std::vector<HWND> deciding;
    for (size_t i = 0; i < order.size() && i < kMostDecidingWindows; ++i) {
        chosen.push_back(order[i]->facts);
        deciding.push_back(order[i]->handle);
        if (JudgeCover(monitors, chosen) != CoverVerdict::kOpen) return deciding;
    }
    deciding.clear();
    for (const Candidate* candidate : counted) deciding.push_back(candidate->handle);
    return deciding;
}

// The bound's reckonings a walk makes at most: each adds every window not looked at yet to the union, and a desktop
// of many windows that do not count (overlays over the whole screen) would otherwise pay one for each.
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

    // What the windows counted so far draw together, to the pixel, and what they and those not looked at yet may
    // draw at most: the counted windows' union with the others' rectangles as glanced.
    CCoveredPixels covered(seen);
    const auto reckonBound = [&] {
        CCoveredPixels bound = covered;
        for (const Candidate& candidate : candidates)
            if (!candidate.lookedAt) bound.Add(candidate.facts.rect);
        walk.rectanglesReckoned += bound.RectanglesAdded() - covered.RectanglesAdded();
        return bound.Total();
    };
    // While the bound stays below the share (the sum of the glanced areas while that is), no costly question can
    // make them cover; a maximised window left in may still hide its monitor alone.
    long long canCover = glancedArea < share ? glancedArea : reckonBound();
    if (maximisedLeft == 0 && canCover < share) return walk;

    // The largest first: a cover decides at its first close look, and a full-screen window that does not count
    // (the shell's desktop) takes the bound down soonest.
    std::vector<Candidate*> order;
    for (Candidate& candidate : candidates) order.push_back(&candidate);
    std::stable_sort(
            order.begin(), order.end(), [](const Candidate* a, const Candidate* b) { return a->area > b->area; });

    // Each counted window's rectangles go into the union once, so its share after each window costs what that window
    // draws, never what the ones before it drew again. The area the close looks took from the bound since it was
    // last reckoned: the bound is reckoned again only when it may have fallen below the share, a few times a walk.
    std::vector<const Candidate*> counted;
    std::vector<const CoverWindowFacts*> countedFacts;
    std::vector<double> shares(seen.size());
    long long lostSince = 0;
    int boundReckonings = 0;
    for (Candidate* candidate : order) {
        desktop.LookCloselyAt(candidate->handle, monitors, candidate->facts);
        candidate->lookedAt = true;
        const long long glanced = candidate->area;
        candidate->area = CountsAsCover(candidate->facts) ? DrawnAreaOn(candidate->facts, seen) : 0;
        lostSince += std::max(0LL, glanced - candidate->area);
        if (candidate->area > 0) {
            const size_t before = covered.RectanglesAdded();
            covered.Add(DrawnRects(candidate->facts));
            walk.rectanglesReckoned += covered.RectanglesAdded() - before;
            counted.push_back(candidate);
            countedFacts.push_back(&candidate->facts);
            for (size_t i = 0; i < seen.size(); ++i) shares[i] = covered.Share(i);
            const CoverVerdict verdict = VerdictOf(seen, shares, countedFacts);
            if (verdict != CoverVerdict::kOpen) {
                walk.verdict = verdict;
                walk.deciding = DecidingWindows(seen, counted);
                return walk;
            }
        } else if (candidate->facts.maximised) {
            --maximisedLeft;
        }
        if (maximisedLeft == 0 && canCover - lostSince < share && boundReckonings < kMostBoundReckonings) {
            ++boundReckonings;
            canCover = reckonBound();
            lostSince = 0;
            if (canCover < share) return walk;
        }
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

bool SameRects(const std::vector<RECT>& a, const std::vector<RECT>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const RECT& x, const RECT& y) {
        return EqualRect(&x, &y);
    });
}
