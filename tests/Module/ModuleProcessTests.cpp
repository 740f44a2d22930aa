// The built module as Windows starts it: "/s" runs the player beside it and
// waits, "/p" draws into a window of ours and ends with it, "/c" stores what
// the user chose where the player reads it.
#include "StandInPlayer.h"

#include "ModuleResources.h"

#include "ProcessWindows.h"
#include "RecordedInstall.h"
#include "SavedRegistryValue.h"
#include "ScratchFolder.h"
#include "Utils/ProductIdentity.h"
#include "Utils/SystemUtils.h"
#include "Utils/ProgramFolder.h"
#include "Utils/StartupGlobals.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

using TestSupport::VisibleDialogOf;

const char kProductKey[] = "Software\\Quorlin\\Velmora 3D Screensaver";
const char kRunValue[] = "QuorlinAnimatedWallpaper";
// Long enough for a slow machine to start a program; a test fails instead of hanging.
const DWORD kPatienceMs = 60000;

std::string BuiltModulePath()
{
    return ProgramFolder() + "..\\Velmora 3D\\Velmora 3D Screensaver.scr";
}

// A program's version block as "file version / product version / FileVersion text / ProductVersion text", then its
// other texts, "CompanyName / ProductName / FileDescription / InternalName / OriginalFilename".
std::string VersionBlock(const std::string& path)
{
    DWORD handle = 0;
    // The size is 0 when the file is missing or has no version resource; the empty block then ends
    // the function before its data is used.
    std::vector<char> block(GetFileVersionInfoSizeA(path.c_str(), &handle));
    if (block.empty() || !GetFileVersionInfoA(path.c_str(), 0, DWORD(block.size()), block.data())) return "no block";
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The pointer returned leads into the block itself, so it needs no freeing but is good only
    // while the block lives.
    if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed)
        return "no fixed part";
    char text[128];
    // A DWORD packs two 16-bit parts, the high one first: 0x00020005 prints as 2.5. Eight parts of
    // at most five digits with their separators come to 49 characters, well within the buffer.
    std::snprintf(text, sizeof(text), "%lu.%lu.%lu.%lu / %lu.%lu.%lu.%lu", fixed->dwFileVersionMS >> 16,
            fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xFFFF,
            fixed->dwProductVersionMS >> 16, fixed->dwProductVersionMS & 0xFFFF, fixed->dwProductVersionLS >> 16,
            fixed->dwProductVersionLS & 0xFFFF);
    std::string result = text;
    for (const char* name : {"FileVersion", "ProductVersion", "CompanyName", "ProductName", "FileDescription",
                 "InternalName", "OriginalFilename"}) {
        char* value = nullptr;
        // The texts are looked up under this one language and code page; a block that keeps them
        // under another gives "none" for them.
        const std::string query = std::string("\\StringFileInfo\\040904b0\\") + name;
        result += " / ";
        result += VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) && value
                ? value
                : "none";
    }
    return result;
}

