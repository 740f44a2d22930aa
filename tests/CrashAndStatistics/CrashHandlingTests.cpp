// The crash rule: a crashed player writes its minidump and restarts itself
// with "/SHOWEXCEPTION" and the dump's name unless a report was already sent
// today; a stack overflow on any thread of ours, an exception nothing caught,
// abort() and a fault inside the heap's or the loader's lock take the same path.
// A crashed module writes its dump and its log, and ends.
#include "CrashChild.h"
#include "RegistryDesktop.h"

#include "Utils/AnsiText.h"
#include "Utils/WideText.h"
#include "Utils/CrashFilters.h"
#include "Utils/MinidumpWriter.h"
#include "D3DApplication/Crash/CrashRule.h"
#include "D3DApplication/ScreensaverAppInclude/CommandLineSwitches.h"
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"
#include "Utils/StartupGlobals.h"
#include "Utils/SystemUtils.h"
#include "Utils/ProgramFolder.h"
#include "ScratchFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <dbghelp.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

const std::string kCrashKey = std::string("Software\\Quorlin\\") + kCrashChildAppName;

// How long a crashed run may take to write its dump, give back what it changed, start the report and end: about
// 15 s here, and past 60 s with the machine loaded six times over (docs/testing.md).
constexpr DWORD kCrashedRunLimitMs = 180000;
// A child that writes no dump and whose hand-off limit is shortened to seconds: below the player's own limit on a
// crash thread that keeps working, so a missing bound of either kind shows as a hang.
constexpr DWORD kUndumpedRunLimitMs = 60000;

struct ChildRun {
    int exitCode = -2; // -1 when it hung, -2 when it could not start
    int processes = 0; // the child and every process it started, when known
    DWORD id = 0;      // the child's process id
    ULONGLONG lifetimeMs = 0; // from its start to its end, as the system timed it, when it ended
};

// This test's own temporary folder, which its children take unless a case gives them another.
std::wstring TestTemporaryFolder()
{
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, folder);
    return folder;
}

// The dumps a process wrote in the folder: each has its own name, starting with the process id. UTF-8, as the
// programs name them: the temporary folder may have no ANSI form.
std::vector<std::string> DumpsOf(DWORD processId, const std::wstring& folder = TestTemporaryFolder())
{
    const std::wstring pattern = folder + L"minidump-" + std::to_wstring(processId) + L"-*.dmp";
    std::vector<std::string> dumps;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return dumps;
    do {
        dumps.push_back(ExactInCodePage(folder + found.cFileName, CP_UTF8));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return dumps;
}

// A file named in UTF-8 (a crash child's temporary folder may have no ANSI form), read whole; empty when missing.
std::string ReadWholeFile(const std::string& path)
{
    return TestSupport::ReadWholeFile(WideFromUtf8(path));
}

// The code of the failure a dump was written for; 0 when it names none.
DWORD DumpedExceptionCode(const std::string& path)
{
    const std::string bytes = ReadWholeFile(path);
    MINIDUMP_HEADER header;
    if (bytes.size() < sizeof(header)) return 0;
    std::memcpy(&header, bytes.data(), sizeof(header));
    if (std::memcmp(&header.Signature, "MDMP", 4) != 0) return 0;
    for (ULONG32 i = 0; i < header.NumberOfStreams; ++i) {
        MINIDUMP_DIRECTORY entry;
        const size_t at = header.StreamDirectoryRva + size_t(i) * sizeof(entry);
        if (at + sizeof(entry) > bytes.size()) return 0;
        std::memcpy(&entry, bytes.data() + at, sizeof(entry));
        if (entry.StreamType != ExceptionStream) continue;
        MINIDUMP_EXCEPTION_STREAM stream;
        if (entry.Location.Rva + sizeof(stream) > bytes.size()) return 0;
        std::memcpy(&stream, bytes.data() + entry.Location.Rva, sizeof(stream));
        return stream.ExceptionRecord.ExceptionCode;
    }
    return 0;
}

void DeleteDumpsOf(const ChildRun& run)
{
    for (const std::string& dump : DumpsOf(run.id)) DeleteFileW(WideFromUtf8(dump).c_str());
}

// What a restarted copy read of its command line, and the files it would report.
struct Restart {
    std::string commandLine;
    std::vector<std::string> files;
    std::string Dump() const { return CommandLineSwitchArgument(commandLine, "/SHOWEXCEPTION"); }
};

// The restarts recorded so far, each a whole line.
std::vector<Restart> RecordedRestarts()
{
    std::string text;
    if (std::FILE* file = _wfopen(WideFromUtf8(RestartMarkerPath()).c_str(), L"rb")) {
        for (int c; (c = std::fgetc(file)) != EOF;) text += char(c);
        std::fclose(file);
    }
    std::vector<Restart> restarts;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        Restart restart;
        const std::string line = text.substr(start, end - start);
        size_t field = line.find('\t');
        restart.commandLine = line.substr(0, field);
        while (field != std::string::npos) {
            const size_t next = line.find('\t', field + 1);
            restart.files.push_back(line.substr(field + 1, next == std::string::npos ? next : next - field - 1));
            field = next;
        }
        restarts.push_back(restart);
    }
    return restarts;
}

