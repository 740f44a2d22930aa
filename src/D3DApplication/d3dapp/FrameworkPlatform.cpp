#include "D3DApplication/d3dapp/FrameworkPlatform.h"

#include "D3DApplication/Statistics/GoogleAnalytics.h"

#include <wtsapi32.h>

#include <cstdlib>

IDirect3D9* IFrameworkPlatform::CreateDirect3D()
{
    return Direct3DCreate9(D3D_SDK_VERSION);
}

namespace {

class CSystemFrameworkPlatform final : public IFrameworkPlatform {
public:
    int ShowMessageBox(const char* text, const char* caption, UINT type) override
    {
        return MessageBoxA(nullptr, text, caption, type);
    }

    void EndProcess(UINT exitCode) override
    {
        // The C run-time's exit runs the process-wide destructors, so the log is closed properly.
        std::exit(static_cast<int>(exitCode));
    }

    BOOL SetScreensaverRunning(BOOL running) override
    {
        BOOL previous = FALSE;
        return SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running, &previous, 0);
    }

    BOOL GetScreensaverRunning(BOOL* running) override
    {
        return SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, running, 0);
    }

    BOOL GetPowerOffTimeout(UINT* seconds) override
    {
        return SystemParametersInfoA(SPI_GETPOWEROFFTIMEOUT, 0, seconds, 0);
    }

    BOOL GetCurrentPowerPolicies(GLOBAL_POWER_POLICY* global, POWER_POLICY* policy) override
    {
        return ::GetCurrentPowerPolicies(global, policy);
    }

    BOOL GetSystemPowerStatus(SYSTEM_POWER_STATUS* status) override { return ::GetSystemPowerStatus(status); }

    BOOL SetSuspendState() override { return ::SetSuspendState(FALSE, FALSE, FALSE); }

    BOOL SetSystemPowerState() override { return ::SetSystemPowerState(FALSE, FALSE); }

    void BroadcastMonitorPowerOff() override { SendNotifyMessageA(HWND_BROADCAST, WM_SYSCOMMAND, SC_MONITORPOWER, 2); }

    HPOWERNOTIFY RegisterMonitorPowerNotification(HWND window) override
    {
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

    BOOL RegisterSessionChanges(HWND window) override
    {
        return WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION);
    }

    BOOL UnregisterSessionChanges(HWND window) override { return WTSUnRegisterSessionNotification(window); }

    HANDLE OpenMonitorDevice() override
    {
        return CreateFileA("\\\\.\\LCD", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    }

    BOOL GetDevicePowerState(HANDLE device, BOOL* on) override
    {
        // Some systems report success without writing the state: keep the caller's value then.
        BOOL state = *on;
        if (!::GetDevicePowerState(device, &state)) return FALSE;
        *on = state;
        return TRUE;
    }
};

} // namespace

IFrameworkPlatform& GetSystemFrameworkPlatform()
{
    static CSystemFrameworkPlatform platform;
    return platform;
}

std::unique_ptr<CHttpClient> IFrameworkPlatform::CreateStatisticsTransport(const AnalyticsSettings& settings)
{
    return MakeStatisticsTransport(settings);
}
