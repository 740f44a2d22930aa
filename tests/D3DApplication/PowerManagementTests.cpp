// Power management driven through the platform seam: the countdowns that copy
// the system's timeouts, the monitor state of the wallpaper, the other
// program's named events, and the window messages that feed them.
#include "FrameworkTestApp.h"
#include "D3DApplicationTestAccess.h"
#include "LogCapture.h"
#include "SlowLogOutput.h"
#include "StandInClocks.h"
#include "Utils/Log.h"
#include "Utils/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The named events of the other program, created by the test as that program would.
struct TollbrookEvents {
    // The first three reset themselves when a wait succeeds and start unsignalled. A named event
    // exists only while a handle to it is open, so this struct has to be made before the framework
    // looks the names up and live through the test.
    HANDLE stop = CreateEventA(nullptr, FALSE, FALSE, "Quorlin Tollbrook event stop timer");
    HANDLE start = CreateEventA(nullptr, FALSE, FALSE, "Quorlin Tollbrook event start timer");
    HANDLE restart = CreateEventA(nullptr, FALSE, FALSE, "Quorlin Tollbrook event restart timer");
    // Manual reset, unlike the others: once set it stays set, however often the framework looks at
    // it.
    HANDLE powerOff = CreateEventA(nullptr, TRUE, FALSE, "Quorlin Tollbrook event monitor power off");
    ~TollbrookEvents()
    {
        for (HANDLE h : {stop, start, restart, powerOff}) CloseHandle(h);
    }
    // A timeout of zero asks without waiting. On the self-resetting events a true answer also
    // clears the event, so a second call gives false unless it was set again.
    static bool IsSet(HANDLE h) { return WaitForSingleObject(h, 0) == WAIT_OBJECT_0; }
};

class PowerTest : public ::testing::Test {
protected:
    // Called by the tests themselves, after they have set the platform's answers; some call it
    // once per case. The window is made apart from the framework, which is given its handle and
    // the active and ready states by hand, without going through CreateMainWindow.
    void MakeApp()
    {
        app = std::make_unique<FrameworkTestApp>(platform);
        window = CreateAppWindow();
        CD3DApplicationTestAccess::Window(*app) = window;
        CD3DApplicationTestAccess::Active(*app) = true;
        CD3DApplicationTestAccess::Ready(*app) = true;
    }
    // Loops call this at the end of each round and the test framework calls it once more, so it
    // must stand being run twice: the pointer is then empty and the window null. The framework
    // goes before its window, and the queue is drained so that a WM_CLOSE posted in one case
    // cannot be found in the next.
    void TearDown() override
    {
        app.reset();
        if (window) DestroyWindow(window);
        window = nullptr;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) { }
    }
    // Calls the message procedure directly, so the answer comes back at once and the queue is not
    // involved.
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return app->MsgProc(window, msg, wParam, lParam); }
    // Takes the message out of the queue: a second call finds only a second close. The window has
    // to exist still, so it is asked before TearDown.
    bool CloseWasPosted()
    {
        MSG msg;
        return PeekMessageA(&msg, window, WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
    }

    FakeFrameworkPlatform platform;
    std::unique_ptr<FrameworkTestApp> app;
    HWND window = nullptr;
};

// A PBT_POWERSETTINGCHANGE record for the monitor with one DWORD of data.
struct MonitorPowerSetting {
    // Data is declared in the Windows structure as one byte, so the DWORD needs room behind it.
    // The alignment lets the raw bytes be used as the structure.
    alignas(8) unsigned char bytes[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)] = {};
    explicit MonitorPowerSetting(DWORD state)
    {
        auto* pSetting = reinterpret_cast<POWERBROADCAST_SETTING*>(bytes);
        pSetting->PowerSetting = GUID_MONITOR_POWER_ON;
        pSetting->DataLength = sizeof(DWORD);
        std::memcpy(pSetting->Data, &state, sizeof(state));
    }
    // Points into this object, which must live until the message has been handled.
    LPARAM Param() { return reinterpret_cast<LPARAM>(bytes); }
};

// Seconds, in the order mains monitor, mains machine, battery monitor, battery machine: Policy(60,
// 120, 30, 90) turns the monitor off after 60 on mains and 30 on battery.
USER_POWER_POLICY Policy(ULONG videoAc, ULONG idleAc, ULONG videoDc, ULONG idleDc)
{
    USER_POWER_POLICY policy = {};
    policy.VideoTimeoutAc = videoAc;
    policy.IdleTimeoutAc = idleAc;
    policy.VideoTimeoutDc = videoDc;
    policy.IdleTimeoutDc = idleDc;
    return policy;
}

