// The shell's sound: DirectSound and the music player started once, sounds
// loaded from the resources, volume, mute, the monitor-off pause and the sound
// half of the clean-up, and the listener that follows the camera.
#include "ScreensaverTestApp.h"
#include "ScreensaverAppTestAccess.h"

#include "D3DApplication/ScreensaverAppInclude/SettingsWriteBack.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Sound/DirectSoundDevice.h"
#include "Sound/MusicPlayer.h"
#include "Sound/SoundObject.h"
#include "Utils/SystemUtils.h"

#include "AudioSink.h"
#include "LogCapture.h"
#include "D3DApplicationTestAccess.h"
#include "RequiredDevices.h"
#include "SoundDeviceStandIn.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
class AppSound : public AppWithDevice {
protected:
    void SetUp() override
    {
        // The sound card writes into a file: the runs are the same on every machine.
        TestSupport::AudioSink::Install();
        AppWithDevice::SetUp();
    }
    // The one-time initialisation; false when this machine has no sound device.
    bool StartWithSound()
    {
        Initialise();
        return CScreensaverAppTestAccess::SoundsReady(*app);
    }
};
} // namespace

TEST_F(AppSound, SoundAndMusicStartOnceAndLoadFromTheResources)
{
    TestSupport::LogCapture log;
    if (!StartWithSound()) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    EXPECT_TRUE(CScreensaverAppTestAccess::MusicReady(*app));
    ASSERT_NE(nullptr, CScreensaverAppTestAccess::MusicPlayer(*app));
    app->InitSounds();
    EXPECT_EQ(1u, log.Count(" Sound device parameters:")) << "the start happens once";

    CScreensaverAppTestAccess::Settings(*app).Get("SoundsVolumePercentage") = CSettingsValue(80);
    SoundObject* ambient = app->LoadSound("ambient01.ogg", false, false);
    SoundObject* cuckoo = app->LoadSound(std::string("cuckoo01.ogg"), true, false);
    EXPECT_TRUE(log.Contains("Loading sound ambient01.ogg"));
    ASSERT_NE(nullptr, ambient->GetBuffer());
    ASSERT_NE(nullptr, cuckoo->GetBuffer());
    EXPECT_TRUE(cuckoo->Is3D());
    EXPECT_FALSE(ambient->IsPlaying()) << "the first sound plays once in silence and stops";
    EXPECT_EQ(80u, ambient->GetVolume());

    SoundObject* missing = app->LoadSound("missing.WAV", false, false);
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ(nullptr, missing->GetBuffer());
    EXPECT_TRUE(log.Contains("  WaveOpenFile error: mmioOpen returned NULL")) << "a .WAV name takes the wave reader";
    EXPECT_TRUE(log.Contains("Error in "));
    EXPECT_EQ(3u, CScreensaverAppTestAccess::Sounds(*app).size());

    app->ApplySoundsVolume(50, true);
    EXPECT_EQ(40u, cuckoo->GetVolume());
    EXPECT_EQ(80u, ambient->GetVolume()) << "only positional sounds were asked for";

    app->DeleteSounds();
    EXPECT_EQ(3u, CScreensaverAppTestAccess::Sounds(*app).size());
    for (SoundObject* sound : CScreensaverAppTestAccess::Sounds(*app)) EXPECT_EQ(nullptr, sound);
    EXPECT_EQ(nullptr, CScreensaverAppTestAccess::MusicPlayer(*app));
}

// Past the fade-in each frame asks for the same volume, which then sets nothing: a new setting, another percentage or
// a sound loaded since the last one still reach every sound.
TEST_F(AppSound, TheSoundsVolumeReachesEverySoundWhateverChangedSinceTheLast)
{
    if (!StartWithSound()) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    CSettingsValue& setting = CScreensaverAppTestAccess::Settings(*app).Get("SoundsVolumePercentage");
    setting = CSettingsValue(80);
    SoundObject* first = app->LoadSound("cuckoo01.ogg", false, false);
    app->ApplySoundsVolume(100, false);
    app->ApplySoundsVolume(100, false);
    EXPECT_EQ(80u, first->GetVolume());

    setting = CSettingsValue(40);
    app->ApplySoundsVolume(100, false);
    EXPECT_EQ(40u, first->GetVolume()) << "a new setting";
    app->ApplySoundsVolume(50, false);
    EXPECT_EQ(20u, first->GetVolume()) << "another percentage";

    SoundObject* second = app->LoadSound("ambient01.ogg", false, false);
    EXPECT_EQ(40u, second->GetVolume()) << "loaded at the setting";
    app->ApplySoundsVolume(50, false);
    EXPECT_EQ(20u, second->GetVolume()) << "a sound loaded since";
    EXPECT_EQ(20u, first->GetVolume());
}

