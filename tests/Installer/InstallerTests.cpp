// Setup and its uninstaller, run silently as an administrator runs them: the files and values they write are found
// by the programs' own lookups, the installed programs run, and a refused install or a removal leaves what it must.
// Each fixture runs in a fresh Wine prefix (alone or after another), its cases one after another, each putting Windows
// back.
#include "InstallationFacts.h"
#include "InstallerPaths.h"
#include "ModuleNames.h"
#include "RunAtStartup.h"
#include "ScratchFolder.h"
#include "SetupRuns.h"

#include "D3DApplication/ScreensaverAppInclude/SettingsModuleLauncher.h"
#include "Utils/InstallPathLookup.h"
#include "Utils/ProgramFolder.h"
#include "Utils/SystemUtils.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace SetupTest;

namespace {

// A folder with blanks and letters beyond ASCII that the ANSI code page holds.
const wchar_t kOwnFolder[] = L"C:\\Spiele und B\u00e4ume\\Velmora W\u00e4ldchen";
// A woodland loading and one shot.
const DWORD kPlayerBound = 240000;

std::wstring RunCommandOf(const std::wstring& folder)
{
    return L"\"" + folder + L"\\" + kPlayer + L"\" /w";
}

// The shipped Setup, as users get it (the other cases run the tests' build of the same script).
TEST_F(SilentInstall, ASilentInstallIntoTheDefaultFolderWritesWhatTheProgramsRead)
{
    ASSERT_EQ(0, RunShippedSetup(L""));
    ExpectInstalled(DefaultFolder(), "en");
    EXPECT_EQ(SystemModule(), Screensaver()) << "no screensaver was chosen: ours becomes the current one";
    EXPECT_EQ(L"<missing>", LogOnStart()) << "the wallpaper starts at log-on only when asked";
}

TEST_F(SilentInstall, ASilentInstallIntoAFolderWithBlanksAndNonAsciiLettersWritesWhatTheProgramsRead)
{
    ASSERT_TRUE(FitsAnsiCodePage(kOwnFolder)) << "the programs could not name their files there";
    ASSERT_EQ(0, RunSetup(L"/LANG=fr /AUTOSTART /D=" + std::wstring(kOwnFolder)));
    ExpectInstalled(kOwnFolder, "fr");
    // As the tray menu and the settings dialog write it: the dialog shows its box checked.
    EXPECT_EQ(ExpectedRunCommand(StartupInstallFolder(kApplicationName)), Narrow(LogOnStart()));
    EXPECT_EQ(RunCommandOf(kOwnFolder), LogOnStart());
}

// Each switch is on bare or with =1/on/true/yes, off with =0/off/false/no, in any letter case; a folder in quotes is
// the folder; anything else is refused with exit code 2 before anything is written. The uninstaller's /PURGE too.
TEST_F(SilentInstall, SwitchesAreTakenExactlyAsWrittenAndAnyOtherIsRefused)
{
    for (const wchar_t* refused : {L"/SCREENSAVERX", L"/AUTOSTART=maybe", L"/SETTINGS=2", L"/LANG=xx", L"/LANG",
                 L"/QUIET", L"/D=C:\\Target /AUTOSTART"}) {
        SCOPED_TRACE(Narrow(refused));
        EXPECT_EQ(2, RunSetup(refused));
        EXPECT_FALSE(Registered());
        EXPECT_FALSE(Exists(DefaultFolder()));
        EXPECT_FALSE(Exists(L"C:\\Target")) << "nor into the folder before the switch";
    }
    const struct {
        const wchar_t* arguments;
        std::wstring folder;
        bool screensaver;
        bool logOnStart;
        const wchar_t* language;
    } accepted[] = {
            {L"/SCREENSAVER=0 /AUTOSTART=On /LANG=DE", DefaultFolder(), false, true, L"3: de"},
            {L"/SCREENSAVER=false /AUTOSTART=off /SETTINGS=no /LANG=Fr /D=C:/Spiele", L"C:\\Spiele", false, false,
                    L"3: fr"},
            {L"/SCREENSAVER=Yes /AUTOSTART=TRUE \"/D=C:\\Some Folder\"", L"C:\\Some Folder", true, true, L"3: en"},
    };
    for (const auto& row : accepted) {
        SCOPED_TRACE(Narrow(row.arguments));
        ASSERT_EQ(0, RunSetup(row.arguments));
        EXPECT_EQ(row.folder, Setting(L"AppPath"));
        EXPECT_EQ(row.language, Setting(L"Language"));
        EXPECT_EQ(row.screensaver ? SystemModule() : L"<missing>", Screensaver());
        EXPECT_EQ(row.logOnStart ? RunCommandOf(row.folder) : L"<missing>", LogOnStart());
        if (&row == &accepted[2]) break;
        ASSERT_EQ(0, RunUninstallerPlainly(row.folder, L"/PURGE=Yes"));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kSettingsKey));
        EXPECT_TRUE(GoneOrLeftToTheRestart(row.folder));
    }

    // The last install stays for the uninstaller's switch.
    const std::wstring folder = accepted[2].folder;
    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kSettingsKey, L"GraphicsQuality", L"2: 3"));
    EXPECT_EQ(2, RunUninstallerPlainly(folder, L"/PURGE=perhaps"));
    EXPECT_TRUE(Registered());
    EXPECT_EQ(0, RunUninstallerPlainly(folder, L"/PURGE=0"));
    EXPECT_FALSE(Registered());
    EXPECT_EQ(L"2: 3", Setting(L"GraphicsQuality")) << "/PURGE=0 keeps the settings";
}

