// The shell's sound: DirectSound and music player start, sound loading, the
// listener on the camera, volume, mute, the wallpaper's sound entries, pausing
// while the monitor is off, and the sound half of the clean-up.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/SettingsWriteBack.h"
#include "Sound/DirectSoundDevice.h"
#include "Sound/MusicPlayer.h"
#include "Sound/SoundDeviceRest.h"
#include "Sound/SoundVolume.h"
#include "Utils/DXErrorName.h"
#include "Utils/Log.h"
#include "Utils/LogLines.h"

#include <cstring>

namespace {
// Wave when the name ends in exactly ".wav" or ".WAV"; Ogg Vorbis otherwise. The names are the
// program's own resource names, spelt in one of those two ways; a mixed case is not a wave name.
int ReaderTypeForName(const char* name)
{
    // The name must be longer than the ending itself, so ".wav" alone counts as Ogg Vorbis.
    const size_t length = std::strlen(name);
    if (length > 4 && (std::strcmp(name + length - 4, ".wav") == 0 || std::strcmp(name + length - 4, ".WAV") == 0))
        return SoundObject::kWave;
    return SoundObject::kOgg;
}
} // namespace

// The two counts are ignored; each report is passed on as a sign that loading still moves.
int CScreensaverApp::OnLoadingProgress(int, int)
{
    OnSoundLoadingProgress(0, 0);
    return 0;
}

// The handler is this object itself, so it must stay alive as long as it is set.
void CScreensaverApp::PublishSoundLoadingHandler()
{
    SoundObject::SetLoadingProgressHandler(this);
}

// Starts sound and music separately, each only if wanted. The wanted flags are cleared at once, so
// a second call does not try again. The ready flags tell the other methods what actually started.
void CScreensaverApp::InitSounds()
{
    if (m_bSoundsWanted) {
        m_bSoundsWanted = false;
        const bool disabled = GetIntSetting(Setting::DisableSound) != 0;
        const bool started = !disabled && SUCCEEDED(InitDirectSound(m_hWnd));
        if (started) {
            m_bSoundsReady = true;
            D3DXVECTOR3 a, b;
            if (GetSceneObjectPosition("Dummy_meter01", &a) && GetSceneObjectPosition("Dummy_meter02", &b)) {
                // The distance between the two dummies is taken as the unit of length: 40 scene
                // units apart gives a factor of 0.025.
                const D3DXVECTOR3 d = b - a;
                const float distance = D3DXVec3Length(&d);
                // Two dummies at one place give no scale: DirectSound keeps its default.
                if (distance > 0.0f) {
                    const float factor = 1.0f / distance;
                    if (SUCCEEDED(SetDistanceFactor(factor)))
                        LogPrintf(&MainLog, " SetDistanceFactor: %f\n", static_cast<double>(factor));
                    else
                        LogErrorLine(__FILE__, __LINE__);
                }
            }
        } else if (!disabled) {
            LogPrintf(&MainLog, "Warning: DirectSound init failed!\n");
            // A failed start is written into the settings as disabled, so later reads of the
            // setting see the sound switched off.
            PutSetting(m_Settings, Setting::DisableSound, 1);
        }
    }
    if (m_bMusicWanted) {
        m_bMusicWanted = false;
        // The player is created even if music is disabled or DirectSound fails afterwards. A
        // non-null pointer therefore does not mean that music can play; m_bMusicReady does.
        m_pMusicPlayer = new CMusicPlayer;
        if (GetIntSetting(Setting::DisableMusic) != 0) return;
        // DirectSound is started here only if the sounds have not already done so.
        if (!m_bSoundsReady && FAILED(InitDirectSound(m_hWnd))) {
            LogPrintf(&MainLog, "Warning: DirectSound init failed!\n");
            PutSetting(m_Settings, Setting::DisableMusic, 1);
            return;
        }
        m_bMusicReady = true;
    }
}

SoundObject* CScreensaverApp::LoadSound(const std::string& name, bool positional, bool frequencyControl)
{
    return LoadSound(name.c_str(), positional, frequencyControl);
}

// Returns an object even when sound is off or creation fails; it may then have no buffer. The
// object goes into m_Sounds and is deleted by DeleteSounds, so the caller must not delete it.
SoundObject* CScreensaverApp::LoadSound(const char* name, bool positional, bool frequencyControl)
{
    SoundObject* sound = new SoundObject;
    if (m_bSoundsReady) {
        if (name && *name) LogPrintf(&MainLog, "Loading sound %s\n", name);
        const int kind = name ? ReaderTypeForName(name) : SoundObject::kOgg;
        if (FAILED(sound->Create(0, name ? name : "", kind, positional, frequencyControl)))
            LogErrorLine(__FILE__, __LINE__);
        else if (FAILED(sound->SetVolume(GetVolumeSetting(Setting::SoundsVolumePercentage))))
            LogErrorLine(__FILE__, __LINE__);
    }
    if (m_Sounds.empty() && sound->GetBuffer()) {
        // The first sound plays once in silence, so the mixer is warm when the run begins.
        LONG attenuation = 0;
        const HRESULT hr = sound->GetBuffer()->GetVolume(&attenuation);
        if (FAILED(hr)) {
            LogPrintf(&MainLog, "  SoundObject::GetVolume error: GetVolume for %s returned %s\n",
                    sound->GetName().c_str(), GetDXErrorName(hr));
            // 0 is DirectSound's full volume, used when the buffer's own volume can't be read.
            attenuation = 0;
        }
        // The volume is remembered as a percentage, because the silent run below sets it to 0 and
        // SetVolume takes percentages.
        const unsigned percent = AttenuationToPercent(attenuation);
        sound->SetVolume(0);
        sound->PlayBuffer(false);
        sound->Stop();
        sound->SetVolume(percent);
    }
    m_Sounds.push_back(sound);
    // The remembered request goes back to its default, because the new sound never received the
    // last one. Otherwise ApplySoundsVolume could take the same request as already done.
    m_AppliedSoundsVolume = SoundsVolume();
    return sound;
}

