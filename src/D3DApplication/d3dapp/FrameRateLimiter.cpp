/*
 * Decides at each call whether a frame is due, weighing the time since the last one plus a carried
 * remainder against the cap's interval.
 */
#include "D3DApplication/d3dapp/FrameRateLimiter.h"

#include <cmath>

bool CFrameRateLimiter::IsDue(DWORD nowMs, float fpsLimit)
{
    if (!m_bStarted) {
        m_bStarted = true;
        m_dwStartMs = nowMs;
        m_fCarried = 0.0f;
    }
    const double interval = 1.0 / fpsLimit;
    // The subtraction is unsigned, so a clock that wrapped from 0xFFFFFFF0 to 0x10 still gives 32
    // ms.
    const double elapsed = static_cast<LONG>(nowMs - m_dwStartMs) * 0.001 + m_fCarried;
    if (elapsed < interval) return false;
    m_dwStartMs = nowMs;
    // At a cap of 50 the interval is 20 ms: a pass after 25 ms carries 5 ms, and the next frame is
    // due 15 ms later.
    m_fCarried = static_cast<float>(std::fmod(elapsed, interval));
    return true;
}