// Windows starts the module from the system folder, which holds no player: it finds the one Setup installed.
TEST_F(InstalledPrograms, TheScreensaverRunFindsTheInstalledPlayerThroughAppPathThenThroughInstallLocation)
{
    ASSERT_EQ(0, RunSetup(L"/D=" + std::wstring(kOwnFolder)));
    for (const char* through : {"AppPath", "InstallLocation"}) {
        SCOPED_TRACE(through);
        if (std::string(through) == "InstallLocation") {
            ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kSettingsKey, L"AppPath"));
        }
        const Started module = Start(L"\"" + SystemModule() + L"\" /s");
        ASSERT_TRUE(module.process);
        std::wstring image;
        HANDLE player = WaitForProcess(module.process, kPlayer, image);
        ASSERT_TRUE(player) << "the module ended without starting the player";
        EXPECT_EQ(std::wstring(kOwnFolder) + L"\\" + kPlayer, image);
        // Under Wine the module's CreateProcess returns only once the player has started: killed before that, the
        // start fails (error 1359) and the module waits on its error box. A player taking input has started.
        ASSERT_TRUE(WaitUntilTakingInput(player, kPlayerBound)) << "the player ended or never took input";
        TerminateProcess(player, 0);
        CloseHandle(player);
        EXPECT_EQ(0, Finish(module.process, 30000)) << "the module ends with its player";
    }
}

TEST_F(InstalledPrograms, TheInstalledPlayerLoadsTheWoodland)
{
    // The programs as the shipped Setup unpacks them.
    ASSERT_EQ(0, RunShippedSetup(L""));
    TestSupport::ScratchFolder logs("installed-player-logs");
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, "Software\\Quorlin", "LogsRootDir", logs.Path(), true));
    // The lowest graphics quality: the load and the frames it checks cost a fraction of the machine's default's.
    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kSettingsKey, L"GraphicsQuality", L"2: 0"));
    // As the module starts it: from its install folder. Four seconds of fixed-step frames outlast the splash fade.
    const Started player = Start(L"\"" + DefaultFolder() + L"\\" + kPlayer + L"\" /TESTINGMODE=1,4,0", DefaultFolder());
    ASSERT_TRUE(player.process);
    EXPECT_EQ(0, Finish(player.process, kPlayerBound));
    const std::string log = logs.Read("Velmora.log");
    EXPECT_NE(std::string::npos, log.find("Deleting splash screen"))
            << log.substr(log.size() - std::min<size_t>(log.size(), 4000));
}

