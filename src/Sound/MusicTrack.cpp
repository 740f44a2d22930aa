// One music track: every operation forwarded to whichever back end it holds.
#include "Sound/MusicTrack.h"

#include "Sound/BassLibrary.h"
#include "Sound/DirectShowObject.h"
#include "Sound/OggStream.h"
#include "Sound/SoundObject.h"
#include "Sound/SoundVolume.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/WorkLeftRunning.h"

#include <memory>

// Runs the waiting release on whichever thread destroys the track. After ReleaseWithoutWaiting
// there is nothing left to free, so this passes over null pointers and a zero handle.
CMusicTrack::~CMusicTrack()
{
    Release();
}

void CMusicTrack::Play(bool bLooping)
{
    m_bPaused = false;
    m_bLooping = bLooping;
    if (m_pSound) m_pSound->PlayBuffer(bLooping);
    if (m_pDirectShow && m_pDirectShow->HasMediaControl()) m_pDirectShow->Play(bLooping);
    if (m_pOggStream) m_pOggStream->Play(bLooping);
    if (m_dwBassStream) {
        // The third argument is the mask: only the loop bit changes, and passing 0 under it clears
        // a loop left from an earlier play.
        m_pBass->ChannelFlags(m_dwBassStream, bLooping ? BassLibrary::kSampleLoop : 0, BassLibrary::kSampleLoop);
        m_pBass->ChannelPlay(m_dwBassStream, TRUE);
    }
}

void CMusicTrack::Stop()
{
    m_bPaused = false;
    if (m_pSound) m_pSound->Stop();
    if (m_pDirectShow) m_pDirectShow->Stop();
    if (m_pOggStream) m_pOggStream->Stop();
    if (m_dwBassStream) m_pBass->ChannelStop(m_dwBassStream);
}

bool CMusicTrack::IsPlaying()
{
    // A paused track still counts as playing: the music player must not move on.
    if (m_bPaused) return true;
    if (m_pSound) return m_pSound->IsPlaying();
    if (m_pDirectShow) return m_pDirectShow->IsPlaying();
    if (m_pOggStream) return m_pOggStream->IsPlaying();
    if (m_dwBassStream) return m_pBass->ChannelIsActive(m_dwBassStream) == BassLibrary::kActivePlaying;
    return false;
}

void CMusicTrack::SetVolume(unsigned percent)
{
    m_nVolume = MapVolumeToRange(percent, m_nMinVolume, m_nMaxVolume);
    ForwardVolume();
}

// Sends the mapped volume, not the percent, to the back end held. An Ogg stream without a ring is
// skipped.
void CMusicTrack::ForwardVolume()
{
    const unsigned v = m_nVolume;
    if (m_pSound) m_pSound->SetVolume(v);
    if (m_pDirectShow) m_pDirectShow->SetVolume(v);
    if (m_pOggStream && m_pOggStream->GetRing()) m_pOggStream->GetRing()->SetVolume(v);
    if (m_dwBassStream) {
        // BASS takes its global stream volume in 0 to 10000, so a volume of 75 becomes 7500. While
        // muted it is only saved, and the unmute then brings back this newer level.
        if (m_bBassMuted)
            m_dwSavedBassVolume = v * 100;
        else
            m_pBass->SetConfig(BassLibrary::kConfigGlobalStreamVolume, v * 100);
    }
}

// Meant for a back end that is still unmuted: ForwardMute toggles, so a second call on a muted
// track would switch its sound on again.
void CMusicTrack::ApplyStateToBackEnd()
{
    // Mute first: a muted back end then only remembers the volume.
    if (m_bMuted) ForwardMute();
    ForwardVolume();
}

void CMusicTrack::SetSource(const char* name, unsigned resourceId, int kind)
{
    m_strName = name ? name : "";
    m_nResourceId = resourceId;
    m_nKind = kind;
}

// The current volume is not mapped again; the new range counts from the next SetVolume.
void CMusicTrack::SetVolumeRange(unsigned minimum, unsigned maximum)
{
    m_nMinVolume = minimum;
    m_nMaxVolume = maximum;
}

void CMusicTrack::ToggleMute()
{
    m_bMuted = !m_bMuted;
    ForwardMute();
}

// Flips the back end's own mute and never reads m_bMuted, so the two agree only if each flip of
// the flag is forwarded once.
void CMusicTrack::ForwardMute()
{
    if (m_pSound) m_pSound->ToggleMute();
    if (m_pDirectShow) m_pDirectShow->ToggleMute();
    if (m_pOggStream && m_pOggStream->GetRing()) m_pOggStream->GetRing()->ToggleMute();
    if (m_dwBassStream) {
        if (m_bBassMuted) {
            m_bBassMuted = false;
            m_pBass->SetConfig(BassLibrary::kConfigGlobalStreamVolume, m_dwSavedBassVolume);
        } else {
            // The level must be read before it is set to 0, or the unmute would restore silence.
            m_dwSavedBassVolume = m_pBass->GetConfig(BassLibrary::kConfigGlobalStreamVolume);
            m_pBass->SetConfig(BassLibrary::kConfigGlobalStreamVolume, 0);
            m_bBassMuted = true;
        }
    }
}

