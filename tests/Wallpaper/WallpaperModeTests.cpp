// The wallpaper run's states and menu commands as the main window receives
// them: stop and start, sounds and music, restart, exit, the desktop-picture
// watch, run at start-up and the settings dialog.
#include "ScreensaverTestApp.h"
#include "ScratchFolder.h"
#include "ScreensaverAppTestAccess.h"

#include "D3DApplication/DesktopRenderers/RenderToDesktop.h"
#include "D3DApplication/ScreensaverAppInclude/SettingsModuleLauncher.h"
#include "D3DApplication/ScreensaverAppInclude/WallpaperPauseWatch.h"
#include "FakeDesktop.h"
#include "FakeShell.h"
#include "LogCapture.h"
#include "UnplayedMusic.h"
#include "Sound/MusicPlayer.h"
#include "Sound/MusicTrack.h"
#include "Utils/ProgramFolder.h"
#include "Utils/StartupGlobals.h"
#include "Utils/SystemUtils.h"
#include "D3DApplicationTestAccess.h"
#include "WallpaperOutputTestAccess.h"

#include <gtest/gtest.h>

namespace {

// Holds the user's real WallPaper value, which the fake desktop does not cover. A test that writes
// here has to read the old value first and put it back at its end.
const char kDesktopKey[] = "Control Panel\\Desktop";
// A real value of the account running the tests too: whoever writes it saves the old text and
// whether there was one, then restores or deletes it.
const char kRunValue[] = "QuorlinAnimatedWallpaper";

// Starts no process. It notes what the app asked for and answers with results the test has preset,
// so a test can read the exact command line or make a start fail.
class CRecordingLauncher : public ISettingsModuleLauncher {
public:
    bool StartAndWait(const std::string& commandLine, DWORD waitMs, DWORD& error) override
    {
        // Appended rather than overwritten, so the size of the list also proves that a command
        // started nothing or started one process and not two.
        started.push_back(commandLine);
        waited = waitMs;
        // Set on success as well; it counts when startWorks is false. ERROR_FILE_NOT_FOUND is 2,
        // the number the failed restart test looks for in the log.
        error = ERROR_FILE_NOT_FOUND;
        return startWorks;
    }
    void OpenDocument(const std::string& path) override { opened = path; }
    bool OpenWithShell(const std::string& path, const std::string& parameters) override
    {
        shellPath = path;
        shellParameters = parameters;
        return shellWorks;
    }

    // A test clears these before sending the command. With startWorks false the restart goes on to
    // OpenWithShell, and with both false nothing starts.
    bool startWorks = true;
    bool shellWorks = true;
    std::vector<std::string> started;
    // Starts at a value no test expects, so that finding 0 later proves the app passed 0 and did
    // not simply leave the field alone.
    DWORD waited = 12345;
    std::string opened, shellPath, shellParameters;
};

// Runs the app as a wallpaper with a real window and device but a fake desktop and launcher. SetUp
// sets the running state by hand and does not set up the desktop output; a test that needs the
// overlay calls SetupRenderToDesktop itself.
class WallpaperRun : public AppWithDevice {
protected:
    void SetUp() override
    {
        // Commands save settings to the registry. Without this, a value saved by an earlier test
        // would be read below and would also spoil the checks for an empty setting.
        DeleteSettingsKey(kAppName);
        // The command line is read here, so a derived fixture has to change it in its constructor
        // or before calling this SetUp.
        app = std::make_unique<CScreensaverTestApp>(commandLine);
        // The fake desktop and the launcher go in before the window exists, so no later step can
        // reach the real ones. The app gets their addresses, not copies.
        CD3DApplicationTestAccess::SetDesktopPlatform(*app, &desktop);
        app->SetSettingsModuleLauncher(&launcher);
        window = std::make_unique<CAppWindow>(*app);
        ASSERT_NE(nullptr, CD3DApplicationTestAccess::Device(*app));
        CScreensaverAppTestAccess::TuningControl(*app).LoadFromResource();
        app->ReadSettings();
        CD3DApplicationTestAccess::WallpaperActive(*app) = true;
        CD3DApplicationTestAccess::Active(*app) = true;
        // The display mode seen at start is the current one.
        CD3DApplicationTestAccess::D3D(*app)->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &CD3DApplicationTestAccess::Adapters(*app)[0].d3ddmDesktop);
    }

    // The menu's command as the main window receives it.
    void Command(WORD id) { app->MsgProc(window->Window(), WM_COMMAND, id, 0); }

    // For use after SetupRenderToDesktop has succeeded, as that call provides the output the tests
    // look at here.
    RenderToDesktop* DesktopOutput()
    {
        return CWallpaperOutputTestAccess::DesktopOutput(CD3DApplicationTestAccess::WallpaperOutput(*app));
    }