// The second Setup is given no folder: it installs over the first, wherever that went. A short (8.3) spelling of
// our screensaver is ours: the upgrade keeps it the current one.
TEST_F(Upgrade, ASecondInstallReplacesTheProgramsAndKeepsTheSettingsAndTheUsersFiles)
{
    ASSERT_EQ(0, RunSetup(L"/LANG=de /D=" + std::wstring(kOwnFolder)));
    const std::wstring folder = kOwnFolder;
    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kSettingsKey, L"GraphicsQuality", L"2: 3"));
    ASSERT_TRUE(WriteFile(folder + L"\\Leaves.txt", "an older release's groups"));
    ASSERT_TRUE(WriteFile(folder + L"\\My notes.txt", "mine"));
    const std::wstring shortName = ShortPath(SystemModule());
    ASSERT_NE(SystemModule(), shortName);
    ASSERT_TRUE(WriteText(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE", shortName));

    ASSERT_EQ(0, RunSetup(L""));
    EXPECT_EQ(
            ReadWholeFile(BuildPath(BuiltProgramsFolder()) + L"\\Leaves.txt"), ReadWholeFile(folder + L"\\Leaves.txt"));
    EXPECT_EQ(L"2: 3", Setting(L"GraphicsQuality"));
    EXPECT_EQ("de", GetLanguageCode(kProductSettingsKey)) << "the language chosen before stays";
    EXPECT_EQ("mine", ReadWholeFile(folder + L"\\My notes.txt"));
    EXPECT_FALSE(Exists(DefaultFolder())) << "no second copy";
    EXPECT_EQ(SystemModule(), Screensaver()) << "the short spelling named ours: it stays the current screensaver";
}

// C:\A, then C:\B: the first install goes (its settings stay), and an uninstaller left in a folder that is not the
// registered install refuses (exit code 8): it removes nothing, there or of the live install.
TEST_F(Upgrade, AnInstallIntoAnotherFolderReplacesTheEarlierOneAndAStrayUninstallerLeavesTheLiveOne)
{
    const std::wstring first = L"C:\\A", second = L"C:\\B";
    ASSERT_EQ(0, RunSetup(L"/LANG=de /AUTOSTART /D=" + first));
    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kSettingsKey, L"GraphicsQuality", L"2: 3"));
    ASSERT_EQ(0, RunSetup(L"/D=" + second));
    EXPECT_FALSE(Exists(first)) << "the earlier install went";
    ExpectInstalled(second, "de");
    EXPECT_EQ(L"2: 3", Setting(L"GraphicsQuality"));
    EXPECT_EQ(SystemModule(), Screensaver());
    EXPECT_EQ(RunCommandOf(second), LogOnStart()) << "the log-on start follows the programs";

    // The programs and an uninstaller in the first folder again, as an older Setup left them there.
    ASSERT_TRUE(CreateDirectoryW(first.c_str(), nullptr));
    for (const std::wstring& file : kInstalledFiles)
        ASSERT_TRUE(CopyFileW((second + L"\\" + file).c_str(), (first + L"\\" + file).c_str(), FALSE));
    EXPECT_EQ(8, RunUninstallerPlainly(first, L"/PURGE"));
    for (const std::wstring& file : kInstalledFiles) EXPECT_TRUE(Exists(first + L"\\" + file)) << Narrow(file);
    ExpectInstalled(second, "de");
    EXPECT_EQ(L"2: 3", Setting(L"GraphicsQuality")) << "not its settings to purge";
    EXPECT_EQ(SystemModule(), Screensaver());
    EXPECT_EQ(RunCommandOf(second), LogOnStart());
}

// Exit code 4 from Setup and from the quiet uninstall string as it stands (the uninstaller run in place); run
// plainly, the uninstaller's copy says 4 while its starter has returned 0.
TEST_F(Upgrade, SetupAndTheUninstallerRefuseToWorkWhileThePlayerRunsAndChangeNothing)
{
    ASSERT_EQ(0, RunSetup(L""));
    const std::wstring folder = DefaultFolder();
    ASSERT_TRUE(WriteFile(folder + L"\\Leaves.txt", "an older release's groups"));
    // At the lowest graphics quality: it only has to run, and it draws all along.
    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kSettingsKey, L"GraphicsQuality", L"2: 0"));
    const Started player = Start(L"\"" + folder + L"\\" + kPlayer + L"\"", folder);
    ASSERT_TRUE(player.process);
    WaitForInputIdle(player.process, kPlayerBound);

    EXPECT_EQ(4, RunSetup(L""));
    EXPECT_EQ("an older release's groups", ReadWholeFile(folder + L"\\Leaves.txt")) << "no file replaced";
    EXPECT_EQ(4, RunQuietUninstallString());
    EXPECT_EQ(4, RunUninstallerPlainly(folder, L""));
    for (const std::wstring& file : kInstalledFiles) EXPECT_TRUE(Exists(folder + L"\\" + file)) << Narrow(file);
    EXPECT_TRUE(Registered());
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(player.process, 0)) << "the player ran all along";
    TerminateProcess(player.process, 0);
    Finish(player.process, 10000);
}