TEST_F(AppSound, MuteKeyAndMonitorOffActOnTheSounds)
{
    if (!StartWithSound()) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    SoundObject* ambient = app->LoadSound("ambient01.ogg", false, false);
    ASSERT_EQ(S_OK, ambient->PlayBuffer(true));
    const unsigned volume = ambient->GetVolume();

    EXPECT_TRUE(app->OnHotkey(reinterpret_cast<void*>(static_cast<INT_PTR>('M'))));
    EXPECT_EQ(0u, ambient->GetVolume());
    app->OnHotkey(reinterpret_cast<void*>(static_cast<INT_PTR>('M')));
    EXPECT_EQ(volume, ambient->GetVolume());

    // Monitor off: the buffers stop (an open stream would keep Windows awake); on: they go on.
    app->OnUserMessage(window->Window(), WM_USER, 1, 0);
    EXPECT_FALSE(ambient->IsPlaying());
    app->OnUserMessage(window->Window(), WM_USER, 0, 0);
    EXPECT_TRUE(ambient->IsPlaying());
}

TEST_F(AppSound, DisabledSoundStillStartsTheMusic)
{
    WriteIntSetting(app->GetSettingsKey(), Setting::DisableSound, 1);
    TestSupport::LogCapture log;
    Initialise();
    EXPECT_FALSE(CScreensaverAppTestAccess::SoundsReady(*app));
    ASSERT_NE(nullptr, CScreensaverAppTestAccess::MusicPlayer(*app)) << "the music player exists whatever the settings";
    if (!log.Contains(" Sound device parameters:")) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    EXPECT_TRUE(CScreensaverAppTestAccess::MusicReady(*app));
    SoundObject* sound = app->LoadSound("ambient01.ogg", false, false);
    EXPECT_EQ(nullptr, sound->GetBuffer()) << "with sounds off a loaded sound stays empty";
    EXPECT_FALSE(log.Contains("Loading sound "));
}

TEST_F(AppSound, TheWallpaperMenuSwitchesSoundsAndMusicAndRemembersIt)
{
    if (!StartWithSound()) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    SoundObject* ambient = app->LoadSound("ambient01.ogg", false, false);
    CScreensaverAppTestAccess::Settings(*app).Get("SoundsInWallpaper") = CSettingsValue(1);
    CD3DApplicationTestAccess::Active(*app) = true;

    app->ToggleSoundsInWallpaper();
    EXPECT_FALSE(app->IsSoundsInWallpaper());
    EXPECT_TRUE(ambient->IsMuted());
    std::string stored;
    ReadRegistryString(HKEY_LOCAL_MACHINE, app->GetSettingsKey().c_str(), "SoundsInWallpaper", stored, true);
    EXPECT_EQ("2: 0", stored);

    CD3DApplicationTestAccess::Active(*app) = false; // a stopped wallpaper: the next start unmutes
    app->ToggleSoundsInWallpaper();
    EXPECT_TRUE(app->IsSoundsInWallpaper());
    EXPECT_TRUE(CScreensaverAppTestAccess::SoundsMutedByStop(*app));
    EXPECT_TRUE(ambient->IsMuted());

    app->ToggleMusicInWallpaper();
    EXPECT_TRUE(app->IsMusicInWallpaper());
    EXPECT_TRUE(CScreensaverAppTestAccess::MusicMutedByStop(*app));
}

TEST_F(AppSound, VolumeSettingsAboveFullLoudnessAreHeldAtFullLoudness)
{
    if (!StartWithSound()) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    CScreensaverAppTestAccess::Settings(*app).Get("SoundsVolumePercentage") = CSettingsValue(150);
    CScreensaverAppTestAccess::Settings(*app).Get("MusicVolumePercentage") = CSettingsValue(-40);
    TestSupport::LogCapture log;
    SoundObject* sound = app->LoadSound("cuckoo01.ogg", true, false);
    for (int frame = 0; frame < 20; ++frame) app->ApplySoundsVolume(frame * 5, false);
    app->ApplySoundsVolume(100, false);
    EXPECT_EQ(100u, sound->GetVolume());
    EXPECT_FALSE(log.Contains("error")) << "a refused volume would be logged on every frame: " << log.Text();
    EXPECT_EQ(100u, app->GetVolumeSetting(Setting::SoundsVolumePercentage));
    EXPECT_EQ(0u, app->GetVolumeSetting(Setting::MusicVolumePercentage));
}

