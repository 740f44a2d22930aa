// Setup and the uninstaller against the account's temporary folder, whose entries any program of the account may
// rename or replace: however the uninstaller is started, by whichever caller, NSIS makes no copy of it there, and the
// administrator rights go only to the installed uninstaller in place; and nothing Setup or the uninstaller writes
// passes through that folder.
#include "InstallerPaths.h"
#include "SetupRuns.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace SetupTest;

namespace {

class UsersTemp : public Installer {
protected:
    // Windows put back without the product, for a table's next row.
    void PutBack()
    {
        TearDown();
        SetUp();
    }
};

// Started with the account's own rights, without administrator ones: as Windows' list of programs, Explorer and the
// user's other programs start a program (Wine links such a token to the test's, and a program started with it
// gets no other, not even through "runas").
Started StartWithoutAdministratorRights(std::wstring commandLine)
{
    HANDLE token = nullptr;
    TOKEN_LINKED_TOKEN linked = {};
    DWORD size = 0;
    const bool opened = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    const bool got = opened && GetTokenInformation(token, TokenLinkedToken, &linked, sizeof(linked), &size);
    if (opened) CloseHandle(token);
    HANDLE primary = nullptr;
    if (!got
            || !DuplicateTokenEx(
                    linked.LinkedToken, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary, &primary)) {
        ADD_FAILURE() << "no token without administrator rights: error " << GetLastError();
        if (got) CloseHandle(linked.LinkedToken);
        return {};
    }
    CloseHandle(linked.LinkedToken);
    const Started started = StartWithToken(primary, std::move(commandLine));
    if (!started.process) return started;
    // What the rest of the case stands on: the program really runs without the rights.
    TOKEN_ELEVATION elevation = {};
    if (OpenProcessToken(started.process, TOKEN_QUERY, &token)) {
        GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size);
        CloseHandle(token);
    }
    EXPECT_EQ(0u, elevation.TokenIsElevated) << "started with administrator rights after all";
    return started;
}

struct Outcome {
    int code = -2;
    // The program that showed a dialog (code kShownWindow), in full, and the dialog's title.
    std::wstring shownBy;
    std::wstring title;
};

// The first visible dialog of any program (the uninstaller's first page, a box): its program's process id and, in
// `outcome`, that program's image and the title; 0 while none shows.
DWORD ProgramShowingADialog(Outcome& outcome)
{
    const HWND dialog = VisibleDialogOf(TestSupport::kAnyProcess);
    if (!dialog) return 0;
    DWORD process = 0;
    GetWindowThreadProcessId(dialog, &process);
    wchar_t text[MAX_PATH * 2] = {};
    GetWindowTextW(dialog, text, MAX_PATH * 2);
    outcome.title = text;
    HANDLE opened = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    DWORD size = MAX_PATH * 2;
    text[0] = 0;
    if (opened) {
        QueryFullProcessImageNameW(opened, 0, text, &size);
        CloseHandle(opened);
    }
    outcome.shownBy = text;
    return process;
}

// A run followed from `first` along the programs each one started (NSIS's copy, the run with administrator rights),
// to its end: the exit code of the last one to end, each having waited for the next (or NSIS's stub, which returns
// at once, having started the copy). As soon as a program shows a dialog, nobody would answer it: it and the program
// followed are ended, and the outcome names it.
Outcome Follow(Started current)
{
    Outcome outcome;
    if (!current.process) return outcome;
    for (DWORD waited = 0; waited < kSetupBound;) {
        if (const DWORD showing = ProgramShowingADialog(outcome)) {
            HANDLE shown = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, showing);
            if (shown) Finish(shown, 0);
            Finish(current.process, 0);
            outcome.code = kShownWindow;
            return outcome;
        }
        if (WaitForSingleObject(current.process, 50) != WAIT_OBJECT_0) {
            waited += 50;
            continue;
        }
        outcome.code = Finish(current.process, 0);
        const Started next = ChildOf(current.id);
        if (!next.process) return outcome;
        current = next;
    }
    Finish(current.process, 0);
    ADD_FAILURE() << "the run did not end within " << kSetupBound << " ms";
    return outcome;
}