// Handles window messages while it waits, so that windows of other
// processes can send to ours. True when the condition came true in time.
template <class Condition> bool PumpUntil(Condition Done, HANDLE hProcess)
{
    const DWORD nStart = GetTickCount();
    while (!Done()) {
        // The unsigned difference stays right when the tick count wraps: a start at 0xFFFFFFF0 and
        // a reading of 0x10 give 32 ms.
        if (GetTickCount() - nStart > kPatienceMs) return false;
        // Wakes on a message, on the end of the process or after 50 ms. The short limit is needed
        // because another process showing a window need not send a message here, so the condition
        // has to be polled.
        MsgWaitForMultipleObjects(hProcess ? 1 : 0, hProcess ? &hProcess : nullptr, FALSE, 50, QS_ALLINPUT);
        MSG Message;
        while (PeekMessageA(&Message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&Message);
    }
    return true;
}

// Holds one started module at a time. A test that starts another first calls TearDown and clears
// Process, so that the handles already closed are not closed again when the framework calls
// TearDown at the end.
class ModuleProcess : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (Process.hProcess) {
            // A module still running here, for instance with its dialog open after a failed
            // assertion, would outlive the test, so it is ended by force.
            if (WaitForSingleObject(Process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(Process.hProcess, 99);
            CloseHandle(Process.hProcess);
            CloseHandle(Process.hThread);
        }
    }
    void Start(const std::string& strModule, const std::string& strArguments, const char* szFolder = nullptr)
    {
        // The quotes keep a path with spaces together, since CreateProcessA gets no separate
        // program name and finds the program in this text.
        std::string strCommand = "\"" + strModule + "\" " + strArguments;
        STARTUPINFOA Startup = {};
        Startup.cb = sizeof(Startup);
        const BOOL started = CreateProcessA(
                nullptr, &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr, szFolder, &Startup, &Process);
        // Read at once, before building the failure message can make calls that change it.
        const DWORD error = started ? 0 : GetLastError();
        ASSERT_TRUE(started) << strCommand << " (error " << error << ")";
    }
    // The exit code once the module ended; 12345 when it didn't in time.
    DWORD ExitCode()
    {
        if (!PumpUntil([&] { return WaitForSingleObject(Process.hProcess, 0) == WAIT_OBJECT_0; }, Process.hProcess))
            return 12345;
        DWORD nCode = 0;
        GetExitCodeProcess(Process.hProcess, &nCode);
        return nCode;
    }

    PROCESS_INFORMATION Process = {};
};

// Setup, the module and the player say one version, the one the shared header gives, its numbers and its texts
// alike, and one name, each its own file's.
TEST(BuiltPrograms, ThePlayerAndTheModuleCarryTheProductsVersion)
{
    // One copy for each of the four version fields that VersionBlock prints first: two from
    // numbers and two from texts. The numeric ones print four parts, so the header's text must
    // have four parts as well.
    const std::string version
            = VELMORA_VERSION_TEXT " / " VELMORA_VERSION_TEXT " / " VELMORA_VERSION_TEXT " / " VELMORA_VERSION_TEXT;
    const std::string names
            = " / Quorlin / Velmora 3D Screensaver / Velmora 3D Screensaver / Velmora 3D Screensaver / ";
    EXPECT_EQ(version + names + "Velmora 3D Screensaver.scr", VersionBlock(BuiltModulePath()));
    EXPECT_EQ(version + names + "Velmora 3D Screensaver.exe",
            VersionBlock(ProgramFolder() + "..\\Velmora 3D\\Velmora 3D Screensaver.exe"));
}

TEST_F(ModuleProcess, ModesWithNothingToShowEndAtOnceWithZero)
{
    // A preview without a window number, one whose number names no window, and the modes that show
    // nothing must all end without a dialog, which would hold ExitCode until it timed out.
    for (const char* szArguments : {"/t", "/p", "/p 123456789", "/a 1234"}) {
        SCOPED_TRACE(szArguments);
        Start(BuiltModulePath(), szArguments);
        EXPECT_EQ(0u, ExitCode());
        TearDown();
        Process = {};
    }
}

// The player beside the module runs in its own folder, even with "AppPath" naming another: a folder nobody judged
// is never the player's current folder.
TEST_F(ModuleProcess, ScreensaverRunStartsThePlayerBesideTheModuleAndWaitsForIt)
{
    TestSupport::ScratchFolder Installed("module-run");
    TestSupport::ScratchFolder Elsewhere("module-run-elsewhere");
    TestSupport::SavedRegistryValue AppPath(HKEY_LOCAL_MACHINE, kProductKey, "AppPath");
    // Both "AppPath" and the current folder point to a place without a player, so a start from the
    // module's own folder is the one that can succeed.
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "AppPath", Elsewhere.Path(), true));
    const std::string strModule = Installed.File("Velmora 3D Screensaver.scr");
    const std::string strPlayer = Installed.File("Velmora 3D Screensaver.exe");
    ASSERT_TRUE(CopyFileA(BuiltModulePath().c_str(), strModule.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), strPlayer.c_str(), FALSE));

    HANDLE hStarted = CreateEventA(nullptr, TRUE, FALSE, kStandInStartedEvent);
    HANDLE hFinish = CreateEventA(nullptr, TRUE, FALSE, kStandInFinishEvent);
    const std::string strReport = Installed.File("report.txt");
    SetEnvironmentVariableA(kStandInReportVariable, strReport.c_str());
    Start(strModule, "/s", Elsewhere.Path().c_str());
    SetEnvironmentVariableA(kStandInReportVariable, nullptr);

    const bool bStarted = WaitForSingleObject(hStarted, kPatienceMs) == WAIT_OBJECT_0;
    // Sampled before the finish event is set; afterwards the player may end and the module with
    // it, and a module that never waited could not be told apart.
    const bool bModuleWaits = WaitForSingleObject(Process.hProcess, 0) == WAIT_TIMEOUT;
    SetEvent(hFinish);
    EXPECT_TRUE(bStarted);
    EXPECT_TRUE(bModuleWaits);
    EXPECT_EQ(0u, ExitCode());
    CloseHandle(hStarted);
    CloseHandle(hFinish);

    const std::string strText = Installed.Read("report.txt");
    std::string strFolder = Installed.Path();
    // The path ends in a separator, while the folder on the report's first line has none.
    strFolder.pop_back();
    const size_t nLine = strText.find('\n');
    ASSERT_NE(std::string::npos, nLine) << strText;
    // Windows paths ignore case, so the folder may come back in another spelling.
    EXPECT_EQ(0, _stricmp(strFolder.c_str(), strText.substr(0, nLine).c_str())) << strText;
    // The rest of the report is the command line the player got: its quoted path and no arguments.
    EXPECT_EQ("\"" + strPlayer + "\"\n", strText.substr(nLine + 1));
}