// Each countdown is the timeout less the 50 s already idle. On mains 60 - 50 = 10 and 120 - 50 =
// 70; on battery 30 - 50 = -20, already run out. Without policies the platform's power-off timeout
// of 600 serves the monitor and the machine has none. A disabled monitor sleep makes its timeout
// 0, which stays 0 and not -50.
TEST_F(PowerTest, ScreensaverRunCopiesTheTimeoutsLessTheIdleTime)
{
    struct Case {
        const char* name;
        bool policiesOk;
        BYTE acLine;
        bool disableMonitorSleep;
        DWORD monitorTimeout, suspendTimeout;
        float monitorCountdown, suspendCountdown;
    };
    const Case cases[] = {
            {"mains power", true, 1, false, 60, 120, 10.0f, 70.0f},
            {"battery", true, 0, false, 30, 90, -20.0f, 40.0f},
            {"no power policies", false, 1, false, 600, 0, 550.0f, 0.0f},
            {"monitor sleep disabled", true, 1, true, 0, 120, 0.0f, 70.0f},
    };
    for (const Case& c : cases) {
        platform = FakeFrameworkPlatform();
        platform.powerOffTimeoutOk = true;
        platform.powerOffTimeout = 600;
        platform.policiesOk = c.policiesOk;
        platform.userPolicy = Policy(60, 120, 30, 90);
        platform.acLineStatus = c.acLine;
        MakeApp();
        // Both settings are used while power management is set up, so they have to be in place
        // before it.
        CD3DApplicationTestAccess::IdleSeconds(*app) = 50.0f;
        CD3DApplicationTestAccess::DisableMonitorSleep(*app) = c.disableMonitorSleep;
        const TestSupport::LogCapture mark;
        CD3DApplicationTestAccess::SetupPowerManagement(*app);

        EXPECT_EQ(platform.screensaverRunningSets, std::vector<BOOL> {TRUE}) << c.name;
        EXPECT_EQ(CD3DApplicationTestAccess::MonitorPowerOffTimeout(*app), c.monitorTimeout) << c.name;
        EXPECT_EQ(CD3DApplicationTestAccess::SuspendTimeout(*app), c.suspendTimeout) << c.name;
        EXPECT_FLOAT_EQ(CD3DApplicationTestAccess::MonitorPowerOffCountdown(*app), c.monitorCountdown) << c.name;
        EXPECT_FLOAT_EQ(CD3DApplicationTestAccess::SuspendCountdown(*app), c.suspendCountdown) << c.name;
        const std::string log = mark.Messages();
        EXPECT_NE(log.find("PM: current idle timeout: 50.000000\n"), std::string::npos) << log;
        EXPECT_NE(log.find("PM: MonitorPowerOffTimeOut: 600\n"), std::string::npos) << log;
        const char* expectedLine
                = c.policiesOk ? "PM: VideoTimeoutDc: 30\n" : "PM: GetCurrentPowerPolicies call failed! Error code: ";
        EXPECT_NE(log.find(expectedLine), std::string::npos) << log;
        TearDown();
    }
}

// Zero means no timeout: after 50 s of idle time the countdowns are 0, not -50, so they do not
// count as run out.
TEST_F(PowerTest, TimeoutsOfZeroNeverCountDown)
{
    platform.powerOffTimeoutOk = false; // as under a system that cannot tell
    platform.policiesOk = true;
    platform.userPolicy = Policy(0, 0, 0, 0);
    MakeApp();
    CD3DApplicationTestAccess::IdleSeconds(*app) = 50.0f;
    CD3DApplicationTestAccess::SetupPowerManagement(*app);
    EXPECT_EQ(CD3DApplicationTestAccess::MonitorPowerOffCountdown(*app), 0.0f);
    EXPECT_EQ(CD3DApplicationTestAccess::SuspendCountdown(*app), 0.0f);
    EXPECT_EQ(CD3DApplicationTestAccess::MonitorPowerOffTimeout(*app), 0u);
}

