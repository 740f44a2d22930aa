// The woodland's sound layer on the shell's audio: the looping ambient bed, the woodpecker and cuckoo calls at the
// scene's bird markers with their tuning values, and the choice of music (the embedded track, or the user's
// playlist). The fade-in and the start of the music belong to the frame (VelmoraFrame.cpp).
#include "App/VelmoraApp.h"

#include "BirdCalls/SoundCounts.h"
#include "Sound/SoundDecodeAhead.h"
#include "Scene/Scene.h"
#include "Sound/MusicPlayer.h"
#include "Sound/MusicTrack.h"
#include "Sound/SoundObject.h"
#include "Utils/SystemUtils.h"

#include <cmath>

namespace {
// Bird calls fade with distance from their minimum distance on; nothing is cut off.
constexpr float kBirdMaxDistance = 1000000.0f;
// The embedded track plays at one fifth of the music volume setting.
constexpr unsigned kEmbeddedTrackMaxVolume = 20;
const char kAmbientSound[] = "ambient01.ogg";
const char kWoodpeckerSounds[2][17] = {"woodpecker01.ogg", "woodpecker02.ogg"};
const char kCuckooSound[] = "cuckoo01.ogg";
} // namespace

void CVelmoraApp::DecodeSoundsAhead()
{
    CSoundDecodeAhead::Start({{kAmbientSound, SoundObject::kOgg}, {kWoodpeckerSounds[0], SoundObject::kOgg},
            {kWoodpeckerSounds[1], SoundObject::kOgg}, {kCuckooSound, SoundObject::kOgg}});
}

void CVelmoraApp::InitSounds()
{
    CScreensaverApp::InitSounds();
    if (m_bSoundsReady && !m_pAmbientSound) {
        m_pAmbientSound = LoadSound(kAmbientSound, false, false);
        std::vector<Object*> markers;
        if (m_pMainScene) markers = m_pMainScene->GetObjectsMatching("Dummy_birdsound[0-9]{2}");
        for (Object* marker : markers) m_WoodpeckerScheduler.AddPosition(marker);
        for (const char* woodpecker : kWoodpeckerSounds) m_WoodpeckerScheduler.AddSound(LoadSound(woodpecker, true, false));
        for (Object* marker : markers) m_CuckooScheduler.AddPosition(marker);
        m_CuckooScheduler.AddSound(LoadSound(kCuckooSound, true, false));
        ApplySoundSettings();
    }
    // What no sound took (DirectSound refused, say) is dropped with its worker.
    CSoundDecodeAhead::DiscardAll();
    if (m_bMusicReady && m_pMusicPlayer && m_pMusicPlayer->GetTrackCount() == 0) {
        if (GetIntSetting(Setting::UsePlaylist) != 0) {
            // No fallback: an empty or unusable playlist means no music.
            std::string list;
            ReadRegistryString(HKEY_LOCAL_MACHINE, GetSettingsKey().c_str(), Setting::PlayList.name, list, true);
            m_pMusicPlayer->AddPlaylistText(list, 0, 100);
        } else {
            m_pMusicPlayer->AddTrack("ambrel2_f_ogg.ogg", 0, CMusicPlayer::kOggTrack, 0, 100);
            if (m_pMusicPlayer->GetTrackCount() > 0 && m_pMusicPlayer->GetTrack(0))
                m_pMusicPlayer->GetTrack(0)->SetVolumeRange(0, kEmbeddedTrackMaxVolume);
        }
    }
}

void CVelmoraApp::ApplySoundSettings()
{
    auto value = [this](const char* name) { return *m_TuningControl.GetValuePtr(name); };
    if (m_pAmbientSound) {
        const float top = *m_TuningControl.GetValue("Sounds.Ambient.MaxVolume", 100.0f);
        m_pAmbientSound->SetMaxVolume(static_cast<unsigned>(ClampedCount(top, 0, 100)));
    }
    for (int i = 0; i < m_WoodpeckerScheduler.GetSoundCount(); ++i)
        m_WoodpeckerScheduler.GetSound(i)->SetObjectProperties(
                value("Sounds.Woodpecker.MinDistance"), kBirdMaxDistance);
    m_WoodpeckerScheduler.SetDelayRange(
            ClampedDelay(value("Sounds.Woodpecker.MinTime")), ClampedDelay(value("Sounds.Woodpecker.MaxTime")));
    m_WoodpeckerScheduler.SetChannelCount(
            ClampedCount(value("Sounds.Woodpecker.NumSimultaneousSounds"), 0, kMaxBirdChannels));
    for (int i = 0; i < m_CuckooScheduler.GetSoundCount(); ++i)
        m_CuckooScheduler.GetSound(i)->SetObjectProperties(value("Sounds.Cuckoo.MinDistance"), kBirdMaxDistance);
    m_CuckooScheduler.SetDelayRange(
            ClampedDelay(value("Sounds.Cuckoo.MinTime")), ClampedDelay(value("Sounds.Cuckoo.MaxTime")));
    m_CuckooScheduler.SetChannelCount(ClampedCount(value("Sounds.Cuckoo.NumSimultaneousSounds"), 0, kMaxBirdChannels));
    m_CuckooScheduler.SetRepeatRange(ClampedCount(value("Sounds.Cuckoo.MaxLoopRange"), 1, kMaxCallRepeats));
}

void CVelmoraApp::UpdateSounds()
{
    if (!m_bSoundsReady) return;
    if (!m_bAmbientStarted) {
        m_bAmbientStarted = true;
        if (m_pAmbientSound) m_pAmbientSound->PlayBuffer(true);
    }
    m_WoodpeckerScheduler.Update();
    m_CuckooScheduler.Update();
}
