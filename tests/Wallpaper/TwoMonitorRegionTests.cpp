// The wallpaper's cover of two monitors by shaped windows: a region whose strips run across both monitors counts on
// each only what it draws there, and each monitor is judged by its own share, never by the two together.
#include "D3DApplication/ScreensaverAppInclude/WindowCoverage.h"
#include "FakeCoverDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A wider monitor on the left and a shorter, narrower one on the right, their tops level.
const RECT kLeftMonitor = {0, 0, 1920, 1080};
const RECT kRightMonitor = {1920, 0, 3200, 1024};

// A window over both monitors whose region is one-pixel strips: every row the two monitors share drawn across both
// (one rectangle over the seam), the rows one monitor has alone over it only. Rows from the top: leftRows of the left
// monitor, rightRows of the right one; with interleave, only the rows of that parity (0 or 1), -1 for all.
CoverWindowFacts StripsOverTwoMonitors(LONG leftRows, LONG rightRows, int interleave)
{
    const RECT window = {kLeftMonitor.left, 0, kRightMonitor.right, kLeftMonitor.bottom};
    std::vector<RECT> strips;
    for (LONG row = 0; row < std::max(leftRows, rightRows); ++row) {
        if (interleave >= 0 && row % 2 != interleave) continue;
        const LONG left = row < leftRows ? kLeftMonitor.left : kRightMonitor.left;
        const LONG right = row < rightRows ? kRightMonitor.right : kLeftMonitor.right;
        strips.push_back({left, row, right, row + 1});
    }
    CoverWindowFacts facts = CFakeCoverDesktop::Shown(window);
    facts.hasRegion = true;
    facts.regionParts = RegionPartsOnMonitors(strips, window, {kLeftMonitor, kRightMonitor});
    return facts;
}

const char* TwoMonitorVerdictName(CoverVerdict verdict)
{
    switch (verdict) {
    case CoverVerdict::kOpen: return "open";
    case CoverVerdict::kCovered: return "covered";
    case CoverVerdict::kMaximised: return "maximised";
    }
    return "?";
}

} // namespace

// Each monitor's share is what the strips draw on it; the verdict wants both at 95 %. The first two rows cover the two
// monitors together past 95 % (96.1 % and 95.7 % of their joint area) while one of them shows 10 % or 7 % of the
// wallpaper: a cover judged by the sum over both monitors, or by strips counted whole on each monitor they touch,
// pauses there.
TEST(WallpaperCoverTwoMonitors, AShapedWindowOverTwoMonitorsCountsOnEachWhatItDrawsThere)
{
    struct Case {
        const char* what;
        LONG leftRows, rightRows;
        bool twoWindows; // the strips dealt alternately to two windows, whose regions interleave
        CoverVerdict verdict;
    };
    const Case cases[] = {
            {"all of the left monitor, 90 % of the right", 1080, 922, false, CoverVerdict::kOpen},
            {"93 % of the left monitor, all of the right", 1004, 1024, false, CoverVerdict::kOpen},
            {"97 % of each monitor", 1048, 994, false, CoverVerdict::kCovered},
            {"all of both monitors", 1080, 1024, false, CoverVerdict::kCovered},
            {"two windows: all of the left monitor, 90 % of the right", 1080, 922, true, CoverVerdict::kOpen},
            {"two windows: 97 % of each monitor", 1048, 994, true, CoverVerdict::kCovered},
    };
    const std::vector<CoverMonitor> monitors = {{kLeftMonitor, kLeftMonitor}, {kRightMonitor, kRightMonitor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeCoverDesktop desktop;
        if (c.twoWindows) {
            desktop.Add(StripsOverTwoMonitors(c.leftRows, c.rightRows, 0));
            desktop.Add(StripsOverTwoMonitors(c.leftRows, c.rightRows, 1));
        } else {
            desktop.Add(StripsOverTwoMonitors(c.leftRows, c.rightRows, -1));
        }
        std::vector<RECT> drawn;
        std::vector<HWND> handles;
        for (size_t i = 0; i < desktop.windows.size(); ++i) {
            drawn.insert(drawn.end(), desktop.windows[i].regionParts.begin(), desktop.windows[i].regionParts.end());
            handles.push_back(CFakeCoverDesktop::Handle(i));
        }
        EXPECT_NEAR(c.leftRows / 1080.0, CoveredShare(kLeftMonitor, drawn), 1e-9) << "the left monitor's share";
        EXPECT_NEAR(c.rightRows / 1024.0, CoveredShare(kRightMonitor, drawn), 1e-9) << "the right monitor's share";
        const std::string verdict = TwoMonitorVerdictName(c.verdict);
        EXPECT_EQ(verdict, TwoMonitorVerdictName(JudgeCover({kLeftMonitor, kRightMonitor}, desktop.windows)));
        EXPECT_EQ(verdict, TwoMonitorVerdictName(WalkCover(desktop, monitors).verdict)) << "the walk over the desktop";
        EXPECT_EQ(verdict, TwoMonitorVerdictName(RecheckCover(desktop, monitors, handles))) << "the paused tick's look";
    }
}
