// COggStream: an Ogg Vorbis music track streamed through a DirectSoundStream
// ring by its own decoder thread: seamless loops, 100 ms of silence after the
// last sample of a single play, and the end noticed when the ring drained.
// The lock serialises every use of the reader and the state changes.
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
    bool Reset();
    bool SetVolume(unsigned percent);
    unsigned GetVolume();
    void ToggleMute();
    float GetDuration();
    float GetPosition();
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
    bool ResetLocked();
    // The decoder's turn while playing: fills while enough is free, restarts a drained ring.
    void Refill(int* pFailures);

    COggSoundRead* m_pReader = nullptr;
    DirectSoundStream* m_pStream = nullptr;
    BYTE* m_pDecodeBuffer = nullptr;
    HLOCAL m_hDecodeBuffer = nullptr;
    DWORD m_dwChunkBytes = kChunkBytes;
    DWORD m_dwRefillThreshold = kRefillThreshold;
    CRITICAL_SECTION m_Lock;
    bool m_bLockReady = false;
    std::atomic<int> m_nState {kNone};
};