// One Setup or uninstall at a time: while Setup runs (here waiting on its folder page), a second Setup and the
// uninstaller, however started, end with exit code 6 and change nothing; the uninstaller says that Setup runs. An
// older Setup over a newer install asks first, and silent it says no (7).
TEST_F(Upgrade, ASecondSetupOrAnUninstallWhileSetupRunsOrAnOlderSetupEndsWithItsOwnCodeAndChangesNothing)
{
    ASSERT_EQ(0, RunSetup(L""));
    const std::wstring folder = DefaultFolder();
    ASSERT_TRUE(WriteFile(folder + L"\\Leaves.txt", "an older release's groups"));

    // The first Setup waits on its folder page.
    const Started first = Start(ShippedSetupProgram());
    ASSERT_TRUE(first.process);
    ASSERT_EQ(0u, WaitForInputIdle(first.process, kSetupBound));
    const struct {
        const char* second;
        std::function<int()> run;
        const wchar_t* said;
    } seconds[] = {
            {"a second Setup", [] { return RunSetup(L""); }, L"Setup is running already"},
            {"the quiet uninstall string (the launcher)", [] { return RunQuietUninstallString(); },
                    L"Setup is running, and this uninstall removes nothing"},
            {"the uninstaller in place",
                    [&] { return RunUninstallerAt(folder + L"\\" + kUninstallerProgram, L"_?=" + folder); },
                    L"Setup is running, and this uninstall removes nothing"},
    };
    for (const auto& second : seconds) {
        SCOPED_TRACE(second.second);
        EXPECT_EQ(6, second.run());
        for (const std::wstring& file : kInstalledFiles) EXPECT_TRUE(Exists(folder + L"\\" + file)) << Narrow(file);
        EXPECT_TRUE(Registered());
        EXPECT_EQ(L"", ReadUninstallLog(folder));
        const std::wstring said = TakeSilentLogs();
        EXPECT_NE(std::wstring::npos, said.find(second.said)) << Narrow(said);
    }
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(first.process, 0)) << "the first waits on its page";
    TerminateProcess(first.process, 0);
    Finish(first.process, 10000);
    EXPECT_EQ("an older release's groups", ReadWholeFile(folder + L"\\Leaves.txt"));

    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion", L"99.0.0.0", KEY_WOW64_32KEY));
    EXPECT_EQ(7, RunSetup(L""));
    EXPECT_EQ("an older release's groups", ReadWholeFile(folder + L"\\Leaves.txt"));
    EXPECT_EQ(L"99.0.0.0", ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion", KEY_WOW64_32KEY));
}

// Run as Windows' list of programs runs it. What stays is the settings and the user's own files; a short (8.3)
// spelling of our screensaver is ours and goes too.
TEST_F(Uninstall, UninstallRemovesWhatSetupPutAndKeepsTheSettingsAndTheUsersFiles)
{
    ASSERT_EQ(0, RunSetup(L"/AUTOSTART"));
    const std::wstring folder = DefaultFolder();
    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kSettingsKey, L"GraphicsQuality", L"2: 3"));
    ASSERT_TRUE(WriteFile(folder + L"\\My notes.txt", "mine"));
    ASSERT_EQ(SystemModule(), Screensaver());
    ASSERT_TRUE(WriteText(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE", ShortPath(SystemModule())));
    ASSERT_NE(L"<missing>", LogOnStart());
    // What the programs leave as they run: the player's log, the module's after a crash, the day of the last crash
    // report, the desktop the wallpaper keeps, the note of a log whose storage stopped answering, the video memory
    // the player noted.
    const std::wstring log = SystemModule().substr(0, SystemModule().rfind(L'\\')) + L"\\Velmora.log";
    ASSERT_TRUE(WriteFile(log, "a run"));
    const std::wstring moduleLog = SystemModule().substr(0, SystemModule().rfind(L'\\')) + L"\\Velmora Settings.log";
    ASSERT_TRUE(WriteFile(moduleLog, "a crash"));
    // A run beside a running one wrote a numbered log; the last number a log takes.
    const std::wstring logDir = SystemModule().substr(0, SystemModule().rfind(L'\\'));
    const std::wstring numberedLogs[] = {logDir + L"\\Velmora-2.log", logDir + L"\\Velmora-9.log",
            logDir + L"\\Velmora Settings-2.log"};
    for (const std::wstring& numbered : numberedLogs) ASSERT_TRUE(WriteFile(numbered, "a run beside"));
    const std::wstring savedDesktop = std::wstring(kQuorlinKey) + L"\\Wallpaper\\SavedDesktop";
    ASSERT_TRUE(WriteText(HKEY_CURRENT_USER, kSettingsKey, L"LastErrorReportTime", L"151226"));
    ASSERT_TRUE(WriteText(HKEY_CURRENT_USER, savedDesktop.c_str(), L"WallPaper", L""));
    ASSERT_TRUE(WriteText(HKEY_CURRENT_USER, savedDesktop.c_str(), L"Background", L"0"));
    const std::wstring unfinishedLogs = std::wstring(kQuorlinKey) + L"\\Unfinished logs";
    ASSERT_TRUE(WriteText(HKEY_CURRENT_USER, unfinishedLogs.c_str(), L"C:\\windows\\system32\\Velmora.log", L"3"));
    const std::wstring displayFacts = std::wstring(kQuorlinKey) + L"\\Display facts";
    ASSERT_TRUE(WriteText(HKEY_CURRENT_USER, displayFacts.c_str(), L"\\\\.\\DISPLAY1", L"a noted adapter\n4288675840"));

    ASSERT_EQ(0, RunUninstallerPlainly(folder, L""));
    for (const std::wstring& file : kInstalledFiles)
        EXPECT_TRUE(GoneOrLeftToTheRestart(folder + L"\\" + file)) << Narrow(file);
    EXPECT_EQ("mine", ReadWholeFile(folder + L"\\My notes.txt"));
    EXPECT_FALSE(Exists(SystemModule()));
    EXPECT_FALSE(Registered());
    EXPECT_EQ("", ReadInstallFolder(kApplicationName)) << "neither AppPath nor InstallLocation";
    EXPECT_EQ(L"2: 3", Setting(L"GraphicsQuality"));
    EXPECT_EQ(L"3: en", Setting(L"Language"));
    EXPECT_EQ(L"<missing>", Screensaver());
    EXPECT_EQ(L"<missing>", LogOnStart());
    EXPECT_FALSE(Exists(StartMenuFolder() + L"\\Velmora 3D Animated Wallpaper.lnk"));
    EXPECT_FALSE(Exists(StartMenuFolder() + L"\\Velmora 3D Screensaver Settings.lnk"));
    EXPECT_FALSE(Exists(log)) << "the log is no setting";
    EXPECT_FALSE(Exists(moduleLog)) << "the module's log is no setting";
    for (const std::wstring& numbered : numberedLogs) EXPECT_FALSE(Exists(numbered)) << Narrow(numbered);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kQuorlinKey)) << "nothing of ours in the user's profile";
    // The uninstall launcher runs the uninstaller in place: NSIS makes no copy of it in the temporary folder.
    WIN32_FIND_DATAW entry = {};
    const HANDLE search = FindFirstFileW((TemporaryFolder() + L"\\~nsu*").c_str(), &entry);
    EXPECT_EQ(INVALID_HANDLE_VALUE, search) << "a copy of the uninstaller in the temporary folder";
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

