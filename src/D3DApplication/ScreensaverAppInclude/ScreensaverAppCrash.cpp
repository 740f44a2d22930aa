// The screensaver application's crash handling: the minidump filter, the
// restart with "/SHOWEXCEPTION" at most once a day, the report of the previous
// run, and the check for a start by the shell at log-on.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "Utils/WideText.h"
#include "Utils/CrashFilters.h"
#include "Utils/MinidumpWriter.h"
#include "D3DApplication/Crash/CrashReport.h"
#include "D3DApplication/Crash/CrashRule.h"
#include "Utils/ProcessErrorCallback.h"
#include "D3DApplication/ScreensaverAppInclude/CommandLineSwitches.h"
#include "D3DApplication/DesktopRenderers/RenderToDesktop.h"
#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "Utils/Log.h"
#include "Utils/MainLogPlacement.h"
#include "Utils/ProductIdentity.h"
#include "Utils/ProgramFolder.h"
#include "Utils/StartupGlobals.h"
#include "Utils/SystemUtils.h"

namespace {

std::string CrashSettingsKey()
{
    return SettingsKeyFor(g_StartupGlobals.CrashAppName);
}

// The process may be in any state: the log is written out and the process ends without the C run-time's exit,
// whose destructors would run on that state.
[[noreturn]] void EndCrashedProcess()
{
    MainLog.Close();
    TerminateProcess(GetCurrentProcess(), 1);
    for (;;) Sleep(INFINITE);
}

} // namespace

void CScreensaverApp::InstallCrashHandling()
{
    InstallCrashFilter();
    SetCrashCleanup(&CScreensaverApp::CleanUpAfterCrash);
    SetProcessErrorCallback(&CScreensaverApp::OnUnhandledException);
}

void CScreensaverApp::InstallReportSentCallback()
{
    SetReportSentCallback(&CScreensaverApp::RecordErrorReportTime);
}

void CScreensaverApp::CleanUpAfterCrash()
{
    CD3DApplication::RestoreDesktopAfterCrash();
    auto* pApp = static_cast<CScreensaverApp*>(Instance());
    if (pApp && pApp->m_bWallpaperMode) pApp->RemoveTrayIcon();
}

void CScreensaverApp::SendPendingCrashReport(const std::vector<std::string>& files)
{
    // A wallpaper run that died harder than its filter could handle left the desktop changed.
    RenderToDesktop(m_pDesktop).RecoverAbandonedDesktop();
    ShowAndSendCrashReport(files);
    // Sent or declined, the dump has done its work; each crash leaves a new one.
    for (const std::string& file : files)
        if (IsMinidumpPath(file)) DeleteFileW(WideFromUtf8(file).c_str());
    m_pPlatform->EndProcess(1);
}

std::vector<std::string> CScreensaverApp::PendingCrashReportFiles(const std::string& commandLine) const
{
    std::vector<std::string> files;
    // The log where the crashed run wrote it, by the same placement rule: the name it took there when its command
    // line names one of the rule's (another run held the first), never some other file.
    std::string log = MainLogFilePathFromRegistry(HKEY_LOCAL_MACHINE, kMakerKey, m_strProductName);
    const std::wstring named = WideFromUtf8(CommandLineSwitchArgument(commandLine, "/LOG"));
    for (unsigned n = 2; !log.empty() && !named.empty() && n <= kLogNamesLimit; ++n) {
        const std::wstring numbered = WideFromUtf8(NumberedLogPath(log, n));
        if (CompareStringOrdinal(named.c_str(), -1, numbered.c_str(), -1, TRUE) == CSTR_EQUAL) {
            log = NumberedLogPath(log, n);
            break;
        }
    }
    if (!log.empty()) files.push_back(log);
    // Only the dump the crashed run named, never some other file a command line names.
    const std::string dump = CommandLineSwitchArgument(commandLine, "/SHOWEXCEPTION");
    if (IsMinidumpPath(dump) && IsDumpOfThisCrash(dump)) files.push_back(dump);
    return files;
}

void CScreensaverApp::OnUnhandledException()
{
    // Entered already when the filter calls; a fatal error of the framework enters here, so that a fault
    // in the exit below ends the process instead of starting a second report.
    EnterCrashHandling();
    const std::string dump = WrittenMinidumpPath();
    std::string lastReport;
    ReadRegistryString(
            HKEY_CURRENT_USER, CrashSettingsKey().c_str(), Setting::LastErrorReportTime.name, lastReport, true);
    if (lastReport == TodayReportDate()) {
        // No report follows: the dump would only fill the temporary folder.
        if (!dump.empty()) DeleteFileW(WideFromUtf8(dump).c_str());
        EndCrashedProcess();
    }

    const std::wstring program = ProgramPathW();
    if (program.empty()) EndCrashedProcess();
    // Wide: the dump's and the log's folders may have no ANSI form (a profile named in another script).
    std::wstring commandLine = L"\"" + program + L"\" /SHOWEXCEPTION";
    if (!dump.empty()) commandLine += L" \"" + WideFromUtf8(dump) + L"\"";
    // Named: beside another run this one's log has a second name (Velmora-2.log).
    const std::string logFile = MainLog.GetFileName();
    if (!logFile.empty()) commandLine += L" /LOG \"" + WideFromUtf8(logFile) + L"\"";
    MainLog.Close(); // the new process reads the whole log

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        EndCrashedProcess();
    }
    std::vector<std::string> files;
    if (!logFile.empty()) files.push_back(logFile);
    if (!dump.empty()) files.push_back(dump);
    CrashReportSender(files);
}

void CScreensaverApp::RecordErrorReportTime()
{
    const std::string today = TodayReportDate();
    HKEY key = nullptr;
    // Per user: a standard user can't write the machine's key, and would see the dialog after every crash.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, WideFromUtf8(CrashSettingsKey()).c_str(), 0, nullptr,
                REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr)
            != ERROR_SUCCESS)
        return;
    const std::wstring wideToday = WideFromUtf8(today);
    RegSetValueExW(key, WideFromUtf8(Setting::LastErrorReportTime.name).c_str(), 0, REG_SZ,
            reinterpret_cast<const BYTE*>(wideToday.c_str()), static_cast<DWORD>((wideToday.size() + 1) * sizeof(wchar_t)));
    RegFlushKey(key);
    RegCloseKey(key);
}

bool CScreensaverApp::IsStartedByExplorer()
{
    // No list (the snapshot could not be taken): no parent known.
    return IsParentExplorer(ListProcesses(), GetCurrentProcessId());
}
