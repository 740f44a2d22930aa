#pragma once

// What the Setup tests share: Setup and its uninstaller started as Windows starts them (CreateProcessW with the
// command line exactly as typed), the registry and files they leave, and the case fixture that wants a fresh Windows.

#include "ProcessWindows.h"
#include "UnixCommand.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace SetupTest {

extern const wchar_t kAppName[];
extern const wchar_t kPlayer[];
extern const wchar_t kModule[];
// The uninstall launcher users and Windows start, and the uninstaller it starts in place.
extern const wchar_t kUninstaller[];
extern const wchar_t kUninstallerProgram[];
// What Setup puts into the install folder: the two programs, the files the player's list ships beside it
// (src/Utils/PlayerDataFiles.h), the uninstall launcher and the uninstaller.
extern const std::vector<std::wstring> kInstalledFiles;
extern const wchar_t kSettingsKey[];
extern const wchar_t kQuorlinKey[];
extern const wchar_t kUninstallKey[];
extern const wchar_t kRunKey[];
extern const wchar_t kRunValue[];
extern const wchar_t kDesktopKey[];
// Setup unpacks some 30 MB; a loaded machine takes seconds. A hang is found at this bound.
constexpr DWORD kSetupBound = 120000;

std::string Narrow(const std::wstring& text);
std::wstring Widen(const std::string& text);
// A path of the build (a Unix path) as Wine's drive Z: shows it.
std::wstring BuildPath(const char* unixPath);
// A CSIDL folder of Windows' (the shell's name for it).
std::wstring SpecialFolder(int id);
std::wstring DefaultFolder();
std::wstring SystemModule();
std::wstring TemporaryFolder();
// The Windows folder's Temp, where Setup makes the private folder it runs an earlier uninstaller's copy from.
std::wstring WindowsTemporaryFolder();
// The all-users Start menu's programs.
std::wstring StartMenuFolder();
// The final path of an existing file or folder (links followed, as an opened handle has it, "\\?\" taken off), in
// lower case; "" when it can't be opened.
std::wstring FinalPath(const std::wstring& path);
// The 8.3 spelling of an existing path.
std::wstring ShortPath(const std::wstring& path);
bool FitsAnsiCodePage(const std::wstring& text);
bool Exists(const std::wstring& path);
using TestSupport::ReadWholeFile;
bool WriteFile(const std::wstring& path, const std::string& bytes);
// A file or a folder with all it holds.
void RemoveTree(const std::wstring& path);
// `path` grown to `size` bytes without writing them: the file system keeps the rest as a hole.
bool GrowSparse(const std::wstring& path, LONGLONG size);
// A file's size; -1 when it is not there.
LONGLONG FileSize(const std::wstring& path);
// The uninstaller's log in `folder` (UTF-16 after its byte-order mark); "" when there is none.
std::wstring ReadUninstallLog(const std::wstring& folder);
// What the logs of silent runs that ended on a refusal say ("<app> Setup <date> #<n>.log" and the uninstaller's
// "<app> Uninstall ..." in the temporary folder), one after another; the logs go as they are read.
std::wstring TakeSilentLogs();

// The install record's files, in the registry's 32-bit view: each value a file's path, its data the file's
// Fingerprint (or "pending" while Setup puts it).
extern const wchar_t kFilesKey[];
// "<size> <SHA-256 in Base64>", as Setup's record holds a file.
std::wstring Fingerprint(const std::wstring& path);

// A folder link at `link` to the folder `target`, gone with the object (deleting it through Windows would delete the
// target's files under Wine).
class FolderLink {
public:
    FolderLink(const std::wstring& link, const std::wstring& target);
    ~FolderLink();
    FolderLink(const FolderLink&) = delete;
    FolderLink& operator=(const FolderLink&) = delete;

private:
    std::string m_link;
};

// An environment variable of this process, and so of the programs it starts, set until the object goes.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const std::wstring& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const wchar_t* m_name;
    std::wstring m_old;
    bool m_had = false;
};

