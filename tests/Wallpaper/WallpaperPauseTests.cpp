// The wallpaper's pause as the main window receives the system's notifications,
// which Wine never sends: the test sends the session, power and display
// messages itself and answers the power status through the framework's seam.
// The pause never touches what the user's Stop and Start toggle.
#include "ScreensaverTestApp.h"
#include "D3DApplicationTestAccess.h"
#include "ScreensaverAppTestAccess.h"

#include "AudioSink.h"
#include "FakeCoverDesktop.h"
#include "FakeDesktop.h"
#include "FakeFrameworkPlatform.h"
#include "LogCapture.h"
#include "StandInClocks.h"
#include "D3DApplication/ScreensaverAppInclude/SoundRestDelay.h"
#include "D3DApplication/ScreensaverAppInclude/WallpaperPauseWatch.h"
#include "RequiredDevices.h"
#include "Sound/DirectSoundDevice.h"
#include "Sound/SoundObject.h"
#include "UnplayedMusic.h"
#include "Utils/SystemUtils.h"
#include "Utils/Timer.h"

#include <gtest/gtest.h>

#include <wtsapi32.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using ManualClock = TestSupport::ManualHardwareClock;
using StandInClock = TestSupport::StandInRealTime;

// One of the run's clocks replaced by a manual one for the case, and put back however the case ends.
template <class TManualClock> class SwappedClock {
public:
    explicit SwappedClock(CTimer*& slot) : m_slot(slot), m_replaced(slot) { m_slot = &clock; }
    ~SwappedClock() { m_slot = m_replaced; }
    SwappedClock(const SwappedClock&) = delete;
    SwappedClock& operator=(const SwappedClock&) = delete;
    TManualClock clock;

private:
    CTimer*& m_slot;
    CTimer* const m_replaced;
};

// The run's global clock (the scene's) on the manual hardware clock.
class ManualGlobalClock : public SwappedClock<CGlobalRealTimer<ManualClock>> {
public:
    explicit ManualGlobalClock(CD3DApplication& app) : SwappedClock(CD3DApplicationTestAccess::GlobalTimer(app)) { }
};

// The application's real-time clock on the manual time of the scene's hardware clock: the machine's two clocks, which a
// stop of the machine moves together. Set anew (the first frame sets it to 0), it goes on from there.
class ManualRealTime : public CTimer {
public:
    double GetTime() override { return ManualClock::now - m_offset; }
    void SetTime(float time) override { m_offset = ManualClock::now - time; }

private:
    double m_offset = 0.0;
};

// The run's real-time clock on the same manual time.
class ManualAppClock : public SwappedClock<ManualRealTime> {
public:
    explicit ManualAppClock(CD3DApplication& app) : SwappedClock(CD3DApplicationTestAccess::AppTimer(app)) { }
};

class WallpaperPauseRun : public AppWithDevice {
protected:
    enum Event { kLock, kUnlock, kDisconnect, kConnect, kRemoteDisconnect, kRemoteConnect, kBattery, kMains, kSaverOn,
        kDisplayOff, kDisplayOn, kStop, kStart };

    void SetUp() override
    {
        DeleteSettingsKey(kAppName);
        app = std::make_unique<CScreensaverTestApp>("/w");
        CD3DApplicationTestAccess::SetDesktopPlatform(*app, &desktop);
        CD3DApplicationTestAccess::SetPlatform(*app, &platform);
        CD3DApplicationTestAccess::SetPowerPlatform(*app, &platform);
        window = std::make_unique<CAppWindow>(*app);
        ASSERT_NE(nullptr, CD3DApplicationTestAccess::Device(*app));
        CScreensaverAppTestAccess::TuningControl(*app).LoadFromResource();
        app->ReadSettings();
        CD3DApplicationTestAccess::WallpaperActive(*app) = true;
        CD3DApplicationTestAccess::Active(*app) = true;
        CD3DApplicationTestAccess::D3D(*app)->GetAdapterDisplayMode(
                D3DADAPTER_DEFAULT, &CD3DApplicationTestAccess::Adapters(*app)[0].d3ddmDesktop);
    }
    void TearDown() override
    {
        machineRealTime.reset();
        machineSceneClock.reset();
        app->EndWallpaperPause();
        AppWithDevice::TearDown();
    }

    // The wallpaper loaded and drawing, its loop run by the test on the machine's two clocks, both manual (a sleep or a
    // stop moves them together): the scene's clock, which it returns, and the run's real time.
    CTimer& DrawOnTheMachinesClocks()
    {
        Initialise();
        machineSceneClock.emplace(*app);
        machineRealTime.emplace(*app);
        CD3DApplicationTestAccess::Ready(*app) = true;
        EXPECT_FALSE(app->IsDrawingPaused());
        return machineSceneClock->clock;
    }

    void Send(UINT msg, WPARAM wParam, LPARAM lParam = 0) { app->MsgProc(window->Window(), msg, wParam, lParam); }

