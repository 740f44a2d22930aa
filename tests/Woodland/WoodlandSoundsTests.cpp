// The woodland's sounds on Wine's real DirectSound, heard through the sound card's file: the ambient
// loop, the bird calls at the scene's markers with their distances, the distance scale of the two
// metre dummies, and the choice of music (the embedded track at a fifth of the volume, or the playlist).
#include "App/VelmoraApp.h"
#include "ScreensaverAppTestAccess.h"
#include "VelmoraAppTestAccess.h"

#include "AudioSink.h"
#include "FileSystemStandIn.h"
#include "LogCapture.h"
#include "RequiredDevices.h"
#include "ScratchFolder.h"

#include "Scene/Object.h"
#include "Scene/Scene.h"
#include "Sound/DirectSoundDevice.h"
#include "Sound/MusicPlayer.h"
#include "Sound/MusicTrack.h"
#include "Sound/SoundObject.h"
#include "Utils/SystemUtils.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The scene application with the shell's settings key in reach.
class WoodlandApp : public CVelmoraApp {
public:
    // The playlist tests ask this object for its settings key, so the list they write and the list
    // the application loads meet under the same registry key.
    WoodlandApp() : CVelmoraApp(std::string()) { m_strAppName = "Velmora Woodland Sound Test"; }
    using CScreensaverApp::GetSettingsKey;
};

// Each test gets its own application, built with the fixture, and a small hand-made scene instead
// of the shipped one. SetUp stops short of InitSounds: each test first adjusts settings, registry
// or captures and then calls it itself.
class WoodlandSounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestSupport::AudioSink::Install();
        // The window has no WS_VISIBLE style and never appears. It is there because DirectSound
        // ties its cooperative level to a window handle.
        m_hWnd = CreateWindowExA(0, "STATIC", "woodland sounds", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr,
                nullptr);
        CD3DApplicationTestAccess::Window(*app) = m_hWnd;
        CScreensaverAppTestAccess::TuningControl(*app).LoadFromResource();
        app->SetDefaultSettings();
        // These three follow SetDefaultSettings so that the defaults cannot overwrite them. Sound
        // and music are on whatever the defaults say, and the playlist is off until a test turns
        // it on.
        CScreensaverAppTestAccess::Settings(*app).Get("DisableSound") = CSettingsValue(0);
        CScreensaverAppTestAccess::Settings(*app).Get("DisableMusic") = CSettingsValue(0);
        CScreensaverAppTestAccess::Settings(*app).Get("UsePlaylist") = CSettingsValue(0);
        Scene* scene = new Scene(nullptr);
        // Three names end in two digits and one does not. The schedulers are later expected to
        // hold three positions, so "Dummy_birds" is the one that must be passed over.
        for (const char* name : {"Dummy_birdsound01", "Dummy_birdsound02", "Dummy_birdsound07", "Dummy_birds"})
            scene->AddObject(new Object(name));
        D3DXMATRIX place;
        Object* first = new Object("Dummy_meter01");
        // Both metre dummies share the offset (3, 4) and differ only by 20 along z, so they lie
        // exactly 20 apart. Their distances from the origin are 5 and about 20.6, so a scale
        // measured from there instead of between the two would show up as a wrong factor.
        first->SetWorldMatrix(*D3DXMatrixTranslation(&place, 3.0f, 4.0f, 0.0f));
        Object* second = new Object("Dummy_meter02");
        second->SetWorldMatrix(*D3DXMatrixTranslation(&place, 3.0f, 4.0f, 20.0f));
        scene->AddObject(first);
        scene->AddObject(second);
        CScreensaverAppTestAccess::MainScene(*app) = scene;
    }
    // The order matters. The sounds go before the DirectSound device they play on, and the scene
    // pointer is cleared after the delete so that the application's destructor does not meet a
    // dangling one. The window goes last, since the application was given its handle.
    void TearDown() override
    {
        CScreensaverAppTestAccess::DeleteSounds(*app);
        ReleaseDirectSound();
        delete CScreensaverAppTestAccess::MainScene(*app);
        CScreensaverAppTestAccess::MainScene(*app) = nullptr;
        app.reset();
        if (m_hWnd) DestroyWindow(m_hWnd);
    }
    // Returns a reference into the tuning values, so a test can change one as well as read it. The
    // name must exist, because the pointer is dereferenced unchecked.
    float& Value(const std::string& name) { return *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr(name); }

    std::unique_ptr<WoodlandApp> app = std::make_unique<WoodlandApp>();
    HWND m_hWnd = nullptr;
};