// A folder writable for everyone on the Unix side for the object's life, as Wine shows one Everyone may rename.
class WritableForEveryone {
public:
    explicit WritableForEveryone(const std::wstring& folder);
    ~WritableForEveryone();
    WritableForEveryone(const WritableForEveryone&) = delete;
    WritableForEveryone& operator=(const WritableForEveryone&) = delete;

private:
    std::string m_folder;
};

// The builds' small program that only leaves a mark beside itself ("<its path>.ran"), notes its runs where Setup
// deletes nothing (C:\Marker runs.txt) and ends with 0 (or the number kMarkerExitCode gives), put at `path`: planted
// as an earlier install's uninstaller, it shows whether Setup ran it. Its earlier runs are forgotten.
void PlantMarker(const std::wstring& path);
// The environment variable whose number the marker program ends with when it has it (Setup passes its environment
// on to the programs it runs): an earlier uninstaller's refusal stood in for.
extern const wchar_t kMarkerExitCode[];
// Where the planted marker program ran from since it was planted, a line each run (UTF-8); "" when it never ran.
std::string MarkerRuns();
// The "~nsu" folders of either temporary folder, one or two deep (Setup's private folder holds its copy's, NSIS's copy
// of an uninstaller lies one deep), in full.
std::vector<std::wstring> CopyFolders();

// A Unix program racing Setup from outside Wine (the Python inotify helpers), started with `arguments` and then the
// path of a note it writes its process id to once it watches; stopped by that id when the object goes.
class RacingHelper {
public:
    explicit RacingHelper(std::vector<std::string> arguments);
    ~RacingHelper();
    RacingHelper(const RacingHelper&) = delete;
    RacingHelper& operator=(const RacingHelper&) = delete;

private:
    std::wstring m_ready = L"C:\\racing-helper.ready";
};

bool KeyExists(HKEY root, const wchar_t* key, REGSAM view = KEY_WOW64_64KEY);
// A REG_SZ value; "<missing>" when there is none.
std::wstring ReadText(HKEY root, const wchar_t* key, const wchar_t* name, REGSAM view = KEY_WOW64_64KEY);
DWORD ReadDword(HKEY root, const wchar_t* key, const wchar_t* name, REGSAM view);
bool WriteText(
        HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& text, REGSAM view = KEY_WOW64_64KEY);
bool DeleteValue(HKEY root, const wchar_t* key, const wchar_t* name, REGSAM view = KEY_WOW64_64KEY);

struct Started {
    HANDLE process = nullptr;
    DWORD id = 0;
};

Started Start(std::wstring commandLine, const std::wstring& folder = std::wstring());
// Started with the primary token `token` (closed here), as another account's programs start; a failure is the case's.
Started StartWithToken(HANDLE token, std::wstring commandLine);
// A process that the process `parent` started (it may have ended since), or none.
Started ChildOf(DWORD parent);
// The exit code, or -1 when the process did not end within the bound (it is ended then).
int Finish(HANDLE process, DWORD bound);

// The product language ("en", "de", "fr", "ru") of the UI language Wine gives this program and the programs it
// starts: Wine takes it from the Unix locale (LC_ALL, LC_MESSAGES, LANG) the harness was started with, never from
// a child's Windows environment.
std::string LanguageOfTheLocale();

