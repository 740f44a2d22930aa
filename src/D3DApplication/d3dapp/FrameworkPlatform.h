// The one seam between the framework and the system calls whose effects reach
// beyond the process: message boxes, ending the process, the screensaver flag,
// Direct3D's creation and everything about power. Tests install their own
// implementation so that no test ever suspends the machine or switches a
// monitor off.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <powrprof.h>

#include <memory>

class CHttpClient;
struct AnalyticsSettings;

class IFrameworkPlatform {
public:
    virtual ~IFrameworkPlatform() = default;

    virtual int ShowMessageBox(const char* text, const char* caption, UINT type) = 0;
    // Does not return in the real implementation.
    virtual void EndProcess(UINT exitCode) = 0;
    // Direct3D itself; null where it is missing. Not pure, so that a test platform may leave it real.
    virtual IDirect3D9* CreateDirect3D();

    virtual BOOL SetScreensaverRunning(BOOL running) = 0;
    virtual BOOL GetScreensaverRunning(BOOL* running) = 0;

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
    // The session's lock and connection changes as WM_WTSSESSION_CHANGE to the window.
    virtual BOOL RegisterSessionChanges(HWND window) = 0;
    virtual BOOL UnregisterSessionChanges(HWND window) = 0;
    virtual HANDLE OpenMonitorDevice() = 0;
    // *on is only written when the call succeeds.
    virtual BOOL GetDevicePowerState(HANDLE device, BOOL* on) = 0;

    // The connection the usage statistics go out on: HTTPS to the settings'
    // host. Tests hand out one to a server of their own.
    virtual std::unique_ptr<CHttpClient> CreateStatisticsTransport(const AnalyticsSettings& settings);
};

// The process-wide implementation over the real system calls.
IFrameworkPlatform& GetSystemFrameworkPlatform();
