// The power countdowns' arithmetic.
#include "D3DApplication/d3dapp/PowerCountdowns.h"

// The result is negative once the user has been idle for longer than the timeout: 600 with 700
// idle seconds gives -100.
float CountdownFrom(DWORD timeout, float idleSeconds)
{
    return timeout == 0 ? 0.0f : static_cast<float>(timeout) - idleSeconds;
}

PowerTimeouts PolicyTimeouts(const USER_POWER_POLICY& user, bool onBattery)
{
    if (onBattery) return {user.VideoTimeoutDc, user.IdleTimeoutDc};
    return {user.VideoTimeoutAc, user.IdleTimeoutAc};
}

float NextMonitorCountdown(float countdown, double elapsedSeconds, MonitorOffEvent event)
{
    switch (event) {
    case MonitorOffEvent::None: return countdown - static_cast<float>(elapsedSeconds);
    // Any value below 0 means the monitor is to be off, so -1 is enough here, and a countdown
    // already negative keeps its value.
    case MonitorOffEvent::Signalled: return countdown < 0.0f ? countdown : -1.0f;
    // While held on, the countdown is set back to 1 at each step and cannot reach 0.
    case MonitorOffEvent::Clear: return countdown < 0.0f ? countdown : 1.0f;
    }
    return countdown;
}

float NextSuspendCountdown(float countdown, DWORD elapsedMs)
{
    // The clock counts milliseconds and the countdown seconds: 1500 takes off 1.5.
    return countdown - static_cast<float>(elapsedMs * 0.001);
}
