// The saved playlist at the start: read and walked on a worker under the start's deadline while the loading screen
// lives on. A walk that never returns gives the embedded track at the deadline and the run goes on to its frames; a
// key while it hangs ends the run at once; an honest playlist still gives its songs.
#include "App/VelmoraApp.h"
#include "ScreensaverAppTestAccess.h"
#include "ScreensaverTestApp.h"

#include "AudioSink.h"
#include "D3DApplicationTestAccess.h"
#include "FileSystemStandIn.h"
#include "LogCapture.h"
#include "RequiredDevices.h"
#include "ScratchFolder.h"

#include "Graphics/ResourceManager.h"
#include "Scene/Scene.h"
#include "Sound/MusicPlayer.h"
#include "Sound/MusicTrack.h"
#include "Sound/TrackOpening.h"
#include "Utils/StartDeadline.h"
#include "Utils/SystemUtils.h"
#include "Utils/Timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The woodland's application with a scene of nothing: these tests look at the start's music, not at its scene.
class PlaylistStartApp : public CVelmoraApp {
public:
    PlaylistStartApp() : CVelmoraApp(std::string()) { m_strAppName = "Velmora Playlist Start Test"; }
    HRESULT LoadScene() override
    {
        m_pMainScene = new Scene(nullptr);
        return S_OK;
    }
    void DrawLoadingExtras() override
    {
        if (duringLoadingFrame) duringLoadingFrame();
    }
    using CScreensaverApp::GetSettingsKey;

    std::function<void()> duringLoadingFrame;
};

class PlaylistAtTheStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestSupport::AudioSink::Install();
        window = std::make_unique<CAppWindow>(*app);
        if (!CD3DApplicationTestAccess::Device(*app)) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no Direct3D device";
        CScreensaverAppTestAccess::TuningControl(*app).LoadFromResource();
        app->SetDefaultSettings();
        CScreensaverAppTestAccess::Settings(*app).Get("DisableSound") = CSettingsValue(1);
        CScreensaverAppTestAccess::Settings(*app).Get("DisableMusic") = CSettingsValue(0);
        CScreensaverAppTestAccess::Settings(*app).Get("UsePlaylist") = CSettingsValue(1);
        ASSERT_TRUE(songs.Write("First.ogg", "OggS"));
        ASSERT_TRUE(songs.Write("Second.mp3", "ID3"));
        const std::string list = songs.File("First.ogg") + "\n" + songs.File("Second.mp3") + "\n";
        ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, app->GetSettingsKey().c_str(), "PlayList", list, true));
        // Seconds the deadline's clock reads: each loading frame while the walk runs moves it on by step.
        CStartDeadline::Instance().SetClock([this] { return now; });
        app->duringLoadingFrame = [this] {
            now += step;
            if (onFrame) onFrame();
        };
    }
    void TearDown() override
    {
        CStartDeadline::Instance().SetClock(nullptr);
        if (!app) return;
        DeleteRegistryValue(HKEY_LOCAL_MACHINE, app->GetSettingsKey().c_str(), "PlayList", true);
        app->DeleteDeviceObjects();
        IDirect3DDevice9* device = CD3DApplicationTestAccess::Device(*app);
        IDirect3D9* d3d = CD3DApplicationTestAccess::D3D(*app);
        CD3DApplicationTestAccess::Device(*app) = nullptr;
        CD3DApplicationTestAccess::D3D(*app) = nullptr;
        CResourceManager::Instance()->SetDevice(nullptr);
        app.reset();
        if (device) {
            EXPECT_EQ(0u, device->Release()) << "something still holds the device";
        }
        if (d3d) d3d->Release();
        window.reset();
        DeleteSettingsKey("Velmora Playlist Start Test");
    }

    // The start's one-time initialisation, as device creation runs it; false without a sound card.
    bool Start()
    {
        EXPECT_EQ(S_OK, app->InitDeviceObjects());
        return CScreensaverAppTestAccess::MusicReady(*app);
    }
    CMusicPlayer& Music() { return *CScreensaverAppTestAccess::MusicPlayer(*app); }
    std::vector<std::string> TrackNames()
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < Music().GetTrackCount(); ++i) names.push_back(Music().GetTrack(i)->GetName());
        return names;
    }

    std::unique_ptr<PlaylistStartApp> app = std::make_unique<PlaylistStartApp>();
    std::unique_ptr<CAppWindow> window;
    TestSupport::ScratchFolder songs {"playlist-at-the-start"};
    double now = 1000.0;
    double step = 0.0;
    std::function<void()> onFrame;
};

