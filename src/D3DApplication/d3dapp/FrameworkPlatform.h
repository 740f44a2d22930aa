// The seam between the framework and the system calls whose effects reach
// beyond the process: message boxes, ending the process, the screensaver flag,
// Direct3D's creation and the statistics' connection. Power has a seam of its
// own (PowerPlatform.h). Tests install their own implementation so that no test
// shows a box or ends its process.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <shellapi.h>

#include <memory>

class CHttpClient;
struct AnalyticsSettings;

class IFrameworkPlatform {
public:
    virtual ~IFrameworkPlatform() = default;

    virtual int ShowMessageBox(const char* text, const char* caption, UINT type) = 0;
    // Does not return in the real implementation.
    virtual void EndProcess(UINT exitCode) = 0;
    // Ends the process at once, no destructor, run-time exit or library detach run: none of them waits for a thread
    // of ours held in a driver or a read (the stream lock a read holds, a lock a stalled driver holds). Does not return
    // in the real implementation.
    virtual void EndProcessAtOnce(UINT exitCode) = 0;
    // Hands a failure that ends the program to the crash path (dump, cleanup, report) under its code; does not
    // return in the real implementation.
    virtual void FailProcess(DWORD code) = 0;
    // Direct3D itself; null where it is missing. Not pure, so that a test platform may leave it real.
    virtual IDirect3D9* CreateDirect3D();

    // The tick (GetTickCount's count) of the user's last input; false when it cannot be read. Not pure, so that a test
    // platform may leave it real.
    virtual bool LastInputTick(DWORD& tick);

    virtual BOOL SetScreensaverRunning(BOOL running) = 0;
    virtual BOOL GetScreensaverRunning(BOOL* running) = 0;

    // The session's lock and connection changes as WM_WTSSESSION_CHANGE to the window.
    virtual BOOL RegisterSessionChanges(HWND window) = 0;
    virtual BOOL UnregisterSessionChanges(HWND window) = 0;
    // Whether the session is locked now: a lock from before the start sends no notification.
    virtual bool IsSessionLocked() = 0;

    // The connection the usage statistics go out on: HTTPS to the settings'
    // host. Tests hand out one to a server of their own.
    virtual std::unique_ptr<CHttpClient> CreateStatisticsTransport(const AnalyticsSettings& settings);

    // The notification area's call (Shell_NotifyIconW) for the wallpaper's icon, its tip and its balloon. Not pure,
    // so that a test platform may leave it real.
    virtual BOOL NotifyIcon(DWORD message, NOTIFYICONDATAW& icon);
};

// The process-wide implementation over the real system calls.
IFrameworkPlatform& GetSystemFrameworkPlatform();