TEST_F(PowerTest, MonitorGoesOffWhenTheCountdownRunsOutAndAKeyBringsItBack)
{
    platform.policiesOk = true;
    platform.userPolicy = Policy(60, 0, 60, 0);
    MakeApp();
    CD3DApplicationTestAccess::IdleSeconds(*app) = 50.0f; // started 50 s after the last input
    CD3DApplicationTestAccess::SetupPowerManagement(*app);

    // The first call only sets the starting time, or the jump to 100 would use up the 10 s left
    // (60 - 50) at once. By 109.5 the countdown is down to 0.5. Steps of 0.5 are exact in binary,
    // so the loop does reach 9.5.
    for (double t = 0.0; t <= 9.5; t += 0.5) CD3DApplicationTestAccess::UpdateMonitorPowerCountdown(*app, 100.0 + t);
    EXPECT_FALSE(CD3DApplicationTestAccess::MonitorOff(*app));
    const TestSupport::LogCapture mark;
    // Another second passes: 0.5 - 1.0 = -0.5, below zero, and the monitor goes off.
    CD3DApplicationTestAccess::UpdateMonitorPowerCountdown(*app, 110.5);
    EXPECT_TRUE(CD3DApplicationTestAccess::MonitorOff(*app));
    EXPECT_FALSE(CD3DApplicationTestAccess::Active(*app));
    EXPECT_EQ(platform.monitorOffBroadcasts, 1);
    EXPECT_EQ(app->userMessages, std::vector<WPARAM> {1});
    EXPECT_EQ(app->pauses, std::vector<bool> {false});
    EXPECT_NE(mark.Messages().find("PM: sending SC_MONITORPOWER\n"), std::string::npos);

    CD3DApplicationTestAccess::UpdateMonitorPowerCountdown(*app, 111.0); // already off: nothing more
    EXPECT_EQ(platform.monitorOffBroadcasts, 1);

    Send(WM_KEYDOWN, 'A');
    EXPECT_FALSE(CD3DApplicationTestAccess::MonitorOff(*app));
    EXPECT_TRUE(CD3DApplicationTestAccess::Active(*app));
    EXPECT_EQ(app->userMessages, (std::vector<WPARAM> {1, 0}));
    // The whole timeout, not the 10 s of the start: the idle time was taken off only when power
    // management was set up.
    EXPECT_FLOAT_EQ(CD3DApplicationTestAccess::MonitorPowerOffCountdown(*app), 60.0f);
    EXPECT_NE(mark.Messages().find("PM: monitor power on\n"), std::string::npos);
}

TEST_F(PowerTest, TheOtherProgramsPowerOffEventDecidesAlone)
{
    TollbrookEvents events;
    platform.policiesOk = true;
    platform.userPolicy = Policy(60, 0, 60, 0);
    MakeApp();
    const TestSupport::LogCapture mark;
    CD3DApplicationTestAccess::SetupPowerManagement(*app);
    EXPECT_NE(mark.Messages().find("PM: Found m_hMonitorPowerTimerStopEvent\nPM: Found m_hMonitorPowerTimerStartEvent\n"
                                   "PM: Found m_hMonitorPowerTimerRestartEvent\nPM: Found m_hMonitorPowerOffEvent\n"),
            std::string::npos)
            << mark.Messages();

    // Ten calls, 100 s apart, far past the timeout of 60. While the event exists unsignalled, each
    // call holds the countdown above zero instead of running it down.
    for (double t = 0.0; t < 1000.0; t += 100.0) CD3DApplicationTestAccess::UpdateMonitorPowerCountdown(*app, t);
    EXPECT_FALSE(CD3DApplicationTestAccess::MonitorOff(*app)) << "not signalled: the framework never powers off on its own";

    SetEvent(events.powerOff);
    CD3DApplicationTestAccess::UpdateMonitorPowerCountdown(*app, 1000.0);
    EXPECT_TRUE(CD3DApplicationTestAccess::MonitorOff(*app));
    EXPECT_TRUE(TollbrookEvents::IsSet(events.stop));
}

// The system's request puts the countdown below zero, and from there the event has no say: a clear
// event would otherwise hold it at 1. So the next update powers the monitor off.
TEST_F(PowerTest, TheSystemsMonitorPowerRequestIsFollowedEvenWithTheOtherProgramsEvent)
{
    TollbrookEvents events;
    platform.policiesOk = true;
    platform.userPolicy = Policy(60, 0, 60, 0);
    MakeApp();
    CD3DApplicationTestAccess::SetupPowerManagement(*app);
    CD3DApplicationTestAccess::UpdateMonitorPowerCountdown(*app, 0.0);

    // lParam -1 asks the system to turn the monitor on: nothing is switched off by the test itself.
    Send(WM_SYSCOMMAND, SC_MONITORPOWER, -1);
    EXPECT_LT(CD3DApplicationTestAccess::MonitorPowerOffCountdown(*app), 0.0f);
    CD3DApplicationTestAccess::UpdateMonitorPowerCountdown(*app, 0.1);
    EXPECT_TRUE(CD3DApplicationTestAccess::MonitorOff(*app));
    EXPECT_EQ(platform.monitorOffBroadcasts, 1);
}

