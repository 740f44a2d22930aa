// DirectSoundStream: a looping three-second DirectSound ring that a producer
// appends PCM to, with a watchdog thread that stops playback once the play
// cursor has passed everything written; what lies behind the last sound is
// kept silent, so a ring never replays its last lap. Its own lock keeps the ring fields consistent
// between the producer, the main thread and the watchdog; its buffer is made
// and given back under the device lock, and holds a reference to its device.
#pragma once

#include "Sound/Thread.h"

#include <mmsystem.h>
#include <dsound.h>

#include <vector>

class DirectSoundStream final : public CThreadImpl<DirectSoundStream> {
public:
    DirectSoundStream();
    ~DirectSoundStream();

    // Makes the ring's buffer on the device, on any thread. While the device rests the ring is made on waking (empty
    // and stopped); without a device at all it is not made (false).
    bool Create(const WAVEFORMATEX& format);
    bool AddSoundData(const BYTE* pData, DWORD dwSize);
    // Appends 100 ms of silence.
    bool AddSilence();
    DWORD GetAvailableSize();
    DWORD GetBufferSize() const { return m_Caps.dwBufferBytes; }
    WAVEFORMATEX GetFormat();
    bool Play();
    // Stops and rewinds: what the ring held is forgotten.
    bool Stop();
    // A ring written to but never started (its producer starts it once enough waits) forgets what it holds, as a
    // stop does for a playing one; false when it plays, is paused or has no buffer.
    bool ForgetWritten();
    // Stops where it is, keeping what the ring holds and the watchdog's count; ResumePlayback plays on from there.
    bool PausePlayback();
    bool ResumePlayback();
    bool SetVolume(unsigned percent);
    unsigned GetVolume();
    void ToggleMute();
    bool IsPlaying();
    // Drained by the watchdog and not restarted since.
    bool NeedsRestart();
    bool WasDrained();
    // Moves the ring's counts on as if it had played for that long while that many bytes were written: hours of a
    // looping track, or a producer that fell behind (for the tests).
    void PretendPlayed(unsigned long long milliseconds, unsigned long long bytesWritten);

    // Gives the ring's buffer back before the device rests, keeping what it holds, where it plays and its volume;
    // RecreateBuffer makes it again on the woken device, as it was. The statics do it for every ring.
    void ReleaseBuffer();
    bool RecreateBuffer();
    static void ReleaseAllBuffers();
    static void RecreateAllBuffers();

    // Called on the making thread inside the device lock, after the device was read and before the ring's buffer is
    // made on it: a test holds a song's opening there while another thread rests, wakes or releases the device (and
    // waits for the lock). nullptr for none; returns the one before.
    using MakingHook = void (*)();
    static MakingHook SetMakingHook(MakingHook hook);
    // Called on every ring's watchdog thread before each look, outside every lock: a test holds a watchdog there to
    // starve it. nullptr for none; returns the one before.
    using WatchdogHook = void (*)(DirectSoundStream* ring);
    static WatchdogHook SetWatchdogHook(WatchdogHook hook);

    // The watchdog thread.
    DWORD Run();

private:
    // Enters the registry of living rings that the device's rest walks, and leaves it (DirectSoundStreamRest.cpp).
    void JoinRings();
    void LeaveRings();
    DWORD AvailableLocked();
    bool StopLocked();
    // The write position and the counts back to the ring's beginning.
    void ForgetWrittenLocked();
    // Reads the play cursor and adds what it moved since the last reading, wraps counted; false without a buffer.
    bool CountPlayedLocked();
    // Written and not played yet, at most the ring.
    DWORD UnplayedLocked() const;
    // Playing, and the cursor has passed everything written.
    bool IsDrainedLocked() const;
    // Zeroes the free part of the ring that is not silent yet.
    void SilenceFreeLocked();
    // Makes the buffer m_Desc describes on the device and reads its caps; the device is held while the buffer lives.
    bool MakeBufferLocked();
    // Gives the buffer back, then the device it held.
    void DropBufferLocked();

    IDirectSoundBuffer* m_pSoundBuffer = nullptr;
    IDirectSound8* m_pDevice = nullptr;
    DSBCAPS m_Caps = {};
    DSBUFFERDESC m_Desc = {};
    WAVEFORMATEX m_Format = {};
    DWORD m_dwWriteOffset = 0;
    unsigned m_nSavedVolume = 0;
    bool m_bMuted = false;
    bool m_bDrained = false;
    // 64 bits: a looping track writes 4 GB in under seven hours of 44.1 kHz stereo.
    unsigned long long m_ullBytesWritten = 0;
    unsigned long long m_ullBytesPlayed = 0;
    DWORD m_dwLastCursor = 0;
    // How much of the free part, from the write offset on, is known to be zeros.
    DWORD m_dwSilentBytes = 0;
    int m_nState = 0; // 0 no buffer, 1 stopped, 2 playing, 3 paused
    struct Rested {
        bool bReleased = false;
        std::vector<BYTE> bytes;
        DWORD dwCursor = 0;
        LONG lAttenuation = 0;
    } m_Rested;
    CRITICAL_SECTION m_Lock;
};