    void SendDisplayState(const GUID& setting, DWORD state)
    {
        BYTE buffer[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)] = {};
        auto* pSetting = reinterpret_cast<POWERBROADCAST_SETTING*>(buffer);
        pSetting->PowerSetting = setting;
        pSetting->DataLength = sizeof(DWORD);
        std::memcpy(pSetting->Data, &state, sizeof(state));
        Send(WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(buffer));
    }

    void PowerStatus(BYTE acLine, BYTE statusFlag)
    {
        platform.acLineStatus = acLine;
        platform.systemStatusFlag = statusFlag;
        Send(WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE);
    }

    void Apply(Event event)
    {
        switch (event) {
        case kLock: Send(WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK); break;
        case kUnlock: Send(WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK); break;
        case kDisconnect: Send(WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT); break;
        case kConnect: Send(WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT); break;
        case kRemoteDisconnect: Send(WM_WTSSESSION_CHANGE, WTS_REMOTE_DISCONNECT); break;
        case kRemoteConnect: Send(WM_WTSSESSION_CHANGE, WTS_REMOTE_CONNECT); break;
        case kBattery: PowerStatus(0, 0); break;
        case kMains: PowerStatus(1, 0); break;
        case kSaverOn: PowerStatus(1, 1); break;
        case kDisplayOff: SendDisplayState(GUID_CONSOLE_DISPLAY_STATE, 0); break;
        case kDisplayOn: SendDisplayState(GUID_CONSOLE_DISPLAY_STATE, 1); break;
        case kStop: Send(WM_COMMAND, CScreensaverApp::kMenuStop); break;
        case kStart: Send(WM_COMMAND, CScreensaverApp::kMenuStart); break;
        }
    }

    // The settings as the module saves them while the wallpaper runs; the pause looks at the next tick.
    void SaveSetting(const char* name, int value)
    {
        ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, app->GetSettingsKey().c_str(), name,
                                "2: " + std::to_string(value), true));
    }
    void Tick() { Send(WM_TIMER, CWallpaperPauseWatch::kTickTimerId); }

    void SetIntSetting(const char* name, int value)
    {
        CScreensaverAppTestAccess::Settings(*app).Get(name) = CSettingsValue(value);
    }

    // What a watch of the test's own works with: the test window, the stand-in platform and those settings.
    CWallpaperPauseWatch::Services WatchServices(CSettingsTree& settings)
    {
        CWallpaperPauseWatch::Services services;
        services.window = window->Window();
        services.platform = &platform;
        services.power = &platform;
        services.settings = &settings;
        return services;
    }

    // The framework's loop for 5 idle passes, or until a frame of the scene is drawn (the pass that asks it to end
    // may draw one more: the hardware clock stands still meanwhile). The frames drawn.
    int RunLoop(bool untilAFrame)
    {
        const int frames = app->scenesRendered;
        int passes = 0;
        app->eachIdlePass = [&] {
            if ((untilAFrame ? app->scenesRendered > frames : false) || ++passes > 5) PostQuitMessage(0);
        };
        app->CD3DApplication::Run();
        app->eachIdlePass = nullptr;
        return app->scenesRendered - frames;
    }

    CFakeDesktop desktop;
    FakeFrameworkPlatform platform;
    std::optional<ManualGlobalClock> machineSceneClock;
    std::optional<ManualAppClock> machineRealTime;
};

} // namespace