TEST_F(ModuleProcess, PreviewDrawsIntoTheParentAndEndsWithIt)
{
    WNDCLASSA Class = {};
    Class.lpfnWndProc = DefWindowProcA;
    Class.hInstance = GetModuleHandleA(nullptr);
    Class.lpszClassName = "VelmoraControlPanelStandIn";
    RegisterClassA(&Class);
    // A popup without a border has a client area as large as the window, here 152 by 112 with its
    // corner at screen position 10, 10.
    HWND hParent = CreateWindowA("VelmoraControlPanelStandIn", "", WS_POPUP | WS_VISIBLE, 10, 10, 152, 112, nullptr,
            nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, hParent);
    Start(BuiltModulePath(), "/p " + std::to_string(reinterpret_cast<INT_PTR>(hParent)));

    HWND hPreview = nullptr;
    // The child can exist before it is shown, so both are awaited; the lambda leaves the window
    // found in hPreview for the checks below.
    const bool bShown = PumpUntil(
            [&] {
                hPreview = GetWindow(hParent, GW_CHILD);
                return hPreview && IsWindowVisible(hPreview);
            },
            Process.hProcess);
    ASSERT_TRUE(bShown);
    DWORD nOwner = 0;
    GetWindowThreadProcessId(hPreview, &nOwner);
    EXPECT_EQ(Process.dwProcessId, nOwner);
    RECT Client, Preview;
    GetClientRect(hParent, &Client);
    GetWindowRect(hPreview, &Preview);
    // Takes the rectangle as two corner points and turns screen into parent coordinates: a preview
    // at 10, 10 on the screen becomes 0, 0 and can be compared with the client area.
    MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&Preview), 2);
    EXPECT_EQ(Client.left, Preview.left);
    EXPECT_EQ(Client.top, Preview.top);
    EXPECT_EQ(Client.right, Preview.right);
    EXPECT_EQ(Client.bottom, Preview.bottom);
    // The module must still run here, or the exit below would not show that losing the parent
    // ended it.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(Process.hProcess, 0));

    DestroyWindow(hParent);
    EXPECT_EQ(0u, ExitCode());
}