TEST_F(PowerTest, UserActivityRestartsBothCountdownsAndSignalsTheOtherProgram)
{
    TollbrookEvents events;
    MakeApp();
    // Set by hand, without SetupPowerManagement: from 3 and 4 s left, a restart shows as a jump to
    // 60 and 120.
    CD3DApplicationTestAccess::MonitorPowerOffTimeout(*app) = 60;
    CD3DApplicationTestAccess::SuspendTimeout(*app) = 120;
    CD3DApplicationTestAccess::MonitorPowerOffCountdown(*app) = 3.0f;
    CD3DApplicationTestAccess::SuspendCountdown(*app) = 4.0f;

    Send(WM_LBUTTONDOWN);
    EXPECT_FLOAT_EQ(CD3DApplicationTestAccess::MonitorPowerOffCountdown(*app), 60.0f);
    EXPECT_FLOAT_EQ(CD3DApplicationTestAccess::SuspendCountdown(*app), 120.0f);
    EXPECT_TRUE(TollbrookEvents::IsSet(events.restart));
    EXPECT_FALSE(TollbrookEvents::IsSet(events.start));
    EXPECT_FALSE(TollbrookEvents::IsSet(events.stop));

    // With the monitor off the same kind of activity signals start in place of restart. The
    // restart signal of the first click was used up by the check above, so a true one here would
    // be new.
    CD3DApplicationTestAccess::MonitorOff(*app) = true;
    CD3DApplicationTestAccess::Active(*app) = false;
    Send(WM_RBUTTONDOWN);
    EXPECT_TRUE(TollbrookEvents::IsSet(events.start));
    EXPECT_FALSE(TollbrookEvents::IsSet(events.restart));
}

// Windows also sends WM_MOUSEMOVE when the pointer has not moved, for instance when a window
// changes under it, so the position is compared with the last one. Moving by one pixel is enough.
TEST_F(PowerTest, OnlyRealMouseMovementCountsAsActivity)
{
    MakeApp();
    CD3DApplicationTestAccess::MonitorPowerOffTimeout(*app) = 60;
    CD3DApplicationTestAccess::MonitorPowerOffCountdown(*app) = 5.0f;

    Send(WM_MOUSEMOVE, 0, MAKELPARAM(100, 200)); // the first one only records the position
    EXPECT_FLOAT_EQ(CD3DApplicationTestAccess::MonitorPowerOffCountdown(*app), 5.0f);
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(100, 200)); // the same position again
    EXPECT_FLOAT_EQ(CD3DApplicationTestAccess::MonitorPowerOffCountdown(*app), 5.0f);
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(101, 200));
    EXPECT_FLOAT_EQ(CD3DApplicationTestAccess::MonitorPowerOffCountdown(*app), 60.0f);
    CD3DApplicationTestAccess::MonitorPowerOffCountdown(*app) = 5.0f;
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(-3, 200)); // coordinates are signed
    EXPECT_FLOAT_EQ(CD3DApplicationTestAccess::MonitorPowerOffCountdown(*app), 60.0f);
}

