// The animated wallpaper started while a reason to pause holds (a laptop that logs on on battery), as the woodland's
// application meets it on a real device and DirectSound: the frame that stands on the desktop is the scene with the
// loading screen faded out, and once the reason ends the sound card hears the woodland. The scene's clock and the
// real-time clock are the test's; the frames are drawn by the framework's own loop.
#include "WoodlandAppOnDevice.h"

#include "AudioSink.h"
#include "FakeDesktop.h"
#include "FakeFrameworkPlatform.h"
#include "ScreensaverTestHelpers.h"
#include "StandInClocks.h"
#include "VelmoraAppTestAccess.h"

#include "Sound/DirectSoundDevice.h"
#include "Sound/MusicPlayer.h"
#include "Sound/SoundObject.h"
#include "Utils/SystemUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

const char kWallpaperAppName[] = "Velmora Wallpaper Start Test";
constexpr UINT kFrameWidth = 400;
constexpr UINT kFrameHeight = 300;
// The scene is one flat colour, a green no pixel of the loading screen (black, grey text and bar, the logo) has.
const TestSupport::Rgb kScene = {64, 140, 72};
// A bound on the loop's idle passes, not a timing: a second of sound takes a thousand or so.
constexpr int kPassBound = 50000;

using TestSupport::StandInRealTime;
using SceneHardwareClock = TestSupport::ManualHardwareClock;

// The woodland's application with a scene of one flat colour, run as the wallpaper.
class WallpaperApp : public CVelmoraApp {
public:
    WallpaperApp() : CVelmoraApp("/w") { m_strAppName = kWallpaperAppName; }
    HRESULT LoadScene() override
    {
        m_pMainScene = new Scene(nullptr);
        return S_OK;
    }
    void RenderScene() override
    {
        m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(kScene.r, kScene.g, kScene.b), 1.0f, 0);
    }
    // Each idle pass of the framework's main loop, before it decides whether to draw.
    void CheckExitEvent() override
    {
        CVelmoraApp::CheckExitEvent();
        if (eachIdlePass) eachIdlePass();
    }
    using CScreensaverApp::EndWallpaperRun;

    std::function<void()> eachIdlePass;
};

class WallpaperStartUnderPause : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestSupport::AudioSink::Install();
        const ::testing::AssertionResult made = device.Create(
                kFrameWidth, kFrameHeight, D3DCREATE_HARDWARE_VERTEXPROCESSING, true, D3DSWAPEFFECT_COPY);
        if (!made) SKIP_OR_FAIL_WITHOUT_DEVICE() << made.message();
    }
    void TearDown() override { EndApp(); }

    // The application on the test's device as the wallpaper, its power status answered by the stand-in platform,
    // the scene's clock and the real-time clock the test's.
    void MakeApp(bool sounds, bool music)
    {
        app = std::make_unique<WallpaperApp>();
        TestSupport::SetUpWoodlandApp(*app, device, kFrameWidth, kFrameHeight);
        // The back buffer's size, as the framework reads it once the device is made: the splash's fade covers it.
        IDirect3DSurface9* backBuffer = nullptr;
        ASSERT_EQ(D3D_OK, device.Device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer));
        backBuffer->GetDesc(&CD3DApplicationTestAccess::BackBufferDesc(*app));
        backBuffer->Release();
        DeleteSettingsKey(kWallpaperAppName);
        CD3DApplicationTestAccess::SetDesktopPlatform(*app, &desktop);
        CD3DApplicationTestAccess::SetPlatform(*app, &platform);
        CD3DApplicationTestAccess::SetPowerPlatform(*app, &platform);
        CD3DApplicationTestAccess::WallpaperActive(*app) = true;
        CD3DApplicationTestAccess::Active(*app) = true;
        CSettingsTree& settings = CScreensaverAppTestAccess::Settings(*app);
        settings.Get("DisableSound") = CSettingsValue(sounds ? 0 : 1);
        settings.Get("DisableMusic") = CSettingsValue(music ? 0 : 1);
        settings.Get("UsePlaylist") = CSettingsValue(0);
        settings.Get("SoundsInWallpaper") = CSettingsValue(1);
        settings.Get("MusicInWallpaper") = CSettingsValue(1);
        sceneClock = std::make_unique<CGlobalRealTimer<SceneHardwareClock>>();
        ownSceneClock = std::exchange(CD3DApplicationTestAccess::GlobalTimer(*app), sceneClock.get());
        CScreensaverAppTestAccess::LocalTimer(*app) = CLocalTimer(1.0f, 0.0f, sceneClock.get());
        realTime.now = 1000.0;
        ownRealTime = std::exchange(CD3DApplicationTestAccess::AppTimer(*app), &realTime);
    }

    void EndApp()
    {
        if (!app) return;
        app->EndWallpaperRun();
        // The application's own clocks back, which it deletes.
        CD3DApplicationTestAccess::GlobalTimer(*app) = ownSceneClock;
        CD3DApplicationTestAccess::AppTimer(*app) = ownRealTime;
        std::unique_ptr<CVelmoraApp> owned = std::move(app);
        TestSupport::DeleteWoodlandApp(owned);
        DeleteSettingsKey(kWallpaperAppName);
    }

    // The loading screen and the start, as device creation runs them, then the framework's loop until the
    // condition holds: each idle pass moves the scene's clock on by a tenth of a second.
    void Start()
    {
        ASSERT_EQ(S_OK, app->InitDeviceObjects());
        CD3DApplicationTestAccess::Ready(*app) = true;
    }
    void RunUntil(const std::function<bool()>& done)
    {
        int passes = 0;
        app->eachIdlePass = [&] {
            SceneHardwareClock::now += 0.1;
            if (done() || ++passes > kPassBound) PostQuitMessage(0);
        };
        app->CD3DApplication::Run();
        app->eachIdlePass = nullptr;
        ASSERT_LE(passes, kPassBound) << "the loop never got there";
    }

    void PowerStatus(BYTE acLine)
    {
        platform.acLineStatus = acLine;
        app->MsgProc(device.Window(), WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0);
    }

    TestSupport::RealDevice device;
    std::unique_ptr<WallpaperApp> app;
    CFakeDesktop desktop;
    FakeFrameworkPlatform platform;
    std::unique_ptr<CGlobalRealTimer<SceneHardwareClock>> sceneClock;
    StandInRealTime realTime;
    CTimer* ownSceneClock = nullptr;
    CTimer* ownRealTime = nullptr;
};

} // namespace