// The restart of the crashed process: the one whose dump's name holds its id. The restarted copy runs on its own,
// after its parent ended: waited for, its line or the bound.
bool WaitForRestartOf(DWORD processId, Restart& found, int tries = 600)
{
    const std::string name = "minidump-" + std::to_string(processId) + "-";
    for (int i = 0; i < tries; ++i) {
        for (const Restart& restart : RecordedRestarts())
            if (restart.Dump().find(name) != std::string::npos) {
                found = restart;
                return true;
            }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, 0);
    }
    return false;
}

// A crash child in a job of its own, started at once; Finish waits for it and for every process it started (the
// restarted copy included). Children whose runs mostly wait (a slow start-up, a hand-off's limit) run side by side.
class CrashChildProcess {
public:
    explicit CrashChildProcess(const char* childSwitch = kCrashChildSwitch, const std::string& program = ProgramPath())
    {
        std::string commandLine = "\"" + program + "\" " + childSwitch;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        job_ = CreateJobObjectA(nullptr, nullptr);
        if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                    &startup, &process_))
            return;
        run_.id = process_.dwProcessId;
        inJob_ = job_ && AssignProcessToJobObject(job_, process_.hProcess);
        ResumeThread(process_.hThread);
    }
    ~CrashChildProcess()
    {
        if (process_.hProcess) Finish(0);
        if (job_) CloseHandle(job_);
    }
    CrashChildProcess(const CrashChildProcess&) = delete;
    CrashChildProcess& operator=(const CrashChildProcess&) = delete;

    ChildRun Finish(DWORD limitMs = kCrashedRunLimitMs)
    {
        if (!process_.hProcess) return run_;
        DWORD code = DWORD(-1);
        // Wine's DbgHelp takes many seconds for the dump, more on a busy machine; a crash that takes longer than
        // this hangs, and the hung child goes with its job.
        if (WaitForSingleObject(process_.hProcess, limitMs) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process_.hProcess, &code);
            FILETIME created, ended, kernel, user;
            if (GetProcessTimes(process_.hProcess, &created, &ended, &kernel, &user))
                run_.lifetimeMs = (Ticks(ended) - Ticks(created)) / 10000;
        } else if (inJob_)
            TerminateJobObject(job_, code);
        run_.exitCode = int(code);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
        process_ = {};
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
        for (int i = 0; inJob_ && i < 600; ++i) {
            if (!QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &info, sizeof(info), nullptr))
                break;
            if (info.ActiveProcesses == 0) {
                run_.processes = int(info.TotalProcesses);
                break;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, 0);
        }
        return run_;
    }

private:
    static ULONGLONG Ticks(const FILETIME& time) { return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

    HANDLE job_ = nullptr;
    bool inJob_ = false;
    PROCESS_INFORMATION process_ = {};
    ChildRun run_;
};

ChildRun RunCrashChildProcess(const char* childSwitch = kCrashChildSwitch, DWORD limitMs = kCrashedRunLimitMs,
        const std::string& program = ProgramPath())
{
    return CrashChildProcess(childSwitch, program).Finish(limitMs);
}

