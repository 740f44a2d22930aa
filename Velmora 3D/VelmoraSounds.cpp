// The woodland's sound set-up on the shell's audio: the looping ambient bed, the
// woodpecker and cuckoo calls at the scene's bird markers, and the music (the
// embedded track, or the user's playlist), faded in over the first three
// seconds of the run.
#include "VelmoraApp.h"

#include "Scene/Scene.h"
#include "Sound/MusicPlayer.h"
#include "Sound/SoundObject.h"
#include "Utils/SystemUtils.h"

#include <cmath>

namespace {
constexpr double kFadeInSeconds = 3.0;
constexpr double kHalfPi = 1.5707963267948966;
// Bird calls fade with distance from their minimum distance on; nothing is cut off.
constexpr float kBirdMaxDistance = 1000000.0f;
} // namespace

// A repeated call loads nothing twice: the ambient sound is created only while its pointer is
// null, and tracks are added only while the player has none. The bird calls hang on the same null
// test as the ambient sound.
void CVelmoraApp::InitSounds()
{
    CScreensaverApp::InitSounds();
    if (m_bSoundsReady && !m_pAmbientSound) {
        m_pAmbientSound = LoadSound("ambient01.ogg", false, false);
        m_pAmbientSound->PlayBuffer(true);
        InitBirdCalls();
    }
    if (m_bMusicReady && m_pMusicPlayer && m_pMusicPlayer->GetTrackCount() == 0) {
        m_bUsePlaylist = GetIntSetting("UsePlaylist") != 0;
        if (m_bUsePlaylist) {
            std::string list;
            ReadRegistryString(HKEY_LOCAL_MACHINE, GetSettingsKey().c_str(), "PlayList", list, true);
            m_pMusicPlayer->AddPlaylistText(list, 0, 100);
        } else {
            m_pMusicPlayer->AddTrack("ambrel2_f_ogg.ogg", 0, CMusicPlayer::kOggTrack, 0, 20);
        }
    }
}

// Both birds share one set of markers. Without a main scene the list stays empty, and the
// schedulers get their sounds but no positions. The settings are applied last because
// ApplySoundSettings sets distances only on sounds already added.
void CVelmoraApp::InitBirdCalls()
{
    std::vector<Object*> markers;
    if (m_pMainScene) markers = m_pMainScene->GetObjectsMatching("Dummy_birdsound[0-9]{2}");
    for (Object* marker : markers) m_WoodpeckerScheduler.AddPosition(marker);
    m_WoodpeckerScheduler.AddSound(LoadSound("woodpecker01.ogg", true, false));
    m_WoodpeckerScheduler.AddSound(LoadSound("woodpecker02.ogg", true, false));
    for (Object* marker : markers) m_CuckooScheduler.AddPosition(marker);
    m_CuckooScheduler.AddSound(LoadSound("cuckoo01.ogg", true, false));
    ApplySoundSettings();
}

void CVelmoraApp::ApplySoundSettings()
{
    auto leaf = [this](const char* name) { return *m_TuningControl.GetLeaf(name)->GetValuePtr(); };
    // Counts are cut toward zero: 2.9 gives 2.
    auto count = [&](const char* name) { return static_cast<int>(leaf(name)); };
    // OnValueChanged can also lead here, so the ambient sound may not exist yet.
    if (m_pAmbientSound) {
        // The clamp below turns 150 into 100 and -5 into 0; for a value that is not a number, fmax
        // returns its other argument, so the result is 0.
        const float top = *m_TuningControl.GetValue("Sounds.Ambient.MaxVolume", 100.0f);
        // A percentage: a negative value from the values file must not wrap around.
        m_pAmbientSound->SetMaxVolume(static_cast<unsigned>(std::fmin(std::fmax(top, 0.0f), 100.0f)));
    }
    for (int i = 0; i < m_WoodpeckerScheduler.GetSoundCount(); ++i)
        m_WoodpeckerScheduler.GetSound(i)->SetObjectProperties(leaf("Sounds.Woodpecker.MinDistance"), kBirdMaxDistance);
    m_WoodpeckerScheduler.SetDelayRange(leaf("Sounds.Woodpecker.MinTime"), leaf("Sounds.Woodpecker.MaxTime"));
    m_WoodpeckerScheduler.SetChannelCount(count("Sounds.Woodpecker.NumSimultaneousSounds"));
    for (int i = 0; i < m_CuckooScheduler.GetSoundCount(); ++i)
        m_CuckooScheduler.GetSound(i)->SetObjectProperties(leaf("Sounds.Cuckoo.MinDistance"), kBirdMaxDistance);
    m_CuckooScheduler.SetDelayRange(leaf("Sounds.Cuckoo.MinTime"), leaf("Sounds.Cuckoo.MaxTime"));
    m_CuckooScheduler.SetChannelCount(count("Sounds.Cuckoo.NumSimultaneousSounds"));
    m_CuckooScheduler.SetRepeatRange(count("Sounds.Cuckoo.MaxLoopRange"));
}

// Any name starting with "Sounds" applies the whole set again. The new value is not passed on;
// ApplySoundSettings reads everything from the tuning control.
void CVelmoraApp::OnValueChanged(const std::string& name, float& value)
{
    CScreensaverApp::OnValueChanged(name, value);
    if (name.compare(0, 6, "Sounds") == 0) ApplySoundSettings();
}

void CVelmoraApp::UpdateSounds()
{
    const double t = m_LocalTimer.GetTime();
    // A quarter sine wave: 1 second gives about 0.5, 2 seconds about 0.87, and from 3 seconds on
    // the factor is exactly 1.
    const double fade = t < kFadeInSeconds ? std::sin(t / kFadeInSeconds * kHalfPi) : 1.0;
    if (m_bSoundsReady && !m_bSoundsFadedIn) {
        ApplySoundsVolume(static_cast<int>(100.0 * fade), false);
        // The flag is set only after a call with the full 100, so the fade cannot stop short of
        // it; afterwards this block leaves the sounds volume alone.
        m_bSoundsFadedIn = fade >= 1.0;
    }
    if (m_bSoundsReady) {
        m_WoodpeckerScheduler.Update();
        m_CuckooScheduler.Update();
    }
    if (!m_pMusicPlayer || !m_bMusicReady) return;
    // Playback starts once, on the first frame with music ready, and the volume is set to 0
    // beforehand so the track does not begin above the fade.
    if (!m_bMusicStarted) {
        m_bMusicStarted = true;
        m_pMusicPlayer->SetVolume(0);
        m_pMusicPlayer->Play(!m_bUsePlaylist, false);
    }
    // Worked out every frame, so a changed setting is heard at once. A setting of 50 at 2 seconds
    // gives 43.
    m_pMusicPlayer->SetVolume(static_cast<unsigned>(GetIntSetting("MusicVolumePercentage") * fade));
    m_pMusicPlayer->Update();
}