    // Changes the value in memory and saves nothing. Whatever ReadSettingText finds afterwards was
    // therefore written by the command under test.
    void SetIntSetting(const char* name, int value)
    {
        CScreensaverAppTestAccess::Settings(*app).Get(name) = CSettingsValue(value);
    }

    std::string commandLine = "/w";
    CFakeDesktop desktop;
    CRecordingLauncher launcher;
};

// The command expected in the launcher and in the Run value. The quotes keep a path with spaces
// together: C:\Velmora\player.exe becomes "C:\Velmora\player.exe" /w.
std::string OwnCommand()
{
    return "\"" + ProgramPath() + "\" /w";
}

// The result of the read is not checked. An empty value leaves the text untouched, so "(none)"
// comes back for it and cannot be mistaken for a command.
std::string RunValue()
{
    std::string value = "(none)";
    ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kRunValue, value, true);
    return value;
}

// "/w /a": the wallpaper asked to start at every log-on, over a value the user's settings wrote for another player.
class WallpaperStartAtLogOn : public WallpaperRun {
protected:
    // Has the same form and switch as the app's own command but another path, so a test can tell
    // at once whether the app has overwritten it.
    static constexpr const char* kUsersValue = "\"C:\\Other\\player.exe\" /w";

    // Set in the constructor because the base SetUp builds the app from this text.
    WallpaperStartAtLogOn() { commandLine = "/w /a"; }
    void SetUp() override
    {
        // hadValue keeps a missing value apart from an empty one: the first is deleted again at
        // the end, the second written back empty.
        hadValue = SUCCEEDED(ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kRunValue, saved, true));
        // Must be in place before the base SetUp creates the app, so that a write made during
        // start-up would show as a change to this text.
        ASSERT_EQ(S_OK, WriteRegistryString(HKEY_CURRENT_USER, kRunKey, kRunValue, kUsersValue, true));
        WallpaperRun::SetUp();
    }
    void TearDown() override
    {
        // The app's teardown goes first, which makes the restored value below the last one
        // written.
        WallpaperRun::TearDown();
        if (hadValue)
            WriteRegistryString(HKEY_CURRENT_USER, kRunKey, kRunValue, saved, true);
        else
            DeleteRegistryValue(HKEY_CURRENT_USER, kRunKey, kRunValue, true);
    }

    std::string saved;
    bool hadValue = false;
};

} // namespace

// SoundsMutedByStop records that a stop silenced sounds which were playing, so that the start
// knows to bring them back. With the setting at 0 the stop has nothing to silence and the flag
// stays false; with 1 it becomes true and the next start clears it.
TEST_F(WallpaperRun, StopAndStartMuteOnlyWhatPlaysInTheWallpaper)
{
    CScreensaverAppTestAccess::SoundsReady(*app) = true;
    SetIntSetting("SoundsInWallpaper", 0);
    SetIntSetting("MusicInWallpaper", 1);
    Command(CScreensaverApp::kMenuStop);
    EXPECT_TRUE(app->IsWallpaperStopped());
    EXPECT_FALSE(CScreensaverAppTestAccess::SoundsMutedByStop(*app)) << "sounds were off in the wallpaper already";

    // Changed directly while stopped, not by the menu command, so the flag is not updated here.
    // The start and the second stop then work from the new value.
    SetIntSetting("SoundsInWallpaper", 1);
    Command(CScreensaverApp::kMenuStart);
    EXPECT_FALSE(app->IsWallpaperStopped());
    Command(CScreensaverApp::kMenuStop);
    EXPECT_TRUE(CScreensaverAppTestAccess::SoundsMutedByStop(*app));
    Command(CScreensaverApp::kMenuStart);
    EXPECT_FALSE(CScreensaverAppTestAccess::SoundsMutedByStop(*app));
}

