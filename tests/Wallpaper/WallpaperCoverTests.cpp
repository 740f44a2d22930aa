// The wallpaper's cover test on rectangles: which windows count, how much of a
// monitor they hide together, and the pause reasons with their switches.
#include "D3DApplication/ScreensaverAppInclude/WallpaperPause.h"
#include "D3DApplication/ScreensaverAppInclude/WindowCoverage.h"

#include <gtest/gtest.h>

namespace {

const RECT kMonitor = {0, 0, 1920, 1080};

} // namespace

TEST(WallpaperCover, OtherWindowsCoverTheMonitorTogetherWhicheverHasTheFocus)
{
    const struct {
        const char* what;
        std::vector<RECT> windows; // front to back; the order must not matter
        bool covered;
    } cases[] = {
            {"no window", {}, false},
            {"a window over half the monitor", {{0, 0, 960, 1080}}, false},
            {"two halves side by side", {{0, 0, 960, 1080}, {960, 0, 1920, 1080}}, true},
            {"a small focused window in front of a full-screen one", {{100, 100, 400, 300}, {0, 0, 1920, 1080}}, true},
            {"a maximised window above a 40-pixel taskbar", {{0, 0, 1920, 1040}}, true},
            {"a window with its invisible borders past the edges", {{-8, -8, 1928, 1088}}, true},
            {"two overlapping windows that leave a strip", {{0, 0, 1100, 1080}, {700, 0, 1800, 1080}}, false},
            {"the same window twice counts once", {{0, 0, 1200, 1080}, {0, 0, 1200, 1080}}, false},
            {"four quarters with overlaps", {{0, 0, 1000, 600}, {900, 0, 1920, 600}, {0, 500, 1000, 1080},
                                                    {900, 500, 1920, 1080}},
                    true},
            {"a full-screen window on the next monitor", {{1920, 0, 3840, 1080}}, false},
            {"a window over 94 % of the height", {{0, 0, 1920, 1015}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.covered, AreMonitorsCovered({kMonitor}, c.windows)) << CoveredShare(kMonitor, c.windows);
    }
    EXPECT_NEAR(1800.0 / 1920.0, CoveredShare(kMonitor, {{0, 0, 1100, 1080}, {700, 0, 1800, 1080}}), 1e-9);
}

TEST(WallpaperCover, EveryMonitorTheWallpaperDrawsOnMustBeCovered)
{
    const RECT second = {1920, 0, 3200, 1024};
    EXPECT_FALSE(AreMonitorsCovered({kMonitor, second}, {kMonitor}));
    EXPECT_TRUE(AreMonitorsCovered({kMonitor, second}, {kMonitor, second}));
    EXPECT_TRUE(AreMonitorsCovered({kMonitor, second}, {{0, 0, 3200, 1080}})) << "one window across both";
    EXPECT_FALSE(AreMonitorsCovered({}, {kMonitor})) << "no monitor known: never paused";
}

TEST(WallpaperCover, OnlyOtherProgramsWindowsThatCanBeSeenCount)
{
    CoverWindowFacts shown;
    shown.rect = kMonitor;
    shown.visible = true;
    shown.className = "Chrome_WidgetWin_1";
    ASSERT_TRUE(CountsAsCover(shown));

    const struct {
        const char* what;
        void (*change)(CoverWindowFacts&);
    } cases[] = {
            {"our own window", [](CoverWindowFacts& w) { w.ownProcess = true; }},
            {"a hidden window", [](CoverWindowFacts& w) { w.visible = false; }},
            {"a minimised window", [](CoverWindowFacts& w) { w.minimised = true; }},
            {"a cloaked window", [](CoverWindowFacts& w) { w.cloaked = true; }},
            {"a click-through overlay", [](CoverWindowFacts& w) { w.clickThroughOverlay = true; }},
            {"the desktop", [](CoverWindowFacts& w) { w.className = "Progman"; }},
            {"the desktop's layers", [](CoverWindowFacts& w) { w.className = "WorkerW"; }},
            {"the taskbar", [](CoverWindowFacts& w) { w.className = "Shell_TrayWnd"; }},
            {"a second monitor's taskbar", [](CoverWindowFacts& w) { w.className = "Shell_SecondaryTrayWnd"; }},
            {"a window without area", [](CoverWindowFacts& w) { w.rect = {10, 10, 10, 500}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CoverWindowFacts window = shown;
        c.change(window);
        EXPECT_FALSE(CountsAsCover(window));
    }
}

TEST(WallpaperCover, APauseHoldsUntilItsLastSwitchedOnReasonEnds)
{
    CWallpaperPause pause;
    pause.SetSwitches(true, false, true);
    EXPECT_FALSE(pause.Set(CWallpaperPause::kOnBattery, true)) << "the battery switch is off";
    EXPECT_FALSE(pause.IsPaused());
    EXPECT_EQ("", pause.Describe());

    EXPECT_TRUE(pause.Set(CWallpaperPause::kSessionLocked, true));
    EXPECT_EQ("Paused: the session is locked", pause.Describe());
    EXPECT_FALSE(pause.Set(CWallpaperPause::kCovered, true)) << "already paused";
    EXPECT_EQ("Paused: a full-screen program is running", pause.Describe()) << "the first reason is shown";
    EXPECT_FALSE(pause.Set(CWallpaperPause::kSessionLocked, false));
    EXPECT_TRUE(pause.IsPaused());
    EXPECT_TRUE(pause.Set(CWallpaperPause::kCovered, false));
    EXPECT_FALSE(pause.IsPaused());

    // The session switch holds the disconnected session and the display too.
    for (CWallpaperPause::Reason reason : {CWallpaperPause::kSessionDisconnected, CWallpaperPause::kDisplayOff}) {
        CWallpaperPause off;
        off.SetSwitches(true, true, false);
        EXPECT_FALSE(off.Set(reason, true));
    }
}
