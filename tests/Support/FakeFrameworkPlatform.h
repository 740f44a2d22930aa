// A framework platform and power platform in one, which records every call and
// never touches power, the screensaver flag or the process: hand it to both
// seams (SetPlatform, SetPowerPlatform).
#pragma once

#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "D3DApplication/d3dapp/PowerPlatform.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// What EndProcess throws, so that a test sees the end of the process as an exception.
struct ProcessEnded {
    UINT exitCode;
};
// What FailProcess throws: the crash path would have taken over.
struct ProcessFailed {
    DWORD code;
};

class FakeFrameworkPlatform : public IFrameworkPlatform, public IPowerPlatform {
public:
    // Answers
    bool powerOffTimeoutOk = false;
    UINT powerOffTimeout = 0;
    bool policiesOk = false;
    USER_POWER_POLICY userPolicy = {};
    bool powerStatusOk = true;
    BYTE acLineStatus = 1;
    BYTE systemStatusFlag = 0; // 1: battery saver on
    bool suspendOk = false;
    bool systemPowerStateOk = false;
    HPOWERNOTIFY powerNotifyHandle = nullptr;
    HANDLE monitorDevice = INVALID_HANDLE_VALUE;
    bool devicePowerStateOk = true;
    BOOL monitorOnAnswer = TRUE;
    BOOL otherScreensaverRunning = FALSE;
    bool sessionLocked = false;
    bool direct3dMissing = false; // else the real Direct3D
    bool lastInputSet = false; // else the system's own last input
    DWORD lastInputTick = 0;

    // Records
    std::vector<std::string> messageBoxTexts;
    std::vector<std::string> messageBoxCaptions;
    std::vector<BOOL> screensaverRunningSets;
    int suspendCalls = 0;
    int systemPowerStateCalls = 0;
    int monitorOffBroadcasts = 0;
    int unregisterCalls = 0;
    std::vector<HPOWERNOTIFY> unregisteredHandles;
    // The power settings registered, each with its window and the handle it got (1, 2, ... in order).
    struct PowerSettingRegistration {
        HWND window;
        GUID setting;
        HPOWERNOTIFY handle;
    };
    std::vector<PowerSettingRegistration> powerSettingRegistrations;
    std::vector<HWND> sessionRegistrations;
    std::vector<HWND> sessionUnregistrations;
    // The notification-area records handed over, in order, each with its message; passed on to the real notification
    // area, which a test's own window may use.
    struct NotifyIconCall {
        DWORD message;
        NOTIFYICONDATAW icon;
    };
    std::vector<NotifyIconCall> notifyIconCalls;

    int ShowMessageBox(const char* text, const char* caption, UINT) override
    {
        messageBoxTexts.push_back(text);
        messageBoxCaptions.push_back(caption);
        return IDOK;
    }
    void EndProcess(UINT exitCode) override { throw ProcessEnded {exitCode}; }
    // Seen as EndProcess is, and counted apart.
    int endsAtOnce = 0;
    // The run's end guard ends the process from a thread of its own: there the end is recorded, signalled, and
    // returns (an exception would end the test program).
    struct EndedElsewhere {
        std::atomic<int> count {0};
        std::atomic<UINT> exitCode {~0u};
        HANDLE signalled = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ~EndedElsewhere() { CloseHandle(signalled); }
    };
    std::shared_ptr<EndedElsewhere> endedElsewhere = std::make_shared<EndedElsewhere>();
    DWORD madeOnThread = GetCurrentThreadId();
    void EndProcessAtOnce(UINT exitCode) override
    {
        if (GetCurrentThreadId() != madeOnThread) {
            endedElsewhere->exitCode = exitCode;
            ++endedElsewhere->count;
            SetEvent(endedElsewhere->signalled);
            return;
        }
        ++endsAtOnce;
        throw ProcessEnded {exitCode};
    }
    void FailProcess(DWORD code) override { throw ProcessFailed {code}; }
    IDirect3D9* CreateDirect3D() override { return direct3dMissing ? nullptr : IFrameworkPlatform::CreateDirect3D(); }
    bool LastInputTick(DWORD& tick) override
    {
        if (!lastInputSet) return IFrameworkPlatform::LastInputTick(tick);
        tick = lastInputTick;
        return true;
    }
    BOOL NotifyIcon(DWORD message, NOTIFYICONDATAW& icon) override
    {
        notifyIconCalls.push_back({message, icon});
        return IFrameworkPlatform::NotifyIcon(message, icon);
    }
    BOOL SetScreensaverRunning(BOOL running) override
    {
        screensaverRunningSets.push_back(running);
        return TRUE;
    }
    BOOL GetScreensaverRunning(BOOL* running) override
    {
        *running = otherScreensaverRunning;
        return TRUE;
    }
    BOOL GetPowerOffTimeout(UINT* seconds) override
    {
        if (!powerOffTimeoutOk) return FALSE;
        *seconds = powerOffTimeout;
        return TRUE;
    }
    BOOL GetCurrentPowerPolicies(GLOBAL_POWER_POLICY*, POWER_POLICY* policy) override
    {
        if (!policiesOk) return FALSE;
        policy->user = userPolicy;
        return TRUE;
    }
    BOOL GetSystemPowerStatus(SYSTEM_POWER_STATUS* status) override
    {
        if (!powerStatusOk) return FALSE;
        status->ACLineStatus = acLineStatus;
        status->Reserved1 = systemStatusFlag;
        return TRUE;
    }
    BOOL SetSuspendState() override
    {
        ++suspendCalls;
        return suspendOk;
    }
    BOOL SetSystemPowerState() override
    {
        ++systemPowerStateCalls;
        return systemPowerStateOk;
    }
    void BroadcastMonitorPowerOff() override { ++monitorOffBroadcasts; }
    HPOWERNOTIFY RegisterMonitorPowerNotification(HWND) override { return powerNotifyHandle; }
    HPOWERNOTIFY RegisterPowerSettingChanges(HWND window, const GUID& setting) override
    {
        const HPOWERNOTIFY handle = reinterpret_cast<HPOWERNOTIFY>(powerSettingRegistrations.size() + 1);
        powerSettingRegistrations.push_back({window, setting, handle});
        return handle;
    }
    BOOL UnregisterPowerNotification(HPOWERNOTIFY handle) override
    {
        ++unregisterCalls;
        unregisteredHandles.push_back(handle);
        return TRUE;
    }
    BOOL RegisterSessionChanges(HWND window) override
    {
        sessionRegistrations.push_back(window);
        return TRUE;
    }
    BOOL UnregisterSessionChanges(HWND window) override
    {
        sessionUnregistrations.push_back(window);
        return TRUE;
    }
    bool IsSessionLocked() override { return sessionLocked; }
    HANDLE OpenMonitorDevice() override { return monitorDevice; }
    BOOL GetDevicePowerState(HANDLE, BOOL* on) override
    {
        if (!devicePowerStateOk) return FALSE;
        *on = monitorOnAnswer;
        return TRUE;
    }
};