TEST_F(WoodlandSounds, BirdsAtTheMarkersTheAmbientLoopAndTheEmbeddedMusic)
{
    // The capture has to be in place before InitSounds, which is when the distance factor is
    // logged.
    TestSupport::LogCapture log;
    app->InitSounds();
    if (!CScreensaverAppTestAccess::SoundsReady(*app)) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    // One metre over 20 units gives 1 / 20 = 0.05 metres per unit.
    EXPECT_NEAR(0.05f, GetDistanceFactor(), 1e-6f) << "two dummies 20 units apart are one metre";
    EXPECT_TRUE(log.Contains(" SetDistanceFactor: 0.050000"));

    ASSERT_NE(nullptr, CVelmoraAppTestAccess::AmbientSound(*app));
    ASSERT_NE(nullptr, CVelmoraAppTestAccess::AmbientSound(*app)->GetBuffer());
    EXPECT_FALSE(CVelmoraAppTestAccess::AmbientSound(*app)->Is3D());
    ASSERT_EQ(2, CVelmoraAppTestAccess::WoodpeckerScheduler(*app).GetSoundCount());
    ASSERT_EQ(1, CVelmoraAppTestAccess::CuckooScheduler(*app).GetSoundCount());
    EXPECT_EQ(3, CVelmoraAppTestAccess::WoodpeckerScheduler(*app).GetPositionCount()) << "the markers with two digits";
    EXPECT_EQ(3, CVelmoraAppTestAccess::CuckooScheduler(*app).GetPositionCount());
    for (SoundObject* bird : {CVelmoraAppTestAccess::WoodpeckerScheduler(*app).GetSound(0),
                 CVelmoraAppTestAccess::WoodpeckerScheduler(*app).GetSound(1),
                 CVelmoraAppTestAccess::CuckooScheduler(*app).GetSound(0)}) {
        ASSERT_NE(nullptr, bird->GetBuffer());
        EXPECT_TRUE(bird->Is3D());
        // DirectSound structures carry their own size, which is filled in before the query.
        DS3DBUFFER params = {};
        params.dwSize = sizeof(params);
        bird->Get3DParameters(&params);
        const float nearest = Value(bird == CVelmoraAppTestAccess::CuckooScheduler(*app).GetSound(0)
                        ? "Sounds.Cuckoo.MinDistance"
                        : "Sounds.Woodpecker.MinDistance");
        EXPECT_FLOAT_EQ(nearest, params.flMinDistance) << bird->GetName();
        EXPECT_FLOAT_EQ(1000000.0f, params.flMaxDistance) << "nothing is cut off";
    }

    // The ambient bed stays under its own limit whatever the sound volume.
    Value("Sounds.Ambient.MaxVolume") = 30.0f;
    // Writing the tuning value alone does not reach a sound that already exists; this call carries
    // the new limit of 30 over to it, and the request for 100 then reads back as 30.
    CVelmoraAppTestAccess::ApplySoundSettings(*app);
    CVelmoraAppTestAccess::AmbientSound(*app)->SetVolume(100);
    EXPECT_EQ(30u, CVelmoraAppTestAccess::AmbientSound(*app)->GetVolume());

    ASSERT_NE(nullptr, CScreensaverAppTestAccess::MusicPlayer(*app));
    ASSERT_EQ(1u, CScreensaverAppTestAccess::MusicPlayer(*app)->GetTrackCount());
    const CMusicTrack* track = CScreensaverAppTestAccess::MusicPlayer(*app)->GetTrack(0);
    EXPECT_EQ("ambrel2_f_ogg.ogg", track->GetName());
    EXPECT_EQ(CMusicTrack::kOggTrack, track->GetKind());
    EXPECT_EQ(0u, track->GetMinVolume());
    EXPECT_EQ(20u, track->GetMaxVolume()) << "the built-in track plays at a fifth of the music volume";

    // The ambient loop starts with the first update, once, and is heard.
    CVelmoraAppTestAccess::AmbientSound(*app)->SetMaxVolume(100);
    // The limit is raised first. With 30 still in force this request would read back as 30 again,
    // and the loudness check below would be listening to a quieter bed.
    CVelmoraAppTestAccess::AmbientSound(*app)->SetVolume(100);
    // The sink's size before the loop starts marks where to listen from, so anything written
    // earlier is left out of the measurement.
    const size_t start = TestSupport::AudioSink::Size();
    app->UpdateSounds();
    EXPECT_TRUE(CVelmoraAppTestAccess::AmbientSound(*app)->IsPlaying());
    const WAVEFORMATEX format = TestSupport::AudioSink::Format();
    // Playback runs alongside the test, so it waits until one second of sound has arrived past the
    // mark, for example 176,400 bytes for 16-bit stereo at 44.1 kHz.
    ASSERT_TRUE(TestSupport::AudioSink::WaitForSize(start + format.nAvgBytesPerSec, 5000));
    // The threshold of 16,000 lies about 5 dB under the expected peak of 29,207, which leaves room
    // for small differences in mixing but not for a bed that is merely audible.
    const int loudest
            = TestSupport::AudioSink::LoudestSample(TestSupport::AudioSink::Read(start, format.nAvgBytesPerSec));
    // The bed at full volume peaks at 29,207 of 32,767 in its first second: heard at its level, not just heard.
    EXPECT_GT(loudest, 16000) << "the forest is heard at full volume";
    // Stopping by hand separates the two cases: an update that started the loop whenever it was
    // silent would bring it back here.
    CVelmoraAppTestAccess::AmbientSound(*app)->Stop();
    app->UpdateSounds();
    EXPECT_FALSE(CVelmoraAppTestAccess::AmbientSound(*app)->IsPlaying())
            << "the loop is started once, not on every frame";
}