int CountLines(const std::string& path)
{
    int lines = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(file)) != EOF;)
            if (c == '\n') ++lines;
        std::fclose(file);
    }
    return lines;
}

// The restarted copy runs on its own; it needs a moment to start.
bool WaitForFile(const std::string& path, int tries = 600)
{
    for (int i = 0; i < tries; ++i) {
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, 0);
    }
    return false;
}

FILETIME FileTime(ULONGLONG ticks)
{
    return {DWORD(ticks), DWORD(ticks >> 32)};
}

// A hidden window of the test's own, named to the crash child as its icon's owner for the object's life.
struct IconOwnerWindow {
    IconOwnerWindow()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VelmoraCrashIconOwner";
        RegisterClassA(&wc);
        window = CreateWindowExA(
                0, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
        SetEnvironmentVariableA(kTrayIconOwnerVariable,
                std::to_string(static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window))).c_str());
    }
    ~IconOwnerWindow()
    {
        SetEnvironmentVariableA(kTrayIconOwnerVariable, nullptr);
        if (window) DestroyWindow(window);
    }
    IconOwnerWindow(const IconOwnerWindow&) = delete;
    IconOwnerWindow& operator=(const IconOwnerWindow&) = delete;
    HWND window = nullptr;
};

// The crash's line in a crashed run's log file names the failure and the dump.
void ExpectCrashLine(const std::string& text, DWORD failureCode, const std::string& dump)
{
    char line[64];
    wsprintfA(line, "FAILED: exception 0x%08lX at ", failureCode);
    const size_t at = text.find(line);
    ASSERT_NE(std::string::npos, at) << "no crash line in the log:\n" << text;
    EXPECT_NE(std::string::npos, text.find("minidump " + dump, at)) << "the line names the dump:\n" << text;
}

// A wallpaper run that changed the desktop fails as the switch says: the dump is written for that failure and its
// line reaches the log's file, the desktop given back, its icon gone, the report started.
void CheckCrashedWallpaperRun(const char* childSwitch, DWORD failureCode)
{
    CRegistryDesktop::Clear();
    CRegistryDesktop::State before;
    before.Picture = "C:\\users\\me\\Pictures\\lake.jpg";
    before.Style = "10";
    before.Colour = RGB(58, 110, 165);
    before.Composition = TRUE;
    CRegistryDesktop::Write(before);

    DeleteFileA(TrayIconRecordPath().c_str());
    // The icon's owner lives on in this process, so the icon outlives the child unless its crash cleanup removes it.
    const IconOwnerWindow iconOwner;
    const ChildRun run = RunCrashChildProcess(childSwitch);
    EXPECT_EQ(1, run.exitCode) << "-1: still running after " << kCrashedRunLimitMs / 1000 << " s";
    const std::vector<std::string> dumps = DumpsOf(run.id);
    EXPECT_EQ(1u, dumps.size()) << "no minidump";
    const std::string log = CrashChildLogPath(run.id);
    if (!dumps.empty()) {
        const DWORD dumped = DumpedExceptionCode(dumps[0]);
        EXPECT_EQ(failureCode, dumped) << std::hex << "the dump is of failure 0x" << dumped;
        ExpectCrashLine(ReadWholeFile(log), failureCode, dumps[0]);
    }
    DeleteFileA(log.c_str());
    DeleteDumpsOf(run);
    const CRegistryDesktop::State after = CRegistryDesktop::Read();
    EXPECT_EQ(before.Picture, after.Picture);
    EXPECT_EQ(before.Style, after.Style);
    EXPECT_EQ(before.Colour, after.Colour);
    EXPECT_TRUE(after.Composition);
    EXPECT_FALSE(CRegistryDesktop::HasSavedRecord()) << "put back: nothing left for the next run";
    EXPECT_TRUE(WaitForFile(RestartMarkerPath())) << "the report still follows";
    CRegistryDesktop::Clear();

    // The icon of the dead run no longer stands in the notification area: the crash cleanup took it away.
    unsigned long long owner = 0;
    unsigned id = 0;
    int shown = 0;
    std::FILE* record = std::fopen(TrayIconRecordPath().c_str(), "rb");
    ASSERT_NE(nullptr, record) << "the child wrote no icon record";
    const int fields = std::fscanf(record, "%llu %u %d", &owner, &id, &shown);
    std::fclose(record);
    DeleteFileA(TrayIconRecordPath().c_str());
    ASSERT_EQ(3, fields);
    ASSERT_EQ(1, shown) << "the icon was not shown before the crash";
    ASSERT_EQ(reinterpret_cast<UINT_PTR>(iconOwner.window), owner) << "the icon's owner is this process's window";
    NOTIFYICONDATAA probe = {};
    probe.cbSize = sizeof(probe);
    probe.hWnd = reinterpret_cast<HWND>(static_cast<UINT_PTR>(owner));
    probe.uID = id;
    probe.uFlags = NIF_TIP;
    const bool stillShown = Shell_NotifyIconA(NIM_MODIFY, &probe) != FALSE; // a modify finds only a shown icon
    if (stillShown) Shell_NotifyIconA(NIM_DELETE, &probe);
    EXPECT_FALSE(stillShown) << "the crash cleanup left the icon";
}