TEST_F(WallpaperPauseRun, EndsWithTheSoundTheUserChoseWhateverTheOrderOfPausesStopsAndStarts)
{
    // One sound of the wallpaper and the music: their mute and pause are flags.
    const CUnplayedMusic music(*app, "wallpaper-pause-music");
    CMusicPlayer* player = music.Player();
    const CMusicTrack* track = music.Track();
    SoundObject sound;
    CScreensaverAppTestAccess::SoundsReady(*app) = true;
    SetIntSetting("SoundsInWallpaper", 1);
    SetIntSetting("MusicInWallpaper", 1);
    app->SetUpWallpaperPause();

    const struct {
        const char* sequence;
        std::vector<Event> events;
        bool stopped, paused;
    } cases[] = {
            {"lock, stop, unlock, start", {kLock, kStop, kUnlock, kStart}, false, false},
            {"lock, stop, start, unlock", {kLock, kStop, kStart, kUnlock}, false, false},
            {"stop, lock, start, unlock", {kStop, kLock, kStart, kUnlock}, false, false},
            {"stop, lock, unlock", {kStop, kLock, kUnlock}, true, false},
            {"battery, stop, mains", {kBattery, kStop, kMains}, true, false},
            {"stop, battery, start", {kStop, kBattery, kStart}, false, true},
            {"lock, battery, unlock", {kLock, kBattery, kUnlock}, false, true},
            {"battery, lock, stop, mains, unlock, start", {kBattery, kLock, kStop, kMains, kUnlock, kStart}, false,
                    false},
            {"battery saver, stop, mains", {kSaverOn, kStop, kMains}, true, false},
            {"disconnect, display off, connect", {kDisconnect, kDisplayOff, kConnect}, false, true},
            {"display off, stop, display on, start", {kDisplayOff, kStop, kDisplayOn, kStart}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        for (Event event : c.events) Apply(event);
        EXPECT_EQ(c.stopped, app->IsWallpaperStopped());
        EXPECT_EQ(c.paused, app->IsWallpaperPaused());
        EXPECT_EQ(c.paused, app->IsDrawingPaused());
        EXPECT_EQ(c.stopped, sound.IsMuted()) << "the sounds as the user left them";
        EXPECT_EQ(c.stopped, track->IsMuted()) << "the music as the user left it";
        EXPECT_EQ(c.paused, player->IsPaused()) << "the pause holds the music";
        // Back to running and not paused for the next sequence.
        for (Event event : {kUnlock, kConnect, kMains, kDisplayOn}) Apply(event);
        if (app->IsWallpaperStopped()) Apply(kStart);
        ASSERT_FALSE(sound.IsMuted());
        ASSERT_FALSE(app->IsWallpaperPaused());
    }
}

TEST_F(WallpaperPauseRun, ScenesTimeStandsStillAndTheLogAndTipSayWhyOncePerChange)
{
    ManualGlobalClock manual(*app);
    auto& clock = manual.clock;
    CScreensaverAppTestAccess::WallpaperAppName(*app) = "Velmora 3D Animated Wallpaper";
    app->SetUpWallpaperPause();
    const TestSupport::LogCapture log;

    ManualClock::now = 10.0;
    clock.Update();
    Apply(kLock);
    EXPECT_EQ(std::string("Velmora 3D Animated Wallpaper\nPaused: the session is locked"),
            CScreensaverAppTestAccess::NotifyIcon(*app).szTip);
    EXPECT_EQ("Paused: the session is locked", app->GetPauseLine());
    PowerStatus(0, 0);

    Apply(kUnlock);
    EXPECT_EQ("Paused: the computer runs on battery", app->GetPauseLine()) << "the reason still holding";
    ManualClock::now = 70.0; // a minute paused
    PowerStatus(1, 0);
    EXPECT_EQ(std::string("Velmora 3D Animated Wallpaper"), CScreensaverAppTestAccess::NotifyIcon(*app).szTip);
    EXPECT_FALSE(log.Contains("Wallpaper resumed")) << "told with the first frame drawn again";
    EXPECT_TRUE(log.Contains("Wallpaper resume decided: the pause for \"the computer runs on battery\" is over"))
            << "told as decided, before the sound comes back\n" << log.Messages();
    ManualClock::now = 70.04;
    clock.Update();
    app->LogPendingResume(); // the next frame
    app->LogPendingResume();
    EXPECT_NEAR(10.04, clock.GetTime(), 1e-6) << "the paused minute does not move the scene";

    EXPECT_EQ(1u, log.Count("Wallpaper paused: ")) << log.Messages();
    EXPECT_TRUE(log.Contains("Wallpaper paused: the session is locked (0 frames drawn, scene time 10.00 s)"));
    EXPECT_EQ(1u, log.Count("Wallpaper resumed")) << log.Messages();
    EXPECT_TRUE(log.Contains("Wallpaper resumed (0 frames drawn, scene time 10.04 s)"));
}

TEST_F(WallpaperPauseRun, AReasonSwitchedOffInTheSettingsNeverPauses)
{
    SetIntSetting("PauseOnBattery", 0);
    SetIntSetting("PauseWhenLocked", 0);
    app->SetUpWallpaperPause();
    for (Event event : {kBattery, kSaverOn, kLock, kDisconnect, kDisplayOff}) Apply(event);
    EXPECT_FALSE(app->IsWallpaperPaused());
    EXPECT_FALSE(app->IsWallpaperStopped());
}

// Each reason of the table comes about through what tells it on Windows, sent through the stand-ins (another
// program's window over the monitor, the power status, the session's and the display's notifications), pauses for
// itself and resumes when it ends. A reason given its row and texts but no detection fails here: no case of the
// table brings it about, or the one that should pauses for nothing.
TEST_F(WallpaperPauseRun, EveryReasonPausesWhenWhatTellsItComesAndResumesWhenItEnds)
{
    CFakeCoverDesktop coverDesktop;
    coverDesktop.Add(CFakeCoverDesktop::Shown(coverDesktop.monitor.seen)).visible = false;
    CWallpaperPauseWatch& watch = CScreensaverAppTestAccess::PauseWatch(*app);
    watch.UseCoverDesktop(coverDesktop);
    app->SetUpWallpaperPause();
    ASSERT_FALSE(app->IsWallpaperPaused());

    // The other program's window as it is shown, maximised or hidden: its window event, then the look a moment later.
    const auto program = [&](const RECT& rect, bool maximised, bool visible) {
        CoverWindowFacts& facts = coverDesktop.windows.front();
        facts.rect = rect;
        facts.maximised = maximised;
        facts.visible = visible;
        watch.OnWindowEvent(visible ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE, window->Window(), OBJID_WINDOW,
                CHILDID_SELF);
        Send(WM_TIMER, CWallpaperPauseWatch::kCoverSoonTimerId);
    };
    // The power source as its own power setting tells it, with the status the platform then answers.
    const auto powerSource = [&](BYTE acLine) {
        platform.acLineStatus = acLine;
        platform.systemStatusFlag = 0;
        SendDisplayState(GUID_ACDC_POWER_SOURCE, acLine == 1 ? 0 : 1);
    };
    const auto saverSetting = [&](BYTE on) {
        platform.acLineStatus = 1;
        platform.systemStatusFlag = on;
        SendDisplayState(kPowerSavingStatus, on);
    };
    const RECT whole = coverDesktop.monitor.seen;
    const RECT aboveTheTaskbar = {0, 0, whole.right, whole.bottom - 80};
    // One row for each way the platform tells a reason: every notification that starts it, and every one that ends
    // it, is sent by a row of its own (a detection dropped for one of them leaves that row unpaused or paused).
    const struct {
        CWallpaperPause::Reason reason;
        const char* what;
        std::function<void()> comes, ends;
    } cases[] = {
            {CWallpaperPause::kCovered, "a window over the whole monitor, shown then hidden",
                    [&] { program(whole, false, true); }, [&] { program(whole, false, false); }},
            {CWallpaperPause::kMaximised, "a maximised window, shown then hidden",
                    [&] { program(aboveTheTaskbar, true, true); }, [&] { program(aboveTheTaskbar, true, false); }},
            {CWallpaperPause::kOnBattery, "the power status: battery, then mains", [&] { Apply(kBattery); },
                    [&] { Apply(kMains); }},
            {CWallpaperPause::kOnBattery, "the power status: battery saver on, then off", [&] { Apply(kSaverOn); },
                    [&] { Apply(kMains); }},
            {CWallpaperPause::kOnBattery, "the power source's setting: battery, then mains", [&] { powerSource(0); },
                    [&] { powerSource(1); }},
            {CWallpaperPause::kOnBattery, "the battery saver's setting: on, then off", [&] { saverSetting(1); },
                    [&] { saverSetting(0); }},
            {CWallpaperPause::kSessionLocked, "WTS_SESSION_LOCK, then WTS_SESSION_UNLOCK", [&] { Apply(kLock); },
                    [&] { Apply(kUnlock); }},
            {CWallpaperPause::kSessionDisconnected, "WTS_CONSOLE_DISCONNECT, then WTS_CONSOLE_CONNECT",
                    [&] { Apply(kDisconnect); }, [&] { Apply(kConnect); }},
            {CWallpaperPause::kSessionDisconnected, "WTS_REMOTE_DISCONNECT, then WTS_REMOTE_CONNECT",
                    [&] { Apply(kRemoteDisconnect); }, [&] { Apply(kRemoteConnect); }},
            {CWallpaperPause::kDisplayOff, "the console display state: off, then on", [&] { Apply(kDisplayOff); },
                    [&] { Apply(kDisplayOn); }},
            {CWallpaperPause::kDisplayOff, "the monitor power notification: off, then on",
                    [&] { SendDisplayState(GUID_MONITOR_POWER_ON, 0); },
                    [&] { SendDisplayState(GUID_MONITOR_POWER_ON, 1); }},
    };
    for (const CWallpaperPause::ReasonRow& row : CWallpaperPause::Reasons()) {
        SCOPED_TRACE(row.text);
        const bool told = std::any_of(
                std::begin(cases), std::end(cases), [&](const auto& each) { return each.reason == row.reason; });
        if (!told) ADD_FAILURE() << "nothing the platform tells brings this reason about";
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.comes();
        EXPECT_TRUE(app->IsWallpaperPaused());
        EXPECT_EQ(std::string("Paused: ") + CWallpaperPause::RowOf(c.reason).text, app->GetPauseLine());
        c.ends();
        EXPECT_FALSE(app->IsWallpaperPaused());
    }
}

TEST_F(WallpaperPauseRun, TheMonitorPowerNotificationPausesInsteadOfStopping)
{
    // The framework's own monitor notification used to clear the running state, so a display that woke up
    // restarted a wallpaper the user had stopped.
    app->SetUpWallpaperPause();
    SendDisplayState(GUID_MONITOR_POWER_ON, 0);
    EXPECT_TRUE(app->IsWallpaperPaused());
    EXPECT_FALSE(app->IsWallpaperStopped());
    Apply(kStop);
    SendDisplayState(GUID_MONITOR_POWER_ON, 1);
    EXPECT_FALSE(app->IsWallpaperPaused());
    EXPECT_TRUE(app->IsWallpaperStopped()) << "the user's stop stands";
}

TEST_F(WallpaperPauseRun, ASwitchSavedInTheSettingsAppliesWhileItRuns)
{
    const CUnplayedMusic music(*app, "wallpaper-pause-switch-music");
    SaveSetting("PauseWhenLocked", 1); // the key the module writes, there before the start
    app->SetUpWallpaperPause();
    Apply(kLock);
    ASSERT_TRUE(app->IsWallpaperPaused());

    SaveSetting("PauseWhenLocked", 0);
    Tick();
    EXPECT_FALSE(app->IsWallpaperPaused()) << "switched off while it holds";
    EXPECT_FALSE(music.Player()->IsPaused()) << "the music goes on";
    EXPECT_EQ("", app->GetPauseLine());

    SaveSetting("PauseWhenLocked", 1);
    Tick();
    EXPECT_TRUE(app->IsWallpaperPaused()) << "switched on again: the session is still locked";
    Apply(kUnlock);
    EXPECT_FALSE(app->IsWallpaperPaused());

    // On battery with its switch off, then switched on: it pauses at once, without a power notification.
    SaveSetting("PauseOnBattery", 0);
    Tick();
    PowerStatus(0, 0);
    EXPECT_FALSE(app->IsWallpaperPaused());
    SaveSetting("PauseOnBattery", 1);
    Tick();
    EXPECT_TRUE(app->IsWallpaperPaused());
    EXPECT_EQ("Paused: the computer runs on battery", app->GetPauseLine());

    Tick();
    EXPECT_TRUE(app->IsWallpaperPaused()) << "a tick without a change keeps it";
}

// Every setting the contract marks live is taken at once by the running wallpaper: a row marked live that no part
// of the run owns would wait for the next start, whatever the settings dialog promises.
TEST_F(WallpaperPauseRun, EveryLiveSettingHasAnOwnerInTheRunningWallpaper)
{
    app->SetUpWallpaperPause();
    size_t live = 0;
    for (const IntSetting* row : kAllIntSettings) live += row->live ? 1 : 0;
    EXPECT_LT(0u, live) << "the contract marks no setting live";
    for (const IntSetting* row : CScreensaverAppTestAccess::LiveSettings(*app).Unowned())
        ADD_FAILURE() << row->name << " is live, but nothing in the running wallpaper takes it";
    app->EndWallpaperPause();
    EXPECT_EQ(live, CScreensaverAppTestAccess::LiveSettings(*app).Unowned().size()) << "the pause gave its rows up";
}

// Paused, the run sleeps until a message or a wake handle, with no one-second tick: a switch saved in the settings
// and a newer instance's request each wake it, and what the wait took from their events is acted on at once.
TEST_F(WallpaperPauseRun, WhilePausedASavedSwitchOrANewerInstanceWakesTheRunAndActsAtOnce)
{
    SaveSetting("PauseWhenLocked", 1);
    HANDLE instance = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    CScreensaverAppTestAccess::InstanceEvent(*app) = instance; // closed by the run's clean-up
    app->SetUpWallpaperPause();
    Apply(kLock);
    ASSERT_TRUE(app->IsWallpaperPaused());
    // The paused loop's wait, without the waiting: true when a handle woke it.
    const auto wakes = [&] {
        HANDLE handles[MAXIMUM_WAIT_OBJECTS] = {};
        const DWORD count = app->GetPausedWakeHandles(handles);
        const DWORD woken = count ? WaitForMultipleObjects(count, handles, FALSE, 0) : WAIT_TIMEOUT;
        if (woken >= count) return false;
        app->OnPausedWake(handles[woken]);
        return true;
    };
    EXPECT_FALSE(wakes()) << "nothing to wake for";

    SaveSetting("PauseWhenLocked", 0);
    ASSERT_TRUE(wakes());
    EXPECT_FALSE(app->IsWallpaperPaused()) << "switched off while paused";
    SaveSetting("PauseWhenLocked", 1);
    ASSERT_TRUE(wakes());
    EXPECT_TRUE(app->IsWallpaperPaused()) << "switched on again: the session is still locked";
    EXPECT_FALSE(window->TakePostedClose());

    SetEvent(instance);
    ASSERT_TRUE(wakes());
    EXPECT_TRUE(window->TakePostedClose()) << "the newer instance takes over";
    EXPECT_FALSE(wakes()) << "each signal acted on once";
}

TEST_F(WallpaperPauseRun, TheSceneGoesOnFromItsExactTimeAfterAPause)
{
    ManualGlobalClock manual(*app);
    auto& clock = manual.clock;
    app->SetUpWallpaperPause();

    // A day and more of scene time, where a float's steps are 8 ms apart.
    ManualClock::now += 100000.0123;
    clock.Update();
    const double before = clock.GetTime();
    Apply(kLock);
    ManualClock::now += 600.0;
    Apply(kUnlock);
    ManualClock::now += 0.04;
    clock.Update();
    EXPECT_NEAR(before + 0.04, clock.GetTime(), 1e-6) << "the scene went on where it stopped";
}

// The battery saver switched on or off is told by its own power setting, with no power status change.
TEST_F(WallpaperPauseRun, TheBatterySaversOwnNotificationPausesAndResumesAtOnce)
{
    app->SetUpWallpaperPause();
    for (const DWORD saver : {1u, 0u}) {
        platform.systemStatusFlag = static_cast<BYTE>(saver);
        SendDisplayState(kPowerSavingStatus, saver);
        EXPECT_EQ(saver == 1, app->IsWallpaperPaused()) << "battery saver " << saver;
    }
}

// The lock, disconnect, display-off and battery reasons rest on the system's notifications, which Wine never sends:
// the run asks for them for its main window through the platform when its pause is set up, and gives each back once
// when the run ends.
TEST_F(WallpaperPauseRun, RegistersForTheSessionAndPowerNotificationsAndGivesThemBackAtTheEnd)
{
    app->SetUpWallpaperPause();
    const HWND main = window->Window();
    EXPECT_EQ(std::vector<HWND>({main}), platform.sessionRegistrations);
    ASSERT_EQ(3u, platform.powerSettingRegistrations.size());
    std::vector<HPOWERNOTIFY> handles;
    for (const GUID& setting : {GUID_CONSOLE_DISPLAY_STATE, GUID_ACDC_POWER_SOURCE, kPowerSavingStatus}) {
        SCOPED_TRACE(setting == GUID_ACDC_POWER_SOURCE ? "the power source"
                        : setting == kPowerSavingStatus ? "the battery saver"
                                                        : "the display's state");
        const auto registration = std::find_if(platform.powerSettingRegistrations.begin(),
                platform.powerSettingRegistrations.end(), [&](const auto& r) { return r.setting == setting; });
        ASSERT_NE(platform.powerSettingRegistrations.end(), registration);
        EXPECT_EQ(main, registration->window);
        handles.push_back(registration->handle);
    }
    EXPECT_TRUE(platform.sessionUnregistrations.empty());
    EXPECT_TRUE(platform.unregisteredHandles.empty());

    app->EndWallpaperRun(); // what the end of Run does
    EXPECT_EQ(std::vector<HWND>({main}), platform.sessionUnregistrations);
    std::vector<HPOWERNOTIFY> given = platform.unregisteredHandles;
    std::sort(given.begin(), given.end());
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(handles, given);
    app->EndWallpaperPause();
    EXPECT_EQ(1u, platform.sessionUnregistrations.size()) << "nothing given back twice";
    EXPECT_EQ(3u, platform.unregisteredHandles.size()) << "nothing given back twice";
}

// A session locked before the run starts sends no lock notification: the run reads the lock at its start, and its
// tick sees the unlock that no notification told.
TEST_F(WallpaperPauseRun, ASessionLockedAtTheStartPausesUntilItIsUnlocked)
{
    platform.sessionLocked = true;
    app->SetUpWallpaperPause();
    EXPECT_TRUE(app->IsWallpaperPaused());
    EXPECT_EQ("Paused: the session is locked", app->GetPauseLine());
    Tick();
    EXPECT_TRUE(app->IsWallpaperPaused()) << "still locked at the tick";
    platform.sessionLocked = false;
    Tick();
    EXPECT_FALSE(app->IsWallpaperPaused());
    EXPECT_EQ("", app->GetPauseLine());
}

// The run's frame rate is the frames drawn over the time spent drawing them: a minute paused between two spans of
// ten frames a second leaves it at ten.
TEST_F(WallpaperPauseRun, AverageFpsCountsTheFramesDrawnOverTheTimeNotPaused)
{
    Initialise();
    StandInClock realTime;
    CTimer*& appTimer = CD3DApplicationTestAccess::AppTimer(*app);
    CTimer* const realAppTimer = appTimer;
    appTimer = &realTime;
    app->SetUpWallpaperPause();
    // The rate's start is the scene's local time at the first frame: the real-time clock starts there too. Each
    // frame moves both on by a tenth of a second, as the framework's frame does.
    realTime.now = CScreensaverAppTestAccess::LocalTimer(*app).GetTime();
    CTimer* sceneTime = CD3DApplicationTestAccess::GlobalTimer(*app);
    const auto drawFrames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            CD3DApplicationTestAccess::Fps(*app) = 10.0f;
            app->Render();
            sceneTime->SetTime(static_cast<float>(sceneTime->GetTime() + 0.1));
            realTime.now += 0.1;
        }
    };
    drawFrames(20);
    Apply(kLock);
    realTime.now += 60.0;
    Apply(kUnlock);
    drawFrames(20);

    const TestSupport::LogCapture log;
    app->DeleteDeviceObjects();
    appTimer = realAppTimer;
    const size_t at = log.Text().find("Average FPS: ");
    ASSERT_NE(std::string::npos, at) << log.Text();
    EXPECT_NEAR(10.0, std::atof(log.Text().c_str() + at + 13), 0.2) << log.Text();
}

