/*
 * Answers each time call from the system or, when GetTimerMode() is 1, from the global timer. The
 * mode is asked anew on each call and no time is kept here. In testing mode the calendar calls add
 * the timer to a fixed start, while the tick and counter calls return its bare milliseconds.
 */
#include "Utils/Clock.h"

#include "Utils/Timer.h"

#include <ctime>

#include <mmsystem.h>

namespace {
bool IsTestingMode()
{
    return GetTimerMode() == 1;
}

// The testing clock in whole milliseconds.
int64_t TestingMilliseconds()
{
    return static_cast<int64_t>(GetGlobalTimer()->GetTime() * 1000.0);
}
} // namespace

namespace Clock {
void GetLocalTime(SYSTEMTIME* pTime)
{
    if (!IsTestingMode()) {
        ::GetLocalTime(pTime);
        return;
    }
    // Monday 2022-08-01 01:35:25.000 plus the testing clock.
    SYSTEMTIME Start = {};
    Start.wYear = 2022;
    Start.wMonth = 8;
    Start.wDayOfWeek = 1;
    Start.wDay = 1;
    Start.wHour = 1;
    Start.wMinute = 35;
    Start.wSecond = 25;
    FILETIME StartFileTime;
    SystemTimeToFileTime(&Start, &StartFileTime);

    ULARGE_INTEGER Ticks;
    Ticks.LowPart = StartFileTime.dwLowDateTime;
    Ticks.HighPart = StartFileTime.dwHighDateTime;
    // FILETIME counts 100 ns units: 1.5 s on the timer adds 15,000,000. The 64-bit sum carries
    // into the high half by itself.
    Ticks.QuadPart += static_cast<uint64_t>(GetGlobalTimer()->GetTime() * 10000000.0);

    FILETIME Now;
    Now.dwLowDateTime = Ticks.LowPart;
    Now.dwHighDateTime = Ticks.HighPart;
    FileTimeToSystemTime(&Now, pTime);
}

void GetSystemTime(SYSTEMTIME* pTime)
{
    // Testing mode applies no zone offset: system time and local time are the same there.
    if (IsTestingMode())
        Clock::GetLocalTime(pTime);
    else
        ::GetSystemTime(pTime);
}

void GetSystemTimeAsFileTime(FILETIME* pTime)
{
    if (!IsTestingMode()) {
        ::GetSystemTimeAsFileTime(pTime);
        return;
    }
    SYSTEMTIME Now;
    Clock::GetLocalTime(&Now);
    SystemTimeToFileTime(&Now, pTime);
}

int64_t Time64()
{
    if (!IsTestingMode()) return static_cast<int64_t>(std::time(nullptr));
    std::tm Start = {};
    Start.tm_year = 2022 - 1900;
    // Months count from 0 here, so 7 is August, the 8 of GetLocalTime's SYSTEMTIME.
    Start.tm_mon = 7;
    Start.tm_mday = 1;
    Start.tm_hour = 1;
    Start.tm_min = 35;
    Start.tm_sec = 25;
    Start.tm_isdst = 0;
    // mktime takes the start as local time, so the number returned depends on the machine's time
    // zone.
    return static_cast<int64_t>(std::mktime(&Start)) + TestingMilliseconds() / 1000;
}

DWORD TimeGetTime()
{
    // The cast keeps the low 32 bits, so the value wraps after about 49.7 days, as the system's
    // does.
    return IsTestingMode() ? static_cast<DWORD>(TestingMilliseconds()) : ::timeGetTime();
}

bool QueryPerformanceCounter(LARGE_INTEGER* pCount)
{
    if (!IsTestingMode()) return ::QueryPerformanceCounter(pCount) != FALSE;
    pCount->QuadPart = TestingMilliseconds();
    return true;
}

bool QueryPerformanceFrequency(LARGE_INTEGER* pFrequency)
{
    if (!IsTestingMode()) return ::QueryPerformanceFrequency(pFrequency) != FALSE;
    // Has to match QueryPerformanceCounter's testing unit, milliseconds: 250 counts over 1000 make
    // 0.25 s.
    pFrequency->QuadPart = 1000;
    return true;
}
} // namespace Clock
