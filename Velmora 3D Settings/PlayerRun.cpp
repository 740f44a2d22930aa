// Starts the player from its install folder and waits for it; the password
// change goes to the system's MPR library.
#include "PlayerRun.h"

#include "DialogText.h"
#include "HeldFolder.h"
#include "ModuleNames.h"
#include "PlayerFolderCheck.h"
#include "PlayerSearch.h"
#include "SettingsLabels.h"

#include "Utils/FormatString.h"
#include "Utils/LanguageManager.h"
#include "Utils/Log.h"
#include "Utils/MainLogPlacement.h"
#include "Utils/SystemLibrary.h"
#include "Utils/WideText.h"

#include <vector>

namespace {

bool StartAndWait(const std::wstring& strCommand, const std::wstring& strFolder, DWORD& nError)
{
    std::vector<wchar_t> CommandLine(strCommand.begin(), strCommand.end());
    CommandLine.push_back(L'\0');
    STARTUPINFOW Startup = {};
    Startup.cb = sizeof(Startup);
    PROCESS_INFORMATION Process = {};
    if (!CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                strFolder.empty() ? nullptr : strFolder.c_str(), &Startup, &Process)) {
        nError = GetLastError();
        return false;
    }
    WaitForSingleObject(Process.hProcess, INFINITE);
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
    return true;
}

} // namespace

PlayerRunResult StartInstalledPlayer(const PlayerStarter& Starter)
{
    PlayerRunResult Result;
    for (const InstallCandidate& Candidate : PlayerCandidates()) {
        if (GetFileAttributesW(WideFromUtf8(Candidate.path).c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        Result.strPath = Candidate.path;
        // Held from the judgment until the player ended: its folder can't be renamed and another put in its place
        // while the program and the libraries it loads from there are read.
        const CHeldFolder Folder(Candidate.folder);
        HeldFolderFacts Held;
        Held.bHeld = Folder.IsHeld();
        Held.nOpenError = Folder.OpenError();
        Held.strFinalPath = Folder.FinalPath();
        Held.strIdentity = Folder.Identity();
        const PlayerFolderVerdict Verdict = JudgePlayerFolder(
                Candidate.place, NormalFolderPath(Candidate.folder), Held, ReadInstallFolderRecord(kApplicationName));
        if (!Verdict.bStart) {
            Result.eOutcome = PlayerRunResult::Refused;
            Result.strWhy = Verdict.strWhy;
            return Result;
        }
        const std::wstring strCommand = L"\"" + WideFromUtf8(Candidate.path) + L"\"";
        // Its current folder is the folder judged and held, never one only "AppPath" names: a folder nobody judged
        // would be where the system looks for a library the player's folder and the system's lack.
        const bool bRan = Starter(strCommand, WideFromUtf8(Candidate.folder), Result.nError);
        Result.eOutcome = bRan ? PlayerRunResult::Ran : PlayerRunResult::StartFailed;
        return Result;
    }
    return Result;
}

void RunPlayer()
{
    const PlayerRunResult Result = StartInstalledPlayer(StartAndWait);
    switch (Result.eOutcome) {
    case PlayerRunResult::NotFound:
        ShowErrorBox(nullptr, Translate("Can't find the main file! Please reinstall screensaver."));
        break;
    case PlayerRunResult::Refused:
        // A screensaver run opens its log only to say this: no box waits for a user who may be away.
        OpenPlacedMainLogFile(kModuleLogName);
        LogPrintf(&MainLog, "ERROR: %s was not started: %s. Run Setup again to repair the installation.\n",
                Result.strPath.c_str(), Result.strWhy.c_str());
        break;
    case PlayerRunResult::StartFailed:
        ShowErrorBox(nullptr,
                FormatString(
                        TranslateFormat(
                                "Can't start the screensaver! Error code: %u. Please try to restart your computer.")
                                .c_str(),
                        static_cast<unsigned>(Result.nError)));
        break;
    case PlayerRunResult::Ran: break;
    }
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