// Another program's full-screen window behind 70 small ones, hidden with no event: Wine sends these hooks creation
// events alone, and Windows may drop one. The tick looks at the cover whatever events came, each time at the
// window that decided it alone, so the wallpaper resumes within 2 s and a paused tick stays cheap.
TEST_F(WallpaperPauseRun, ACoverGoneWithoutAnEventResumesAtTheNextTick)
{
    CFakeCoverDesktop coverDesktop;
    coverDesktop.AddSmallWindows(70);
    coverDesktop.Add(CFakeCoverDesktop::Shown(coverDesktop.monitor.seen));
    CWallpaperPauseWatch& watch = CScreensaverAppTestAccess::PauseWatch(*app);
    watch.UseCoverDesktop(coverDesktop);
    app->SetUpWallpaperPause();
    ASSERT_EQ("Paused: a full-screen program is running", app->GetPauseLine());

    watch.OnWindowEvent(EVENT_OBJECT_CREATE, window->Window(), OBJID_WINDOW, CHILDID_SELF);
    EXPECT_GT(watch.TickMs(), 0u);
    EXPECT_LE(watch.TickMs(), 1500u) << "a tick, its look and the first frame within 2 s";
    const size_t asked = coverDesktop.questions;
    Tick();
    EXPECT_TRUE(app->IsWallpaperPaused());
    EXPECT_EQ(1u, coverDesktop.questions - asked) << "paused, the tick asks about the deciding window alone";

    coverDesktop.windows.back().visible = false;
    Tick(); // at once after the last: a tick never waits for a fallback's time
    EXPECT_FALSE(app->IsWallpaperPaused());
    EXPECT_EQ("", app->GetPauseLine());
}