// Follows two states: whether the track is muted now, and MusicMutedByStop, which tells the next
// start to unmute it. The menu command changes the track at once while the wallpaper runs, but
// while stopped it changes just the flag.
TEST_F(WallpaperRun, StopAndStartMuteTheMusicOnlyWhenItPlaysInTheWallpaper)
{
    // The music command does nothing without a music player, so the app needs a track here even
    // though it is not heard.
    const CUnplayedMusic music(*app, "wallpaper-music");
    const CMusicTrack* track = music.Track();

    SetIntSetting("MusicInWallpaper", 1);
    Command(CScreensaverApp::kMenuStop);
    EXPECT_TRUE(track->IsMuted());
    EXPECT_TRUE(CScreensaverAppTestAccess::MusicMutedByStop(*app));
    Command(CScreensaverApp::kMenuStart);
    EXPECT_FALSE(track->IsMuted());
    EXPECT_FALSE(CScreensaverAppTestAccess::MusicMutedByStop(*app));

    // Switched off while stopped: the start leaves it silent; switched on while running, it plays at once.
    Command(CScreensaverApp::kMenuStop);
    // The setting goes from 1 to 0 and the flag is cleared. If it stayed set, the next start would
    // play music the user has just switched off.
    Command(CScreensaverApp::kMenuMusic);
    EXPECT_FALSE(CScreensaverAppTestAccess::MusicMutedByStop(*app));
    Command(CScreensaverApp::kMenuStart);
    EXPECT_TRUE(track->IsMuted());
    Command(CScreensaverApp::kMenuMusic);
    EXPECT_FALSE(track->IsMuted());

    // Off in the wallpaper and switched on while stopped: the start brings it in.
    Command(CScreensaverApp::kMenuMusic);
    ASSERT_TRUE(track->IsMuted());
    Command(CScreensaverApp::kMenuStop);
    EXPECT_TRUE(track->IsMuted()) << "the stop leaves music that is off alone";
    EXPECT_FALSE(CScreensaverAppTestAccess::MusicMutedByStop(*app));
    // From 0 to 1 while stopped: the flag is set but the track stays muted, so no music sounds
    // over a stopped wallpaper.
    Command(CScreensaverApp::kMenuMusic);
    EXPECT_TRUE(CScreensaverAppTestAccess::MusicMutedByStop(*app));
    EXPECT_TRUE(track->IsMuted());
    Command(CScreensaverApp::kMenuStart);
    EXPECT_FALSE(track->IsMuted());
    // Four toggles have taken the setting from 1 through 0, 1 and 0 back to 1. The value stands
    // after the colon in the saved text.
    EXPECT_EQ("2: 1", ReadSettingText(kAppName, "MusicInWallpaper"));
}

// The command has to change the setting in memory and in the registry together. While stopped it
// also keeps SoundsMutedByStop in step: 0 to 1 sets it, so the next start brings the sounds in,
// and 1 to 0 clears it again.
TEST_F(WallpaperRun, SoundsToggleIsSavedAndHonouredByTheNextStart)
{
    SetIntSetting("SoundsInWallpaper", 1);
    Command(CScreensaverApp::kMenuSounds);
    EXPECT_EQ(0, app->GetIntSetting(Setting::SoundsInWallpaper));
    EXPECT_EQ("2: 0", ReadSettingText(kAppName, "SoundsInWallpaper"));

    // While stopped the change waits for the next start.
    Command(CScreensaverApp::kMenuStop);
    Command(CScreensaverApp::kMenuSounds);
    EXPECT_EQ(1, app->GetIntSetting(Setting::SoundsInWallpaper));
    EXPECT_EQ("2: 1", ReadSettingText(kAppName, "SoundsInWallpaper"));
    EXPECT_TRUE(CScreensaverAppTestAccess::SoundsMutedByStop(*app));
    Command(CScreensaverApp::kMenuSounds);
    EXPECT_FALSE(CScreensaverAppTestAccess::SoundsMutedByStop(*app));
    EXPECT_EQ("2: 0", ReadSettingText(kAppName, "SoundsInWallpaper"));
}

// Without a player the command is ignored as a whole: the setting keeps its 1 and nothing is
// saved. The empty text relies on SetUp having deleted the settings key.
TEST_F(WallpaperRun, MusicToggleNeedsAMusicPlayer)
{
    SetIntSetting("MusicInWallpaper", 1);
    Command(CScreensaverApp::kMenuMusic);
    EXPECT_EQ(1, app->GetIntSetting(Setting::MusicInWallpaper));
    EXPECT_EQ("", ReadSettingText(kAppName, "MusicInWallpaper"));
}

// The unknown numbers come first, while the run is still active; after the exit command their
// checks would mean nothing.
TEST_F(WallpaperRun, ExitEndsTheRunAndUnknownCommandsDoNothing)
{
    for (WORD id : {WORD(0), WORD(1005), WORD(1010)}) {
        SCOPED_TRACE(id);
        Command(id);
        EXPECT_TRUE(CD3DApplicationTestAccess::Active(*app));
        EXPECT_FALSE(window->TakePostedClose());
    }
    Command(CScreensaverApp::kMenuExit);
    EXPECT_FALSE(CD3DApplicationTestAccess::Active(*app));
    // Exit posts the close instead of destroying the window inside the command, so the window
    // still exists here and the message is waiting in its queue.
    EXPECT_TRUE(window->TakePostedClose());
}

