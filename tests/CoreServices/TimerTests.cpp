/*
 * Checks the timer classes from the bottom up: local timers that scale a parent clock, global
 * timers that advance once per Update, the hardware timers, and the switch to testing mode. The
 * first groups run on clocks moved by hand, so their results are exact sums. The hardware timers
 * are held between two readings of the system counters. Testing mode cannot be left again, so its
 * checks sit in a disabled test that a second test starts in a child process.
 */
#include "Utils/Timer.h"

#include "ChildProcess.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

namespace {
// A parent clock the test moves by hand.
class CManualClock : public CTimer {
public:
    double GetTime() override { return Time; }
    double GetFrameTime() override { return FrameTime; }
    double GetAverageFrameTime() override { return AverageFrameTime; }
    double Time = 0.0;
    double FrameTime = 0.0;
    double AverageFrameTime = 0.0;
};

// A hardware clock for the global real timer, moved by hand.
class CFakeHardwareTimer : public CTimer {
public:
    double GetTime() override { return Now; }
    // Static because the global timer is given only the type and makes its own instance, which the
    // test cannot reach. The value outlasts a test, so each test sets it before it builds a timer.
    static double Now;
};
double CFakeHardwareTimer::Now = 0.0;

TEST(CLocalTimer, RunsAtItsSpeedFromItsStartTime)
{
    CManualClock Parent;
    Parent.Time = 100.0;
    CLocalTimer Timer(0.5f, 3.0f, &Parent);
    EXPECT_DOUBLE_EQ(3.0, Timer.GetTime());
    // Ten parent seconds at speed 0.5 add 5 to the start time of 3.
    Parent.Time = 110.0;
    EXPECT_DOUBLE_EQ(8.0, Timer.GetTime());
    // A second reading at the same parent time adds nothing.
    EXPECT_DOUBLE_EQ(8.0, Timer.GetTime());

    Parent.FrameTime = 0.04;
    Parent.AverageFrameTime = 0.02;
    EXPECT_DOUBLE_EQ(0.02, Timer.GetFrameTime());
    EXPECT_DOUBLE_EQ(0.01, Timer.GetAverageFrameTime());

    // A copy carries the whole state and runs on by itself.
    CLocalTimer Copy(Timer);
    // Two more parent seconds add 1 to each timer. Reading the copy first does not use up the span
    // for the original.
    Parent.Time = 112.0;
    EXPECT_DOUBLE_EQ(9.0, Copy.GetTime());
    EXPECT_DOUBLE_EQ(9.0, Timer.GetTime());

    // The new time counts from the parent's 112, so four seconds at half speed lead from -1 to 1.
    Timer.SetTime(-1.0f);
    Parent.Time = 116.0;
    EXPECT_DOUBLE_EQ(1.0, Timer.GetTime());
}

TEST(LocalTimers, SpeedChangeAppliesToTheUnreadSpanOnlyForTheAdjustableTimer)
{
    CManualClock Parent;
    CLocalTimer Local(1.0f, 0.0f, &Parent);
    CAdjustableLocalTimer Adjustable(&Parent);

    Parent.Time = 10.0;
    // The local timer first books the 10 unread seconds at its old speed of 1 and so shows 10. The
    // adjustable one applies the new speed to the whole unread span and shows 20.
    Local.SetSpeed(2.0f);
    Adjustable.SetSpeed(2.0f);
    EXPECT_DOUBLE_EQ(10.0, Local.GetTime());
    EXPECT_DOUBLE_EQ(20.0, Adjustable.GetTime());
    EXPECT_DOUBLE_EQ(2.0, Local.GetSpeed());

    Parent.Time = 11.0;
    EXPECT_DOUBLE_EQ(12.0, Local.GetTime());
    EXPECT_DOUBLE_EQ(22.0, Adjustable.GetTime());

    // A negative speed runs the clock backwards; 0 stops it.
    Local.SetSpeed(-1.0f);
    Parent.Time = 13.0;
    EXPECT_DOUBLE_EQ(10.0, Local.GetTime());
    Local.SetSpeed(0.0f);
    Parent.Time = 20.0;
    EXPECT_DOUBLE_EQ(10.0, Local.GetTime());
}

TEST(CAdjustableLocalTimer, AddTimeJumpsAtOnce)
{
    CManualClock Parent;
    // The parent already stands at 50 when the timer is built, and only what passes after that
    // counts.
    Parent.Time = 50.0;
    CAdjustableLocalTimer Timer(&Parent);
    Parent.Time = 55.0;
    EXPECT_DOUBLE_EQ(5.0, Timer.GetTime());
    Timer.AddTime(-3.0f);
    EXPECT_DOUBLE_EQ(2.0, Timer.GetTime());
    Parent.FrameTime = 0.25;
    Timer.SetSpeed(2.0f);
    EXPECT_DOUBLE_EQ(0.5, Timer.GetFrameTime());
    EXPECT_DOUBLE_EQ(0.0, Timer.GetAverageFrameTime());
}

TEST(CGlobalRealTimer, PausedSpanNeverEntersTheTime)
{
    CFakeHardwareTimer::Now = 1000.0;
    CGlobalRealTimer<CFakeHardwareTimer> Timer;
    EXPECT_DOUBLE_EQ(0.0, Timer.GetTime());

    CFakeHardwareTimer::Now = 1000.5;
    Timer.Update();
    EXPECT_DOUBLE_EQ(0.5, Timer.GetFrameTime());
    // The time is constant within a frame.
    CFakeHardwareTimer::Now = 1000.7;
    EXPECT_DOUBLE_EQ(0.5, Timer.GetTime());
    EXPECT_DOUBLE_EQ(0.5, Timer.GetTime());

    // The hardware clock has moved 0.2 past the last Update here. That piece is dropped along with
    // the pause: the next frame is only the 0.1 from Resume at 1005.7 to 1005.8, and the time goes
    // from 0.5 to 0.6.
    Timer.Pause();
    EXPECT_DOUBLE_EQ(0.0, Timer.GetFrameTime());
    CFakeHardwareTimer::Now = 1005.7;
    Timer.Update();
    EXPECT_DOUBLE_EQ(0.5, Timer.GetTime());
    Timer.Resume();
    CFakeHardwareTimer::Now = 1005.8;
    Timer.Update();
    EXPECT_NEAR(0.1, Timer.GetFrameTime(), 1e-9);
    EXPECT_NEAR(0.6, Timer.GetTime(), 1e-9);
    // The mean of the two frames, the pause not counted.
    EXPECT_NEAR(0.3, Timer.GetAverageFrameTime(), 1e-9);
}

TEST(CGlobalRealTimer, SpeedScalesFramesAndSetTimeRestarts)
{
    CFakeHardwareTimer::Now = 0.0;
    CGlobalRealTimer<CFakeHardwareTimer> Timer;
    Timer.SetSpeed(2.0f);
    EXPECT_DOUBLE_EQ(2.0, Timer.GetSpeed());
    CFakeHardwareTimer::Now = 1.0;
    Timer.Update();
    EXPECT_DOUBLE_EQ(2.0, Timer.GetFrameTime());
    EXPECT_DOUBLE_EQ(2.0, Timer.GetTime());

    Timer.SetTime(10.0f);
    EXPECT_DOUBLE_EQ(10.0, Timer.GetTime());
    EXPECT_DOUBLE_EQ(0.0, Timer.GetFrameTime());
    EXPECT_DOUBLE_EQ(0.0, Timer.GetAverageFrameTime());
    CFakeHardwareTimer::Now = 1.5;
    Timer.Update();
    EXPECT_DOUBLE_EQ(11.0, Timer.GetTime());
    // The mean starts afresh with SetTime. Were the earlier frame of 2 still counted, this would
    // be 1.5.
    EXPECT_DOUBLE_EQ(1.0, Timer.GetAverageFrameTime());
}

TEST(CGlobalDebugTimer, AdvancesByItsStepOnly)
{
    CGlobalDebugTimer Timer;
    // 0.01f widened to double is not the double 0.01, so the expected value takes the same route.
    EXPECT_EQ(static_cast<double>(0.01f), Timer.GetFrameTime());
    // For this timer the speed is the step in seconds: 25 updates of 0.04 make 1.
    Timer.SetSpeed(0.04f);
    for (int i = 0; i < 25; ++i) Timer.Update();
    EXPECT_NEAR(1.0, Timer.GetTime(), 1e-6);
    // The testing clock cannot be paused.
    Timer.Pause();
    Timer.Update();
    EXPECT_NEAR(1.04, Timer.GetTime(), 1e-6);
    // The speed reads as 0 although the step is still 0.04, so it can't be used to save and
    // restore the step.
    EXPECT_EQ(0.0, Timer.GetSpeed());
    Timer.SetTime(2.0f);
    EXPECT_EQ(2.0, Timer.GetTime());
}

// The system's performance counter in seconds.
double CounterSeconds()
{
    LARGE_INTEGER Count, Frequency;
    QueryPerformanceCounter(&Count);
    QueryPerformanceFrequency(&Frequency);
    // Both counts become doubles before the division, since an integer division would drop the
    // fraction of a second.
    return double(Count.QuadPart) / double(Frequency.QuadPart);
}

// Each hardware timer's reading lies between the system counter's spans read
// just inside and just outside it: exact bounds, however loaded the machine.
TEST(HardwareTimers, FollowTheSystemCounters)
{
    // The order of the readings makes the bounds hold. Both timers start between Before and
    // Started, and both are read after Inner and before Outer is taken.
    const double Before = CounterSeconds();
    const DWORD BeforeMs = timeGetTime();
    CQueryPerformanceTimer Performance;
    CMultimediaTimer Multimedia;
    const double Started = CounterSeconds();
    const DWORD StartedMs = timeGetTime();
    // A span both counters resolve.
    while (CounterSeconds() - Started < 0.02) { }
    const double Inner = CounterSeconds() - Started;
    // Unsigned subtraction stays right even if the millisecond counter wraps round to 0 in
    // between.
    const DWORD InnerMs = timeGetTime() - StartedMs;
    const double PerformanceTime = Performance.GetTime();
    const double MultimediaTime = Multimedia.GetTime();
    const double Outer = CounterSeconds() - Before;
    const DWORD OuterMs = timeGetTime() - BeforeMs;

    EXPECT_GE(PerformanceTime, Inner);
    EXPECT_LE(PerformanceTime, Outer);
    EXPECT_GE(MultimediaTime, (double(InnerMs) - 1.0) * 0.001);
    EXPECT_LE(MultimediaTime, (double(OuterMs) + 1.0) * 0.001);

    for (CTimer* pTimer : {static_cast<CTimer*>(&Performance), static_cast<CTimer*>(&Multimedia)}) {
        const double Set = CounterSeconds();
        pTimer->SetTime(100.0f);
        const double Time = pTimer->GetTime();
        EXPECT_GE(Time, 100.0);
        EXPECT_LE(Time, 100.0 + CounterSeconds() - Set + 0.002);
    }
}

TEST(GetGlobalTimer, NormalModeGivesOneRealTimerOverThePerformanceCounter)
{
    // Holds only while no test in this process has switched to testing mode.
    ASSERT_EQ(0, GetTimerMode());
    CTimer* pTimer = GetGlobalTimer();
    EXPECT_EQ(pTimer, GetGlobalTimer());
    EXPECT_NE(nullptr, dynamic_cast<CGlobalRealTimer<CQueryPerformanceTimer>*>(pTimer));
}

// Testing mode never switches back, so it runs in a child process.
TEST(TestingMode, DISABLED_ClockFollowsTheTestingTimer)
{
    CTimer* pReal = GetGlobalTimer();
    SetTimerTestingMode();
    EXPECT_EQ(1, GetTimerMode());
    CTimer* pTimer = GetGlobalTimer();
    ASSERT_NE(nullptr, dynamic_cast<CGlobalDebugTimer*>(pTimer));
    EXPECT_NE(pReal, pTimer);
    EXPECT_EQ(pTimer, GetGlobalTimer());

    // Built while the testing clock stands at 0, so it later shows the full 3600.5 seconds.
    CQueryPerformanceTimer Performance;
    const int64_t nStartSeconds = Clock::Time64();
    SYSTEMTIME Time;
    Clock::GetLocalTime(&Time);
    EXPECT_EQ(2022, Time.wYear);
    EXPECT_EQ(8, Time.wMonth);
    EXPECT_EQ(1, Time.wDay);
    EXPECT_EQ(1, Time.wDayOfWeek);
    EXPECT_EQ(1, Time.wHour);
    EXPECT_EQ(35, Time.wMinute);
    EXPECT_EQ(25, Time.wSecond);
    EXPECT_EQ(0, Time.wMilliseconds);

    // One hour and half a second turn 01:35:25.000 into 02:35:25.500. A float holds 3600.5
    // exactly.
    pTimer->SetTime(3600.5f);
    Clock::GetLocalTime(&Time);
    EXPECT_EQ(1, Time.wDay);
    EXPECT_EQ(2, Time.wHour);
    EXPECT_EQ(35, Time.wMinute);
    EXPECT_EQ(25, Time.wSecond);
    EXPECT_EQ(500, Time.wMilliseconds);

    SYSTEMTIME SystemTime;
    Clock::GetSystemTime(&SystemTime);
    // Local and system time are the same in testing mode, with no time zone between them.
    // SYSTEMTIME is eight WORDs without padding, so its bytes can be compared.
    EXPECT_EQ(0, memcmp(&Time, &SystemTime, sizeof(Time)));
    FILETIME FileTime, Expected;
    Clock::GetSystemTimeAsFileTime(&FileTime);
    SystemTimeToFileTime(&Time, &Expected);
    EXPECT_EQ(Expected.dwLowDateTime, FileTime.dwLowDateTime);
    EXPECT_EQ(Expected.dwHighDateTime, FileTime.dwHighDateTime);

    // Whole seconds only: the half second is cut off.
    EXPECT_EQ(nStartSeconds + 3600, Clock::Time64());
    EXPECT_EQ(3600500u, Clock::TimeGetTime());
    LARGE_INTEGER Count, Frequency;
    EXPECT_TRUE(Clock::QueryPerformanceCounter(&Count));
    EXPECT_TRUE(Clock::QueryPerformanceFrequency(&Frequency));
    // The counter ticks in milliseconds, and 3600500 / 1000 gives back 3600.5.
    EXPECT_EQ(3600500, Count.QuadPart);
    EXPECT_EQ(1000, Frequency.QuadPart);
    // Hardware timers built in testing mode run on the testing clock.
    EXPECT_NEAR(3600.5, Performance.GetTime(), 1e-9);

    WriteWholeFile(ChildOutputPath(), "ran");
}

TEST(TestingMode, ClockFollowsTheTestingTimer)
{
    const std::string strOutput = TempFilePath("velmora-testing-mode-child.txt");
    // A file left by an earlier run would otherwise pass for this child's output.
    DeleteFileA(strOutput.c_str());
    EXPECT_EQ(0, RunChildTest("TestingMode.DISABLED_ClockFollowsTheTestingTimer", strOutput));
    // By default gtest also exits with 0 when its filter matches no test, so only this text proves
    // that the body ran to its end.
    EXPECT_EQ("ran", ReadWholeFile(strOutput));
    DeleteFileA(strOutput.c_str());
}
} // namespace