// The screen grown under a cover sized for the smaller mode: the wallpaper's window, a child of the shell's layer,
// may never get WM_DISPLAYCHANGE, so the paused tick reads the monitors' rectangles itself and resumes once the cover
// no longer hides the larger monitor (44 % of it in view here), without a message or a window event.
TEST_F(WallpaperPauseRun, AScreenGrownWithoutAMessageResumesAtTheNextPausedTick)
{
    CFakeCoverDesktop coverDesktop;
    const RECT smaller = {0, 0, 1440, 810};
    coverDesktop.monitor = {smaller, smaller};
    coverDesktop.Add(CFakeCoverDesktop::Shown(smaller));
    CScreensaverAppTestAccess::PauseWatch(*app).UseCoverDesktop(coverDesktop);
    app->SetUpWallpaperPause();
    ASSERT_EQ("Paused: a full-screen program is running", app->GetPauseLine());
    Tick();
    ASSERT_TRUE(app->IsWallpaperPaused()) << "the same screen";

    const RECT larger = {0, 0, 1920, 1080};
    coverDesktop.monitor = {larger, larger};
    Tick();
    EXPECT_FALSE(app->IsWallpaperPaused()) << "the cover hides 56 % of the grown screen";
    EXPECT_EQ("", app->GetPauseLine());
}