TEST_F(ModuleProcess, ConfigureWithAParentThatIsGoneStillShowsTheDialog)
{
    Start(BuiltModulePath(), "/c:123456789");
    HWND hDialog = nullptr;
    // The lambda assigns the dialog and tests it in one step, so hDialog is set once the wait
    // succeeds.
    ASSERT_TRUE(
            PumpUntil([&] { return (hDialog = VisibleDialogOf(Process.dwProcessId)) != nullptr; }, Process.hProcess));
    SendMessageA(GetDlgItem(hDialog, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_EQ(0u, ExitCode());
}

// Windows' start of the installed screensaver (the module in the system folder, the player in the recorded install
// folder) runs the player; once a user swapped that folder for one of theirs, nothing runs and the log says why.
TEST_F(ModuleProcess, ScreensaverRunStartsOnlyTheRecordedInstallFolder)
{
    TestSupport::RecordedInstall Install;
    ASSERT_TRUE(Install.Recorded());
    TestSupport::ScratchFolder System("module-system");
    TestSupport::ScratchFolder Logs("module-swap-log");
    TestSupport::SavedRegistryValue LogsRoot(HKEY_LOCAL_MACHINE, "Software\\Quorlin", "LogsRootDir");
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, "Software\\Quorlin", "LogsRootDir", Logs.Path(), true));
    const std::string strModule = System.File("Velmora 3D Screensaver.scr");
    ASSERT_TRUE(CopyFileA(BuiltModulePath().c_str(), strModule.c_str(), FALSE));
    const std::string strPlayer = Install.Folder().File("Velmora 3D Screensaver.exe");
    ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), strPlayer.c_str(), FALSE));

    HANDLE hStarted = CreateEventA(nullptr, TRUE, FALSE, kStandInStartedEvent);
    HANDLE hFinish = CreateEventA(nullptr, TRUE, TRUE, kStandInFinishEvent);
    const std::string strReport = Logs.File("report.txt");
    SetEnvironmentVariableA(kStandInReportVariable, strReport.c_str());
    Start(strModule, "/s", System.Path().c_str());
    EXPECT_EQ(0u, ExitCode());
    TearDown();
    Process = {};
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hStarted, 0)) << "the installed player ran";
    // The report's first line is as long as the install path; one more character skips its newline
    // and leaves the command line.
    EXPECT_EQ("\"" + strPlayer + "\"\n", Logs.Read("report.txt").substr(Install.Path().size() + 1));

    // The event keeps the first run's signal and the report its text, so both are cleared or the
    // second run would seem to have started the player.
    ResetEvent(hStarted);
    DeleteFileA(strReport.c_str());
    ASSERT_TRUE(Install.Swap());
    // Puts a working player at the very path that was accepted before, so the refusal can't come
    // from a missing file.
    ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), strPlayer.c_str(), FALSE));
    Start(strModule, "/s", System.Path().c_str());
    SetEnvironmentVariableA(kStandInReportVariable, nullptr);
    EXPECT_EQ(0u, ExitCode());
    // No waiting is needed: the module has ended, and it waits for a player it starts.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(hStarted, 0)) << "the planted player ran";
    EXPECT_EQ("", Logs.Read("report.txt"));
    const std::string strLog = Logs.Read("Velmora Settings.log");
    EXPECT_NE(std::string::npos, strLog.find(strPlayer + " was not started: the folder is no longer the one Setup"))
            << strLog;
    CloseHandle(hStarted);
    CloseHandle(hFinish);
}