// The execution level the program's manifest asks Windows for ("asInvoker", "requireAdministrator"); "" without one.
std::string ExecutionLevel(const std::wstring& program)
{
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return "";
    std::string manifest;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const HGLOBAL loaded = LoadResource(module, found);
        const char* text = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
        if (text) manifest.assign(text, SizeofResource(module, found));
    }
    FreeLibrary(module);
    const std::string key = "requestedExecutionLevel level=\"";
    const size_t at = manifest.find(key);
    if (at == std::string::npos) return "";
    const size_t start = at + key.size();
    return manifest.substr(start, manifest.find('"', start) - start);
}

// A way of starting the uninstaller, as Windows and users start it.
struct Way {
    const char* name;
    // The command line as typed, or (entryValue) the uninstall entry's value of that name as it stands.
    std::wstring commandLine;
    const wchar_t* entryValue;
    // It shows its pages (the first one ends the run here).
    bool shown;
};

// The folders NSIS made for a copy of the uninstaller ("~nsu...") in the account's temporary folder.
bool CopyFolderMade()
{
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW((TemporaryFolder() + L"\\~nsu*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

void ClearTheCopies()
{
    WIN32_FIND_DATAW found = {};
    const std::wstring temporary = TemporaryFolder();
    HANDLE search = FindFirstFileW((temporary + L"\\~nsu*").c_str(), &found);
    std::vector<std::wstring> folders;
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found))
        folders.push_back(temporary + L"\\" + found.cFileName);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    for (const std::wstring& folder : folders) RemoveTree(folder);
}

} // namespace

// The uninstaller started each way Windows and users start it: the uninstall entry's two strings (Windows' list of
// programs, a deployment tool), a double-click and `Uninstall.exe /S` typed (Setup makes no Start-menu entry for it),
// each by a caller without administrator rights and by one with them (an elevated prompt, a script run as
// administrator). Each starts the uninstall launcher, which NSIS's stub never copies: no copy of the uninstaller is
// made in the account's temporary folder, where a helper watching from outside Wine, as a program of the account
// racing the uninstaller would, replaces the folder of any copy at its first opening with one holding another
// program under the copy's name. That program never runs; the rights go to the installed uninstaller in place, which
// uninstalls (silent) or shows its first page.
TEST_F(UsersTemp, NoCopyOfTheUninstallerIsMadeInTheCallersTemporaryFolderHoweverItIsStarted)
{
    const std::wstring folder = DefaultFolder(), planted = L"C:\\Planted.exe";
    const std::wstring quoted = L"\"" + folder + L"\\" + kUninstaller + L"\"";
    const Way ways[] = {
            {"Windows' list of programs (UninstallString)", L"", L"UninstallString", true},
            {"the quiet uninstall string", L"", L"QuietUninstallString", false},
            {"a double-click", quoted, nullptr, true},
            {"Uninstall.exe /S typed", quoted + L" /S", nullptr, false},
    };
    // What it all stands on, which Wine can't show (it starts a program with its starter's rights whatever the manifest
    // asks): Windows starts the launcher and the uninstaller with their caller's rights, Setup with administrator ones.
    ASSERT_EQ(0, RunSetup(L""));
    EXPECT_EQ("asInvoker", ExecutionLevel(folder + L"\\" + kUninstaller));
    EXPECT_EQ("asInvoker", ExecutionLevel(folder + L"\\" + kUninstallerProgram));
    EXPECT_EQ("requireAdministrator", ExecutionLevel(BuildPath(TestSetupFile())));
    EXPECT_EQ("requireAdministrator", ExecutionLevel(BuildPath(ShippedSetupFile())));
    for (const bool withRights : {false, true}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (withRights ? ", with administrator rights" : ", without them"));
            if (!Registered()) {
                PutBack();
                ASSERT_EQ(0, RunSetup(L""));
            }
            ClearTheCopies();
            PlantMarker(planted);
            Outcome outcome;
            {
                RacingHelper replace({"/usr/bin/python3", ReplaceFolderAtOpenScript(), "Un.exe", "1",
                        UnixPath(planted), UnixPath(TemporaryFolder())});
                const std::wstring command = way.entryValue
                        ? ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, way.entryValue, KEY_WOW64_32KEY)
                        : way.commandLine;
                outcome = Follow(withRights ? Start(command) : StartWithoutAdministratorRights(command));
            }
            EXPECT_TRUE(Exists(planted)) << "a copy's folder was replaced";
            DeleteFileW(planted.c_str());
            EXPECT_FALSE(CopyFolderMade()) << "NSIS's copy in the account's temporary folder";
            EXPECT_EQ("", MarkerRuns()) << "the program put there ran";
            // The installed uninstaller ran in place, with the rights.
            if (way.shown) {
                EXPECT_EQ(kShownWindow, outcome.code);
                EXPECT_EQ(Narrow(folder + L"\\" + kUninstallerProgram), Narrow(outcome.shownBy))
                        << "the pages come from another program";
                EXPECT_EQ(0u, outcome.title.find(kAppName)) << "not the uninstaller's page: " << Narrow(outcome.title);
                EXPECT_TRUE(Registered());
            } else {
                EXPECT_EQ(0, outcome.code);
                EXPECT_FALSE(Registered());
                EXPECT_FALSE(Exists(folder + L"\\" + kPlayer));
            }
        }
    }
}