// The new process must be started before the old one gives up, because the old one can still carry
// on if the start fails. The wait is 0, so the old process does not stay to watch the new one.
TEST_F(WallpaperRun, RestartStartsTheNewProcessThenCloses)
{
    TestSupport::LogCapture log;
    Command(CScreensaverApp::kMenuRestart);
    ASSERT_EQ(1u, launcher.started.size());
    EXPECT_EQ(OwnCommand(), launcher.started[0]);
    EXPECT_EQ(0u, launcher.waited);
    EXPECT_TRUE(log.Contains("Restarting " + OwnCommand() + " ... succeeded")) << log.Text();
    EXPECT_FALSE(CD3DApplicationTestAccess::Active(*app));
    EXPECT_TRUE(window->TakePostedClose());
}

// The direct start takes one quoted command line, but the shell wants the file and its parameters
// separately. The path is therefore passed without quotes and "/w" on its own.
TEST_F(WallpaperRun, RestartFallsBackToTheShellWithTheSwitchApart)
{
    launcher.startWorks = false;
    Command(CScreensaverApp::kMenuRestart);
    EXPECT_EQ(ProgramPath(), launcher.shellPath);
    EXPECT_EQ("/w", launcher.shellParameters);
    EXPECT_TRUE(window->TakePostedClose());
}

// When both ways of starting fail, the run stays active and no close is posted; otherwise the user
// would be left with no wallpaper at all.
TEST_F(WallpaperRun, ARestartThatStartsNothingKeepsTheWallpaperRunning)
{
    launcher.startWorks = false;
    launcher.shellWorks = false;
    TestSupport::LogCapture log;
    Command(CScreensaverApp::kMenuRestart);
    EXPECT_TRUE(log.Contains("failed (2)")) << log.Text();
    EXPECT_TRUE(log.Contains("Restart failed: the wallpaper keeps running."));
    EXPECT_TRUE(CD3DApplicationTestAccess::Active(*app));
    EXPECT_FALSE(window->TakePostedClose());
}

// The start compares the display mode remembered from start-up with the current one and restarts
// the process when they differ. With 1920 on the monitor, the remembered width becomes 1936 here
// and no longer matches.
TEST_F(WallpaperRun, StartAfterTheResolutionChangedRestarts)
{
    Command(CScreensaverApp::kMenuStop);
    CD3DApplicationTestAccess::Adapters(*app)[0].d3ddmDesktop.Width += 16; // the mode seen at start differs from the current one
    TestSupport::LogCapture log;
    Command(CScreensaverApp::kMenuStart);
    EXPECT_TRUE(log.Contains("Start wallpaper: composition Enabled")) << log.Text();
    EXPECT_TRUE(log.Contains("Restarting "));
    EXPECT_EQ(1u, launcher.started.size());
    // The stopped state is kept although a start was asked for, so the old process draws nothing
    // at the wrong size while it waits to close.
    EXPECT_TRUE(app->IsWallpaperStopped()) << "no frame is shown";
    EXPECT_TRUE(window->TakePostedClose());
}

// A composition child is stopped by hiding its window and started by showing it again, as long as
// composition is on. The stop and the start send the shell's layer one message apiece, and
// LayerMessages counts on from 1 to 2.
TEST_F(WallpaperRun, TheCompositionChildHidesAndShowsItsWindow)
{
    CFakeShell shell;
    CD3DApplicationTestAccess::CompositionChild(*app) = true;
    // The window must be visible beforehand, or the check that the stop hides it would pass
    // without the stop doing anything.
    ShowWindow(window->Window(), SW_SHOWNA);
    Command(CScreensaverApp::kMenuStop);
    EXPECT_FALSE(IsWindowVisible(window->Window()));
    EXPECT_EQ(1, shell.LayerMessages());
    Command(CScreensaverApp::kMenuStart);
    EXPECT_TRUE(IsWindowVisible(window->Window()));
    EXPECT_EQ(2, shell.LayerMessages());
    EXPECT_TRUE(launcher.started.empty());

    // Without composition the child can no longer be shown: the process restarts.
    Command(CScreensaverApp::kMenuStop);
    desktop.composition = FALSE;
    Command(CScreensaverApp::kMenuStart);
    EXPECT_EQ(1u, launcher.started.size());
}

// For the child the broadcast itself is enough; the test does not change the fake's composition
// state. Unlike a menu stop, which a start can undo, this clears Active and so ends the run, as
// the exit command does.
TEST_F(WallpaperRun, CompositionChangeStopsTheChild)
{
    CFakeShell shell;
    CD3DApplicationTestAccess::CompositionChild(*app) = true;
    ShowWindow(window->Window(), SW_SHOWNA);
    TestSupport::LogCapture log;
    app->MsgProc(window->Window(), WM_DWMCOMPOSITIONCHANGED, 0, 0);
    EXPECT_TRUE(log.Contains("WM_DWMCOMPOSITIONCHANGED"));
    EXPECT_FALSE(CD3DApplicationTestAccess::Active(*app));
    EXPECT_FALSE(IsWindowVisible(window->Window()));
    EXPECT_EQ(1, shell.LayerMessages());
}