// The current folder is looked in last, and a player there is started only when it is the recorded install: a
// folder a run happens to start in supplies no program. Not found anywhere, the box says so; found and refused, the
// log says why and no box waits in a screensaver run.
TEST_F(ModuleProcess, APlayerOnlyInTheCurrentFolderIsNotRun)
{
    TestSupport::ScratchFolder Alone("module-alone");
    TestSupport::ScratchFolder Planted("module-planted");
    TestSupport::ScratchFolder Logs("module-refusal-log");
    TestSupport::SavedRegistryValue LogsRoot(HKEY_LOCAL_MACHINE, "Software\\Quorlin", "LogsRootDir");
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, "Software\\Quorlin", "LogsRootDir", Logs.Path(), true));
    const std::string strModule = Alone.File("Velmora 3D Screensaver.scr");
    ASSERT_TRUE(CopyFileA(BuiltModulePath().c_str(), strModule.c_str(), FALSE));
    std::string strAppPath;
    // With an install folder recorded the module has another place to look, and the two outcomes
    // tested below would no longer be certain.
    if (SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "AppPath", strAppPath, true))
            && !strAppPath.empty())
        GTEST_SKIP() << "this prefix names an install folder";

    Start(strModule, "/s", Planted.Path().c_str());
    HWND hBox = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (hBox = VisibleDialogOf(Process.dwProcessId)) != nullptr; }, Process.hProcess));
    char szText[256] = {};
    // 0xFFFF is the control id under which a message box keeps its text.
    GetDlgItemTextA(hBox, 0xFFFF, szText, sizeof(szText));
    EXPECT_STREQ("Can't find the main file! Please reinstall screensaver.", szText);
    SendMessageA(hBox, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(0u, ExitCode());
    TearDown();
    Process = {};

    // Same module and same current folder as before; the player's presence there is the one
    // difference, and it turns the box into a log entry.
    ASSERT_TRUE(CopyFileA(ProgramPath().c_str(), Planted.File("Velmora 3D Screensaver.exe").c_str(), FALSE));
    HANDLE hStarted = CreateEventA(nullptr, TRUE, FALSE, kStandInStartedEvent);
    SetEnvironmentVariableA(kStandInReportVariable, Planted.File("report.txt").c_str());
    Start(strModule, "/s", Planted.Path().c_str());
    SetEnvironmentVariableA(kStandInReportVariable, nullptr);
    // A box left waiting would keep the module alive and give 12345 here instead of 0.
    EXPECT_EQ(0u, ExitCode());
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(hStarted, 0));
    CloseHandle(hStarted);
    const std::string strLog = Logs.Read("Velmora Settings.log");
    EXPECT_NE(std::string::npos,
            strLog.find(Planted.File("Velmora 3D Screensaver.exe") + " was not started: no install record"))
            << strLog;
}

