// CMusicTrack: one music track with exactly one back end: a wave sound, a
// DirectShow player, an Ogg stream or a BASS stream.
#pragma once

#include <windows.h>

struct BassLibrary;
class COggStream;
class DirectShowObject;
class SoundObject;

class CMusicTrack {
public:
    CMusicTrack() = default;
    ~CMusicTrack();
    CMusicTrack(const CMusicTrack&) = delete;
    CMusicTrack& operator=(const CMusicTrack&) = delete;

    void Play(bool bLooping);
    void Stop();
    bool IsPlaying();
    // The percent is mapped into the track's range first.
    void SetVolume(unsigned percent);
    unsigned GetVolume() const { return m_nVolume; }
    void SetVolumeRange(unsigned minimum, unsigned maximum);
    void ToggleMute();
    float GetPosition();
    float GetDuration();
    // Stops the track and frees its back end (ending its streaming threads).
    void Release();
    // Pauses a playing track without forgetting where it was (no open stream while the
    // monitor is off); Resume continues it.
    void Pause();
    void Resume();

    void SetSoundObject(SoundObject* pSound) { m_pSound = pSound; }
    void SetDirectShowObject(DirectShowObject* pPlayer) { m_pDirectShow = pPlayer; }
    void SetOggStream(COggStream* pStream) { m_pOggStream = pStream; }
    void SetBassStream(const BassLibrary* pBass, DWORD handle)
    {
        m_pBass = pBass;
        m_dwBassStream = handle;
    }
    SoundObject* GetSoundObject() const { return m_pSound; }
    DirectShowObject* GetDirectShowObject() const { return m_pDirectShow; }
    COggStream* GetOggStream() const { return m_pOggStream; }
    DWORD GetBassStream() const { return m_dwBassStream; }
    unsigned GetMinVolume() const { return m_nMinVolume; }
    unsigned GetMaxVolume() const { return m_nMaxVolume; }

private:
    SoundObject* m_pSound = nullptr;
    DirectShowObject* m_pDirectShow = nullptr;
    COggStream* m_pOggStream = nullptr;
    DWORD m_dwBassStream = 0;
    const BassLibrary* m_pBass = nullptr;
    DWORD m_dwSavedBassVolume = 0;
    bool m_bBassMuted = false;
    unsigned m_nMinVolume = 0;
    unsigned m_nMaxVolume = 100;
    unsigned m_nVolume = 100;
    bool m_bPaused = false;
    bool m_bLooping = false;
};