// The overlay borrows three things from the desktop: the picture, the background colour and
// composition. A stop has to return them together, and a start takes them again from the existing
// output without another SetupRenderToDesktop.
TEST_F(WallpaperRun, StopGivesTheDesktopBackAndStartTakesItAgain)
{
    ASSERT_EQ(S_OK, CD3DApplicationTestAccess::SetupRenderToDesktop(*app));
    DesktopOutput()->ApplyDesktopWallpaper();
    DesktopOutput()->ApplyColorKey();
    Command(CScreensaverApp::kMenuStop);
    EXPECT_EQ("C:\\users\\me\\Pictures\\lake.jpg", desktop.picture);
    EXPECT_EQ(RGB(58, 110, 165), desktop.colour);
    EXPECT_TRUE(desktop.composition);

    Command(CScreensaverApp::kMenuStart);
    EXPECT_FALSE(app->IsWallpaperStopped());
    EXPECT_EQ(DesktopOutput()->strBackgroundBmp, desktop.picture);
    EXPECT_EQ(kDesktopColorKey, desktop.colour);
    EXPECT_FALSE(desktop.composition);
}

// The same message arrives three times and the app has to judge it by its own state and by the
// composition state at that moment: already stopped, running with composition off, and running
// with composition on. Just the last one calls for a stop.
TEST_F(WallpaperRun, OnlyACompositionSwitchOfSomeoneElseStopsTheOverlay)
{
    ASSERT_EQ(S_OK, CD3DApplicationTestAccess::SetupRenderToDesktop(*app));
    DesktopOutput()->ApplyDesktopWallpaper();
    DesktopOutput()->ApplyColorKey();
    Command(CScreensaverApp::kMenuStop);
    // The stop switched composition on: its broadcast finds a stopped wallpaper.
    app->MsgProc(window->Window(), WM_DWMCOMPOSITIONCHANGED, 0, 0);
    EXPECT_TRUE(app->IsWallpaperStopped());

    // The start switched it off again: its own broadcast leaves the wallpaper running on its keyed desktop.
    Command(CScreensaverApp::kMenuStart);
    // Makes sure the start really switched composition off; with it on, the next broadcast would
    // rightly stop the wallpaper.
    ASSERT_FALSE(desktop.composition);
    app->MsgProc(window->Window(), WM_DWMCOMPOSITIONCHANGED, 0, 0);
    EXPECT_FALSE(app->IsWallpaperStopped());
    EXPECT_EQ(kDesktopColorKey, desktop.colour);

    // Someone else switches it on: the overlay would be hidden, so the wallpaper stops and gives the desktop back.
    desktop.composition = TRUE;
    app->MsgProc(window->Window(), WM_DWMCOMPOSITIONCHANGED, 0, 0);
    EXPECT_TRUE(app->IsWallpaperStopped());
    EXPECT_EQ("C:\\users\\me\\Pictures\\lake.jpg", desktop.picture);
    EXPECT_EQ(RGB(58, 110, 165), desktop.colour);
}

// The start has to record the desktop afresh before covering it. If it kept what was recorded at
// the first setup, the second stop would bring back lake.jpg and undo the user's choice of
// meadow.jpg.
TEST_F(WallpaperRun, ADesktopChosenWhileStoppedIsWhatTheNextStopGivesBack)
{
    ASSERT_EQ(S_OK, CD3DApplicationTestAccess::SetupRenderToDesktop(*app));
    DesktopOutput()->ApplyDesktopWallpaper();
    DesktopOutput()->ApplyColorKey();
    Command(CScreensaverApp::kMenuStop);
    desktop.picture = "C:\\users\\me\\Pictures\\meadow.jpg";
    // Differs from the style "10" the desktop has at first, so a stop that returned the picture
    // but not its style would be noticed.
    desktop.style = "6";
    desktop.colour = RGB(20, 40, 60);

    Command(CScreensaverApp::kMenuStart);
    EXPECT_EQ(DesktopOutput()->strBackgroundBmp, desktop.picture);
    Command(CScreensaverApp::kMenuStop);
    EXPECT_EQ("C:\\users\\me\\Pictures\\meadow.jpg", desktop.picture);
    EXPECT_EQ("6", desktop.style);
    EXPECT_EQ(RGB(20, 40, 60), desktop.colour);
}