// The sound device's release at a pause and its reopening at a resume take a while (0.3 s each here): the tick's new
// period is set as the change is decided, before what it does, so that a cover gone meanwhile is seen within one
// period of the pause.
TEST_F(WallpaperPauseRun, TheTicksPeriodCountsFromTheDecision)
{
    CFakeCoverDesktop coverDesktop;
    coverDesktop.Add(CFakeCoverDesktop::Shown(coverDesktop.monitor.seen)).visible = false;
    CSettingsTree settings;
    CWallpaperPauseWatch watch;
    watch.UseCoverDesktop(coverDesktop);
    std::vector<UINT> periodsDuringEffects;
    CWallpaperPauseWatch::Services services = WatchServices(settings);
    services.effects.paused = [&](CWallpaperPause::Reason) { periodsDuringEffects.push_back(watch.TickMs()); };
    services.effects.resumeSound = [&] { periodsDuringEffects.push_back(watch.TickMs()); };
    watch.SetUp(services);
    ASSERT_FALSE(watch.IsPaused());

    coverDesktop.windows.back().visible = true;
    watch.OnMessage(WM_TIMER, CWallpaperPauseWatch::kTickTimerId, 0);
    ASSERT_TRUE(watch.IsPaused());
    coverDesktop.windows.back().visible = false;
    watch.OnMessage(WM_TIMER, CWallpaperPauseWatch::kTickTimerId, 0);
    ASSERT_FALSE(watch.IsPaused());
    EXPECT_EQ((std::vector<UINT>{CWallpaperPauseWatch::kPausedTickMs, CWallpaperPauseWatch::kRunningTickMs}),
            periodsDuringEffects);
    watch.End();
}

