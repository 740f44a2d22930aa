// When a screensaver run began: a creation time as a tick, and which parent is
// the module whose start counts as the run's.
#include "D3DApplication/ScreensaverAppInclude/RunStart.h"

#include <gtest/gtest.h>

namespace {

FILETIME AtMs(ULONGLONG milliseconds)
{
    const ULONGLONG units = milliseconds * 10000;
    return {static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

} // namespace

// The tick a creation was at counts back from now, across the tick's wrap; a creation the clock puts after now (the
// clock set back since) is now.
TEST(RunStart, ACreationTimeBecomesTheTickItWasAt)
{
    const struct {
        const char* what;
        ULONGLONG createdMs, nowMs;
        DWORD tickNow, tick;
    } cases[] = {
            {"1.5 s ago", 1000000, 1001500, 50000, 48500},
            {"1.5 s ago, across the tick's wrap", 1000000, 1001500, 1000, 0xFFFFFFFFu - 499},
            {"after now", 1002000, 1001500, 50000, 50000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.tick, TickOfTime(AtMs(c.createdMs), AtMs(c.nowMs), c.tickNow));
    }
}

TEST(RunStart, OnlyTheScreensaverModuleIsTakenForTheParentWhoseStartCounts)
{
    for (const char* name : {"Velmora 3D Screensaver.scr", "VELMORA.SCR", "a.Scr"})
        EXPECT_TRUE(IsScreensaverModuleName(name)) << name;
    for (const char* name : {"explorer.exe", "Velmora 3D Screensaver.exe", ".scr", "scr", "", "x.scr.exe"})
        EXPECT_FALSE(IsScreensaverModuleName(name)) << name;
}

// This process began before now and no earlier than its own creation allows: its parent is no module.
TEST(RunStart, AProcessNotStartedByTheModuleCountsFromItsOwnCreation)
{
    FILETIME created, exited, kernel, user, now;
    ASSERT_TRUE(GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user));
    GetSystemTimeAsFileTime(&now);
    const DWORD tickNow = GetTickCount();
    const DWORD start = RunStartTick();
    const DWORD expected = TickOfTime(created, now, tickNow);
    EXPECT_LE(static_cast<DWORD>(start - expected) + 100u, 200u) << "within the clocks' steps of the creation";
}
