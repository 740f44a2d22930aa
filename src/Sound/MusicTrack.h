// CMusicTrack: one music track: where it comes from, its volume range, volume
// and mute, and, while it plays, exactly one back end: a wave sound, a
// DirectShow player, an Ogg stream or a BASS stream. The music player opens
// the back end when the track is about to play and releases it after, so a
// long playlist holds the files, buffers and threads of one track only.
#pragma once

#include <windows.h>

#include <string>

struct BassLibrary;
class COggStream;
class DirectShowObject;
class SoundObject;

class CMusicTrack {
public:
    // What plays the track's source: the player chooses it from the name, the back end is made by it.
    enum Kind { kWaveTrack = 0, kOggTrack = 1, kDirectShowTrack = 2 };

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
    // Flips the track's mute; the back end follows now or when it is opened.
    void ToggleMute();
    bool IsMuted() const { return m_bMuted; }
    float GetPosition();
    float GetDuration();
    // Stops the track and frees its back end, waiting for none of it: a DirectShow graph's or an Ogg stream's stop
    // waits for its streaming thread, which a read of storage that stopped answering holds. Their stop and release run
    // on a thread of ours, counted as "a song's stop" while they run (WorkLeftRunning.h), and the track goes on without
    // a back end. A wave sound (the program's own, in memory, in the list of sounds this thread walks) and a BASS
    // stream are released here. The thread's handle, for a wait at the end (WaitForRelease), or null when nothing was
    // left to one.
    HANDLE ReleaseWithoutWaiting();
    // Waits for a release left to a thread boundMs at most, and closes its handle; past the bound the release is left
    // to its thread, and the log says so with the track's name. False when the bound passed.
    static bool WaitForRelease(HANDLE releasing, const std::string& name, DWORD boundMs);
    // How long the end of the run waits for the releases still running.
    static constexpr DWORD kReleaseMs = 2000;
    bool HasBackEnd() const { return m_pSound || m_pDirectShow || m_pOggStream || m_dwBassStream; }
    // Gives a freshly attached back end the track's volume and mute.
    void ApplyStateToBackEnd();

    // Where the back end comes from: a file name or a resource of the program, and the kind.
    void SetSource(const char* name, unsigned resourceId, int kind);
    const std::string& GetName() const { return m_strName; }
    unsigned GetResourceId() const { return m_nResourceId; }
    int GetKind() const { return m_nKind; }
    // Set when the back end could not be opened: the track is not tried (nor logged) again.
    void SetOpenFailed() { m_bOpenFailed = true; }
    bool HasOpenFailed() const { return m_bOpenFailed; }
    // The source was found when the track was added (a resource, a file or a share): a file is looked at again
    // before its open. One not found is a name only a back end understands (a stream's address).
    void SetSourceSeen(bool seen) { m_bSourceSeen = seen; }
    bool IsSourceSeen() const { return m_bSourceSeen; }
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
    // Stops the track and frees its back end (ending its streaming threads) on this thread: the track's own end, and
    // a back end handed to a thread of ours (ReleaseWithoutWaiting), never a thread that must answer meanwhile.
    void Release();
    void ForwardVolume();
    void ForwardMute();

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
    bool m_bMuted = false;
    std::string m_strName;
    unsigned m_nResourceId = 0;
    int m_nKind = 0;
    bool m_bOpenFailed = false;
    bool m_bSourceSeen = false;
};