TEST_F(PlaylistAtTheStart, AnHonestPlaylistGivesItsSongs)
{
    TestSupport::FileSystemStandIn fileSystem(false);
    const TestSupport::LogCapture log;
    if (!Start()) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    ASSERT_EQ(std::vector<std::string>({songs.File("First.ogg"), songs.File("Second.mp3")}), TrackNames());
    EXPECT_EQ(CMusicTrack::kOggTrack, Music().GetTrack(0)->GetKind());
    EXPECT_EQ(CMusicTrack::kDirectShowTrack, Music().GetTrack(1)->GetKind());
    EXPECT_EQ(100u, Music().GetTrack(0)->GetMaxVolume()) << "the user's music plays at full range";
    EXPECT_FALSE(log.Contains("abandoned")) << log.Messages();
    // The first frame plays the first song: the walk's answers serve it, and nothing was asked on this thread.
    EXPECT_EQ(S_OK, app->FrameMove());
    EXPECT_TRUE(app->IsMusicStarted());
    EXPECT_EQ(std::vector<std::string>(), TestSupport::FileSystemStandIn::AskedOnDrawingThread());
}

// A value another program stored with a NUL inside a line is read whole: that line is refused by name, and the song
// after it plays.
TEST_F(PlaylistAtTheStart, AStoredLineHoldingANulIsRefusedAndTheSongAfterItPlays)
{
    const std::string list
            = songs.File("First.ogg") + "\n" + std::string("C\0:\0\\\0x\0", 8) + "\n" + songs.File("Second.mp3") + "\n";
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, app->GetSettingsKey().c_str(), "PlayList", list, true));
    TestSupport::FileSystemStandIn fileSystem(false);
    const TestSupport::LogCapture log;
    if (!Start()) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    EXPECT_EQ(std::vector<std::string>({songs.File("First.ogg"), songs.File("Second.mp3")}), TrackNames());
    EXPECT_TRUE(log.Contains("Playlist setting: \"C\\x00:\\x00\\\\x00x\\x00\" refused: no file name holds a control "
                             "character"))
            << log.Messages();
}

TEST_F(PlaylistAtTheStart, AWalkThatNeverReturnsGivesTheEmbeddedTrackAtTheDeadline)
{
    step = 4.0;
    TestSupport::FileSystemStandIn fileSystem(true);
    const TestSupport::LogCapture log;
    if (!Start()) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    EXPECT_EQ(std::vector<std::string>(), TestSupport::FileSystemStandIn::AskedOnDrawingThread()) << "the walk ran on the drawing thread";
    EXPECT_TRUE(log.Contains("Playlist setting abandoned: still loading at the start's deadline of 60 s; the "
                             "built-in one is used"))
            << log.Messages();
    // The loading screen lived on while the walk hung, and the wait ended at the deadline.
    EXPECT_GE(now, 1000.0 + CStartDeadline::DefaultSeconds);
    EXPECT_LE(now, 1000.0 + CStartDeadline::DefaultSeconds + 10.0);
    ASSERT_EQ(std::vector<std::string>({"ambrel2_f_ogg.ogg"}), TrackNames());
    EXPECT_EQ(20u, Music().GetTrack(0)->GetMaxVolume()) << "the embedded track at a fifth of the music volume";

    // The run goes on to its frames, and the first one starts the embedded track looping, as without a playlist.
    EXPECT_EQ(S_OK, app->FrameMove());
    EXPECT_TRUE(app->IsMusicStarted());
    EXPECT_EQ(0, Music().GetPlayingTrack());
    EXPECT_EQ(CMusicPlayer::kIdle, Music().GetState()) << "a looping play waits for no end";
}