TEST_F(AppSound, OnlyTheTwoSpellingsOfWavNameAWave)
{
    if (!StartWithSound()) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    const struct {
        const char* name;
        bool wave;
    } names[] = {{"gone.wav", true}, {"gone.WAV", true}, {"gone.Wav", false}, {"gone.wAV", false}, {".wav", false},
            {"gone.ogg", false}};
    for (const auto& c : names) {
        SCOPED_TRACE(c.name);
        TestSupport::LogCapture log;
        app->LoadSound(c.name, false, false);
        EXPECT_EQ(c.wave, log.Contains("  WaveOpenFile error: mmioOpen returned NULL")) << log.Text();
    }
}

TEST_F(AppSound, TheDirectSoundObjectAndThePositionScale)
{
    EXPECT_EQ(nullptr, CScreensaverApp::GetDirectSoundObject()) << "before the start";
    if (!StartWithSound()) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    EXPECT_EQ(GetDirectSound(), CScreensaverApp::GetDirectSoundObject());
    EXPECT_NE(nullptr, CScreensaverApp::GetDirectSoundObject());
    const D3DXVECTOR3 position(1.0f, -2.0f, 3.5f);
    EXPECT_EQ(position, CScreensaverApp::ScaleSoundPosition(position)) << "the scale is 1 at start";
    SoundObject::SetPositionScale(0.5f);
    EXPECT_EQ(D3DXVECTOR3(0.5f, -1.0f, 1.75f), CScreensaverApp::ScaleSoundPosition(position));
    SoundObject::SetPositionScale(1.0f);
}

namespace {

// The system's device whose primary buffer the system starts below full loudness (a user's mixer turned down): Wine
// starts it at full loudness, which a mute that came back at the maximum would pass for the volume read at the start.
class TurnedDownDevice final : public TestSupport::SoundDeviceStandIn {
public:
    static constexpr LONG kStartVolume = -1200;
    explicit TurnedDownDevice(IDirectSound8* real) : SoundDeviceStandIn(real) { }

private:
    void Made(const DSBUFFERDESC& desc, IDirectSoundBuffer* buffer) override
    {
        if (desc.dwFlags & DSBCAPS_PRIMARYBUFFER) buffer->SetVolume(kStartVolume);
    }
};

} // namespace

TEST_F(AppSound, ThePrimaryBufferMutesAndComesBack)
{
    // Before the start there is no primary buffer: the toggle does nothing, so the first one after it silences.
    SoundObject::MutePrimary();
    SetSoundDeviceMaker(&TestSupport::MakeSoundDeviceStandIn<TurnedDownDevice>);
    const bool started = StartWithSound();
    SetSoundDeviceMaker(nullptr);
    if (!started) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    // The test keeps the device and its primary buffer alive past the release to read what it left.
    IDirectSoundBuffer* primary = HoldPrimaryBuffer();
    ASSERT_NE(nullptr, primary);
    IDirectSound8* device = GetDirectSound();
    device->AddRef();
    LONG before = 0, muted = 0, after = 0;
    EXPECT_EQ(DS_OK, primary->GetVolume(&before));
    ASSERT_EQ(TurnedDownDevice::kStartVolume, before) << "the primary buffer starts turned down";
    SoundObject::MutePrimary();
    primary->GetVolume(&muted);
    SoundObject::MutePrimary();
    primary->GetVolume(&after);
    EXPECT_EQ(DSBVOLUME_MIN, muted);
    EXPECT_EQ(before, after);

    // Muted at the end of the run: the release gives the device its volume back.
    SoundObject::MutePrimary();
    ReleaseDirectSound();
    LONG released = 0;
    primary->GetVolume(&released);
    primary->Release();
    device->Release();
    EXPECT_EQ(before, released);
}

