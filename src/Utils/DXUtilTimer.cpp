/*
 * Runs start, stop and application-time commands on one stopwatch, which is built at the first
 * command and keeps the clock picked then.
 */
#include "Utils/DXUtil.h"

#include "Utils/Stopwatch.h"

#include <mmsystem.h>

namespace {

std::int64_t PerformanceCounter()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

std::int64_t MultimediaMilliseconds()
{
    return std::int64_t(timeGetTime());
}

CStopwatch& AppStopwatch()
{
    // Tick source and rate must belong together: the performance counter goes with its reported
    // frequency, timeGetTime with 1000 ticks a second.
    static CStopwatch stopwatch = [] {
        LARGE_INTEGER frequency;
        if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
            return CStopwatch(PerformanceCounter, double(frequency.QuadPart));
        return CStopwatch(MultimediaMilliseconds, 1000.0);
    }();
    return stopwatch;
}

} // namespace

namespace DXUtil {

float Timer(int command)
{
    CStopwatch& stopwatch = AppStopwatch();
    switch (command) {
    case TIMER_START: stopwatch.Start(); return 0.0f;
    case TIMER_STOP: stopwatch.Stop(); return 0.0f;
    case TIMER_GETAPPTIME: return float(stopwatch.GetAppTime());
    // An unknown command touches nothing and gives -1.
    default: return -1.0f;
    }
}

} // namespace DXUtil