// One uninstall or Setup at a time: a second uninstall, or Setup (the shipped one, in place or into another folder),
// started while an uninstall runs (here waiting on its first page), ends with exit code 10 and touches nothing, neither
// the files the first is to remove nor the first one's Uninstall.log (in which the files the first removed would read
// as changed since Setup put them); Setup says so in its own words. The first then removes all.
TEST_F(Uninstall, ASecondUninstallOrSetupWhileOneRunsChangesNothingAndLeavesTheFirstOnesResult)
{
    ASSERT_EQ(0, RunSetup(L""));
    const std::wstring folder = DefaultFolder(), elsewhere = L"C:\\Elsewhere";
    // Changed until the first goes on: a Setup that ran would put it back.
    const std::string leaves = ReadWholeFile(folder + L"\\Leaves.txt");
    ASSERT_TRUE(WriteFile(folder + L"\\Leaves.txt", "an older release's groups"));
    const Started first = Start(L"\"" + folder + L"\\" + kUninstallerProgram + L"\" _?=" + folder);
    ASSERT_TRUE(first.process);
    HWND window = nullptr;
    HWND page = nullptr;
    ASSERT_TRUE(WaitUntil(first.process, [&] {
        return (window = VisibleDialogOf(first.id)) && (page = FindWindowExW(window, nullptr, L"#32770", nullptr));
    }));

    // Started each way, and refused in the product's language.
    const auto launcher = [] { return RunQuietUninstallString(); };
    const auto inPlace = [&] { return RunUninstallerAt(folder + L"\\" + kUninstallerProgram, L"_?=" + folder); };
    const auto setupInPlace = [] { return RunShippedSetup(L""); };
    const auto setupElsewhere = [&] { return RunShippedSetup(L"/D=" + elsewhere); };
    struct Second {
        const char* how;
        std::function<int()> run;
        const wchar_t* language;
        const wchar_t* said;
    };
    const Second seconds[] = {
            {"the quiet uninstall string (the launcher)", launcher, L"3: en", L"another uninstall is running"},
            {"the uninstaller in place", inPlace, L"3: en", L"another uninstall is running"},
            {"in German", launcher, L"3: de", L"Eine andere Deinstallation l\u00e4uft"},
            {"in French", launcher, L"3: fr", L"Une autre d\u00e9sinstallation de Velmora 3D Screensaver est"},
            {"in Russian", launcher, L"3: ru",
                    L"\u0437\u0430\u043f\u0443\u0449\u0435\u043d\u043e \u0434\u0440\u0443\u0433\u043e\u0435"},
            {"Setup in place", setupInPlace, L"3: en", L"its uninstall is running, and Setup changes nothing"},
            {"Setup into another folder", setupElsewhere, L"3: en",
                    L"its uninstall is running, and Setup changes nothing"},
    };
    for (const Second& second : seconds) {
        SCOPED_TRACE(second.how);
        ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kSettingsKey, L"Language", second.language));
        EXPECT_EQ(10, second.run());
        for (const std::wstring& file : kInstalledFiles) EXPECT_TRUE(Exists(folder + L"\\" + file)) << Narrow(file);
        EXPECT_EQ("an older release's groups", ReadWholeFile(folder + L"\\Leaves.txt"));
        EXPECT_FALSE(Exists(elsewhere));
        EXPECT_TRUE(Registered());
        EXPECT_EQ(folder, ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation", KEY_WOW64_32KEY));
        EXPECT_EQ(L"", ReadUninstallLog(folder));
        const std::wstring said = TakeSilentLogs();
        EXPECT_NE(std::wstring::npos, said.find(second.said)) << Narrow(said);
    }
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(first.process, 0)) << "the first waits on its page";
    ASSERT_TRUE(WriteFile(folder + L"\\Leaves.txt", leaves));

    // The first goes on: Next, then Uninstall on its settings page, then Close once it is done. A click is posted:
    // its answer comes only once the page it leads to is shown.
    const HWND next = GetDlgItem(window, 1);
    PostMessageW(next, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil(first.process, [&] {
        const HWND shown = FindWindowExW(window, nullptr, L"#32770", nullptr);
        return shown && FindWindowExW(shown, nullptr, L"Button", L"Keep my settings for a later install");
    }));
    PostMessageW(next, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil(first.process, [&] { return !Registered() && IsWindowEnabled(next); }));
    PostMessageW(next, BM_CLICK, 0, 0);
    EXPECT_EQ(0, Finish(first.process, kSetupBound));
    for (const std::wstring& file : kInstalledFiles)
        EXPECT_TRUE(GoneOrLeftToTheRestart(folder + L"\\" + file)) << Narrow(file);
    EXPECT_EQ(L"", ReadUninstallLog(folder)) << "nothing was kept";
    EXPECT_FALSE(Exists(SystemModule()));
}

