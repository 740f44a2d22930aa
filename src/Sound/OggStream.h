// COggStream: an Ogg Vorbis music track streamed through a DirectSoundStream
// ring by its own decoder thread: seamless loops, 100 ms of silence after the
// last sample of a single play, and the end noticed when the ring drained.
// Once it plays, the reader is the decoder thread's alone: it reads outside the
// lock, which a read of storage that stopped answering would otherwise hold.
// Play, stop, pause and resume set what the decoder obeys (its state, a rewind,
// the ring's start) under the lock, which is held for nothing longer than a
// decoded chunk's hand-over into the ring: they never wait for a read.
#pragma once

#include "Sound/DirectSoundStream.h"
#include "Sound/OggSoundRead.h"
#include "Sound/Thread.h"

#include <atomic>

class COggStream final : public CThreadImpl<COggStream> {
public:
    enum State { kNone = 0, kStopped = 1, kPlaying = 2, kDraining = 3, kLooping = 4, kPaused = 5, kPausedLooping = 6 };
    static constexpr DWORD kChunkBytes = 40960;
    static constexpr DWORD kRefillThreshold = 81920;

    COggStream();
    ~COggStream();

    bool Init();
    bool Open(unsigned resourceId, const char* name);
    // The same from bytes the caller keeps alive while the stream lives.
    bool OpenMemory(const void* pData, size_t nSize);
    bool FillStream();
    DWORD Run();
    bool Play(bool bLooping);
    bool Stop();
    bool Pause();
    bool Resume();
    bool IsPlaying() const;
    // Asks the decoder to rewind the reader before its next read (its own failure is logged there).
    bool Reset();
    bool SetVolume(unsigned percent);
    unsigned GetVolume();
    void ToggleMute();
    // The whole track, and where decoding stands (ahead of what is heard by what the ring holds), in seconds.
    float GetDuration() const { return m_fDuration; }
    float GetPosition() const { return m_fPosition; }
    int GetState() const { return m_nState; }
    DirectSoundStream* GetRing() const { return m_pStream; }
    // What one fill decodes and how much must be free before the decoder fills: at most
    // 40 KiB and 80 KiB, and a quarter and a half of the ring, so that a low-rate stream
    // (a three-second ring of 11 kHz mono is 65 KiB) is filled at all.
    DWORD GetChunkBytes() const { return m_dwChunkBytes; }
    DWORD GetRefillThreshold() const { return m_dwRefillThreshold; }
    void Release();

private:
    // True when the reader opened; otherwise logs the failure and drops the reader.
    bool OpenedReader(HRESULT hr);
    bool CreateRing();
    // The reader rewound, on the decoder's thread (or before the stream ever played).
    bool RewindReader();
    // The decoder's turn while playing: fills while enough is free, restarts a drained ring.
    void Refill(int* pFailures);
    // The decoder's look for the end of playback: a ring stopped by someone else, or drained with nothing left.
    void NoticeEnd();
    // Starts the ring for a play once the first chunks (or the whole short track) are in; under the lock.
    void StartRingOnceFilledLocked(bool ended);
    // Stops the ring, or, not started yet, makes it forget the chunks the decoder gave it: nothing of the play that
    // ends is heard at the next one's start.
    void EmptyRingLocked();

    COggSoundRead* m_pReader = nullptr;
    DirectSoundStream* m_pStream = nullptr;
    BYTE* m_pDecodeBuffer = nullptr;
    HLOCAL m_hDecodeBuffer = nullptr;
    DWORD m_dwChunkBytes = kChunkBytes;
    DWORD m_dwRefillThreshold = kRefillThreshold;
    CRITICAL_SECTION m_Lock;
    bool m_bLockReady = false;
    std::atomic<int> m_nState {kNone};
    // Under the lock, what play and stop ask of the decoder: each play and stop is a new request, and a chunk decoded
    // for an earlier one never reaches the ring; the reader rewound before the next read; the ring started once filled.
    unsigned m_nRequest = 0;
    bool m_bRewindWanted = false;
    bool m_bStartWanted = false;
    bool m_bDecoderGone = false;
    float m_fDuration = 0.0f;
    std::atomic<float> m_fPosition {0.0f};
};