// Each frame the listener stands where the main scene's active camera stands, faces along its view with its up vector
// and does not move; the scene's z is up, DirectSound's y. The camera's world matrix moves with the scene's hierarchy
// update, as in a frame, not with SetPosition alone.
TEST_F(AppSound, TheListenerStandsAndLooksWhereTheActiveCameraDoes)
{
    if (!StartWithSound()) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    ASSERT_TRUE(HasSoundListener());
    const DS3DLISTENER before = GetListenerParameters();
    app->UpdateSoundListener();
    EXPECT_EQ(0, memcmp(&before, &GetListenerParameters(), sizeof(before))) << "without a scene nothing is written";

    Scene* scene = new Scene(CD3DApplicationTestAccess::Device(*app));
    CScreensaverAppTestAccess::MainScene(*app) = scene; // the application deletes it
    Camera* camera = new Camera("MainCamera01");
    scene->AddObject(camera);
    scene->SetActiveCamera(camera);

    const struct {
        const char* name;
        D3DXVECTOR3 position, target;
        D3DVECTOR listenerPosition, front;
    } cases[] = {
            {"looking along the scene's y", {10.0f, 20.0f, 5.0f}, {10.0f, 30.0f, 5.0f}, {10.0f, 5.0f, 20.0f},
                    {0.0f, 0.0f, 1.0f}},
            {"looking along the scene's x", {-4.0f, 0.0f, 1.0f}, {6.0f, 0.0f, 1.0f}, {-4.0f, 1.0f, 0.0f},
                    {1.0f, 0.0f, 0.0f}},
            {"looking down the scene's y", {3.0f, 7.0f, -2.0f}, {3.0f, -1.0f, -2.0f}, {3.0f, -2.0f, 7.0f},
                    {0.0f, 0.0f, -1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        camera->SetPosition(c.position.x, c.position.y, c.position.z);
        camera->SetTargetPoint(c.target.x, c.target.y, c.target.z);
        scene->GetRoot()->UpdateHierarchy();
        SetListenerVelocity(D3DVECTOR {1.0f, 2.0f, 3.0f}); // a velocity left from elsewhere is not kept

        app->UpdateSoundListener();
        DS3DLISTENER heard = {};
        heard.dwSize = sizeof(heard);
        IDirectSound3DListener* listener = HoldSoundListener();
        ASSERT_NE(nullptr, listener);
        const HRESULT read = listener->GetAllParameters(&heard);
        listener->Release();
        ASSERT_EQ(DS_OK, read) << "what the device's listener holds";
        EXPECT_FLOAT_EQ(c.listenerPosition.x, heard.vPosition.x);
        EXPECT_FLOAT_EQ(c.listenerPosition.y, heard.vPosition.y);
        EXPECT_FLOAT_EQ(c.listenerPosition.z, heard.vPosition.z);
        EXPECT_NEAR(c.front.x, heard.vOrientFront.x, 1e-5f);
        EXPECT_NEAR(c.front.y, heard.vOrientFront.y, 1e-5f);
        EXPECT_NEAR(c.front.z, heard.vOrientFront.z, 1e-5f);
        // Level cameras: the scene's up (0, 0, 1) is DirectSound's (0, 1, 0).
        EXPECT_NEAR(0.0f, heard.vOrientTop.x, 1e-5f);
        EXPECT_NEAR(1.0f, heard.vOrientTop.y, 1e-5f);
        EXPECT_NEAR(0.0f, heard.vOrientTop.z, 1e-5f);
        EXPECT_EQ(0.0f, heard.vVelocity.x);
        EXPECT_EQ(0.0f, heard.vVelocity.y);
        EXPECT_EQ(0.0f, heard.vVelocity.z);
        EXPECT_EQ(0.0f, heard.flDopplerFactor);
    }
}

// Sound loading reports its progress to the application that published itself for it; a gone application must not
// stay published, or the next one's sounds report into freed memory (tests make and end many applications).
TEST(AppSoundLoadingHandler, AGoneApplicationIsNoLongerTheHandler)
{
    auto app = std::make_unique<CScreensaverTestApp>();
    CScreensaverAppTestAccess::PublishSoundLoadingHandler(*app);
    EXPECT_EQ(static_cast<SoundObject::CLoadingProgressHandler*>(app.get()), SoundObject::GetLoadingProgressHandler());
    app.reset();
    EXPECT_EQ(nullptr, SoundObject::GetLoadingProgressHandler());

    // Another application's publication stays when one that never published goes.
    auto published = std::make_unique<CScreensaverTestApp>();
    CScreensaverAppTestAccess::PublishSoundLoadingHandler(*published);
    std::make_unique<CScreensaverTestApp>().reset();
    EXPECT_EQ(static_cast<SoundObject::CLoadingProgressHandler*>(published.get()),
            SoundObject::GetLoadingProgressHandler());
    published.reset();
    EXPECT_EQ(nullptr, SoundObject::GetLoadingProgressHandler());
}