TEST_F(PowerTest, SuspendCountdownEndsTheRunAndFallsBackToTheSystemPowerState)
{
    struct Case {
        bool suspendOk, systemPowerStateOk;
        int systemPowerStateCalls;
        DWORD timeoutAfter;
    };
    // When the suspend works the fallback is not called; when it fails, the system power state is
    // tried once. If both fail the timeout becomes 0, which stops the machine's countdown from
    // starting again. In all three cases the run ends.
    const Case cases[] = {{true, false, 0, 10}, {false, true, 1, 10}, {false, false, 1, 0}};
    for (const Case& c : cases) {
        platform = FakeFrameworkPlatform();
        platform.suspendOk = c.suspendOk;
        platform.systemPowerStateOk = c.systemPowerStateOk;
        MakeApp();
        CD3DApplicationTestAccess::SuspendTimeout(*app) = 10;
        CD3DApplicationTestAccess::SuspendCountdown(*app) = 2.0f;
        // Times are in milliseconds. The first call sets the start, 6500 leaves 2 - 1.5 = 0.5 s,
        // and 7001 takes 0.501 more, which brings it just below zero.
        CD3DApplicationTestAccess::UpdateSuspendCountdown(*app, 5000);
        CD3DApplicationTestAccess::UpdateSuspendCountdown(*app, 6500);
        EXPECT_EQ(platform.suspendCalls, 0);
        EXPECT_TRUE(CD3DApplicationTestAccess::Active(*app));
        const TestSupport::LogCapture mark;
        CD3DApplicationTestAccess::UpdateSuspendCountdown(*app, 7001);
        EXPECT_EQ(platform.suspendCalls, 1);
        EXPECT_EQ(platform.systemPowerStateCalls, c.systemPowerStateCalls);
        EXPECT_EQ(CD3DApplicationTestAccess::SuspendTimeout(*app), c.timeoutAfter);
        EXPECT_FALSE(CD3DApplicationTestAccess::Active(*app));
        EXPECT_TRUE(CloseWasPosted());
        EXPECT_NE(mark.Messages().find("PM: executing SetSuspendState\n"), std::string::npos);
        TearDown();
    }
}

TEST_F(PowerTest, PowerBroadcasts)
{
    MakeApp();
    // TRUE grants the request; the resume is answered the same way and reaches the framework's
    // handler once.
    EXPECT_EQ(Send(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND), TRUE);
    EXPECT_EQ(Send(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND), TRUE);
    EXPECT_EQ(app->resumeFromSuspendCalls, 1);

    MonitorPowerSetting off(0);
    MonitorPowerSetting on(1);

    const TestSupport::LogCapture mark;
    Send(WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, off.Param());
    EXPECT_FALSE(CD3DApplicationTestAccess::MonitorOn(*app));
    EXPECT_FALSE(CD3DApplicationTestAccess::Active(*app));
    Send(WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, off.Param()); // off again: nothing new
    Send(WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, on.Param());
    EXPECT_TRUE(CD3DApplicationTestAccess::MonitorOn(*app));
    EXPECT_TRUE(CD3DApplicationTestAccess::Active(*app));
    // Three messages but two entries: the repeated off changes nothing. False stands for stopping
    // and true for going on.
    EXPECT_EQ(app->pauses, (std::vector<bool> {false, true}));
    const std::string log = mark.Messages();
    EXPECT_NE(log.find("PBT_POWERSETTINGCHANGE received: Monitor Off\n"), std::string::npos) << log;
    EXPECT_NE(log.find("PBT_POWERSETTINGCHANGE received: Monitor On\n"), std::string::npos) << log;
}

TEST_F(PowerTest, WallpaperFollowsTheMonitorThroughNotificationsOrTheMonitorDevice)
{
    platform.powerNotifyHandle = nullptr; // notifications refused: poll the monitor device
    // Any handle will do for the device, since the platform answers the query itself. It passes to
    // the framework, so the test does not close it.
    HANDLE device = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    platform.monitorDevice = device;
    MakeApp();
    CD3DApplicationTestAccess::WallpaperMode(*app) = true;
    const TestSupport::LogCapture mark;
    CD3DApplicationTestAccess::SetupPowerManagement(*app);
    EXPECT_TRUE(platform.screensaverRunningSets.empty());
    EXPECT_NE(
            mark.Messages().find("Register power setting notifications FAILED\nGet monitor device handle SUCCESSFUL\n"),
            std::string::npos);

    platform.monitorOnAnswer = FALSE;
    CD3DApplicationTestAccess::UpdateMonitorPowerState(*app);
    EXPECT_FALSE(CD3DApplicationTestAccess::MonitorOn(*app));
    EXPECT_FALSE(CD3DApplicationTestAccess::Active(*app));
    EXPECT_FALSE(CD3DApplicationTestAccess::CanRender(*app));
    platform.devicePowerStateOk = false; // a failed query changes nothing
    // The answer already says on while the query fails, so a framework that ignored the failure
    // would show it here.
    platform.monitorOnAnswer = TRUE;
    CD3DApplicationTestAccess::UpdateMonitorPowerState(*app);
    EXPECT_FALSE(CD3DApplicationTestAccess::MonitorOn(*app));
    platform.devicePowerStateOk = true;
    CD3DApplicationTestAccess::UpdateMonitorPowerState(*app);
    EXPECT_TRUE(CD3DApplicationTestAccess::MonitorOn(*app));
    EXPECT_TRUE(CD3DApplicationTestAccess::Active(*app));
    EXPECT_TRUE(CD3DApplicationTestAccess::CanRender(*app));
    EXPECT_NE(mark.Messages().find("GetDevicePowerState: Monitor Off\n"), std::string::npos);
    EXPECT_NE(mark.Messages().find("GetDevicePowerState: Monitor On\n"), std::string::npos);
    app.reset(); // closes the device handle
}