// The watch compares the picture in the registry with the one it remembers in DesktopWallpaper. A
// difference means the user has chosen a new picture, and the wallpaper stops so that it can be
// seen.
TEST_F(WallpaperRun, APictureChosenByTheUserStopsTheWallpaper)
{
    std::string saved;
    const bool hadValue = SUCCEEDED(ReadRegistryString(HKEY_CURRENT_USER, kDesktopKey, "WallPaper", saved, false));
    // Written before the output is set up, so that a.bmp is the remembered picture and the first
    // check finds no change.
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_CURRENT_USER, kDesktopKey, "WallPaper", "C:\\a.bmp", false));
    app->SetUpWallpaperOutput();
    ASSERT_NE(nullptr, CScreensaverAppTestAccess::WallpaperWatchEvent(*app));
    EXPECT_FALSE(app->CheckWallpaperChanged());

    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_CURRENT_USER, kDesktopKey, "WallPaper", "C:\\b.bmp", false));
    EXPECT_EQ(0, app->MsgProc(window->Window(), WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, 0));
    EXPECT_TRUE(app->IsWallpaperStopped());
    // The remembered picture has moved on to b.bmp; otherwise the same choice would count as new
    // at the next check and stop the wallpaper again.
    EXPECT_EQ("C:\\b.bmp", CScreensaverAppTestAccess::DesktopWallpaper(*app));

    // While stopped the message is consumed without a check.
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_CURRENT_USER, kDesktopKey, "WallPaper", "C:\\c.bmp", false));
    EXPECT_EQ(0, app->MsgProc(window->Window(), WM_SETTINGCHANGE, SPI_SETDESKWALLPAPER, 0));
    // The registry now says c.bmp, but the remembered picture is still b.bmp. That difference is
    // what lets the check after the start notice the choice.
    EXPECT_EQ("C:\\b.bmp", CScreensaverAppTestAccess::DesktopWallpaper(*app));
    // The first check after the next start sees it.
    Command(CScreensaverApp::kMenuStart);
    EXPECT_TRUE(app->CheckWallpaperChanged());

    app->RemoveTrayIcon();
    if (hadValue)
        WriteRegistryString(HKEY_CURRENT_USER, kDesktopKey, "WallPaper", saved, false);
    else
        DeleteRegistryValue(HKEY_CURRENT_USER, kDesktopKey, "WallPaper", false);
}

// SetUpWallpaperOutput is not called, so there is no watch event. The check must then answer
// false; answering true would stop a wallpaper whose desktop nobody has changed.
TEST_F(WallpaperRun, NoWatchReportsNoChange)
{
    EXPECT_EQ(nullptr, CScreensaverAppTestAccess::WallpaperWatchEvent(*app));
    EXPECT_FALSE(app->CheckWallpaperChanged());
}

// The flag is true when the Run value holds this program's own command in upper or lower case. The
// second half switches the flag on and off by the menu and looks at the raw value in the registry.
TEST_F(WallpaperRun, RunAtStartupIsReadWithoutRegardToCaseAndWrittenWithItsTerminatingZero)
{
    std::string saved;
    const bool hadValue = SUCCEEDED(ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kRunValue, saved, true));
    std::string upper = OwnCommand();
    // toupper is undefined for negative values, which a plain char can hold for letters beyond
    // ASCII in the path; hence the cast to unsigned char.
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    struct Case {
        std::string stored;
        bool expected;
    };
    const Case cases[] = {{OwnCommand(), true}, {upper, true}, {"\"C:\\Other\\player.exe\" /w", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_EQ(S_OK, WriteRegistryString(HKEY_CURRENT_USER, kRunKey, kRunValue, c.stored, true));
        // Set to the opposite first, so a read that leaves the flag alone fails in the true cases
        // and the false ones alike.
        CScreensaverAppTestAccess::RunAtStartup(*app) = !c.expected;
        app->ReadRunAtStartup();
        EXPECT_EQ(c.expected, CScreensaverAppTestAccess::RunAtStartup(*app));
    }

    // The last case left an empty value and a false flag, so this toggle switches it on and writes
    // the command.
    Command(CScreensaverApp::kMenuRunAtStartup);
    ASSERT_TRUE(CScreensaverAppTestAccess::RunAtStartup(*app));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key));
    DWORD type = 0, size = 0;
    // Asks for the type and size without a buffer. The size counts the stored bytes:
    // "C:\Velmora\player.exe" /w has 26 characters and would give 27.
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, kRunValue, nullptr, &type, nullptr, &size));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ(OwnCommand().size() + 1, size) << "the text with its terminating zero";
    RegCloseKey(key);

    Command(CScreensaverApp::kMenuRunAtStartup);
    // ReadRegistryString succeeds on an empty value but leaves the text as it was. The S_OK shows
    // that the value still exists, and the unchanged "unread" that it is empty.
    std::string now = "unread";
    ASSERT_EQ(S_OK, ReadRegistryString(HKEY_CURRENT_USER, kRunKey, kRunValue, now, true)) << "emptied, not deleted";
    EXPECT_EQ("unread", now) << "an empty value";

    if (hadValue)
        WriteRegistryString(HKEY_CURRENT_USER, kRunKey, kRunValue, saved, true);
    else
        DeleteRegistryValue(HKEY_CURRENT_USER, kRunKey, kRunValue, true);
}

