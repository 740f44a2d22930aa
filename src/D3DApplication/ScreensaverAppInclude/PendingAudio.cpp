// The screensaver application's calls into the audio subsystem. DirectSound,
// the sound objects and the music player are not part of this build yet: until
// they are, the player runs silent and these bodies do nothing. The audio work
// replaces this file (sound start, volume, mute and the sound half of the clean-up).
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

void CScreensaverApp::InitSounds()
{
    // Nothing starts: the wanted flags are used up as a real start would.
    m_bSoundsWanted = false;
    m_bMusicWanted = false;
}

void CScreensaverApp::ApplySoundsVolume(int, bool) { }

void CScreensaverApp::DeleteSounds()
{
    // The vector keeps its length; every element is gone.
    for (SoundObject*& sound : m_Sounds) sound = nullptr;
}

void CScreensaverApp::UpdateSoundListener() { }

void CScreensaverApp::PublishSoundLoadingHandler() { }

void CScreensaverApp::ReleaseDirectSound() { }

void CScreensaverApp::StopMusic() { }

void CScreensaverApp::SetMusicVolume(int) { }

void CScreensaverApp::ToggleMuteAll() { }

void CScreensaverApp::MuteWallpaperAudio() { }

void CScreensaverApp::ToggleSoundsMute() { }

void CScreensaverApp::ToggleMusicMute() { }