TEST_F(PowerTest, RegisteredNotificationsReplaceThePolling)
{
    HANDLE device = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // Registration counts as successful when it gives a handle that is not null, and then the
    // monitor device is not polled: the answer of off below is not taken up.
    platform.powerNotifyHandle = reinterpret_cast<HPOWERNOTIFY>(device);
    MakeApp();
    CD3DApplicationTestAccess::WallpaperMode(*app) = true;
    CD3DApplicationTestAccess::SetupPowerManagement(*app);
    platform.monitorOnAnswer = FALSE;
    CD3DApplicationTestAccess::UpdateMonitorPowerState(*app);
    EXPECT_TRUE(CD3DApplicationTestAccess::MonitorOn(*app));
    app.reset();
    // The registration ends with the framework; the handle behind it belongs to the test, which
    // closes it.
    EXPECT_EQ(platform.unregisterCalls, 1);
    CloseHandle(device);
}

// The other screensaver matters only in wallpaper mode. The platform is asked anew each time, so
// drawing may go on as soon as the other one ends.
TEST_F(PowerTest, AWallpaperDoesNotShowFramesWhileAnotherScreensaverRuns)
{
    MakeApp();
    EXPECT_TRUE(CD3DApplicationTestAccess::CanRender(*app));
    platform.otherScreensaverRunning = TRUE;
    EXPECT_TRUE(CD3DApplicationTestAccess::CanRender(*app)) << "a screensaver run always renders";
    CD3DApplicationTestAccess::WallpaperMode(*app) = true;
    EXPECT_FALSE(CD3DApplicationTestAccess::CanRender(*app));
    platform.otherScreensaverRunning = FALSE;
    EXPECT_TRUE(CD3DApplicationTestAccess::CanRender(*app));
}

TEST_F(PowerTest, TheCompositionChildLeavesInputAndPowerToTheSystem)
{
    MakeApp();
    CD3DApplicationTestAccess::CompositionChild(*app) = true;
    CD3DApplicationTestAccess::MonitorPowerOffTimeout(*app) = 60;
    CD3DApplicationTestAccess::MonitorPowerOffCountdown(*app) = 5.0f;
    EXPECT_EQ(Send(WM_NCHITTEST), HTTRANSPARENT);
    EXPECT_EQ(Send(WM_MOUSEACTIVATE), MA_NOACTIVATE);
    EXPECT_EQ(Send(WM_ERASEBKGND), 1);
    WINDOWPOS position = {};
    Send(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&position));
    EXPECT_EQ(position.flags, static_cast<UINT>(SWP_NOZORDER | SWP_NOACTIVATE));
    Send(WM_KEYDOWN, 'A');
    // Input that would restart the countdown at 60 leaves it at 5 here.
    EXPECT_FLOAT_EQ(CD3DApplicationTestAccess::MonitorPowerOffCountdown(*app), 5.0f);
    MonitorPowerSetting off(0);
    Send(WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, off.Param());
    EXPECT_TRUE(CD3DApplicationTestAccess::MonitorOn(*app));
}

} // namespace

// A suspend whose wake is never told (a sleep refused after its notification, a platform that drops the word): the
// loop takes the wake itself once it has run 30 s since, counting no pass for more than a moment, so the pass the
// sleep itself lies in never ends it early, and drawing never stops for good.
TEST_F(PowerTest, AWakeNobodyToldOfIsTakenOnceTheLoopHasRunThirtySeconds)
{
    MakeApp();
    const TestSupport::LogCapture log;
    Send(WM_POWERBROADCAST, PBT_APMSUSPEND);
    ASSERT_TRUE(CD3DApplicationTestAccess::Asleep(*app));
    // The passes are measured from the time the framework noted at the suspend, so the first step
    // is exactly one hour.
    DWORD now = CD3DApplicationTestAccess::AsleepLastMs(*app);
    now += 3600000; // the hour asleep, in one pass
    CD3DApplicationTestAccess::UpdateAsleep(*app, now);
    // 290 passes of 0.1 s are 29 s, and the hour before them counts as no more than 0.25 s: 29.25
    // s, still short of 30.
    for (int pass = 0; pass < 290; ++pass) {
        now += 100;
        CD3DApplicationTestAccess::UpdateAsleep(*app, now);
    }
    EXPECT_TRUE(CD3DApplicationTestAccess::Asleep(*app)) << "29.25 s of running";
    // At most 8 more passes bring it to 30.05 s. The loop stops at the wake, so the framework is
    // not updated after it.
    for (int pass = 0; pass < 8 && CD3DApplicationTestAccess::Asleep(*app); ++pass) {
        now += 100;
        CD3DApplicationTestAccess::UpdateAsleep(*app, now);
    }
    EXPECT_FALSE(CD3DApplicationTestAccess::Asleep(*app)) << "30 s of running";
    EXPECT_TRUE(log.Contains("PM: the system woke (no word of the wake within 30 s of running)")) << log.Messages();
    EXPECT_EQ(0, app->resumeFromSuspendCalls) << "the user's resume was never told";
}

