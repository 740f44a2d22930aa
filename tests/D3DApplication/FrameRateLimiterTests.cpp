/*
 * Drives the frame limiter with made-up millisecond times and the testing-mode parser with literal
 * command lines, so nothing waits or depends on the real clock. A limiter's first call only starts
 * its clock and lets no frame through. Later calls build on the time and remainder kept in that
 * object, so each test makes its own limiter and feeds it times in order. The parser tests check
 * both the result and the three numbers read.
 */
#include "D3DApplication/d3dapp/FrameRateLimiter.h"
#include "D3DApplication/d3dapp/TestingModeSwitch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The times (ms) at which a limiter polled every `step` ms from `start` lets frames through.
std::vector<DWORD> DueTimes(float cap, DWORD start, DWORD step, DWORD end)
{
    CFrameRateLimiter limiter;
    std::vector<DWORD> due;
    // The end must lie at least one step below the DWORD maximum, or t could wrap and the loop run
    // on.
    for (DWORD t = start; t <= end; t += step) {
        if (limiter.IsDue(t, cap)) due.push_back(t);
    }
    return due;
}

TEST(FrameRateLimiter, CarriesTheOvershootSoPassesEvery7msKeepThePace)
{
    // At 25 frames a second the period is 40 ms. The frame at 42 carries 2 ms, 84 carries 4 and
    // 126 carries 6, so 35 ms more suffice at 161 (35 + 6 = 41). Without the carry that frame
    // would wait until 168.
    const std::vector<DWORD> due = DueTimes(25.0f, 0, 7, 250);
    EXPECT_EQ(due, (std::vector<DWORD> {42, 84, 126, 161, 203, 245}));
}

TEST(FrameRateLimiter, LongRunAverageMatchesTheCap)
{
    for (float cap : {25.0f, 30.0f, 60.0f}) {
        const std::vector<DWORD> due = DueTimes(cap, 0, 7, 60000);
        // The run covers 60 seconds. The cap of 60 is the telling one: without the carry its 16.7
        // ms period would stretch to 21 ms, about 48 frames a second and far outside the 5
        // percent.
        const double rate = due.size() / 60.0;
        EXPECT_NEAR(rate, cap, 0.05 * cap) << "cap " << cap;
    }
}

TEST(FrameRateLimiter, ALatePassGivesOneFrameAndCarriesTheRest)
{
    CFrameRateLimiter limiter;
    EXPECT_FALSE(limiter.IsDue(1000, 25.0f)); // the clock starts here
    // Only the part beyond whole periods is carried: 95 - 2 * 40 = 15.
    EXPECT_TRUE(limiter.IsDue(1095, 25.0f));  // 95 ms late: one frame, 15 ms carried
    EXPECT_FALSE(limiter.IsDue(1095, 25.0f)); // no second frame for the same lateness
    EXPECT_FALSE(limiter.IsDue(1119, 25.0f)); // 24 + 15 = 39 ms
    EXPECT_TRUE(limiter.IsDue(1121, 25.0f));  // 26 + 15 = 41 ms
}

TEST(FrameRateLimiter, SurvivesTheMillisecondClockWrappingAround)
{
    CFrameRateLimiter limiter;
    // DWORD subtraction is modulo 2^32, so 0x10 - 0xFFFFFFF0 gives 32.
    EXPECT_FALSE(limiter.IsDue(0xFFFFFFF0u, 25.0f));
    EXPECT_FALSE(limiter.IsDue(0x00000010u, 25.0f)); // 32 ms later
    EXPECT_TRUE(limiter.IsDue(0x0000001Au, 25.0f));  // 42 ms later
}

TEST(FrameRateLimiter, TheOpenCapLetsEveryPassThrough)
{
    CFrameRateLimiter limiter;
    // This call only starts the clock. The period is 0.01 ms, so each later millisecond exceeds
    // it.
    limiter.IsDue(0, 100000.0f);
    EXPECT_TRUE(limiter.IsDue(1, 100000.0f));
    EXPECT_TRUE(limiter.IsDue(2, 100000.0f));
}

struct SwitchCase {
    const char* commandLine;
    bool found;
    DWORD shots, start, interval;
};

// The name is case-sensitive, may directly follow other text, and an incomplete switch does not
// hide a complete one after it. Text after the third number is ignored, and too large a number
// becomes 0xFFFFFFFF.
TEST(TestingModeSwitch, IsFoundAnywhereAndNeedsAllThreeNumbers)
{
    const SwitchCase cases[] = {
            {"/TESTINGMODE=3,10,5", true, 3, 10, 5},
            {"player.exe /w /TESTINGMODE=3,10,5 /a", true, 3, 10, 5},
            {"\"C:\\x\\player.exe\" -q/TESTINGMODE=2,4,3x", true, 2, 4, 3},
            {"/TESTINGMODE=3,10", false, 0, 0, 0},
            {"/testingmode=3,10,5", false, 0, 0, 0},
            {"/TESTINGMODE=a,1,2", false, 0, 0, 0},
            {"/TESTINGMODE=99999999999,1,2", true, 0xFFFFFFFFu, 1, 2},
            {"/TESTINGMODE=1,2 /TESTINGMODE=4,5,6", true, 4, 5, 6},
            {"/TESTINGMODE=,1,2", false, 0, 0, 0},
            {"/TESTINGMODE=1,,2", false, 0, 0, 0},
            {"", false, 0, 0, 0},
    };
    // A switch of 30,000 digits saturates, read in one pass (a backtracking matcher overflowed the stack).
    const std::string longSwitch = "/TESTINGMODE=" + std::string(30000, '7') + ",1," + std::string(30000, '0');
    TestingModeNumbers saturated = {};
    ASSERT_TRUE(ParseTestingModeSwitch(longSwitch, saturated));
    EXPECT_EQ(0xFFFFFFFFu, saturated.shots);
    EXPECT_EQ(0u, saturated.intervalSeconds);
    EXPECT_FALSE(
            ParseTestingModeSwitch(std::string(30000, '1') + "/TESTINGMODE=" + std::string(30000, ','), saturated));
    for (const SwitchCase& c : cases) {
        TestingModeNumbers numbers = {};
        EXPECT_EQ(ParseTestingModeSwitch(c.commandLine, numbers), c.found) << c.commandLine;
        // After a failed parse the numbers are left unchecked.
        if (!c.found) continue;
        EXPECT_EQ(numbers.shots, c.shots) << c.commandLine;
        EXPECT_EQ(numbers.startSeconds, c.start) << c.commandLine;
        EXPECT_EQ(numbers.intervalSeconds, c.interval) << c.commandLine;
    }
}

} // namespace