// The frame that stands is read from the back buffer, which the copying swap keeps after its present (the front
// buffer reads black here).
TEST_F(WallpaperStartUnderPause, OnBatteryTheFrameThatStandsIsTheSceneWithNoLoadingScreen)
{
    MakeApp(false, false);
    platform.acLineStatus = 0;
    Start();
    ASSERT_TRUE(app->IsWallpaperPaused());
    RunUntil([&] { return app->IsDrawingPaused(); });
    ASSERT_TRUE(app->IsDrawingPaused());
    EXPECT_GE(CD3DApplicationTestAccess::FrameCount(*app), 1u);

    device.ReadBack();
    device.SaveFrame("wallpaper-start-on-battery.png");
    // Where the loading screen draws its logo, percentage and bar (laid out on 800 x 600), and the whole frame.
    const LONG w = kFrameWidth, h = kFrameHeight;
    const struct {
        const char* where;
        RECT area;
    } regions[] = {
            {"the logo", {w / 4, h / 4, w * 3 / 4, h * 3 / 4}},
            {"the percentage", {w * 300 / 800, h * 455 / 600, w * 500 / 800, h * 485 / 600}},
            {"the bar", {w * 330 / 800, h * 495 / 600, w * 470 / 800, h * 505 / 600}},
            {"the whole frame", {0, 0, w, h}},
    };
    for (const auto& region : regions) {
        SCOPED_TRACE(region.where);
        EXPECT_TRUE(device.RegionNear(region.area, kScene, 8));
    }
}

// Sound and music start with the first frame drawn unpaused: started under the pause on a sound device at rest,
// they used to fail to start and stay silent for the whole run.
TEST_F(WallpaperStartUnderPause, AfterBatteryThenMainsTheSoundCardHearsTheWoodland)
{
    // The loudest sample of the second after mains came, at least: about half of what it is, so that a sound at a
    // quarter of its level fails. Measured 4,393 of 32,767 for the bed at the wallpaper's sound volume, and 47 for
    // the built-in track at a fifth of the wallpaper's music volume of 50 (-50 dB).
    const struct {
        const char* heard;
        bool sounds, music;
        int loudest;
    } cases[] = {
            {"the forest", true, false, 2000},
            {"the music", false, true, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard);
        MakeApp(c.sounds, c.music);
        platform.acLineStatus = 0;
        Start();
        if (!CScreensaverAppTestAccess::SoundsReady(*app) && !CScreensaverAppTestAccess::MusicReady(*app))
            SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
        RunUntil([&] { return app->IsDrawingPaused(); });
        EXPECT_FALSE(app->IsMusicStarted()) << "nothing starts under the pause";
        // A minute's pause: the sound device rests once the rest's timer (here each second) finds it long enough.
        for (int second = 0; second < 60; ++second) {
            realTime.now += 1.0;
            app->MsgProc(device.Window(), WM_TIMER, CSoundRestDelay::kTimerId, 0);
        }
        EXPECT_TRUE(IsDirectSoundResting());

        PowerStatus(1);
        ASSERT_FALSE(app->IsWallpaperPaused());
        ASSERT_TRUE(TestSupport::AudioSink::WaitUntilReady(60000)) << "the device opened again";
        const size_t second = TestSupport::AudioSink::Format().nAvgBytesPerSec;
        ASSERT_GT(second, 0u);
        // A second of what the sound card played from now on; its file starts anew when the device opens again.
        size_t from = TestSupport::AudioSink::Size(), last = from;
        RunUntil([&] {
            const size_t size = TestSupport::AudioSink::Size();
            if (size < last) from = 0;
            last = size;
            return size >= from + second;
        });
        const std::string heard = TestSupport::AudioSink::Read(from, second);
        EXPECT_GT(TestSupport::AudioSink::LoudestSample(heard), c.loudest) << "heard after mains came";
        if (c.sounds) {
            EXPECT_TRUE(CVelmoraAppTestAccess::AmbientSound(*app)->IsPlaying());
        }
        if (c.music) {
            EXPECT_EQ(0, CScreensaverAppTestAccess::MusicPlayer(*app)->GetPlayingTrack());
        }
        EndApp();
    }
}
