#include "Utils/SystemUtils.h"

#include <x86intrin.h>

namespace {
// The target of a wait of nMilliseconds in performance-counter ticks; 0 when
// the counter is not available.
LONGLONG WaitTicks(int nMilliseconds)
{
    LARGE_INTEGER Frequency;
    if (!QueryPerformanceFrequency(&Frequency)) return 0;
    return Frequency.QuadPart / 1000 * nMilliseconds;
}

LONGLONG Now()
{
    LARGE_INTEGER Count;
    QueryPerformanceCounter(&Count);
    return Count.QuadPart;
}

void BusyWait(int nMilliseconds)
{
    const LONGLONG nTarget = WaitTicks(nMilliseconds);
    if (nTarget == 0) return;
    const LONGLONG nStart = Now();
    while (Now() - nStart < nTarget) { }
}

// The same calls as BusyWait without the waiting: its count is the overhead
// that BusyWait's count carries besides the wait itself.
void CalibrationWait(int nMilliseconds)
{
    const LONGLONG nTarget = WaitTicks(nMilliseconds);
    if (nTarget == 0) return;
    const LONGLONG nStart = Now();
    while (Now() - nStart == nTarget) { }
}

// Time-stamp counter ticks spent in pfnWait. RDTSC is part of every x86-64
// processor and Windows never disables it for user mode, so it cannot fault
// here and needs no exception guard.
LONGLONG CountCycles(void (*pfnWait)(int))
{
    const unsigned long long nStart = __rdtsc();
    pfnWait(50);
    return static_cast<LONGLONG>(__rdtsc() - nStart);
}
} // namespace

CCpuSpeed::CCpuSpeed()
{
    const LONGLONG nLong = CountCycles(BusyWait);
    const LONGLONG nShort = CountCycles(CalibrationWait);
    m_nMHz = static_cast<int>((nLong - nShort) / 50000);
}

int GetCpuSpeedMHz()
{
    return CCpuSpeed().GetMHz();
}
