/*
 * Starts another program and reports whether that worked. When the user's desktop settings mark
 * the screensaver as secure, a start through Kestrun.dll is tried first, and its success ends the
 * call. Otherwise, or when that try fails, bUseShell chooses between the shell and a direct
 * process creation, and the result of that second route is final.
 */
#include "Utils/SystemUtils.h"

#include "Utils/SystemLibrary.h"
#include "Utils/WideText.h"

#include <shellapi.h>

#include <vector>

namespace {
// The outside starter that a password-protected screensaver goes through.
bool StartThroughKestrun(const std::string& strPath, const std::string& strParameters, bool bUseShell)
{
    typedef int (*CreateProcessFn)(const char*, const char*, BOOL);

    HMODULE hLibrary = LoadSystemLibrary("Kestrun.dll");
    if (!hLibrary) return false;
    bool bStarted = false;
    CreateProcessFn pfnCreateProcess
            = reinterpret_cast<CreateProcessFn>(reinterpret_cast<void*>(GetProcAddress(hLibrary, "eCreateProcess")));
    if (pfnCreateProcess)
        bStarted = pfnCreateProcess(strPath.c_str(), strParameters.c_str(), bUseShell ? TRUE : FALSE) != 0;
    FreeLibrary(hLibrary);
    return bStarted;
}

// The pointer belongs to strText: given a temporary, it is valid only until the end of the full
// expression that makes the call, so don't store it.
const wchar_t* NullWhenEmpty(const std::wstring& strText)
{
    return strText.empty() ? nullptr : strText.c_str();
}
} // namespace

std::string BuildCommandLine(const std::string& strPath, const std::string& strParameters)
{
    // A command line starts with the program: without it the program would take
    // its first parameter for its own name.
    if (strPath.empty()) return strParameters;
    // The quotes keep a path with spaces in one piece: C:\My App\a.exe with /s becomes "C:\My
    // App\a.exe" /s. Parameters are appended as they are, so the caller quotes those.
    std::string strCommandLine = "\"" + strPath + "\"";
    if (!strParameters.empty()) strCommandLine += " " + strParameters;
    return strCommandLine;
}

bool StartProcess(const std::string& strPath, const std::string& strParameters, bool bUseShell)
{
    std::string strSecure;
    if (SUCCEEDED(
                ReadRegistryString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaverIsSecure", strSecure, true))
            && strSecure == "1" && StartThroughKestrun(strPath, strParameters, bUseShell))
        return true;

    if (bUseShell) {
        HINSTANCE hResult = ShellExecuteW(nullptr, nullptr, NullWhenEmpty(WideFromUtf8(strPath)),
                NullWhenEmpty(WideFromUtf8(strParameters)), nullptr, SW_SHOWNORMAL);
        // ShellExecuteW returns a status number dressed as a handle: values up to 32 are errors,
        // and there is nothing to close.
        return reinterpret_cast<INT_PTR>(hResult) > 32;
    }

    const std::wstring strCommandLine = WideFromUtf8(BuildCommandLine(strPath, strParameters));
    // CreateProcessW may write into its command line, so it gets a mutable, null-terminated copy.
    std::vector<wchar_t> CommandLine(strCommandLine.begin(), strCommandLine.end());
    CommandLine.push_back(L'\0');

    STARTUPINFOW StartupInfo = {};
    StartupInfo.cb = sizeof(StartupInfo);
    StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    StartupInfo.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION ProcessInfo = {};
    if (!CreateProcessW(NullWhenEmpty(WideFromUtf8(strPath)), strCommandLine.empty() ? nullptr : CommandLine.data(),
                nullptr, nullptr, FALSE, 0, nullptr, nullptr, &StartupInfo, &ProcessInfo))
        return false;
    // Closing the handles doesn't end the new process; keeping them would leak two per start.
    CloseHandle(ProcessInfo.hThread);
    CloseHandle(ProcessInfo.hProcess);
    return true;
}