namespace {
float BassSeconds(const BassLibrary* bass, DWORD handle, uint64_t bytes)
{
    // BASS reports a failed position or length as all bits set, and a failed conversion as a
    // negative number; both become 0 seconds.
    if (bytes == ~uint64_t(0)) return 0.0f;
    const double seconds = bass->ChannelBytes2Seconds(handle, bytes);
    return seconds > 0.0 ? static_cast<float>(seconds) : 0.0f;
}
} // namespace

float CMusicTrack::GetPosition()
{
    if (m_pDirectShow) return m_pDirectShow->GetPosition();
    if (m_pOggStream) return m_pOggStream->GetPosition();
    if (m_dwBassStream)
        return BassSeconds(m_pBass, m_dwBassStream, m_pBass->ChannelGetPosition(m_dwBassStream, BassLibrary::kPosByte));
    return 0.0f;
}

// The player starts a fade once the position exceeds the duration less the fade time: with 180 s
// and a 5 s fade, past 175 s. A duration of 0 therefore ends that wait at once.
float CMusicTrack::GetDuration()
{
    if (m_pSound) return m_pSound->GetDuration();
    if (m_pDirectShow) return m_pDirectShow->GetDuration();
    if (m_pOggStream) return m_pOggStream->GetDuration();
    if (m_dwBassStream)
        return BassSeconds(m_pBass, m_dwBassStream, m_pBass->ChannelGetLength(m_dwBassStream, BassLibrary::kPosByte));
    return 0.0f;
}

void CMusicTrack::Pause()
{
    // IsPlaying is also true for a paused track, so the flag needs its own test.
    if (!IsPlaying() || m_bPaused) return;
    if (m_pSound) m_pSound->Stop();
    if (m_pDirectShow) m_pDirectShow->Pause();
    if (m_pOggStream) m_pOggStream->Pause();
    if (m_dwBassStream) m_pBass->ChannelStop(m_dwBassStream);
    m_bPaused = true;
}

void CMusicTrack::Resume()
{
    if (!m_bPaused) return;
    m_bPaused = false;
    // PlayBuffer has to be told the mode again, which is why Play remembers it.
    if (m_pSound) m_pSound->PlayBuffer(m_bLooping);
    if (m_pDirectShow) m_pDirectShow->Resume();
    if (m_pOggStream) m_pOggStream->Resume();
    if (m_dwBassStream) m_pBass->ChannelPlay(m_dwBassStream, FALSE);
}

// Can be repeated: each pointer and the handle are cleared once freed, and Stop skips what is not
// held.
void CMusicTrack::Release()
{
    Stop();
    delete m_pSound;
    m_pSound = nullptr;
    delete m_pDirectShow;
    m_pDirectShow = nullptr;
    delete m_pOggStream;
    m_pOggStream = nullptr;
    if (m_dwBassStream) m_pBass->StreamFree(m_dwBassStream);
    m_dwBassStream = 0;
    // The library's global volume stays as the mute left it; the next stream starts from the flag.
    m_bBassMuted = false;
    m_bPaused = false;
}

HANDLE CMusicTrack::ReleaseWithoutWaiting()
{
    if (!m_pDirectShow && !m_pOggStream) {
        Release();
        return nullptr;
    }
    // What may wait for a read goes whole to the thread, in a track of its own that nobody else reaches.
    auto held = std::make_shared<CMusicTrack>();
    // The thread's track gets no BASS stream and no wave sound, so its Release touches only these
    // two objects.
    held->m_pDirectShow = m_pDirectShow;
    held->m_pOggStream = m_pOggStream;
    // Cleared before Release, which would otherwise wait for them here and delete what the thread
    // also deletes.
    m_pDirectShow = nullptr;
    m_pOggStream = nullptr;
    Release();
    return StartCountedWork("a song's stop", [held] { held->Release(); });
}

bool CMusicTrack::WaitForRelease(HANDLE releasing, const std::string& name, DWORD boundMs)
{
    if (!releasing) return true;
    const bool ended = WaitForSingleObject(releasing, boundMs) == WAIT_OBJECT_0;
    // Closing the handle does not end the thread, but the caller must not use the handle again,
    // whichever way the wait went.
    CloseHandle(releasing);
    if (!ended)
        LogPrintf(&MainLog, "Track \"%s\" had not stopped after %.0f s; the run goes on without waiting for it\n",
                PrintableText(name, MAX_PATH).c_str(), boundMs / 1000.0);
    return ended;
}
