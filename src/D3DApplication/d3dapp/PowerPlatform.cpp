// The system's power calls behind the power seam.
#include "D3DApplication/d3dapp/PowerPlatform.h"

namespace {

// Holds no state of its own: each method makes one system call, and failures go back to the caller
// as the system reports them.
class CSystemPowerPlatform final : public IPowerPlatform {
public:
    BOOL GetPowerOffTimeout(UINT* seconds) override
    {
        return SystemParametersInfoA(SPI_GETPOWEROFFTIMEOUT, 0, seconds, 0);
    }

    BOOL GetCurrentPowerPolicies(GLOBAL_POWER_POLICY* global, POWER_POLICY* policy) override
    {
        // The leading :: reaches the Windows function; without it the name would find this method,
        // which would call itself.
        return ::GetCurrentPowerPolicies(global, policy);
    }

    BOOL GetSystemPowerStatus(SYSTEM_POWER_STATUS* status) override { return ::GetSystemPowerStatus(status); }

    // The first FALSE asks for sleep instead of hibernation, and the last leaves the system's wake
    // events enabled.
    BOOL SetSuspendState() override { return ::SetSuspendState(FALSE, FALSE, FALSE); }

    BOOL SetSystemPowerState() override { return ::SetSystemPowerState(FALSE, FALSE); }

    // SendNotifyMessageA does not wait for windows of other threads, so a hung program cannot hold
    // up the caller. The 2 asks for power off.
    void BroadcastMonitorPowerOff() override { SendNotifyMessageA(HWND_BROADCAST, WM_SYSCOMMAND, SC_MONITORPOWER, 2); }

    HPOWERNOTIFY RegisterMonitorPowerNotification(HWND window) override
    {
        // The changes reach the window as WM_POWERBROADCAST, and the returned handle is what
        // UnregisterPowerNotification needs to end them.
        return RegisterPowerSettingNotification(window, &GUID_MONITOR_POWER_ON, DEVICE_NOTIFY_WINDOW_HANDLE);
    }

    HPOWERNOTIFY RegisterPowerSettingChanges(HWND window, const GUID& setting) override
    {
        return ::RegisterPowerSettingNotification(window, &setting, DEVICE_NOTIFY_WINDOW_HANDLE);
    }

    BOOL UnregisterPowerNotification(HPOWERNOTIFY handle) override
    {
        return UnregisterPowerSettingNotification(handle);
    }

    HANDLE OpenMonitorDevice() override
    {
        // Failure gives INVALID_HANDLE_VALUE and not null; an opened handle is the caller's to
        // close.
        return CreateFileW(L"\\\\.\\LCD", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    }

    BOOL GetDevicePowerState(HANDLE device, BOOL* on) override
    {
        // Some systems report success without writing the state: keep the caller's value then.
        BOOL state = *on;
        // The copy starts from *on, so the caller must set that before the call, and a failure
        // leaves it untouched.
        if (!::GetDevicePowerState(device, &state)) return FALSE;
        *on = state;
        return TRUE;
    }
};

} // namespace

IPowerPlatform& GetSystemPowerPlatform()
{
    static CSystemPowerPlatform platform;
    return platform;
}