// Uses no fixture: the function is static and takes the path as an argument, so a path that cannot
// be named is tested without having to run from one.
TEST(RunAtStartup, APathTheCodePageCannotNameGivesNoCommand)
{
    // ProgramPath() is empty for such a path: a bare "/w" in the Run value would start nothing at log-on.
    EXPECT_EQ("", CScreensaverApp::RunAtStartupCommandFor(""));
    EXPECT_EQ("\"C:\\Velmora\\player.exe\" /w", CScreensaverApp::RunAtStartupCommandFor("C:\\Velmora\\player.exe"));
}

// Settings are started as a separate process with a wait of 0. Waiting for the dialog would hold
// up the wallpaper's message loop for as long as it is open.
TEST_F(WallpaperRun, SettingsOpenWithoutWaiting)
{
    TestSupport::LogCapture log;
    Command(CScreensaverApp::kMenuSettings);
    ASSERT_EQ(1u, launcher.started.size());
    const std::string& command = launcher.started[0];
    EXPECT_EQ('"', command.front());
    // Finding the quote between .scr and the switch proves that the path is closed before /c,
    // which would otherwise become part of the file name.
    EXPECT_NE(std::string::npos, command.find(".scr\" /c")) << command;
    EXPECT_EQ(0u, launcher.waited);
    EXPECT_TRUE(log.Contains("Opening settings window: " + command + " ... succeeded")) << log.Text();
    EXPECT_TRUE(CD3DApplicationTestAccess::Active(*app)) << "the wallpaper goes on";
}

// PostMessageA queues the close and returns, so InitDeviceObjects runs to its end and takes over
// the desktop as usual. EndWallpaperRun must then give back the composition, the picture and its
// style.
TEST_F(WallpaperRun, ACloseDuringLoadingEndsWithTheDesktopAsItWas)
{
    ASSERT_EQ(S_OK, CD3DApplicationTestAccess::SetupRenderToDesktop(*app));
    // The setup alone has already switched composition off, so there is something to give back
    // even if the run ends this early.
    ASSERT_FALSE(desktop.composition);
    app->duringLoading = [&] { PostMessageA(window->Window(), WM_CLOSE, 0, 0); };
    ASSERT_EQ(S_OK, app->InitDeviceObjects());
    EXPECT_EQ(DesktopOutput()->strBackgroundBmp, desktop.picture);
    // The close waits for the end of loading; the run then ends as every run does.
    EXPECT_TRUE(window->TakePostedClose());
    app->EndWallpaperRun();
    EXPECT_TRUE(desktop.composition);
    EXPECT_EQ("C:\\users\\me\\Pictures\\lake.jpg", desktop.picture);
    EXPECT_EQ("10", desktop.style);
}

TEST_F(WallpaperRun, AWindowedDeviceFollowsItsResizedWindow)
{
    SetWindowPos(window->Window(), nullptr, 0, 0, 320, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    app->OnWindowResized();
    EXPECT_EQ(320u, CD3DApplicationTestAccess::PresentParameters(*app).BackBufferWidth);
    EXPECT_EQ(200u, CD3DApplicationTestAccess::PresentParameters(*app).BackBufferHeight);
    // The present parameters are just the app's own record. Asking the device for its back buffer
    // proves that it was really reset to the new size.
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(D3D_OK, CD3DApplicationTestAccess::Device(*app)->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer));
    D3DSURFACE_DESC desc = {};
    backBuffer->GetDesc(&desc);
    // GetBackBuffer adds a reference. While it is held, a Direct3D 9 device cannot be reset, so it
    // is released as soon as the size is read.
    backBuffer->Release();
    EXPECT_EQ(320u, desc.Width);
    EXPECT_EQ(200u, desc.Height);
}