namespace {

// This thread's top-level windows: those Windows tells of a power event (never a child).
std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> windows;
    EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND hWnd, LPARAM param) -> BOOL {
                if (!(GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_CHILD))
                    reinterpret_cast<std::vector<HWND>*>(param)->push_back(hWnd);
                // FALSE would end the enumeration after the first window.
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// A message sent as Windows sends its power events and the session's end, to each top-level window; their answers.
std::vector<LRESULT> TellTopLevelWindows(UINT msg, WPARAM wParam, LPARAM lParam)
{
    std::vector<LRESULT> answers;
    // The list is taken once, before the first message, so a handler may create or destroy windows
    // meanwhile. The windows belong to this thread, so SendMessageA runs their procedures directly
    // and each answer is ready on return.
    for (HWND window : TopLevelWindows()) answers.push_back(SendMessageA(window, msg, wParam, lParam));
    return answers;
}

std::vector<LRESULT> TellTopLevelWindows(WPARAM powerEvent)
{
    return TellTopLevelWindows(WM_POWERBROADCAST, powerEvent, 0);
}

} // namespace

// The system's sleep reaches the full-screen window itself; the wallpaper's window, a child of the shell's layer that
// Windows tells nothing, hears it through a hidden top-level window of its own, made with its power management. Either
// way the suspend stops the drawing, the wake takes it up again, and the resume is answered as taken once. A resume
// told alone (its suspend sent while the thread was held, and dropped) still keeps the hour asleep out of the scene.
TEST_F(PowerTest, TheSleepIsHeardByTheFullScreenWindowAndTheWallpapersChildAlike)
{
    using ManualClock = TestSupport::ManualHardwareClock;
    for (const bool child : {false, true}) {
        SCOPED_TRACE(child ? "the wallpaper's child" : "the full-screen window");
        MakeApp();
        CGlobalRealTimer<ManualClock> clock;
        // A reference to the framework's own pointer, so assigning to it swaps the timer the
        // framework uses. The real timer is put back before TearDown, so that the framework is not
        // destroyed while holding a pointer to a local object.
        CTimer*& globalTimer = CD3DApplicationTestAccess::GlobalTimer(*app);
        CTimer* const realTimer = globalTimer;
        globalTimer = &clock;
        CD3DApplicationTestAccess::WallpaperMode(*app) = child;
        CD3DApplicationTestAccess::CompositionChild(*app) = child;
        // Windows that were there before are subtracted afterwards, which leaves those
        // SetupPowerManagement made.
        const std::vector<HWND> before = TopLevelWindows();
        CD3DApplicationTestAccess::SetupPowerManagement(*app);
        std::vector<HWND> made;
        for (HWND window : TopLevelWindows())
            if (std::find(before.begin(), before.end(), window) == before.end()) made.push_back(window);
        EXPECT_EQ(child ? 1u : 0u, made.size()) << "a window of its own only where the main window is a child";

        const TestSupport::LogCapture log;
        TellTopLevelWindows(PBT_APMSUSPEND);
        EXPECT_TRUE(CD3DApplicationTestAccess::Asleep(*app));
        const std::vector<LRESULT> answers = TellTopLevelWindows(PBT_APMRESUMESUSPEND);
        EXPECT_FALSE(CD3DApplicationTestAccess::Asleep(*app));
        EXPECT_EQ(1, std::count(answers.begin(), answers.end(), TRUE)) << "the resume taken once";
        EXPECT_EQ(1, app->resumeFromSuspendCalls);
        EXPECT_TRUE(log.Contains("PM: the system suspends")) << log.Messages();
        EXPECT_TRUE(log.Contains("PM: the system woke (PBT_APMRESUMESUSPEND)")) << log.Messages();

        // A first frame of 0.04 s settles the clock, so lastFrame is the time the scene had before
        // the sleep.
        ManualClock::now += 0.04;
        clock.Update();
        const double lastFrame = clock.GetTime();
        ManualClock::now += 3600.0;
        // No suspend came before this resume. The next frame must add 0.04 s to the scene, not
        // 3600.04.
        TellTopLevelWindows(PBT_APMRESUMEAUTOMATIC);
        EXPECT_FALSE(CD3DApplicationTestAccess::Asleep(*app));
        ManualClock::now += 0.04;
        clock.Update();
        EXPECT_NEAR(lastFrame + 0.04, clock.GetTime(), 1e-6) << "a resume told alone counted the hour asleep";
        globalTimer = realTimer;
        TearDown();
        for (HWND window : made) EXPECT_FALSE(IsWindow(window)) << "its window goes with it";
    }
}