// The Setup program quoted for a command line: the tests' build, the same script and package packed with zlib
// (installer/CMakeLists.txt), whose unpacking takes a fraction of the CPU of LZMA's; and the shipped one, which the
// runs a user sees (pages, boxes), the first silent install and the installed player's case run.
std::wstring SetupProgram();
std::wstring ShippedSetupProgram();
// The tests' build that pauses at its checks of an earlier uninstaller's copy (installer/TestPauses.nsh).
std::wstring PausingSetupProgram();
// Setup (the tests' build, or the shipped one) run silently with `arguments` as typed.
int RunSetup(const std::wstring& arguments);
int RunShippedSetup(const std::wstring& arguments);
// What RunUnattended answers for a run that showed a window: a silent run waiting at a page or a box.
constexpr int kShownWindow = -3;
// The command line exactly as typed, run to its end unattended: the exit code of the last process (the uninstaller's
// copy in the temporary folder when it started one). A window of it or of its copy ends it at once (kShownWindow):
// nobody would ever answer it.
int RunUnattended(const std::wstring& commandLine);
// The uninstaller run plainly and silently (`Uninstall.exe /S` typed), here with administrator rights: it copies itself
// into the temporary folder, starts the copy and returns at once; the result is the copy's.
int RunUninstallerPlainly(const std::wstring& folder, const std::wstring& arguments);
// The uninstaller at `path` run silently as it is, with `arguments` as typed; its exit code.
int RunUninstallerAt(const std::wstring& path, const std::wstring& arguments);
// The quiet uninstall string of the uninstall entry, run as it stands: the uninstaller in place (_?=), whose exit
// code is the uninstall's.
int RunQuietUninstallString();
// The paths Windows deletes at the next restart (MoveFileEx's delayed deletions), in full.
std::vector<std::wstring> RemovedAtRestart();
// What an uninstall leaves of the install folder: `path` (a file, or a folder and all below it) is gone, or is the
// uninstall launcher or the uninstaller (running until the uninstall ended, their files held open by NSIS) or a
// folder holding nothing else, each to be deleted at the next restart.
bool GoneOrLeftToTheRestart(const std::wstring& path);

// The process named `image` (a file name) that another program started; nullptr once `starter` has ended or the
// bound has passed. `path` receives its full image path. The wait on the starter paces the search.
HANDLE WaitForProcess(HANDLE starter, const wchar_t* image, std::wstring& path);

// Waits until `process`, found by WaitForProcess, takes input; false once it ended or the bound passed. Under Wine a
// process another program started has no input-idle state until it finished starting, and WaitForInputIdle fails
// at once before that: the wait asks again while the process runs.
bool WaitUntilTakingInput(HANDLE process, DWORD boundMs);

// Waits, paced by the wait on Setup's process, until `ready` holds; false when Setup ended or the bound passed.
bool WaitUntil(HANDLE setup, const std::function<bool()>& ready);
// What a search for a step of a run looks at again when it changes: the entries of folders (with `subtree`, of the
// folders below too). A watch holds a handle on the folder it watches: none of the folders a run makes or removes
// is watched (a folder held open changes what the run meets).
struct Watched {
    std::vector<std::wstring> folders;
    bool subtree = false;
};
// Waits until `ready` holds, looking when a watched folder changed (and at least every 50 ms, should Wine miss a
// change) and once more when `process` ended: a search that takes no CPU between a run's steps yet sees each step
// as it comes. False when the process ended first or kSetupBound passed.
bool WaitForStep(HANDLE process, const Watched& watched, const std::function<bool()>& ready);
// Setup's window (or its message box before the first page) is the first visible dialog of its process; a message
// box or a folder chooser over it, the visible dialog besides that one: VisibleDialogOf(process, window).
using TestSupport::VisibleDialogOf;

// The cases of one fixture run one after another in one Wine prefix (ctest gives each fixture, or each group of
// fixtures sharing one, a fresh prefix): each case starts on a Windows without the product and puts it back so,
// whatever it did.
class Installer : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What a silent install into `folder` leaves: the files, the module among the screensavers, and the values the
    // programs read, read with the programs' own lookups.
    static void ExpectInstalled(const std::wstring& folder, const char* language);

    static std::wstring Setting(const wchar_t* name) { return ReadText(HKEY_LOCAL_MACHINE, kSettingsKey, name); }
    static std::wstring Screensaver() { return ReadText(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE"); }
    static std::wstring LogOnStart() { return ReadText(HKEY_CURRENT_USER, kRunKey, kRunValue); }
    static bool Registered() { return KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_32KEY); }

private:
    // The entries of each folder cases write to, as the case found them.
    std::vector<std::vector<std::wstring>> m_entries;
    std::wstring m_analytics;
};

// The fixtures: ctest runs each, or each group sharing one (tests/CMakeLists.txt), in a Wine prefix of its own, the
// cases one after another.
class SilentInstall : public Installer { };
class Upgrade : public Installer { };
class Uninstall : public Installer { };
class InstalledPrograms : public Installer { };
class SetupPages : public Installer { };

} // namespace SetupTest