// A copy of this program under a name of its own with the stand-in DbgHelp (tests/CrashAndStatistics/dbghelp) beside
// it as DBGHELP.DLL, in a folder of its own, for the object's life. Wine takes its own DbgHelp for that name wherever
// it lies, unless the program's own settings say otherwise.
struct ProgramBesideSlowDbgHelp {
    ProgramBesideSlowDbgHelp()
    {
        // A copy, not a link: Wine deletes no file that shares its data with a running program's (this one's).
        ready = CopyFileA(ProgramPath().c_str(), program.c_str(), TRUE)
                && CopyFileA(ProgramFolderPath("SlowDbgHelp.dll").c_str(), folder.File("DBGHELP.DLL").c_str(), TRUE)
                && WriteRegistryString(HKEY_CURRENT_USER, kWineSettings, "dbghelp", "native", true) == S_OK;
    }
    ~ProgramBesideSlowDbgHelp() { DeleteRegistryValue(HKEY_CURRENT_USER, kWineSettings, "dbghelp", true); }
    ProgramBesideSlowDbgHelp(const ProgramBesideSlowDbgHelp&) = delete;
    ProgramBesideSlowDbgHelp& operator=(const ProgramBesideSlowDbgHelp&) = delete;
    static constexpr const char* kWineSettings = "Software\\Wine\\AppDefaults\\SlowDbgHelpChild.exe\\DllOverrides";
    const TestSupport::ScratchFolder folder {"slow-dbghelp"};
    const std::string program = folder.File("SlowDbgHelpChild.exe");
    bool ready = false;
};

// A failure of a wallpaper run, the switch that makes a child fail so, and the code its dump must name.
struct WallpaperFailureCase {
    const char* name;
    const char* childSwitch;
    DWORD code;
};

class CrashRestart : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_StartupGlobals.CrashAppName = kCrashChildAppName;
        DeleteFileA(RestartMarkerPath().c_str());
        DeleteRegistryValue(HKEY_CURRENT_USER, kCrashKey.c_str(), "LastErrorReportTime", true);
    }
    void TearDown() override { SetUp(); }

    void CheckCrashedWallpaperRuns(std::initializer_list<WallpaperFailureCase> failures)
    {
        for (const WallpaperFailureCase& failure : failures) {
            SCOPED_TRACE(failure.name);
            SetUp();
            CheckCrashedWallpaperRun(failure.childSwitch, failure.code);
        }
    }
};

} // namespace

