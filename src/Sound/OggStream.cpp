// The Ogg music stream: decoding in 40 KiB chunks on the decoder thread,
// play, stop, pause (where it is) and resume under the stream's lock, and
// orderly teardown.
#include "Sound/OggStream.h"

#include "Sound/SoundLimits.h"
#include "Sound/SoundLocks.h"
#include "Utils/Log.h"
#include "Utils/LogLines.h"

#include <algorithm>

COggStream::COggStream() = default;

COggStream::~COggStream()
{
    Release();
}

void COggStream::Release()
{
    if (m_bLockReady) {
        CCriticalSectionLock guard(m_Lock);
        m_nState = kNone;
        if (m_pStream) m_pStream->Stop();
        if (m_pReader) ResetLocked();
    }
    // The decoder thread ends before anything it uses goes away.
    Terminate();
    delete m_pStream;
    m_pStream = nullptr;
    if (m_pReader) m_pReader->Close();
    delete m_pReader;
    m_pReader = nullptr;
    if (m_hDecodeBuffer) {
        LocalUnlock(m_hDecodeBuffer);
        LocalFree(m_hDecodeBuffer);
        m_hDecodeBuffer = nullptr;
        m_pDecodeBuffer = nullptr;
    }
    if (m_bLockReady) {
        DeleteCriticalSection(&m_Lock);
        m_bLockReady = false;
    }
}

bool COggStream::Init()
{
    if (m_bLockReady) return true;
    m_hDecodeBuffer = LocalAlloc(LMEM_FIXED, kChunkBytes);
    if (!m_hDecodeBuffer) {
        LogPrintf(&MainLog, "m_pOggStream->Init FAILED, LocalAlloc returned NULL\n");
        return false;
    }
    m_pDecodeBuffer = static_cast<BYTE*>(LocalLock(m_hDecodeBuffer));
    if (!m_pDecodeBuffer) {
        LogPrintf(&MainLog, "m_pOggStream->Init FAILED, LocalLock returned NULL\n");
        LocalFree(m_hDecodeBuffer);
        m_hDecodeBuffer = nullptr;
        return false;
    }
    InitializeCriticalSection(&m_Lock);
    m_bLockReady = true;
    m_nState = kStopped;
    return true;
}

bool COggStream::CreateRing()
{
    const WAVEFORMATEX format = m_pReader->GetFormat();
    m_pStream = new DirectSoundStream;
    // On any thread: the ring reads the device under its lock, and one made while the device rests is made on waking.
    if (!m_pStream->Create(format)) return false;
    // Whole sample frames: a chunk cut inside a frame would swap the channels or the bytes of every later sample.
    const DWORD frame = format.nBlockAlign ? format.nBlockAlign : 1;
    const DWORD ring = m_pStream->GetBufferSize();
    m_dwChunkBytes = std::min(kChunkBytes, ring / 4 / frame * frame);
    m_dwRefillThreshold = std::min(kRefillThreshold, ring / 2);
    return m_dwChunkBytes > 0;
}

bool COggStream::OpenedReader(HRESULT hr)
{
    if (SUCCEEDED(hr)) return true;
    LogFailure("m_pOggStream->Open", hr);
    // A reader that never opened is no source: the teardown's rewind of it would log a failure that is none.
    delete m_pReader;
    m_pReader = nullptr;
    return false;
}

bool COggStream::Open(unsigned resourceId, const char* name)
{
    if (!m_bLockReady || m_pReader) return false;
    m_pReader = new COggSoundRead;
    return OpenedReader(m_pReader->Open(resourceId, name)) && CreateRing();
}

bool COggStream::OpenMemory(const void* pData, size_t nSize)
{
    if (!m_bLockReady || m_pReader) return false;
    m_pReader = new COggSoundRead;
    return OpenedReader(m_pReader->OpenMemory(pData, nSize)) && CreateRing();
}

bool COggStream::FillStream()
{
    CCriticalSectionLock guard(m_Lock);
    if (!m_pReader || !m_pStream) return false;
    // A stop may have come between the decoder's look at the state and this fill: a chunk
    // written now would be heard at the start of the next play.
    if (m_nState != kPlaying && m_nState != kLooping) return false;
    if (m_pStream->GetAvailableSize() < m_dwChunkBytes) return false;
    if (m_pReader->GetRemainingSamples() == 0) {
        if (m_nState == kLooping) {
            if (!ResetLocked()) return false;
        } else {
            m_pStream->AddSilence();
            m_nState = kDraining;
            return true;
        }
    }
    unsigned read = 0;
    const HRESULT hr = m_pReader->Read(m_dwChunkBytes, m_pDecodeBuffer, &read);
    if (FAILED(hr)) {
        LogFailure("m_pOggStream->Read", hr);
        return false;
    }
    if (read == 0) return false;
    return m_pStream->AddSoundData(m_pDecodeBuffer, read);
}

bool COggStream::ResetLocked()
{
    if (!m_pReader) return false;
    const HRESULT hr = m_pReader->Reset();
    if (FAILED(hr)) {
        LogFailure("m_pOggStream->Reset", hr);
        return false;
    }
    return true;
}

