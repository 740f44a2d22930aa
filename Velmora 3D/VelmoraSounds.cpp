// The woodland's sound set-up on the shell's audio: the looping ambient bed and
// the music (the embedded track, or the user's playlist), faded in over the
// first three seconds of the run.
#include "VelmoraApp.h"

#include "Sound/MusicPlayer.h"
#include "Utils/SystemUtils.h"

#include <cmath>

namespace {
constexpr double kFadeInSeconds = 3.0;
constexpr double kHalfPi = 1.5707963267948966;
} // namespace

void CVelmoraApp::InitSounds()
{
    CScreensaverApp::InitSounds();
    if (m_bSoundsReady && !m_pAmbientSound) {
        m_pAmbientSound = LoadSound("ambient01.ogg", false, false);
        m_pAmbientSound->PlayBuffer(true);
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

void CVelmoraApp::UpdateSounds()
{
    const double t = m_LocalTimer.GetTime();
    const double fade = t < kFadeInSeconds ? std::sin(t / kFadeInSeconds * kHalfPi) : 1.0;
    if (m_bSoundsReady && !m_bSoundsFadedIn) {
        ApplySoundsVolume(static_cast<int>(100.0 * fade), false);
        m_bSoundsFadedIn = fade >= 1.0;
    }
    if (!m_pMusicPlayer || !m_bMusicReady) return;
    if (!m_bMusicStarted) {
        m_bMusicStarted = true;
        m_pMusicPlayer->SetVolume(0);
        m_pMusicPlayer->Play(!m_bUsePlaylist, false);
    }
    m_pMusicPlayer->SetVolume(static_cast<unsigned>(GetIntSetting("MusicVolumePercentage") * fade));
    m_pMusicPlayer->Update();
}