// The settings dialog keeps its log where the README says ("LogsRootDir" here): its first line, and a value the
// settings' load did not take, named.
TEST_F(ModuleProcess, ConfigureWritesItsLogWithWhatTheLoadRefused)
{
    TestSupport::ScratchFolder Logs("module-log");
    TestSupport::SavedRegistryValue LogsRoot(HKEY_LOCAL_MACHINE, "Software\\Quorlin", "LogsRootDir");
    TestSupport::SavedRegistryValue Quality(HKEY_LOCAL_MACHINE, kProductKey, "GraphicsQuality");
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, "Software\\Quorlin", "LogsRootDir", Logs.Path(), true));
    // Carries the "2: " prefix of the stored integers but no number after it, so the load has
    // something to refuse.
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "GraphicsQuality", "2: high", true));
    Start(BuiltModulePath(), "/c");
    HWND hDialog = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (hDialog = VisibleDialogOf(Process.dwProcessId)) != nullptr; }, Process.hProcess));
    SendMessageA(GetDlgItem(hDialog, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_EQ(0u, ExitCode());
    const std::string strLog = Logs.Read("Velmora Settings.log");
    EXPECT_NE(std::string::npos, strLog.find("Velmora 3D Screensaver " VELMORA_VERSION_TEXT " settings")) << strLog;
    EXPECT_NE(std::string::npos, strLog.find("\"GraphicsQuality\"")) << strLog;
}

TEST_F(ModuleProcess, ConfigureStoresTheChoicesWhereThePlayerReadsThem)
{
    HKEY hExisting = nullptr;
    // Remembered so that the clean-up can tell a key this run created, which goes as a whole, from
    // one that was there before.
    const bool bKeyExisted = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &hExisting) == ERROR_SUCCESS;
    if (hExisting) RegCloseKey(hExisting);
    std::string strMusicBefore, strAppPathBefore, strRunBefore;
    ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "DisableMusic", strMusicBefore, true);
    ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "AppPath", strAppPathBefore, true);
    ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kRunValue, strRunBefore, true);

    Start(BuiltModulePath(), "/c");
    HWND hDialog = nullptr;
    ASSERT_TRUE(
            PumpUntil([&] { return (hDialog = VisibleDialogOf(Process.dwProcessId)) != nullptr; }, Process.hProcess));

    const HWND hSlider = GetDlgItem(hDialog, IDC_SOUNDS_SLIDER);
    SendMessageA(hSlider, TBM_SETPOS, TRUE, 33);
    // TBM_SETPOS moves the thumb without telling the dialog, so the message a drag would send
    // follows by hand, with the position in the high word.
    SendMessageA(hDialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 33), reinterpret_cast<LPARAM>(hSlider));
    // Read before the click, which flips it. The box says enable but the stored value says
    // disable: checked at first, it ends unchecked and "DisableMusic" becomes 1.
    const bool bMusicWasOn = SendMessageA(GetDlgItem(hDialog, IDC_ENABLE_MUSIC), BM_GETCHECK, 0, 0) == BST_CHECKED;
    SendMessageA(GetDlgItem(hDialog, IDC_ENABLE_MUSIC), BM_CLICK, 0, 0);
    const bool bStartupWasChecked
            = SendMessageA(GetDlgItem(hDialog, IDC_RUN_AT_STARTUP), BM_GETCHECK, 0, 0) == BST_CHECKED;
    SendMessageA(GetDlgItem(hDialog, IDC_RUN_AT_STARTUP), BM_CLICK, 0, 0);
    SendMessageA(GetDlgItem(hDialog, IDOK), BM_CLICK, 0, 0);
    EXPECT_EQ(0u, ExitCode());

    std::string strSounds, strMusic;
    ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "SoundsVolumePercentage", strSounds, true);
    ReadRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "DisableMusic", strMusic, true);
    EXPECT_EQ("2: 33", strSounds);
    EXPECT_EQ(bMusicWasOn ? "2: 1" : "2: 0", strMusic);

    // Without installer records the run-at-startup command names the player beside the module.
    std::string strRun;
    ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kRunValue, strRun, true);
    // The command is checked just when the click turned the option on and no install folder was
    // recorded; a box already checked was switched off by it.
    if (strAppPathBefore.empty() && !bStartupWasChecked) {
        std::string strPlayer = BuiltModulePath();
        // Swaps the last three characters, "scr", for "exe"; GetFullPathNameA then resolves the
        // ".." so that the text can match the stored command.
        strPlayer.replace(strPlayer.size() - 3, 3, "exe");
        char szFull[MAX_PATH] = {};
        GetFullPathNameA(strPlayer.c_str(), MAX_PATH, szFull, nullptr);
        EXPECT_EQ("\"" + std::string(szFull) + "\" /w", strRun);
    }
    // An empty text stands for a value that wasn't there, so it is deleted rather than written
    // back empty.
    if (strRunBefore.empty())
        DeleteRegistryValue(HKEY_CURRENT_USER, kRunKey, kRunValue, true);
    else
        WriteRegistryString(HKEY_CURRENT_USER, kRunKey, kRunValue, strRunBefore, true);

    if (!bKeyExisted)
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kProductKey);
    else if (!strMusicBefore.empty())
        WriteRegistryString(HKEY_LOCAL_MACHINE, kProductKey, "DisableMusic", strMusicBefore, true);
}

} // namespace