bool COggStream::Reset()
{
    if (!m_bLockReady) return false;
    CCriticalSectionLock guard(m_Lock);
    return ResetLocked();
}

bool COggStream::Play(bool bLooping)
{
    if (!m_bLockReady) return false;
    {
        CCriticalSectionLock guard(m_Lock);
        if (!m_pReader || !m_pStream) return false;
        const int state = m_nState;
        if (state == kPlaying || state == kDraining || state == kLooping) {
            m_pStream->Stop();
            m_nState = kStopped;
        }
        ResetLocked();
        // The state comes first: a looping stream's start fills rewind at its end.
        m_nState = bLooping ? kLooping : kPlaying;
        FillStream();
        FillStream();
        if (!m_pStream->Play()) {
            m_nState = kStopped;
            return false;
        }
    }
    CThreadImpl::Resume();
    return true;
}

bool COggStream::Stop()
{
    if (!m_bLockReady) return false;
    CCriticalSectionLock guard(m_Lock);
    if (m_pStream) m_pStream->Stop();
    ResetLocked();
    m_nState = kStopped;
    return true;
}

bool COggStream::Pause()
{
    if (!m_bLockReady) return false;
    CCriticalSectionLock guard(m_Lock);
    // The ring keeps what it holds: the decoder is that far ahead, and a rewound ring would skip it on resume.
    if (m_pStream) m_pStream->PausePlayback();
    m_nState = m_nState == kLooping ? kPausedLooping : kPaused;
    return true;
}

bool COggStream::Resume()
{
    if (!m_bLockReady) return false;
    {
        CCriticalSectionLock guard(m_Lock);
        // A ring that was not playing when paused starts anew.
        if (m_pStream && !m_pStream->ResumePlayback()) m_pStream->Play();
        m_nState = m_nState == kPausedLooping ? kLooping : kPlaying;
    }
    CThreadImpl::Resume();
    return true;
}

bool COggStream::IsPlaying() const
{
    const int state = m_nState;
    return state == kPlaying || state == kDraining || state == kLooping;
}

void COggStream::Refill(int* pFailures)
{
    // One chunk per turn of the lock, so that a play or a stop on the main thread waits for one decode at most;
    // every turn looks at the state again, so nothing is written after a stop.
    for (;;) {
        CCriticalSectionLock guard(m_Lock);
        const int state = m_nState;
        if (state != kPlaying && state != kLooping) return;
        if (m_pStream->GetAvailableSize() <= m_dwRefillThreshold) {
            // Decoding fell behind and the watchdog stopped the ring: start it again once enough waits in it.
            const DWORD waiting = m_pStream->GetBufferSize() - m_pStream->GetAvailableSize();
            if (m_pStream->NeedsRestart() && waiting >= m_dwRefillThreshold) m_pStream->Play();
            return;
        }
        if (*pFailures >= kMaxStreamFailures || IsStopRequested()) return;
        if (!FillStream()) ++*pFailures;
    }
}

DWORD COggStream::Run()
{
    if (!m_bLockReady && !Init()) return 1;
    int failures = 0;
    while (failures < kMaxStreamFailures) {
        const int state = m_nState;
        if (state == kNone || state == kStopped || state == kPaused || state == kPausedLooping) {
            if (!Park()) return 0;
            continue;
        }
        if (state == kDraining || !m_pStream || m_pStream->GetAvailableSize() <= m_dwRefillThreshold) {
            if (!Nap(10)) return 0;
        } else {
            Refill(&failures);
            if (IsStopRequested()) return 0;
        }
        {
            CCriticalSectionLock guard(m_Lock);
            const int now = m_nState;
            if ((now == kPlaying || now == kDraining || now == kLooping) && m_pStream && !m_pStream->IsPlaying()) {
                // A ring stopped by someone else ends the track, and so does a drained one with nothing
                // left to decode; a looping track always has more (the next fill rewinds the reader).
                const bool nothingLeft = now != kLooping && m_pReader->GetRemainingSamples() == 0;
                if (nothingLeft || !m_pStream->WasDrained()) m_nState = kStopped;
            }
        }
    }
    LogPrintf(&MainLog, "OggStream::Run NumFails >= 10\n");
    CCriticalSectionLock guard(m_Lock);
    if (m_pStream) m_pStream->Stop();
    ResetLocked();
    m_nState = kStopped;
    return 0;
}

bool COggStream::SetVolume(unsigned percent)
{
    return m_pStream ? m_pStream->SetVolume(percent) : false;
}

unsigned COggStream::GetVolume()
{
    return m_pStream ? m_pStream->GetVolume() : 0;
}

void COggStream::ToggleMute()
{
    if (m_pStream) m_pStream->ToggleMute();
}

float COggStream::GetDuration()
{
    if (!m_pReader) return 0.0f;
    if (!m_bLockReady) return m_pReader->GetDuration();
    CCriticalSectionLock guard(m_Lock);
    return m_pReader->GetDuration();
}

float COggStream::GetPosition()
{
    if (!m_pReader) return 0.0f;
    if (!m_bLockReady) return m_pReader->GetPosition();
    CCriticalSectionLock guard(m_Lock);
    return m_pReader->GetPosition();
}