// The uninstall launcher started again once the install is gone says what is true: the uninstall left it to the next
// restart, and its folder too unless the user's files keep it there (here they do), or, elsewhere, that there is no
// install; never that Windows' list of programs, which no longer names the product, removes it.
TEST_F(Uninstall, TheLauncherStartedAgainOnceTheInstallIsGoneSaysSo)
{
    ASSERT_EQ(0, RunSetup(L""));
    const std::wstring folder = DefaultFolder();
    const std::wstring elsewhere = L"C:\\Elsewhere";
    ASSERT_TRUE(CreateDirectoryW(elsewhere.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW((folder + L"\\" + kUninstaller).c_str(), (elsewhere + L"\\" + kUninstaller).c_str(), FALSE));
    ASSERT_TRUE(WriteFile(folder + L"\\My notes.txt", "mine"));
    ASSERT_EQ(0, RunQuietUninstallString());
    ASSERT_FALSE(Registered());
    // NSIS held the launcher's file open until it ended: it goes at the restart.
    ASSERT_TRUE(Exists(folder + L"\\" + kUninstaller));
    ASSERT_TRUE(GoneOrLeftToTheRestart(folder + L"\\" + kUninstaller));

    // In the product's language, which the settings kept.
    struct Row {
        const char* launcher;
        std::wstring folder;
        const wchar_t* language;
        std::vector<const wchar_t*> said;
    };
    const Row rows[] = {
            {"left to the restart", folder, L"3: en",
                    {L"has been removed", L"at the next restart", L"the folder too unless it holds files of yours"}},
            {"a copy elsewhere", elsewhere, L"3: en", {L"is not installed: this uninstaller has nothing to remove"}},
            {"left to the restart, in French", folder, L"3: fr",
                    {L"a \u00e9t\u00e9 d\u00e9sinstall\u00e9", L"au prochain red\u00e9marrage",
                            L"s'il ne contient aucun de vos fichiers"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.launcher);
        ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kSettingsKey, L"Language", row.language));
        EXPECT_EQ(8, RunUnattended(L"\"" + row.folder + L"\\" + kUninstaller + L"\" /S"));
        const std::wstring said = TakeSilentLogs();
        for (const wchar_t* words : row.said) EXPECT_NE(std::wstring::npos, said.find(words)) << Narrow(said);
        EXPECT_EQ(std::wstring::npos, said.find(L"list of programs")) << Narrow(said);
        EXPECT_EQ(std::wstring::npos, said.find(L"liste des programmes")) << Narrow(said);
    }
}

// The maker's key goes too when nothing else is in it, the statistics identity the programs made there included;
// what another program keeps there stays.
TEST_F(Uninstall, UninstallWithPurgeRemovesTheSettingsToo)
{
    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kQuorlinKey, L"DisableAnalytics", L"1"));
    for (bool othersValue : {true, false}) {
        SCOPED_TRACE(othersValue ? "a value of another program's" : "nothing else");
        if (!othersValue) {
            ASSERT_TRUE(DeleteValue(HKEY_LOCAL_MACHINE, kQuorlinKey, L"DisableAnalytics"));
        }
        ASSERT_EQ(0, RunSetup(L""));
        ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kSettingsKey, L"GraphicsQuality", L"2: 3"));
        ASSERT_TRUE(
                WriteText(HKEY_LOCAL_MACHINE, kQuorlinKey, L"ClientGuid", L"{0F2A3C4D-1111-2222-3333-444455556666}"));
        ASSERT_EQ(0, RunUninstallerPlainly(DefaultFolder(), L"/PURGE"));
        EXPECT_EQ(L"<missing>", ReadText(HKEY_LOCAL_MACHINE, kQuorlinKey, L"ClientGuid"));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kSettingsKey));
        EXPECT_TRUE(GoneOrLeftToTheRestart(DefaultFolder()));
        EXPECT_FALSE(Registered());
        EXPECT_EQ(othersValue, KeyExists(HKEY_LOCAL_MACHINE, kQuorlinKey));
    }
}