// A switch turned back on while its reason no longer holds: the reason was cleared when it was switched off, and
// it is looked at before the switch applies, so the wallpaper never pauses for a moment (the sound device closed
// and opened again for nothing).
TEST_F(WallpaperPauseRun, ASwitchTurnedOnWithNothingToPauseForNeverPauses)
{
    const CUnplayedMusic music(*app, "wallpaper-pause-switch-on-music");
    CFakeCoverDesktop coverDesktop;
    coverDesktop.Add(CFakeCoverDesktop::Shown(coverDesktop.monitor.seen)).visible = false;
    CScreensaverAppTestAccess::PauseWatch(*app).UseCoverDesktop(coverDesktop);
    SaveSetting("PauseWhenCovered", 1);
    SaveSetting("PauseOnBattery", 1);
    app->SetUpWallpaperPause();
    const TestSupport::LogCapture log;
    const struct {
        const char* reason;
        const char* setting;
        std::function<void(bool)> hold;
    } cases[] = {
            {"the cover", "PauseWhenCovered", [&](bool holds) { coverDesktop.windows[0].visible = holds; }},
            {"the battery", "PauseOnBattery", [&](bool holds) { PowerStatus(holds ? 0 : 1, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        c.hold(true);
        Tick();
        ASSERT_TRUE(app->IsWallpaperPaused());
        const size_t pauses = log.Count("Wallpaper paused");
        SaveSetting(c.setting, 0);
        Tick();
        EXPECT_FALSE(app->IsWallpaperPaused());
        c.hold(false);
        Tick();
        SaveSetting(c.setting, 1);
        Tick();
        EXPECT_FALSE(app->IsWallpaperPaused());
        EXPECT_EQ(pauses, log.Count("Wallpaper paused")) << log.Messages();
        EXPECT_FALSE(music.Player()->IsPaused());
    }
}

// A wallpaper started at log-on on battery finishes loading and leaves a still picture of the woodland, not the
// loading screen, then pauses: the framework's loop draws one frame of the scene and then holds.
TEST_F(WallpaperPauseRun, AStartOnBatteryShowsAFrameOfTheSceneThenPauses)
{
    platform.acLineStatus = 0;
    Initialise(); // the loading, then the pause's set-up
    ASSERT_TRUE(app->IsWallpaperPaused());
    EXPECT_EQ("Paused: the computer runs on battery", app->GetPauseLine());
    CD3DApplicationTestAccess::Ready(*app) = true;
    int passes = 0;
    app->eachIdlePass = [&] {
        if (app->IsDrawingPaused() || ++passes > 200) PostQuitMessage(0);
    };
    app->CD3DApplication::Run();
    app->eachIdlePass = nullptr;
    EXPECT_EQ(1, app->scenesRendered) << "one frame of the scene";
    EXPECT_TRUE(app->IsDrawingPaused()) << "then paused";
}

// A sleep while drawing: the system's suspend notification, an hour asleep, the loop running a while before the
// wake's notification comes (as it does on Windows), then the wake. Nothing is drawn between the suspend and the
// wake's word (a frame there would take the hour as its step), and the scene goes on from where it stood. Either
// wake notification ends it; the framework's own resume call still comes with the user's.
TEST_F(WallpaperPauseRun, ASleepWhileDrawingNeitherMovesTheSceneNorDrawsBeforeTheWake)
{
    CTimer& clock = DrawOnTheMachinesClocks();
    for (const WPARAM wake : {static_cast<WPARAM>(PBT_APMRESUMEAUTOMATIC), static_cast<WPARAM>(PBT_APMRESUMESUSPEND)}) {
        SCOPED_TRACE(wake == PBT_APMRESUMEAUTOMATIC ? "PBT_APMRESUMEAUTOMATIC" : "PBT_APMRESUMESUSPEND");
        ManualClock::now += 0.04;
        ASSERT_LE(1, RunLoop(true)) << "drawing before the sleep";
        const double before = clock.GetTime();

        Send(WM_POWERBROADCAST, PBT_APMSUSPEND);
        ManualClock::now += 3600.0;
        EXPECT_EQ(0, RunLoop(false)) << "a frame drawn before the wake's word";
        Send(WM_POWERBROADCAST, wake);
        ManualClock::now += 0.04;
        ASSERT_LE(1, RunLoop(true)) << "drawing again after the wake";
        EXPECT_NEAR(before + 0.04, clock.GetTime(), 1e-6) << "the hour asleep moved the scene";
    }
}

// A wake whose suspend went unheard: a resume told alone, or one told after a suspend sent (with the system's 2-s
// bound) while a frame held the drawing thread past it, a send Wine then never delivers. The wake still keeps the hour
// asleep out of the scene, which goes on from its last frame.
TEST_F(WallpaperPauseRun, AWakeWhoseSuspendWentUnheardKeepsTheTimeAsleepOutOfTheScene)
{
    CTimer& clock = DrawOnTheMachinesClocks();
    const HWND hWnd = window->Window();
    for (const bool suspendWhileHeld : {false, true}) {
        SCOPED_TRACE(suspendWhileHeld ? "a suspend sent while a frame held the thread" : "a resume told alone");
        const TestSupport::LogCapture log;
        const double start = clock.GetTime();
        bool held = false;
        bool suspendTimedOut = false;
        std::thread waker;
        if (suspendWhileHeld) {
            app->duringScene = [&] {
                if (held) return;
                held = true;
                // The system's sender gives up on the suspend after 2 s; the machine then sleeps an hour and, awake,
                // sends the resume, which waits for this frame to end.
                std::thread([&] {
                    DWORD_PTR answer = 0;
                    suspendTimedOut
                            = !SendMessageTimeoutA(hWnd, WM_POWERBROADCAST, PBT_APMSUSPEND, 0, SMTO_NORMAL, 2000, &answer);
                }).join();
                ManualClock::now += 3600.0;
                waker = std::thread([&] {
                    DWORD_PTR answer = 0;
                    SendMessageTimeoutA(hWnd, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, SMTO_NORMAL, 60000, &answer);
                });
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 60000, QS_SENDMESSAGE);
            };
        }
        ManualClock::now += 0.04;
        const int drawn = RunLoop(true);
        app->duringScene = nullptr;
        if (waker.joinable()) waker.join();
        ASSERT_LE(1, drawn) << "drawing before the sleep";
        EXPECT_EQ(suspendWhileHeld, suspendTimedOut);
        if (!suspendWhileHeld) {
            ManualClock::now += 3600.0; // asleep, the process standing still
            Send(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC);
        }
        ManualClock::now += 0.04;
        ASSERT_LE(1, RunLoop(true)) << "drawing after the wake";
        EXPECT_NEAR(start + 0.08, clock.GetTime(), 1e-6) << "the hour asleep moved the scene";
        EXPECT_TRUE(log.Contains("PM: the system woke (PBT_APMRESUMEAUTOMATIC)")) << log.Messages();
        EXPECT_FALSE(log.Contains("PM: no frame for ")) << "the wake said it already\n" << log.Messages();
    }
}

// Time the machine stood still is never scene time, whatever order its messages come in, or none: a gap between two
// frames drawn while drawing went on that is longer than any frame (5 s: five times the longest interval the frame-rate
// limiter allows) goes on from the last frame, as a heard sleep does, and a resume told after the first frame drawn
// again moves nothing. A gap the length of a frame the limiter allows, or of a slow frame, counts as it passed.
TEST_F(WallpaperPauseRun, TimeTheMachineStoodStillIsNeverSceneTimeWhateverTheOrderOfItsMessages)
{
    CTimer& clock = DrawOnTheMachinesClocks();
    const struct {
        const char* what;
        double stoppedSeconds;
        bool resumeAfterAFrame;
        bool counts;
    } cases[] = {
            {"a 20-s sleep whose resume came after the first frame drawn again", 20.0, true, false},
            {"a 20-s stop nothing told of (a debugger, a paused virtual machine)", 20.0, false, false},
            {"an hour's sleep whose resume came after the first frame", 3600.0, true, false},
            {"a stop just past the bound", 5.1, false, false},
            {"a slow frame just within the bound", 4.9, false, true},
            {"the longest frame the limiter allows (CustomFPSLimit 1)", 1.0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ManualClock::now += 0.04;
        ASSERT_LE(1, RunLoop(true)) << "drawing before the stop";
        const double before = clock.GetTime();
        const TestSupport::LogCapture log;
        ManualClock::now += c.stoppedSeconds; // the machine stands still: both of its clocks move on
        ASSERT_LE(1, RunLoop(true)) << "drawing again";
        EXPECT_NEAR(before + (c.counts ? c.stoppedSeconds : 0.0), clock.GetTime(), 1e-6);
        EXPECT_EQ(!c.counts, log.Contains("PM: no frame for ")) << log.Messages();
        if (c.resumeAfterAFrame) {
            Send(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC);
            ManualClock::now += 0.04;
            ASSERT_LE(1, RunLoop(true)) << "drawing after the late resume";
            EXPECT_NEAR(before + 0.04, clock.GetTime(), 1e-6) << "the late resume moved the scene";
            EXPECT_TRUE(log.Contains("PM: the system woke (PBT_APMRESUMEAUTOMATIC)")) << log.Messages();
        }
    }
}

// A storm of resumes (a broadcast repeated 500 times) writes one wake line and, once a second has passed on the run's
// real clock, one line with the count of the others; every wake is still taken.
TEST_F(WallpaperPauseRun, AStormOfResumesWritesOneLineASecondAndCountsTheRest)
{
    DrawOnTheMachinesClocks();
    ManualClock::now += 0.04;
    ASSERT_LE(1, RunLoop(true));
    const TestSupport::LogCapture log;
    for (int wake = 0; wake < 500; ++wake)
        Send(WM_POWERBROADCAST, wake % 2 ? PBT_APMRESUMESUSPEND : PBT_APMRESUMEAUTOMATIC);
    EXPECT_EQ(1u, log.Count("PM: the system woke")) << log.Messages();
    RunLoop(false);
    EXPECT_FALSE(log.Contains("more times")) << "the count said before the second was over\n" << log.Messages();
    ManualClock::now += 1.0;
    RunLoop(false);
    const std::string count
            = "PM: the system told of its wake 499 more times within a second of the last line: each taken";
    EXPECT_TRUE(log.Contains(count)) << log.Messages();
    EXPECT_EQ(1u, log.Count("more times")) << log.Messages();
    EXPECT_EQ(1u, log.Count("PM: the system woke")) << log.Messages();
}

// Reopening the sound device and remaking every buffer takes a while at each resume: the scene's clock is re-based
// after it, so the first frame after a resume goes on by one frame's step.
TEST_F(WallpaperPauseRun, TheSceneClockIsRebasedOnceTheSoundIsBack)
{
    CGlobalRealTimer<ManualClock> clock;
    CSettingsTree settings;
    CWallpaperPauseWatch watch;
    CWallpaperPauseWatch::Services services = WatchServices(settings);
    services.effects.resumeSound = [] { ManualClock::now += 0.3; };
    services.effects.rebaseSceneClock = [&] { clock.Rebase(); };
    watch.SetUp(services);

    ManualClock::now += 5.0;
    clock.Update();
    const double before = clock.GetTime();
    watch.OnMessage(WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    ASSERT_TRUE(watch.IsPaused());
    ManualClock::now += 60.0;
    watch.OnMessage(WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    ASSERT_FALSE(watch.IsPaused());
    ManualClock::now += 0.04;
    clock.Update();
    EXPECT_NEAR(before + 0.04, clock.GetTime(), 1e-6);
}

// A full-screen window that blinks (shown 0.7 s, hidden 1.2 s, 27 times: a flashing notification, a launcher shown for
// a moment) pauses and resumes the wallpaper at each blink; the sound device stays open through them and rests only
// in a pause that lasts. The rest's timer is sent at every tenth of a second, as if it came early each time: the
// application's real-time clock decides.
TEST_F(WallpaperPauseRun, AWindowBlinking27TimesOpensTheSoundDeviceAtMostTwice)
{
    TestSupport::AudioSink::Install();
    if (FAILED(InitDirectSound(window->Window()))) {
        ReleaseDirectSound();
        SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    }
    StandInClock realTime;
    CTimer*& appTimer = CD3DApplicationTestAccess::AppTimer(*app);
    CTimer* const realAppTimer = appTimer;
    appTimer = &realTime;
    CFakeCoverDesktop coverDesktop;
    coverDesktop.Add(CFakeCoverDesktop::Shown(coverDesktop.monitor.seen)).visible = false;
    CScreensaverAppTestAccess::PauseWatch(*app).UseCoverDesktop(coverDesktop);
    app->SetUpWallpaperPause();
    const TestSupport::LogCapture log;
    const auto cover = [&](bool shown, double seconds) {
        coverDesktop.windows[0].visible = shown;
        Tick();
        for (int tenth = 0; tenth < static_cast<int>(seconds * 10.0 + 0.5); ++tenth) {
            realTime.now += 0.1;
            Send(WM_TIMER, CSoundRestDelay::kTimerId);
        }
    };
    for (int blink = 0; blink < 27; ++blink) {
        SCOPED_TRACE(blink);
        cover(true, 0.7);
        ASSERT_TRUE(app->IsWallpaperPaused());
        cover(false, 1.2);
        ASSERT_FALSE(app->IsWallpaperPaused());
    }
    EXPECT_EQ(27u, log.Count("Wallpaper paused: ")) << log.Messages();
    EXPECT_EQ(0u, log.Count("DirectSound released while paused")) << log.Messages();

    // A pause that lasts: the device rests once the delay is over, and opens again at the resume.
    cover(true, CSoundRestDelay::kSeconds - 0.5);
    EXPECT_FALSE(IsDirectSoundResting()) << "resting before the delay";
    cover(true, 1.0);
    EXPECT_TRUE(IsDirectSoundResting());
    cover(false, 1.0);
    EXPECT_FALSE(IsDirectSoundResting());
    EXPECT_EQ(1u, log.Count("DirectSound released while paused")) << log.Messages();
    EXPECT_LE(log.Count("DirectSound opened again"), 2u) << log.Messages();

    app->EndWallpaperPause();
    ReleaseDirectSound();
    appTimer = realAppTimer;
}
