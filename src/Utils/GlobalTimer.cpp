#include "Utils/Timer.h"

namespace {
int TimerMode = 0;
// Created on first use and never deleted: timers are read until the process ends.
CTimer* RealGlobalTimer = nullptr;
CTimer* DebugGlobalTimer = nullptr;
} // namespace

void SetTimerTestingMode()
{
    TimerMode = 1;
}

int GetTimerMode()
{
    return TimerMode;
}

CTimer* GetGlobalTimer()
{
    if (TimerMode == 1) {
        if (!DebugGlobalTimer) DebugGlobalTimer = new CGlobalDebugTimer;
        return DebugGlobalTimer;
    }
    if (TimerMode == 0 && !RealGlobalTimer) {
        LARGE_INTEGER Frequency;
        if (QueryPerformanceFrequency(&Frequency))
            RealGlobalTimer = new CGlobalRealTimer<CQueryPerformanceTimer>;
        else
            RealGlobalTimer = new CGlobalRealTimer<CMultimediaTimer>;
    }
    return RealGlobalTimer;
}
