// The power countdowns' arithmetic, apart from the framework and its system calls: the timeouts a power policy
// gives on mains or battery, a countdown started after the user's idle time, and one step of the monitor's and of the
// machine's countdown.
#pragma once

#include <windows.h>
#include "D3DApplication/d3dapp/PowerProfile.h"

// Seconds left of a timeout once the user has been idle for `idleSeconds`; 0 for no timeout (it never runs down).
float CountdownFrom(DWORD timeout, float idleSeconds);

struct PowerTimeouts {
    DWORD monitorOff; // seconds until the monitor goes off, 0 for never
    DWORD suspend;    // seconds until the machine suspends, 0 for never
};

// The user's power policy's timeouts on mains power or on battery.
PowerTimeouts PolicyTimeouts(const USER_POWER_POLICY& user, bool onBattery);

// What another program's monitor power-off event says at one step of the monitor's countdown.
enum class MonitorOffEvent {
    None,      // there is no such event: the countdown runs down by itself
    Signalled, // the other program says the monitor goes off now
    Clear,     // the other program holds it on
};

// The monitor's countdown after `elapsedSeconds`. With the other program's event, the event decides and the time
// does not count; a countdown already below 0 (the system asked for the monitor off) stays as it is, and the caller
// does not look at the event then.
float NextMonitorCountdown(float countdown, double elapsedSeconds, MonitorOffEvent event);

// The machine's countdown after `elapsedMs` milliseconds of the millisecond clock.
float NextSuspendCountdown(float countdown, DWORD elapsedMs);
