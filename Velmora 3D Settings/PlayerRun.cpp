// Starts the player from its install folder and waits for it; the password
// change goes to the system's MPR library.
#include "PlayerRun.h"

#include "DialogText.h"
#include "ModuleNames.h"
#include "PlayerSearch.h"
#include "SettingsLabels.h"

#include "Utils/SystemLibrary.h"
#include "Utils/FormatString.h"
#include "Utils/LanguageManager.h"
#include "Utils/WideText.h"

#include <windows.h>

#include <vector>

void RunPlayer()
{
    const std::string strPath = FindInstalledFile(PlayerFileName);
    if (strPath.empty() || GetFileAttributesW(WideFromUtf8(strPath).c_str()) == INVALID_FILE_ATTRIBUTES) {
        ShowErrorBox(nullptr, Translate("Can't find the main file! Please reinstall screensaver."));
        return;
    }
    const std::wstring strFolder = WideFromUtf8(PlayerWorkingFolder(strPath));
    const std::wstring strCommand = L"\"" + WideFromUtf8(strPath) + L"\"";
    std::vector<wchar_t> CommandLine(strCommand.begin(), strCommand.end());
    CommandLine.push_back(L'\0');

    STARTUPINFOW Startup = {};
    Startup.cb = sizeof(Startup);
    PROCESS_INFORMATION Process = {};
    if (!CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                strFolder.empty() ? nullptr : strFolder.c_str(), &Startup, &Process)) {
        const DWORD nError = GetLastError();
        ShowErrorBox(nullptr,
                FormatString(
                        TranslateFormat(
                                "Can't start the screensaver! Error code: %u. Please try to restart your computer.")
                                .c_str(),
                        static_cast<unsigned>(nError)));
        return;
    }
    WaitForSingleObject(Process.hProcess, INFINITE);
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
}

void ChangePassword()
{
    // From the system folder only: an MPR.DLL beside the module must not be loaded.
    HMODULE hMpr = LoadSystemLibrary("mpr.dll");
    if (!hMpr) return;
    using ChangePasswordFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);
    auto pfnChange
            = reinterpret_cast<ChangePasswordFn>(reinterpret_cast<void*>(GetProcAddress(hMpr, "PwdChangePasswordA")));
    if (pfnChange) pfnChange("SCRSAVE", nullptr, 0, nullptr);
    FreeLibrary(hMpr);
}
