// Lets a frame through when 1/cap seconds have passed since the last one. The
// part of the interval that a late pass overshot is carried into the next, so
// the average rate stays at the cap; a late pass never yields two frames.
#pragma once

#include <windows.h>

class CFrameRateLimiter {
public:
    // nowMs: the limiter clock in milliseconds (it may wrap around).
    bool IsDue(DWORD nowMs, float fpsLimit);

private:
    bool m_bStarted = false;
    DWORD m_dwStartMs = 0;
    float m_fCarried = 0.0f; // seconds carried over from the previous frame
};