// The screensaver and the log-on start the user gave another program are theirs: Setup and the uninstaller keep
// them.
TEST_F(Uninstall, AnotherProgramsScreensaverAndLogOnStartStay)
{
    const std::wstring other = L"C:\\windows\\system32\\Another.scr";
    const std::wstring otherStart = L"\"C:\\Another\\Another.exe\" /w";
    ASSERT_TRUE(WriteText(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE", other));
    ASSERT_TRUE(WriteText(HKEY_CURRENT_USER, kRunKey, kRunValue, otherStart));
    ASSERT_EQ(0, RunSetup(L""));
    EXPECT_EQ(other, Screensaver());
    EXPECT_EQ(otherStart, LogOnStart());
    ASSERT_EQ(0, RunUninstallerPlainly(DefaultFolder(), L""));
    EXPECT_EQ(other, Screensaver());
    EXPECT_EQ(otherStart, LogOnStart());
}

// Setup takes a new or empty folder, or its own earlier install's, and one short enough that every name it writes
// there stays within Windows' path limit (259). Any other folder is refused with exit code 3 before anything is
// written, and "AppPath" naming a folder of the user's is no earlier install: the files there are neither replaced
// nor, later, removed.
TEST_F(SilentInstall, SetupInstallsOnlyIntoAFolderFitForTheProgramsThatHoldsNoOtherFiles)
{
    const std::wstring inTheWay = L"C:\\In the way.txt";
    ASSERT_TRUE(WriteFile(inTheWay, "a file"));
    const std::wstring mine = L"C:\\Meine Dateien";
    ASSERT_TRUE(CreateDirectoryW(mine.c_str(), nullptr));
    ASSERT_TRUE(WriteFile(mine + L"\\Leaves.txt", "my leaves"));
    ASSERT_TRUE(WriteFile(mine + L"\\Background.bmp", "my picture"));
    // 232 characters: the longest folder whose longest name stays within the limit.
    const std::wstring longest = L"C:\\" + std::wstring(229, L'v');
    struct Case {
        const char* what;
        std::wstring folder;
        bool quoted;
    };
    std::vector<Case> cases = {
            {"a file of that name", inTheWay, false},
            {"a folder below a file", inTheWay + L"\\Velmora", false},
            {"a name one letter longer than the longest", longest + L"w", false},
            {"no drive", L"Programs\\Velmora", false},
            {"the root of a drive", L"C:\\", false},
            {"the root through ..", L"C:\\Program Files\\..", false},
            {"the root through .", L"C:\\.", false},
            {"the root with \\\\?\\", L"\\\\?\\C:\\", false},
            {"a folder of the user's files", mine, false},
            {"a folder of the user's files, quoted", mine, true},
            {"Windows' folder", L"C:\\windows", false},
            {"a device's name", L"C:\\CON", false},
            {"a device's name with an extension", L"C:\\Spiele\\nul.txt", false},
            {"a character Windows forbids", L"C:\\What?", false},
            {"characters Windows forbids", L"C:\\Games<1>", false},
            {"a name Windows would end otherwise", L"C:\\Spiele.", false},
            {"letters the ANSI code page lacks",
                    L"C:\\\u03a0\u03c1\u03bf\u03b3\u03c1\u03ac\u03bc\u03bc\u03b1\u03c4\u03b1", false},
    };
    if (FitsAnsiCodePage(cases.back().folder)) cases.pop_back();
    if (GetDriveTypeW(L"Q:\\") == DRIVE_NO_ROOT_DIR)
        cases.push_back({"a drive that isn't there", L"Q:\\Velmora", false});
    // Windows' own folders, empty or not, and a new folder below Windows'.
    const struct {
        const char* what;
        int id;
    } known[] = {{"StartUp of all users", CSIDL_COMMON_STARTUP}, {"the user's StartUp", CSIDL_STARTUP},
            {"the public Desktop", CSIDL_COMMON_DESKTOPDIRECTORY}, {"the user's Desktop", CSIDL_DESKTOPDIRECTORY},
            {"Documents", CSIDL_PERSONAL}, {"the Windows folder", CSIDL_WINDOWS}, {"System32", CSIDL_SYSTEM},
            {"Program Files", CSIDL_PROGRAM_FILES}, {"ProgramData", CSIDL_COMMON_APPDATA}};
    for (const auto& folder : known) {
        cases.push_back({folder.what, SpecialFolder(folder.id), false});
        CreateDirectoryW(cases.back().folder.c_str(), nullptr);
    }
    cases.push_back({"the temporary folder", TemporaryFolder(), false});
    cases.push_back({"Windows' temporary folder", SpecialFolder(CSIDL_WINDOWS) + L"\\Temp", false});
    cases.push_back({"a new folder below Windows'", SpecialFolder(CSIDL_WINDOWS) + L"\\Velmora", false});
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.what);
        const std::wstring folder = L"/D=" + refused.folder;
        EXPECT_EQ(3, RunSetup(refused.quoted ? L"\"" + folder + L"\"" : folder));
        EXPECT_FALSE(Registered());
        EXPECT_EQ(L"<missing>", Setting(L"AppPath"));
        EXPECT_FALSE(Exists(SystemModule()));
        EXPECT_FALSE(Exists(DefaultFolder())) << "not in the default folder instead";
        EXPECT_FALSE(Exists(refused.folder + L"\\" + kPlayer));
    }
    EXPECT_EQ("a file", ReadWholeFile(inTheWay));
    EXPECT_FALSE(Exists(longest + L"w"));
    for (const wchar_t* changed : {L"C:\\What", L"C:\\Games1", L"C:\\Spiele"})
        EXPECT_FALSE(Exists(changed)) << "never another folder than the one named";
    for (const auto& folder : known) EXPECT_TRUE(Exists(SpecialFolder(folder.id))) << folder.what;

    for (const std::wstring& appPath : {mine, std::wstring(L"C:\\windows")}) {
        SCOPED_TRACE("AppPath " + Narrow(appPath));
        ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kSettingsKey, L"AppPath", appPath));
        ASSERT_EQ(0, RunSetup(L""));
        ExpectInstalled(DefaultFolder(), "en");
        ASSERT_EQ(0, RunUninstallerPlainly(DefaultFolder(), L"/PURGE"));
    }
    EXPECT_EQ("my leaves", ReadWholeFile(mine + L"\\Leaves.txt"));
    EXPECT_EQ("my picture", ReadWholeFile(mine + L"\\Background.bmp"));
    EXPECT_FALSE(Exists(L"C:\\windows\\" + std::wstring(kPlayer)));

    // Into the longest folder, watched: Windows without long paths would refuse any longer name there, the write
    // probe's included, which Wine does not.
    ASSERT_TRUE(CreateDirectoryW(longest.c_str(), nullptr));
    HANDLE watched
            = CreateFileW(longest.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, watched);
    OVERLAPPED overlapped = {};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<DWORD> buffer(16384);
    const auto watch = [&] {
        ResetEvent(overlapped.hEvent);
        return ReadDirectoryChangesW(watched, buffer.data(), DWORD(buffer.size() * sizeof(DWORD)), FALSE,
                FILE_NOTIFY_CHANGE_FILE_NAME, nullptr, &overlapped, nullptr);
    };
    ASSERT_TRUE(watch());
    const Started setup = Start(SetupProgram() + L" /S /D=" + longest);
    ASSERT_TRUE(setup.process);
    std::vector<std::wstring> names;
    // Until Setup has ended and the watch has had its last word.
    for (bool ended = false;;) {
        const HANDLE waits[] = {overlapped.hEvent, setup.process};
        const DWORD woke = WaitForMultipleObjects(ended ? 1 : 2, waits, FALSE, ended ? 500 : kSetupBound);
        if (woke == WAIT_OBJECT_0 + 1) {
            ended = true;
            continue;
        }
        if (woke != WAIT_OBJECT_0) break;
        DWORD size = 0;
        ASSERT_TRUE(GetOverlappedResult(watched, &overlapped, &size, FALSE));
        for (auto* record = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(buffer.data()); size;) {
            if (record->Action == FILE_ACTION_ADDED)
                names.emplace_back(record->FileName, record->FileNameLength / sizeof(wchar_t));
            if (!record->NextEntryOffset) break;
            record = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(
                    reinterpret_cast<BYTE*>(record) + record->NextEntryOffset);
        }
        ASSERT_TRUE(watch());
    }
    CancelIo(watched);
    CloseHandle(overlapped.hEvent);
    CloseHandle(watched);
    EXPECT_EQ(0, Finish(setup.process, kSetupBound));
    ExpectInstalled(longest, "en");
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::wstring& name) { return name[0] == L'~'; }))
            << "the write probe was seen";
    for (const std::wstring& name : names) EXPECT_LE(longest.size() + 1 + name.size(), 259u) << Narrow(name);
}

} // namespace