// A crash restarts the player with the dump's name, which the restarted player reads whole and reports: in the usual
// temporary folder; in one whose name has no ANSI form (a profile named in another script: the restart's command line
// is read in its wide form); and in one of 259 characters, whose dumps' names pass MAX_PATH. Windows opens such a name
// only in its "\\?\" form (or with long paths both declared and allowed); Wine opens either, so the name's form is
// what is checked: shorter than MAX_PATH, or "\\?\".
TEST_F(CrashRestart, ACrashWritesTheDumpAndRestartsWithTheSwitchAndItsName)
{
    const std::wstring usual = TestTemporaryFolder();
    const std::wstring profile = L"C:\\users\\Zo\u00eb\U0001D518";
    std::wstring longFolder = usual + L"velmora-long-temporary-folder-";
    longFolder += std::wstring(259 - longFolder.size(), L'x');
    ASSERT_EQ(259u, longFolder.size());
    const std::wstring longForm = L"\\\\?\\" + longFolder + L"\\";
    CreateDirectoryW(profile.c_str(), nullptr);
    CreateDirectoryW((profile + L"\\Temp").c_str(), nullptr);
    CreateDirectoryW(longForm.c_str(), nullptr);
    const struct {
        const char* what;
        std::wstring folder;   // the child's temporary folder
        std::wstring searched; // where the test looks for its dump: the same, "\\?\" when long
    } cases[] = {
            {"the usual temporary folder", usual, usual},
            {"a folder with no ANSI name", profile + L"\\Temp\\", profile + L"\\Temp\\"},
            {"a folder whose dumps' names pass MAX_PATH", longFolder + L"\\", longForm},
    };
    // Side by side: each child mostly waits for Wine's dump writer. A child takes its temporary folder from the
    // environment it was started with.
    std::vector<std::unique_ptr<CrashChildProcess>> children;
    for (const auto& c : cases) {
        SetEnvironmentVariableW(L"TMP", c.folder.c_str());
        children.emplace_back(new CrashChildProcess());
    }
    SetEnvironmentVariableW(L"TMP", usual.c_str());
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const ChildRun run = children[i]->Finish();
        EXPECT_EQ(1, run.exitCode) << "-1: still running after " << kCrashedRunLimitMs / 1000 << " s";
        const std::vector<std::string> dumps = DumpsOf(run.id, cases[i].searched);
        Restart restart;
        const bool restarted = WaitForRestartOf(run.id, restart);
        SetEnvironmentVariableW(L"TMP", cases[i].folder.c_str());
        const bool reportable = restarted && IsMinidumpPath(restart.Dump());
        SetEnvironmentVariableW(L"TMP", usual.c_str());
        const DWORD dumped = restarted ? DumpedExceptionCode(restart.Dump()) : 0;
        for (const std::string& dump : dumps) DeleteFileW(WideFromUtf8(dump).c_str());
        ASSERT_EQ(1u, dumps.size()) << "one minidump of its own name";
        ASSERT_TRUE(restarted) << "no restart named the dump; restarts: " << RecordedRestarts().size();
        EXPECT_EQ(dumps[0], restart.Dump()) << "the restart names the dump it reports, as it was written";
        const std::wstring named = WideFromUtf8(restart.Dump());
        EXPECT_TRUE(named.size() < MAX_PATH || named.compare(0, 4, L"\\\\?\\") == 0)
                << named.size() << " characters: a name Windows refuses";
        EXPECT_TRUE(reportable) << "the report would not take it";
        EXPECT_EQ(EXCEPTION_ACCESS_VIOLATION, dumped) << "the dump read by its name";
        EXPECT_TRUE(std::find(restart.files.begin(), restart.files.end(), restart.Dump()) != restart.files.end())
                << "the restarted player's report leaves it out";
    }
    RemoveDirectoryW(longForm.c_str());
    RemoveDirectoryW((profile + L"\\Temp").c_str());
    RemoveDirectoryW(profile.c_str());
}

// Writing a dump takes Wine's DbgHelp many seconds: one crash per case.
TEST_F(CrashRestart, AfterAReportSentTodayACrashEndsQuietly)
{
    CScreensaverApp::RecordErrorReportTime(); // as after a sent report, for this app name
    std::string stored;
    ASSERT_EQ(S_OK, ReadRegistryString(HKEY_CURRENT_USER, kCrashKey.c_str(), "LastErrorReportTime", stored, true))
            << "kept per user: a standard user can't write the machine's key";
    EXPECT_EQ(TodayReportDate(), stored);
    const ChildRun run = RunCrashChildProcess();
    EXPECT_EQ(1, run.exitCode);
    EXPECT_TRUE(DumpsOf(run.id).empty()) << "a dump nobody reports is not left behind";
    DeleteDumpsOf(run);
    if (run.processes) {
        EXPECT_EQ(1, run.processes) << "restarted although reported today";
    }
    EXPECT_FALSE(WaitForFile(RestartMarkerPath(), run.processes ? 1 : 100)) << "restarted although reported today";
}