// After a mode change the wallpaper's window in the shell's layer and its device take their monitor's size, told by
// WM_DISPLAYCHANGE or found at the pause watch's tick (the shell's child may get no message). Wine keeps answering the
// start's mode to Direct3D in a running process, so the monitor's rectangle decides: here the test's window, made
// smaller than the monitor, stands for a wallpaper started at a smaller mode.
TEST_F(WallpaperRun, TheCompositionChildFollowsItsMonitorsSizeAfterAModeChange)
{
    CFakeShell shell;
    CD3DApplicationTestAccess::CompositionChild(*app) = true;
    MONITORINFO monitor = {};
    // GetMonitorInfoA fails unless the size is filled in beforehand.
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(window->Window(), MONITOR_DEFAULTTONEAREST), &monitor));
    // The size comes from both edges because a second monitor need not begin at 0: one reaching
    // from 1920 to 3840 is 1920 wide.
    const UINT width = static_cast<UINT>(monitor.rcMonitor.right - monitor.rcMonitor.left);
    const UINT height = static_cast<UINT>(monitor.rcMonitor.bottom - monitor.rcMonitor.top);
    ASSERT_NE(width, CD3DApplicationTestAccess::PresentParameters(*app).BackBufferWidth) << "the test's window is smaller";
    for (const bool byMessage : {true, false}) {
        SCOPED_TRACE(byMessage ? "WM_DISPLAYCHANGE" : "the pause watch's tick");
        // The first pass leaves the window at the monitor's size. Making it small again gives the
        // second pass something to correct.
        SetWindowPos(window->Window(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        app->OnWindowResized();
        ASSERT_EQ(640u, CD3DApplicationTestAccess::PresentParameters(*app).BackBufferWidth);
        // A new capture for the pass, so the tick cannot be credited with the line that the
        // message wrote before it.
        TestSupport::LogCapture log;
        if (byMessage)
            app->MsgProc(window->Window(), WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
        else
            app->MsgProc(window->Window(), WM_TIMER, CWallpaperPauseWatch::kTickTimerId, 0);
        EXPECT_TRUE(log.Contains("the wallpaper follows")) << log.Text();
        RECT placed = {};
        GetWindowRect(window->Window(), &placed);
        EXPECT_EQ(width, static_cast<UINT>(placed.right - placed.left));
        EXPECT_EQ(height, static_cast<UINT>(placed.bottom - placed.top));
        IDirect3DSurface9* backBuffer = nullptr;
        ASSERT_EQ(D3D_OK,
                CD3DApplicationTestAccess::Device(*app)->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer));
        D3DSURFACE_DESC desc = {};
        backBuffer->GetDesc(&desc);
        backBuffer->Release();
        EXPECT_EQ(width, desc.Width);
        EXPECT_EQ(height, desc.Height);
        // The projection has to follow the new shape as well: 1920 by 1080 gives about 1.778,
        // while a ratio left over from 640 by 480 would be 1.333 and distort the picture.
        EXPECT_FLOAT_EQ(static_cast<float>(width) / static_cast<float>(height),
                CScreensaverAppTestAccess::AspectRatio(*app));
        // Nothing changed since: nothing is done again.
        const TestSupport::LogCapture again;
        app->MsgProc(window->Window(), WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
        EXPECT_FALSE(again.Contains("the wallpaper follows"));
    }
}

// The switch /a is a request that is carried out once the wallpaper has proved to work. If a
// failed start wrote the command, the log-on would start a wallpaper that cannot run in place of
// the user's other player.
TEST_F(WallpaperStartAtLogOn, AStartThatFailsLeavesTheLogOnValueAsItWas)
{
    EXPECT_EQ(kUsersValue, RunValue()) << "the switch alone writes nothing";
    desktop.overlay.initResult = E_FAIL;
    EXPECT_EQ(E_FAIL, CD3DApplicationTestAccess::SetupRenderToDesktop(*app));
    // The failed overlay ends wallpaper mode but not the app: InitDeviceObjects still succeeds
    // below, and it must not write the value for a run that is no longer a wallpaper.
    ASSERT_FALSE(CD3DApplicationTestAccess::WallpaperActive(*app));
    ASSERT_EQ(S_OK, app->InitDeviceObjects());
    EXPECT_EQ(kUsersValue, RunValue());
}

// The command is in the registry once the output is set up and loading has finished. Ending the
// run gives back the desktop but leaves this value, or the wallpaper would not return at the next
// log-on.
TEST_F(WallpaperStartAtLogOn, AWallpaperThatRunsWritesItsOwnCommandAndKeepsIt)
{
    ASSERT_EQ(S_OK, CD3DApplicationTestAccess::SetupRenderToDesktop(*app));
    ASSERT_EQ(S_OK, app->InitDeviceObjects());
    EXPECT_EQ(OwnCommand(), RunValue());
    EXPECT_TRUE(CScreensaverAppTestAccess::RunAtStartup(*app));
    app->EndWallpaperRun();
    EXPECT_EQ(OwnCommand(), RunValue());
}