IDirectSound8* CScreensaverApp::GetDirectSoundObject()
{
    return GetDirectSound();
}

D3DXVECTOR3 CScreensaverApp::ScaleSoundPosition(const D3DXVECTOR3& position)
{
    return position * SoundObject::GetPositionScale();
}

// The sounds are updated even without a scene or camera; the listener then stays where it was. Its
// velocity is set to zero, so the camera's movement adds no Doppler shift.
void CScreensaverApp::UpdateSoundListener()
{
    SoundObject::UpdateAll();
    D3DXVECTOR3 position, front, top;
    if (!GetListenerFrame(&position, &front, &top)) return;
    SetListenerPosition(position);
    SetListenerVelocity(D3DVECTOR {0.0f, 0.0f, 0.0f});
    SetListenerParameters(front, top, 0.0f);
}

void CScreensaverApp::ApplySoundsVolume(int percent, bool positionalOnly)
{
    const int userVolume = static_cast<int>(GetVolumeSetting(Setting::SoundsVolumePercentage));
    const SoundsVolume asked {percent, positionalOnly, userVolume};
    const SoundsVolume& last = m_AppliedSoundsVolume;
    // A request equal to the last one is dropped, so repeated calls don't touch the buffers. The
    // user's volume is part of the comparison, so a change of that setting gets through.
    if (asked.percent == last.percent && asked.positionalOnly == last.positionalOnly
            && asked.userVolume == last.userVolume)
        return;
    m_AppliedSoundsVolume = asked;
    for (SoundObject* sound : m_Sounds) {
        if (!sound || (positionalOnly && !sound->Is3D())) continue;
        // The request is a share of the user's volume: 50 percent of 80 gives 40. A negative
        // result becomes 0 before the cast to unsigned.
        const int volume = static_cast<int>(percent / 100.0 * userVolume);
        sound->SetVolume(static_cast<unsigned>(volume < 0 ? 0 : volume));
    }
}

void CScreensaverApp::DeleteSounds()
{
    m_AppliedSoundsVolume = SoundsVolume();
    // The entries are set to null but stay in the list, so code that walks m_Sounds has to check
    // for null.
    for (SoundObject*& sound : m_Sounds) {
        if (!sound) continue;
        sound->Stop();
        delete sound;
        sound = nullptr;
    }
    if (m_pMusicPlayer) {
        m_pMusicPlayer->Stop(false);
        delete m_pMusicPlayer;
        m_pMusicPlayer = nullptr;
    }
}

void CScreensaverApp::ReleaseDirectSound()
{
    ::ReleaseDirectSound();
    // With the flag down, LoadSound creates no more buffers.
    m_bSoundsReady = false;
    m_bMusicReady = false;
}

void CScreensaverApp::StopMusic()
{
    if (m_pMusicPlayer) m_pMusicPlayer->Stop(false);
}

void CScreensaverApp::SetMusicVolume(int percent)
{
    if (m_pMusicPlayer) m_pMusicPlayer->SetVolume(static_cast<unsigned>(percent < 0 ? 0 : percent));
}

void CScreensaverApp::ToggleMuteAll()
{
    SoundObject::ToggleMuteAll();
    if (m_pMusicPlayer) m_pMusicPlayer->ToggleMute();
}

// Works by toggling, so it mutes only what is audible at the time; a second call would undo it.
void CScreensaverApp::MuteWallpaperAudio()
{
    if (m_bSoundsReady && !IsSoundsInWallpaper()) SoundObject::ToggleMuteAll();
    if (m_bMusicReady && m_pMusicPlayer && !IsMusicInWallpaper()) m_pMusicPlayer->ToggleMute();
}

void CScreensaverApp::PauseAudio(bool paused)
{
    // Paused, the device rests too: an open one keeps the driver's mixer and timer busy with nothing to play.
    if (paused) {
        StopAudioWhereItIs();
        RestSoundDevice();
    } else {
        // The device must be awake before the buffers and the music resume on it.
        WakeSoundDevice();
        SoundObject::ResumeAll();
        if (m_pMusicPlayer) m_pMusicPlayer->Resume();
    }
}

// Stops the playing but leaves the device open. The wallpaper's pause uses this alone and lets the
// device rest after a delay, whereas PauseAudio rests it at once.
void CScreensaverApp::StopAudioWhereItIs()
{
    SoundObject::PauseAll();
    if (m_pMusicPlayer) m_pMusicPlayer->Pause();
}

bool CScreensaverApp::IsSoundsInWallpaper()
{
    return GetIntSetting(Setting::SoundsInWallpaper) > 0;
}

bool CScreensaverApp::IsMusicInWallpaper()
{
    return GetIntSetting(Setting::MusicInWallpaper) > 0;
}

void CScreensaverApp::ToggleSoundsMute()
{
    SoundObject::ToggleMuteAll();
}

void CScreensaverApp::ToggleMusicMute()
{
    if (m_pMusicPlayer) m_pMusicPlayer->ToggleMute();
}
