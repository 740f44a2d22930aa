// The processor's clock measured on a worker: the measure is a busy wait of 50 ms, which the caller spends on work of
// its own (the player creates Direct3D meanwhile) instead of waiting through it.
#pragma once

#include <windows.h>

class CCpuSpeedAhead {
public:
    // Starts the measure; without a worker it is taken on the first GetMHz.
    CCpuSpeedAhead();
    // Waits for the worker.
    ~CCpuSpeedAhead();
    CCpuSpeedAhead(const CCpuSpeedAhead&) = delete;
    CCpuSpeedAhead& operator=(const CCpuSpeedAhead&) = delete;

    // The clock in MHz, once the measure is done.
    int GetMHz();

private:
    HANDLE m_hWorker = nullptr;
    int m_nMHz = 0;
};