TEST_F(CrashRestart, AFaultDuringTheExitOfACrashStartsNoSecondReport)
{
    const ChildRun run = RunCrashChildProcess(kTwiceCrashChildSwitch);
    DeleteDumpsOf(run);
    EXPECT_EQ(1, run.exitCode);
    ASSERT_TRUE(WaitForFile(RestartMarkerPath())) << "no restart";
    if (run.processes) {
        EXPECT_EQ(2, run.processes) << "the child and one restarted copy";
    }
    EXPECT_EQ(1, CountLines(RestartMarkerPath())) << "one reporter";
}

// An access violation, and stack overflows that leave the failing thread no stack for the crash handling.
TEST_F(CrashRestart, ACrashedWallpaperRunLeavesTheDesktopAsItFoundIt)
{
    CheckCrashedWallpaperRuns({
            {"an access violation", kWallpaperCrashChildSwitch, EXCEPTION_ACCESS_VIOLATION},
            {"a stack overflow on the main thread", kMainOverflowCrashChildSwitch, EXCEPTION_STACK_OVERFLOW},
            {"a stack overflow on a worker thread", kWorkerOverflowCrashChildSwitch, EXCEPTION_STACK_OVERFLOW},
    });
}

// Every other failure that ends a run takes the same path: an exception on a worker (through std::terminate) or
// out of the main loop (after the desktop went back), abort(), a fault while the failing thread holds the process
// heap's lock, which the dump writer and the cleanup need, one while it holds the loader's, which would stop a
// crash thread that loads a library or starts a thread, and one while another thread holds the loader's for good.
TEST_F(CrashRestart, EveryFailureThatEndsAWallpaperRunTakesTheCrashPath)
{
    CheckCrashedWallpaperRuns({
            {"an exception on a worker thread", kWorkerExceptionCrashChildSwitch, kUncaughtExceptionCode},
            {"an exception out of the main loop", kMainLoopExceptionCrashChildSwitch, kUncaughtExceptionCode},
            {"abort()", kAbortCrashChildSwitch, kAbortCode},
            {"a fault inside the process heap's lock", kHeapLockedCrashChildSwitch, EXCEPTION_ACCESS_VIOLATION},
            {"a fault inside the loader's lock", kLoaderLockedCrashChildSwitch, EXCEPTION_ACCESS_VIOLATION},
            {"a fault while another thread holds the loader's lock", kLoaderHeldElsewhereCrashChildSwitch,
                    EXCEPTION_ACCESS_VIOLATION},
    });
}

// A crash thread that never gets done with the cleanup (waiting on what never comes, or looping) does not keep the
// process: the failing thread ends it with the failure's code once the thread stood still, or worked, past the
// hand-off's limit (shortened by the child), and the report never starts.
TEST_F(CrashRestart, ACrashThreadThatNeverGetsDoneIsEndedWithTheCrashCode)
{
    // Side by side: each child mostly waits out its limit.
    const char* const childSwitches[] = {kStillCrashThreadChildSwitch, kSpinningCrashThreadChildSwitch};
    std::vector<std::unique_ptr<CrashChildProcess>> children;
    for (const char* childSwitch : childSwitches) children.emplace_back(new CrashChildProcess(childSwitch));
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(childSwitches[i]);
        const ChildRun run = children[i]->Finish(kUndumpedRunLimitMs);
        EXPECT_EQ(int(EXCEPTION_ACCESS_VIOLATION), run.exitCode)
                << "-1: still running after " << kUndumpedRunLimitMs / 1000 << " s";
        EXPECT_GE(run.lifetimeMs, kShortenedHandOffLimitMs) << "ended before the limit";
        EXPECT_TRUE(DumpsOf(run.id).empty()) << "the child's dump has nowhere to go";
        DeleteDumpsOf(run);
    }
    // Neither child's: a restarted copy of either would have left it.
    EXPECT_FALSE(WaitForFile(RestartMarkerPath(), 1)) << "the report started";
}

