// The woodland's sound layer on the shell's audio: the looping ambient bed, the bird calls of the table at the
// scene's bird markers with their tuning values, and the choice of music (the embedded track, or the user's
// playlist). The fade-in and the start of the music belong to the frame (VelmoraFrame.cpp).
#include "App/VelmoraApp.h"
#include "BirdCalls/SoundScheduler.h"

#include "BirdCalls/BirdCalls.h"
#include "BirdCalls/SoundCounts.h"
#include "Sound/SoundDecodeAhead.h"
#include "Scene/Scene.h"
#include "Sound/MusicPlayer.h"
#include "Sound/MusicTrack.h"
#include "Sound/PlaylistWalk.h"
#include "Sound/SoundObject.h"
#include "Utils/StartDeadline.h"
#include "Utils/SystemUtils.h"

#include <cmath>
#include <utility>

namespace {
// Bird calls fade with distance from their minimum distance on; nothing is cut off.
constexpr float kBirdMaxDistance = 1000000.0f;
// The embedded track plays at one fifth of the music volume setting.
constexpr unsigned kEmbeddedTrackMaxVolume = 20;
// What the start's deadline names when it gives the saved playlist up.
const char kPlaylistSource[] = "Playlist setting";
} // namespace

void CVelmoraApp::DecodeSoundsAhead()
{
    // In the order InitSounds loads them.
    std::vector<CSoundDecodeAhead::Request> sounds = {{kAmbientSoundFile, SoundObject::kOgg}};
    for (const BirdCall& call : kBirdCalls)
        for (const char* file : call.files)
            if (file) sounds.push_back({file, SoundObject::kOgg});
    CSoundDecodeAhead::Start(sounds);
}

void CVelmoraApp::InitSounds()
{
    CScreensaverApp::InitSounds();
    if (m_bSoundsReady && !m_pAmbientSound) {
        m_pAmbientSound = LoadSound(kAmbientSoundFile, false, false);
        std::vector<Object*> markers;
        if (m_pMainScene) markers = m_pMainScene->GetObjectsMatching(kBirdMarkerPattern);
        for (size_t i = 0; i < kBirdCallCount; ++i) {
            for (Object* marker : markers) m_BirdCallSchedulers[i].AddPosition(marker);
            for (const char* file : kBirdCalls[i].files)
                if (file) m_BirdCallSchedulers[i].AddSound(LoadSound(file, true, false));
        }
        ApplySoundSettings();
    }
    // What no sound took (DirectSound refused, say) is dropped with its worker.
    CSoundDecodeAhead::DiscardAll();
    if (m_bMusicReady && m_pMusicPlayer && m_pMusicPlayer->GetTrackCount() == 0) {
        // No fallback: an empty or unusable playlist means no music. One still being walked at the start's deadline
        // (or when the run ends) is given up for the embedded track.
        if (GetIntSetting(Setting::UsePlaylist) == 0 || !AddSavedPlaylist()) {
            m_pMusicPlayer->AddTrack("ambrel2_f_ogg.ogg", 0, CMusicPlayer::kOggTrack, 0, 100);
            if (m_pMusicPlayer->GetTrackCount() > 0 && m_pMusicPlayer->GetTrack(0))
                m_pMusicPlayer->GetTrack(0)->SetVolumeRange(0, kEmbeddedTrackMaxVolume);
        }
    }
}

bool CVelmoraApp::AddSavedPlaylist()
{
    // Read and walked on a worker: every entry's folders are asked about, which a hostile list or a file system
    // that does not answer could stretch past any start. The job owns its copy of the key and what it makes.
    const std::string key = GetSettingsKey();
    WalkedPlaylist walked;
    const bool ended = CStartDeadline::Instance().Run<WalkedPlaylist>(kPlaylistSource, [key] {
        std::string text;
        ReadRegistryString(HKEY_LOCAL_MACHINE, key.c_str(), Setting::PlayList.name, text, true);
        return WalkPlaylistText(text);
    }, walked);
    m_bPlaylistGivenUp = !ended;
    if (ended) m_pMusicPlayer->AddWalkedPlaylist(std::move(walked), "setting", 0, 100);
    return ended;
}

void CVelmoraApp::ApplySoundSettings()
{
    if (m_pAmbientSound) {
        const float top = *m_TuningControl.GetValue("Sounds.Ambient.MaxVolume", 100.0f);
        m_pAmbientSound->SetMaxVolume(static_cast<unsigned>(ClampedCount(top, 0, 100)));
    }
    for (size_t i = 0; i < kBirdCallCount; ++i) {
        const BirdCall& call = kBirdCalls[i];
        auto value = [this, &call](const char* name) {
            return *m_TuningControl.GetValuePtr(std::string(call.valuePrefix) + name);
        };
        SoundScheduler& scheduler = m_BirdCallSchedulers[i];
        for (int sound = 0; sound < scheduler.GetSoundCount(); ++sound)
            scheduler.GetSound(sound)->SetObjectProperties(value("MinDistance"), kBirdMaxDistance);
        scheduler.SetDelayRange(ClampedDelay(value("MinTime")), ClampedDelay(value("MaxTime")));
        scheduler.SetChannelCount(ClampedCount(value("NumSimultaneousSounds"), 0, kMaxBirdChannels));
        if (call.repeats) scheduler.SetRepeatRange(ClampedCount(value("MaxLoopRange"), 1, kMaxCallRepeats));
    }
}

void CVelmoraApp::UpdateSounds()
{
    if (!m_bSoundsReady) return;
    if (!m_bAmbientStarted) {
        m_bAmbientStarted = true;
        if (m_pAmbientSound) m_pAmbientSound->PlayBuffer(true);
    }
    for (SoundScheduler& scheduler : m_BirdCallSchedulers) scheduler.Update();
}
