// The power countdowns' arithmetic on its own: the policy's timeouts on mains and battery, the countdown left after
// the idle time, and the steps of the monitor's and the machine's countdowns.
#include "D3DApplication/d3dapp/PowerCountdowns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The tests here call plain functions with fixed values and compare the seconds that come back, so
// no clock, window or real power setting is involved. A countdown starts as the timeout less the
// idle time and is not held at zero: 30 - 50 gives -20, already run out. A timeout of zero gives
// zero and not -50, which keeps "no timeout" apart from "run out".
TEST(PowerCountdowns, ACountdownStartsWithTheIdleTimeSpentAndNoTimeoutNeverRuns)
{
    struct Case {
        DWORD timeout;
        float idle;
        float expected;
    };
    const Case cases[] = {{600, 50.0f, 550.0f}, {600, 0.0f, 600.0f}, {30, 50.0f, -20.0f}, {0, 50.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "timeout " << c.timeout << ", idle " << c.idle);
        EXPECT_FLOAT_EQ(c.expected, CountdownFrom(c.timeout, c.idle));
    }
}

TEST(PowerCountdowns, ThePolicyGivesTheMainsOrTheBatteryTimeouts)
{
    // Four different values, so that a mix-up of mains and battery or of monitor and machine
    // shows.
    USER_POWER_POLICY user = {};
    user.VideoTimeoutAc = 600;
    user.IdleTimeoutAc = 1200;
    user.VideoTimeoutDc = 300;
    user.IdleTimeoutDc = 900;

    const PowerTimeouts mains = PolicyTimeouts(user, false);
    EXPECT_EQ(600u, mains.monitorOff);
    EXPECT_EQ(1200u, mains.suspend);
    const PowerTimeouts battery = PolicyTimeouts(user, true);
    EXPECT_EQ(300u, battery.monitorOff);
    EXPECT_EQ(900u, battery.suspend);
}

TEST(PowerCountdowns, TheMonitorsCountdownRunsDownAloneOrFollowsTheOtherProgramsEvent)
{
    struct Case {
        const char* name;
        float countdown;
        double elapsed;
        MonitorOffEvent event;
        float expected;
    };
    // Below zero an event no longer changes the countdown, and the time runs it on only without
    // one: -1 - 2 = -3, but -5 stays -5. Otherwise a signalled event sets -1 and a clear one 1.
    const Case cases[] = {
        {"no event: the time runs it down", 10.0f, 0.5, MonitorOffEvent::None, 9.5f},
        {"no event: past zero", 0.25f, 0.5, MonitorOffEvent::None, -0.25f},
        {"no event: already below zero keeps running", -1.0f, 2.0, MonitorOffEvent::None, -3.0f},
        {"signalled: off now, whatever the time", 500.0f, 0.0, MonitorOffEvent::Signalled, -1.0f},
        {"clear: held on, the time does not count", 0.5f, 100.0, MonitorOffEvent::Clear, 1.0f},
        {"the system asked first: signalled changes nothing", -5.0f, 1.0, MonitorOffEvent::Signalled, -5.0f},
        {"the system asked first: clear changes nothing", -5.0f, 1.0, MonitorOffEvent::Clear, -5.0f},
        {"zero is not below zero: clear holds it on", 0.0f, 1.0, MonitorOffEvent::Clear, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.expected, NextMonitorCountdown(c.countdown, c.elapsed, c.event));
    }
    // A countdown that is not a number is not below zero either: the event decides.
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(-1.0f, NextMonitorCountdown(notANumber, 1.0, MonitorOffEvent::Signalled));
    // A not-a-number value equals nothing, not even itself, so isnan is needed here.
    EXPECT_TRUE(std::isnan(NextMonitorCountdown(notANumber, 1.0, MonitorOffEvent::None)));
}

TEST(PowerCountdowns, TheMachinesCountdownRunsInMilliseconds)
{
    struct Case {
        float countdown;
        DWORD elapsedMs;
        float expected;
    };
    const Case cases[] = {{2.0f, 1500, 0.5f}, {2.0f, 0, 2.0f}, {0.5f, 501, -0.001f}, {120.0f, 60000, 60.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.countdown << " s less " << c.elapsedMs << " ms");
        // 0.5 - 501 / 1000 leaves -0.001, where the rounding of the larger operands weighs too
        // much for EXPECT_FLOAT_EQ, hence the fixed tolerance.
        EXPECT_NEAR(c.expected, NextSuspendCountdown(c.countdown, c.elapsedMs), 1e-5);
    }
}