// The loader's lock, which the dump writer needs, held by the writer's own set-up thread while it loads a slow DbgHelp
// (past the crash thread's 2-s look at the lock): that thread is never stopped (the writer would never be ready), it
// is waited for, and the dump is written; also for a user whose profile, and so the temporary folder, has a name with
// no ANSI form (a Greek, Cyrillic or Chinese name on a Western code page).
TEST_F(CrashRestart, TheDumpWritersSetUpHoldingTheLoadersLockIsWaitedForAndTheDumpWritten)
{
    const ProgramBesideSlowDbgHelp copy;
    ASSERT_TRUE(copy.ready) << "the program and the stand-in DbgHelp could not be placed in " << copy.folder.Path();
    const std::wstring profile = L"C:\\users\\Zo\u00eb\U0001D518";
    const std::wstring profileTemp = profile + L"\\Temp\\";
    CreateDirectoryW(profile.c_str(), nullptr);
    CreateDirectoryW(profileTemp.c_str(), nullptr);
    wchar_t usualFolder[MAX_PATH + 1] = {};
    GetEnvironmentVariableW(L"TMP", usualFolder, MAX_PATH + 1);
    const std::wstring usual = usualFolder;
    // Side by side: each child mostly waits for its stand-in's start-up. A child takes its temporary folder from the
    // environment it was started with.
    SetEnvironmentVariableA("VELMORA_SLOW_DBGHELP_MS", "5000");
    std::vector<std::unique_ptr<CrashChildProcess>> children;
    const std::wstring temporaries[] = {usual, profileTemp};
    for (const std::wstring& temporary : temporaries) {
        SetEnvironmentVariableW(L"TMP", temporary.c_str());
        children.emplace_back(new CrashChildProcess(kSlowDumpWriterCrashChildSwitch, copy.program));
    }
    SetEnvironmentVariableA("VELMORA_SLOW_DBGHELP_MS", nullptr);
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(ExactInCodePage(temporaries[i], CP_UTF8));
        SetEnvironmentVariableW(L"TMP", temporaries[i].c_str());
        const ChildRun run = children[i]->Finish(kUndumpedRunLimitMs);
        EXPECT_EQ(int(EXCEPTION_ACCESS_VIOLATION), run.exitCode)
                << "-1: still running after " << kUndumpedRunLimitMs / 1000 << " s; " << kCrashChildNotSetUp
                << ": the stand-in DbgHelp never started";
        const std::string log = CrashChildLogPath(run.id);
        const std::string text = ReadWholeFile(log);
        const std::vector<std::string> dumps = DumpsOf(run.id);
        const bool reportable = dumps.size() == 1 && IsMinidumpPath(dumps[0]);
        DeleteFileW(WideFromUtf8(log).c_str());
        DeleteDumpsOf(run);
        SetEnvironmentVariableW(L"TMP", usual.c_str());
        EXPECT_EQ(1u, dumps.size()) << "no minidump; the log:\n" << text;
        if (dumps.size() != 1) continue;
        EXPECT_TRUE(reportable) << "the report would not take it";
        ExpectCrashLine(text, EXCEPTION_ACCESS_VIOLATION, dumps[0]);
    }
    RemoveDirectoryW(profileTemp.c_str());
    RemoveDirectoryW(profile.c_str());
}

