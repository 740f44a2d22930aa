// The seam between the framework and the system's power calls: the power timeouts and policies, the battery, the
// monitor's power state and its notifications, switching the monitor off and suspending the machine. Tests install
// their own implementation so that no test ever suspends the machine or switches a monitor off.
#pragma once

#include <windows.h>
#include "D3DApplication/d3dapp/PowerProfile.h"

class IPowerPlatform {
public:
    virtual ~IPowerPlatform() = default;

    virtual BOOL GetPowerOffTimeout(UINT* seconds) = 0;
    virtual BOOL GetCurrentPowerPolicies(GLOBAL_POWER_POLICY* global, POWER_POLICY* policy) = 0;
    virtual BOOL GetSystemPowerStatus(SYSTEM_POWER_STATUS* status) = 0;
    virtual BOOL SetSuspendState() = 0;
    virtual BOOL SetSystemPowerState() = 0;
    // Asks every top-level window to switch its monitor off.
    virtual void BroadcastMonitorPowerOff() = 0;

    virtual HPOWERNOTIFY RegisterMonitorPowerNotification(HWND window) = 0;
    // A power setting's changes as WM_POWERBROADCAST to the window; null when refused.
    virtual HPOWERNOTIFY RegisterPowerSettingChanges(HWND window, const GUID& setting) = 0;
    virtual BOOL UnregisterPowerNotification(HPOWERNOTIFY handle) = 0;
    virtual HANDLE OpenMonitorDevice() = 0;
    // *on is only written when the call succeeds.
    virtual BOOL GetDevicePowerState(HANDLE device, BOOL* on) = 0;
};

// The battery saver switched on or off (Windows 10 and later; not in mingw's headers). Data: a DWORD, 1 while on.
constexpr GUID kPowerSavingStatus = {0xe00958c0, 0xc213, 0x4ace, {0xac, 0x77, 0xfe, 0xcc, 0xed, 0x2e, 0xee, 0xa5}};

// The process-wide implementation over the real system calls.
IPowerPlatform& GetSystemPowerPlatform();