// Started without administrator rights, the installed launcher ends with the exit code of the installed uninstaller it
// runs with them (a record without the player: 9), and never starts an installed uninstaller that is not the one
// Setup put (replaced by another program: 8). Nothing is removed, and the log of the silent run says why.
TEST_F(UsersTemp, WithoutRightsOnlyTheInstalledUninstallerAsSetupPutItRunsAndItsExitCodeIsTheRuns)
{
    const std::wstring folder = DefaultFolder();
    const std::wstring launcher = folder + L"\\" + kUninstaller, installed = folder + L"\\" + kUninstallerProgram;
    const struct {
        const char* name;
        void (*change)(const std::wstring& installed);
        int code;
        const wchar_t* logSays;
    } rows[] = {
            {"a record without the player",
                    [](const std::wstring&) {
                        DeleteValue(HKEY_LOCAL_MACHINE, kFilesKey, (DefaultFolder() + L"\\" + kPlayer).c_str(),
                                KEY_WOW64_32KEY);
                    },
                    9, L"damaged"},
            {"the installed uninstaller replaced", [](const std::wstring& path) { PlantMarker(path); }, 8,
                    L"is not the uninstaller Setup put there"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PutBack();
        ASSERT_EQ(0, RunSetup(L""));
        row.change(installed);
        const Outcome outcome = Follow(StartWithoutAdministratorRights(L"\"" + launcher + L"\" /S"));
        EXPECT_EQ(row.code, outcome.code);
        EXPECT_EQ("", MarkerRuns()) << "the program put in place of the installed uninstaller ran";
        EXPECT_TRUE(Exists(folder + L"\\" + kPlayer));
        EXPECT_TRUE(Registered());
        const std::wstring logs = TakeSilentLogs();
        EXPECT_NE(std::wstring::npos, logs.find(row.logSays)) << Narrow(logs);
    }
}

namespace {

// The entries a run made in the account's temporary folder, by name, each with what happened to it there, in order
// ("create", "write", "moved-in", "delete"...; "-folder" after it for a folder), as log-entries.py logs them.
using MadeEntries = std::map<std::string, std::vector<std::string>>;

// The log's lines from `from` on, up to the creation of the test's own mark `mark`; `seen` when that line is there,
// and `from` is moved past it then.
MadeEntries EntriesUpTo(const std::wstring& log, size_t& from, const std::string& mark, bool& seen)
{
    MadeEntries entries;
    seen = false;
    const std::string text = ReadWholeFile(log);
    std::istringstream lines(text.substr(std::min(from, text.size())));
    std::string line;
    size_t consumed = from;
    while (std::getline(lines, line)) {
        consumed += line.size() + 1;
        const size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        const std::string name = line.substr(blank + 1);
        if (name == mark) {
            seen = true;
            from = consumed;
            return entries;
        }
        entries[name].push_back(line.substr(0, blank));
    }
    return entries;
}

// NSIS's own start, before any of ours runs, checks that the temporary folder takes files: an empty file made and
// deleted there, never written, named as GetTempFileName names it with NSIS's prefix ("ns", a letter, up to four hex
// digits, ".tmp": nsy12a8.tmp).
bool IsNsisStartCheck(const std::string& name, const std::vector<std::string>& happened)
{
    const size_t digits = name.size() - std::min<size_t>(name.size(), 7);
    if (name.size() < 8 || digits > 4 || name.compare(0, 2, "ns") != 0 || name[2] < 'a' || name[2] > 'z'
            || name.compare(name.size() - 4, 4, ".tmp") != 0)
        return false;
    for (size_t i = 3; i < 3 + digits; ++i)
        if (!isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return happened == std::vector<std::string> {"create", "delete"};
}

} // namespace

// An install (by the shipped Setup), an upgrade into another folder and an uninstall (the quiet uninstall string), each
// with administrator rights, watched in the account's temporary folder by inotify from outside Wine: nothing of theirs
// is made there but the empty file NSIS's start makes and deletes, once for each program (no data of the package
// unpacked there, no plug-in folder, no copy of the uninstaller nor its own file moved there). The refusals' logs, the
// only files of ours there, come from runs that end on a refusal (none here).
TEST_F(UsersTemp, SetupAndTheUninstallerWriteNothingIntoTheAccountsTemporaryFolder)
{
    const std::wstring log = L"C:\\temporary-folder.log";
    RacingHelper logger({"/usr/bin/python3", LogEntriesScript(), UnixPath(TemporaryFolder()), UnixPath(log)});
    // The install is the shipped Setup's (LZMA, each file packed on its own, as users get it), the upgrade the tests'
    // build's (zlib): a packing that unpacks through the temporary folder is seen whichever build has it.
    // The uninstall is two programs of ours: the launcher and the uninstaller it starts.
    const struct {
        const char* run;
        std::wstring setupArguments;
        int (*setup)(const std::wstring& arguments);
        int programs;
    } runs[] = {
            {"an install by the shipped Setup", L"/D=C:\\A", RunShippedSetup, 1},
            {"an upgrade into another folder by the tests' build", L"/D=C:\\B", RunSetup, 1},
            {"an uninstall", L"", nullptr, 2},
    };
    size_t from = 0;
    int markNumber = 0;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.run);
        if (run.setupArguments.empty()) {
            EXPECT_EQ(0, RunQuietUninstallString());
            EXPECT_FALSE(Registered());
        } else {
            EXPECT_EQ(0, run.setup(run.setupArguments));
        }
        // The test's own mark after the run: once the helper logged it, it logged all the run did before.
        const std::string mark = "entries-seen-" + std::to_string(++markNumber);
        const std::wstring markPath = TemporaryFolder() + L"\\" + Widen(mark);
        ASSERT_TRUE(WriteFile(markPath, ""));
        MadeEntries entries;
        bool seen = false;
        // Looked at each change of the log's folder (and every 50 ms, should Wine miss one), 10 s at most.
        const HANDLE change
                = FindFirstChangeNotificationW(L"C:\\", FALSE, FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
        ASSERT_NE(INVALID_HANDLE_VALUE, change);
        for (const DWORD start = GetTickCount();;) {
            entries = EntriesUpTo(log, from, mark, seen);
            if (seen || GetTickCount() - start >= 10000) break;
            if (WaitForSingleObject(change, 50) == WAIT_OBJECT_0) FindNextChangeNotification(change);
        }
        FindCloseChangeNotification(change);
        DeleteFileW(markPath.c_str());
        ASSERT_TRUE(seen) << "the logging helper never logged the mark " << mark << " (10 s)";
        int starts = 0;
        for (const auto& entry : entries) {
            if (entry.first.compare(0, 13, "entries-seen-") == 0) continue;
            if (IsNsisStartCheck(entry.first, entry.second)) {
                ++starts;
                continue;
            }
            // What happened, a repeat counted ("write x833").
            std::string happened;
            for (size_t i = 0, repeats = 1; i < entry.second.size(); ++i, ++repeats) {
                if (i + 1 < entry.second.size() && entry.second[i + 1] == entry.second[i]) continue;
                happened += " " + entry.second[i] + (repeats > 1 ? " x" + std::to_string(repeats) : "");
                repeats = 0;
            }
            ADD_FAILURE() << "made in the account's temporary folder: " << entry.first << ":" << happened;
        }
        EXPECT_EQ(run.programs, starts) << "NSIS's start checks: one for each program of ours started there";
    }
}