TEST_F(PlaylistAtTheStart, AKeyWhileTheWalkHangsEndsTheRunAtOnce)
{
    // The clock stands still: only the key can end the wait.
    HWND hWnd = window->Window();
    bool sent = false;
    onFrame = [&] {
        if (!sent) PostMessageA(hWnd, WM_KEYDOWN, VK_SPACE, 0);
        sent = true;
    };
    TestSupport::FileSystemStandIn fileSystem(true);
    const TestSupport::LogCapture log;
    if (!Start()) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    EXPECT_TRUE(sent) << "the loading screen drew no frame while the walk ran";
    EXPECT_TRUE(log.Contains("Playlist setting abandoned: the run is ending; the built-in one is used"))
            << log.Messages();
    EXPECT_EQ(std::vector<std::string>({"ambrel2_f_ogg.ogg"}), TrackNames());
    EXPECT_TRUE(window->TakePostedClose()) << "the run does not end";
}

// The first song's storage answers its look only after 30 s: the frames go on at their pace meanwhile, a key is
// answered, and at the player's deadline the next song is tried; the late answer comes on its own thread.
TEST_F(PlaylistAtTheStart, ASongWhoseStorageAnswersLateHoldsNoFrame)
{
    const TestSupport::LogCapture log;
    {
        TestSupport::FileSystemStandIn storage(false);
        if (!Start()) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
        ASSERT_EQ(std::vector<std::string>({songs.File("First.ogg"), songs.File("Second.mp3")}), TrackNames());
        storage.Hold(songs.File("First.ogg"));
        HWND hWnd = window->Window();
        bool keyAnswered = false;
        // 30 s of frames at 0.1 s on the frames' own clock, each drawn (a key then ends the run).
        const double begin = GetGlobalTimer()->GetTime();
        for (int frame = 0; frame < 300; ++frame) {
            GetGlobalTimer()->SetTime(static_cast<float>(begin + 0.1 * frame));
            EXPECT_EQ(S_OK, app->FrameMove());
            CScreensaverAppTestAccess::FrameRendered(*app) = true;
            if (frame == 50) {
                EXPECT_EQ(CMusicPlayer::kWaitOpen, Music().GetState()) << "five seconds on, the song is still held";
                PostMessageA(hWnd, WM_KEYDOWN, VK_SPACE, 0);
                MSG msg;
                while (PeekMessageA(&msg, hWnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) DispatchMessageA(&msg);
                keyAnswered = window->TakePostedClose();
            }
            // The next song's open is quick but not instant: it is waited for without moving the clock.
            for (int i = 0; i < 10000000 && Music().GetPlayingTrack() == 1
                    && Music().GetState() == CMusicPlayer::kWaitOpen;
                    ++i) {
                SwitchToThread();
                Music().Update();
            }
        }
        EXPECT_TRUE(keyAnswered) << "a key while the song was held did not end the run";
        EXPECT_TRUE(log.Contains("Track \"" + songs.File("First.ogg") + "\" had not opened after 8 s (its storage "
                                 "answers slowly); skipped"))
                << log.Messages();
        EXPECT_TRUE(log.Contains("Track \"" + songs.File("Second.mp3") + "\" could not be opened as music; skipped"))
                << "the next song was tried: " << log.Messages();
        EXPECT_FALSE(Music().GetTrack(0)->HasOpenFailed()) << "a song still being opened is not given up for good";
        EXPECT_EQ(std::vector<std::string>(), TestSupport::FileSystemStandIn::AskedOnDrawingThread());
    }
    // The storage answers at last: the late open ends on its own thread.
    for (int i = 0; i < 10000000 && CTrackOpening::Running() > 0; ++i) SwitchToThread();
    EXPECT_EQ(0, CTrackOpening::Running());
}

} // namespace