TEST_F(WoodlandSounds, WithThePlaylistOnTheMusicComesFromItsFiles)
{
    TestSupport::ScratchFolder music("woodland-playlist");
    // A few leading bytes are enough, because the test checks only the names, kinds and volume
    // range of the tracks and plays nothing.
    ASSERT_TRUE(music.Write("first.ogg", "OggS"));
    ASSERT_TRUE(music.Write("second.mp3", "ID3"));
    // One path to a line, with a line break after the last one too. The count of two below also
    // shows that this ending adds no empty track.
    const std::string list = music.File("first.ogg") + "\n" + music.File("second.mp3") + "\n";
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, app->GetSettingsKey().c_str(), "PlayList", list, true));
    CScreensaverAppTestAccess::Settings(*app).Get("UsePlaylist") = CSettingsValue(1);
    app->InitSounds();
    // The list is removed as soon as InitSounds has read it, ahead of the checks that can end the
    // test early, so it does not stay in the registry for later tests.
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, app->GetSettingsKey().c_str(), "PlayList", true);
    if (!CScreensaverAppTestAccess::MusicReady(*app)) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    ASSERT_EQ(2u, CScreensaverAppTestAccess::MusicPlayer(*app)->GetTrackCount());
    EXPECT_EQ(music.File("first.ogg"), CScreensaverAppTestAccess::MusicPlayer(*app)->GetTrack(0)->GetName());
    EXPECT_EQ(CMusicTrack::kOggTrack, CScreensaverAppTestAccess::MusicPlayer(*app)->GetTrack(0)->GetKind());
    EXPECT_EQ(CMusicTrack::kDirectShowTrack, CScreensaverAppTestAccess::MusicPlayer(*app)->GetTrack(1)->GetKind());
    EXPECT_EQ(100u, CScreensaverAppTestAccess::MusicPlayer(*app)->GetTrack(1)->GetMaxVolume())
            << "the user's music plays at full range";
}

// A share that does not answer, in every spelling a playlist may name it: looked at on the drawing thread it is
// noted (and would have held the frame for tens of seconds); anywhere else it holds its thread until released.
TEST_F(WoodlandSounds, APlaylistOnAnOfflineShareInAnySpellingHoldsNoFrame)
{
    // The first six spell out a network path in different ways. The last two look local and become
    // remote only through the drive and the link registered below.
    const std::vector<std::string> songs = {
            "\\\\offline\\music\\a.ogg",
            "\\\\.\\UNC\\offline\\music\\b.ogg",
            "\\\\?\\UNC\\offline\\music\\c.ogg",
            "\\\\?\\GLOBALROOT\\Device\\Mup\\offline\\music\\d.ogg",
            "\\\\?\\GLOBALROOT\\??\\UNC\\offline\\music\\g.ogg",
            "\\\\?\\GLOBALROOT\\Device\\RdpDr\\;:1\\tsclient\\music\\h.ogg",
            "N:\\music\\e.ogg",
            "C:\\Links\\Music\\f.ogg",
    };
    std::string list;
    for (const std::string& song : songs) list += song + "\n";
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, app->GetSettingsKey().c_str(), "PlayList", list, true));
    CScreensaverAppTestAccess::Settings(*app).Get("UsePlaylist") = CSettingsValue(1);
    // It must stand before InitSounds, so that even loading the list is watched. As a local it is
    // gone again before TearDown runs.
    TestSupport::FileSystemStandIn shares(true);
    shares.AddRemoteDrive('N');
    shares.AddLink(L"C:\\Links\\Music", L"\\??\\UNC\\offline\\music");
    app->InitSounds();
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, app->GetSettingsKey().c_str(), "PlayList", true);
    if (!CScreensaverAppTestAccess::MusicReady(*app)) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    CMusicPlayer* music = CScreensaverAppTestAccess::MusicPlayer(*app);
    ASSERT_EQ(songs.size(), music->GetTrackCount()) << "every song taken without a look";

    // The first frames start the music: the first song's share is looked at off this thread, and stays silent.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(S_OK, app->FrameMove());
    // After three frames the player is still waiting for the first song to open, yet each
    // FrameMove has returned.
    EXPECT_EQ(CMusicPlayer::kWaitOpen, music->GetState());
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // paths that were looked at on the drawing thread.
    EXPECT_EQ(std::vector<std::string>(), TestSupport::FileSystemStandIn::AskedOnDrawingThread());
}

} // namespace