// A fault inside a log call leaves the log's lock to a thread that never runs again: the crash's line is written
// past it within its bound, and says so, and the crash goes on to its report (the restart ends the child with 1)
// rather than waiting out the hand-off's limit (which ends it with the fault's code).
TEST_F(CrashRestart, AFaultInsideALogCallStillLeavesTheCrashsLine)
{
    const ChildRun run = RunCrashChildProcess(kLogCallCrashChildSwitch, kUndumpedRunLimitMs);
    const std::string log = CrashChildLogPath(run.id);
    const std::string text = ReadWholeFile(log);
    DeleteFileW(WideFromUtf8(log).c_str());
    DeleteDumpsOf(run);
    EXPECT_EQ(1, run.exitCode) << "-1: still running after " << kUndumpedRunLimitMs / 1000
                               << " s; 0xC0000005: ended by the hand-off's limit";
    EXPECT_NE(std::string::npos, text.find("FAILED: exception 0xC0000005 at 0x")) << text;
    EXPECT_NE(std::string::npos, text.find("(past the log's lock, which a stopped thread holds)\r\n")) << text;
}

// The module has no report: a failure leaves its dump and the log, whose line names the failure and the dump, in the
// module's log file, and the process ends. Its entry installs the handling (the do-nothing mode "/t" runs it and
// returns before the child throws what nothing catches, which std::terminate hands on). A fault takes the filter's
// path, which the player's children above take.
TEST(ModuleCrash, AnExceptionNothingCaughtLeavesTheModulesDumpAndItsLogLine)
{
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    const std::string log = std::string(system) + "\\Velmora Settings.log";
    DeleteFileA(log.c_str());
    const ChildRun run = RunCrashChildProcess((std::string("/t ") + kModuleCrashChildSwitch).c_str());
    EXPECT_EQ(1, run.exitCode) << "-1: still running after " << kCrashedRunLimitMs / 1000 << " s";
    if (run.processes) {
        EXPECT_EQ(1, run.processes) << "no report, no restart";
    }
    const std::vector<std::string> dumps = DumpsOf(run.id);
    ASSERT_EQ(1u, dumps.size()) << "no minidump";
    EXPECT_EQ(kUncaughtExceptionCode, DumpedExceptionCode(dumps[0]));
    const std::string text = ReadWholeFile(log);
    DeleteDumpsOf(run);
    DeleteFileA(log.c_str());
    EXPECT_NE(std::string::npos, text.find("FAILED: uncaught the module failed")) << text;
    ExpectCrashLine(text, kUncaughtExceptionCode, dumps[0]);
}

TEST(CrashRule, TheReportDateIsDayMonthAndTwoDigitYear)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char expected[16];
    wsprintfA(expected, "%02u%02u%02u", now.wDay, now.wMonth, now.wYear % 100);
    EXPECT_EQ(expected, TodayReportDate());
}

TEST(CrashRule, OnlyAFreshDumpBelongsToTheCrash)
{
    const ULONGLONG start = 133000000000000000ULL, minute = 60ULL * 10000000;
    const struct {
        ULONGLONG written;
        bool belongs;
    } cases[] = {{start - 2 * minute, true}, {start - 5 * minute, true}, {start - 6 * minute, false},
            {start - 24 * 60 * minute, false}, {start + minute, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(c.belongs, IsDumpOfThisCrash(FileTime(c.written), FileTime(start)));
    }
    EXPECT_FALSE(IsDumpOfThisCrash(std::string("C:\\no such folder\\minidump.dmp")));
}

TEST(CrashRule, TheParentIsComparedWithTheNearestExplorer)
{
    using P = ProcessListEntry;
    const struct {
        const char* name;
        std::vector<P> list;
        bool expected;
    } cases[] = {
            {"explorer before, parent", {{10, 0, "explorer.exe"}, {20, 10, "player.exe"}}, true},
            {"explorer after, parent", {{20, 11, "player.exe"}, {11, 0, "EXPLORER.EXE"}}, true},
            {"two explorers, last before counts", {{10, 0, "explorer.exe"}, {12, 0, "explorer.exe"}, {20, 10, "p"}},
                    false},
            {"two after, first after counts", {{20, 13, "p"}, {12, 0, "explorer.exe"}, {13, 0, "explorer.exe"}}, false},
            {"other parent", {{10, 0, "explorer.exe"}, {20, 5, "player.exe"}}, false},
            {"no explorer", {{20, 5, "player.exe"}}, false},
            {"not listed", {{10, 0, "explorer.exe"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, IsParentExplorer(c.list, 20));
    }
}
