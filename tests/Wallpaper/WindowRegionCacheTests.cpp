// When the cover reads a window's region again: at every look while reading is
// cheap, at once when the window or the monitors change, and otherwise spaced
// by what a read costs, on a clock and a region read of the test's own.
#include "D3DApplication/ScreensaverAppInclude/WindowRegionCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const RECT kRegionMonitor = {0, 0, 1920, 1080};
const RECT kRegionWindow = {0, 0, 1920, 1080};

// A window's region of `rects` rectangles whose read takes `cost` seconds of the test's clock and draws `drawn` of
// them.
struct StandInRegion {
    double now = 100.0;
    double cost = 0.0;
    size_t rects = 100000;
    size_t drawn = 1;
    CWindowRegionCache cache {[this] { return now; }};

    size_t Look(HWND window = reinterpret_cast<HWND>(1), const RECT& placed = kRegionWindow,
            const std::vector<RECT>& monitors = {kRegionMonitor})
    {
        return cache
                .Look(window, placed, placed, monitors,
                        [&] {
                            now += cost;
                            WindowRegion region;
                            region.kind = WindowRegion::Kind::kParts;
                            region.parts.assign(drawn, kRegionWindow);
                            region.rects = rects;
                            return region;
                        })
                .parts.size();
    }
};

} // namespace

// Looked at every 1.25 s (a paused player's tick) for ten minutes while the region changes in place every 7 s, a
// region is read at every look while its read is cheap, and otherwise only as often as keeps its reads within
// their share of the time, but never so seldom that a change waits longer than the bound: within 2 s where the read
// is cheap (every region on Windows, and a small one anywhere, however long a busy core makes its read look), within
// 30 s however dear. What a read found is what every look until the next one answers.
TEST(WindowRegionCache, ARegionChangedInPlaceIsSeenWithinItsBoundAtTheReadsShare)
{
    const struct {
        const char* what;
        double cost;       // seconds a read takes by the clock
        size_t rects;      // the region's rectangles
        double seenWithin; // seconds from a change to the first look that answers it
        size_t reads;      // in ten minutes of looks
    } cases[] = {
            {"a region read in 10 microseconds (Windows, thousands of rectangles)", 1e-5, 5000, 2.0, 480},
            {"a region read in 2 ms", 0.002, 700, 2.0, 480},
            {"a region read in 4 ms", 0.004, 1100, 30.0, 240},
            {"a region read in 0.1 s (Wine, 10,000 rectangles)", 0.1, 10000, 30.0, 22},
            {"a region read in 1.2 s (Wine, 31,000 rectangles)", 1.2, 31000, 30.0, 23},
            {"100 boxes whose read a busy core's clock makes 50 ms", 0.05, 100, 2.0, 480},
            {"500 rectangles whose read a busy core's clock makes 0.1 s", 0.1, 500, 2.0, 480},
    };
    constexpr double kChangeEvery = 7.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StandInRegion region;
        region.cost = c.cost;
        region.rects = c.rects;
        const double start = region.now;
        const auto changes = [&](double at) { return static_cast<size_t>((at - start) / kChangeEvery); };
        size_t answeredBefore = 0;
        double latest = 0.0; // the longest a change went unanswered
        for (int look = 0; look < 480; ++look) {
            region.drawn = 1 + changes(region.now); // the region the window holds now
            const size_t answered = region.Look();
            EXPECT_LE(answeredBefore, answered) << "an answer older than the last";
            answeredBefore = answered;
            // The change after the answered region came at its time; until a look answers it, it waits.
            if (answered < 1 + changes(region.now))
                latest = std::max(latest, region.now - (start + kChangeEvery * static_cast<double>(answered)));
            region.now += 1.25;
        }
        EXPECT_GE(c.seenWithin, latest + 1.25) << "a change seen by the look after the latest answer's";
        EXPECT_EQ(c.reads, region.cache.Reads());
        const double reading = c.cost * static_cast<double>(region.cache.Reads());
        // Where the clock's cost is the read's own (a busy core's is mostly its wait).
        if (c.rects > kRegionRectsReadAtEveryLook && c.cost / kRegionReadShare <= kRegionReadAtLeastEvery) {
            EXPECT_GE(kRegionReadShare * (region.now - start), reading) << "the reads took more than their share";
        }
    }
}

// A window that moved or changed size, or monitors that changed, are read again at once, however dear the read;
// each window is answered by its own read.
TEST(WindowRegionCache, AWindowThatMovedOrAMonitorThatChangedIsReadAtOnce)
{
    const HWND first = reinterpret_cast<HWND>(1), second = reinterpret_cast<HWND>(2);
    const struct {
        const char* what;
        HWND window;
        RECT placed;
        std::vector<RECT> monitors;
        bool readAgain;
    } cases[] = {
            {"nothing changed", first, kRegionWindow, {kRegionMonitor}, false},
            {"moved", first, {10, 0, 1930, 1080}, {kRegionMonitor}, true},
            {"sized", first, {0, 0, 1920, 1000}, {kRegionMonitor}, true},
            {"another monitor added", first, kRegionWindow, {kRegionMonitor, {1920, 0, 3840, 1080}}, true},
            {"another window", second, kRegionWindow, {kRegionMonitor}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StandInRegion region;
        region.cost = 1.0;
        region.drawn = 5;
        ASSERT_EQ(5u, region.Look());
        region.drawn = 7;
        region.now += 1.25;
        EXPECT_EQ(c.readAgain ? 7u : 5u, region.Look(c.window, c.placed, c.monitors));
        EXPECT_EQ(c.readAgain ? 2u : 1u, region.cache.Reads());
    }
}