// A log-off is an end: Windows asks every top-level window (WM_QUERYENDSESSION), tells them the session ends
// (WM_ENDSESSION) and then ends the process, so the run's whole end, its clean-up with it, happens before the answer.
// The full-screen window hears it itself, the wallpaper's child through its own top-level window. A log-off cancelled
// (WM_ENDSESSION with FALSE) ends nothing.
TEST_F(PowerTest, ASessionsEndEndsTheRunBeforeItIsAnswered)
{
    const struct {
        const char* what;
        bool child;
        BOOL ending;
    } cases[] = {
            {"the full-screen window, a log-off", false, TRUE},
            {"the full-screen window, a log-off cancelled", false, FALSE},
            {"the wallpaper's child, a log-off", true, TRUE},
            {"the wallpaper's child, a log-off cancelled", true, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeApp();
        HWND layer = nullptr;
        if (c.child) {
            // The shell's layer stands in as a window of another class; the run's window is its child.
            layer = CreateWindowA("Static", "layer", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            DestroyWindow(window);
            window = CreateWindowA("FrameworkTestWindow", "child", WS_CHILD, 0, 0, 10, 10, layer, nullptr,
                    GetModuleHandleA(nullptr), nullptr);
            ASSERT_NE(nullptr, window);
            CD3DApplicationTestAccess::Window(*app) = window;
        }
        CD3DApplicationTestAccess::WallpaperMode(*app) = c.child;
        CD3DApplicationTestAccess::CompositionChild(*app) = c.child;
        // Comes after the mode flags, which decide whether the framework makes a top-level window
        // of its own.
        CD3DApplicationTestAccess::SetupPowerManagement(*app);
        // The log's file on storage that takes 100 ms a write: its last lines must be in before the answer.
        const auto file = std::make_shared<TestSupport::SlowLogOutput>(100);
        MainLog.OpenOutput(file);
        const TestSupport::LogCapture log;
        for (const LRESULT answer : TellTopLevelWindows(WM_QUERYENDSESSION, 0, LPARAM(ENDSESSION_LOGOFF)))
            EXPECT_NE(0, answer) << "a window of the run refused the log-off";
        TellTopLevelWindows(WM_ENDSESSION, c.ending, LPARAM(ENDSESSION_LOGOFF));
        // The checks below compare with this, so a cancelled log-off proves with the same lines
        // that nothing ended.
        const bool ended = c.ending != FALSE;
        EXPECT_EQ(ended ? 1 : 0, app->finalCleanups) << "the clean-up ran before the answer";
        EXPECT_EQ(ended, !IsWindow(window)) << "the window goes with the end";
        EXPECT_EQ(ended, log.Contains("The session ends (a log-off): the run ends before Windows ends the process"))
                << log.Messages();
        EXPECT_EQ(ended, log.Contains("FinalCleanup")) << log.Messages();
        // The capture above shows that the line was logged; this shows that it had also reached
        // the slow file by the time the messages were answered.
        EXPECT_EQ(ended, file->Text().find("FinalCleanup") != std::string::npos)
                << "the log's last lines were not in its file when the session's end was answered\n"
                << file->Text();
        // MainLog is shared between the cases, so the slow file is closed before the next case
        // opens its own.
        MainLog.Close();
        // A window that went with the run must not be destroyed again by TearDown.
        if (!IsWindow(window)) window = nullptr;
        TearDown();
        if (layer) DestroyWindow(layer);
    }
}
