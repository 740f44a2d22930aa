/*
 * Carries the framework's system-wide calls through to Windows and the C run-time. The base class
 * already has working bodies for the calls that are not pure, so an implementation must supply
 * only the pure ones. The system implementation adds those and is handed out as one shared object.
 * Results mostly go back as the system gave them, while the lock test draws its answer from the
 * name of the input desktop.
 */
#include "D3DApplication/d3dapp/FrameworkPlatform.h"

#include "Utils/CrashFilters.h"
#include "D3DApplication/Statistics/GoogleAnalytics.h"

#include <wtsapi32.h>

#include <cstdlib>
#include <cstring>

IDirect3D9* IFrameworkPlatform::CreateDirect3D()
{
    return Direct3DCreate9(D3D_SDK_VERSION);
}

bool IFrameworkPlatform::LastInputTick(DWORD& tick)
{
    LASTINPUTINFO lastInput = {};
    // GetLastInputInfo fails unless the structure's size is filled in first.
    lastInput.cbSize = sizeof(lastInput);
    if (!GetLastInputInfo(&lastInput)) return false;
    tick = lastInput.dwTime;
    return true;
}

BOOL IFrameworkPlatform::NotifyIcon(DWORD message, NOTIFYICONDATAW& icon)
{
    return Shell_NotifyIconW(message, &icon);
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

    void EndProcessAtOnce(UINT exitCode) override { TerminateProcess(GetCurrentProcess(), exitCode); }

    void FailProcess(DWORD code) override { FailHere(code); }

    BOOL SetScreensaverRunning(BOOL running) override
    {
        BOOL previous = FALSE;
        return SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running, &previous, 0);
    }

    BOOL GetScreensaverRunning(BOOL* running) override
    {
        return SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, running, 0);
    }

    BOOL RegisterSessionChanges(HWND window) override
    {
        // Windows wants each registration matched by one WTSUnRegisterSessionNotification call
        // before the window is destroyed.
        return WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION);
    }

    BOOL UnregisterSessionChanges(HWND window) override { return WTSUnRegisterSessionNotification(window); }

    // The user's desktop takes no input while the session is locked (or a secure desktop shows): the input
    // desktop is then another one, or one we may not open.
    bool IsSessionLocked() override
    {
        HDESK desktop = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
        if (!desktop) return true;
        char name[64] = {};
        // One byte less than the buffer is offered, so the zero fill leaves a terminator after the
        // name.
        const bool named = GetUserObjectInformationA(desktop, UOI_NAME, name, sizeof(name) - 1, nullptr) != FALSE;
        CloseDesktop(desktop);
        // A desktop that opened but whose name could not be read counts as unlocked. The
        // comparison ignores case, so "default" is the user's desktop as well.
        return named && _stricmp(name, "Default") != 0;
    }
};

} // namespace

IFrameworkPlatform& GetSystemFrameworkPlatform()
{
    // Built on the first call, and every later call returns the same object, so callers must not
    // delete it.
    static CSystemFrameworkPlatform platform;
    return platform;
}

std::unique_ptr<CHttpClient> IFrameworkPlatform::CreateStatisticsTransport(const AnalyticsSettings& settings)
{
    return MakeStatisticsTransport(settings);
}
