// The Ogg music stream: decoding in 40 KiB chunks on the decoder thread outside the lock, each chunk handed to the
// ring under it for the play it was decoded for; play, stop, pause (where it is) and resume as requests the decoder
// obeys; and orderly teardown.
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
        ++m_nRequest;
        EmptyRingLocked();
    }
    // The decoder thread ends before anything it uses goes away; one waiting in a read of storage that stopped
    // answering holds this thread until the read returns (the track releases its stream on a thread of its own).
    // Nothing rewinds the reader any more: it is closed.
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
    // A ring that could not be made is none: the stream does not play.
    if (!m_pStream->Create(format)) {
        delete m_pStream;
        m_pStream = nullptr;
        return false;
    }
    // Whole sample frames: a chunk cut inside a frame would swap the channels or the bytes of every later sample.
    const DWORD frame = format.nBlockAlign ? format.nBlockAlign : 1;
    const DWORD ring = m_pStream->GetBufferSize();
    m_dwChunkBytes = std::min(kChunkBytes, ring / 4 / frame * frame);
    m_dwRefillThreshold = std::min(kRefillThreshold, ring / 2);
    return m_dwChunkBytes > 0;
}

bool COggStream::OpenedReader(HRESULT hr)
{
    if (SUCCEEDED(hr)) {
        m_fDuration = m_pReader->GetDuration();
        m_fPosition = m_pReader->GetPosition();
        return true;
    }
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
    if (!m_pReader || !m_pStream) return false;
    // What play and stop asked, taken together: the chunk below is handed over only for the request it was read for.
    unsigned request = 0;
    bool looping = false;
    bool rewind = false;
    {
        CCriticalSectionLock guard(m_Lock);
        const int state = m_nState;
        // Stopped or paused since the decoder looked: nothing is asked of it, which is no failed fill.
        if (state != kPlaying && state != kLooping) return true;
        request = m_nRequest;
        looping = state == kLooping;
        rewind = m_bRewindWanted;
        m_bRewindWanted = false;
    }
    // A rewind reads too (the stream's first page): outside the lock as well.
    if (rewind && !RewindReader()) return false;
    if (m_pStream->GetAvailableSize() < m_dwChunkBytes) return false;
    bool ended = m_pReader->GetRemainingSamples() == 0;
    if (ended && looping) {
        if (!RewindReader()) return false;
        ended = false;
    }
    unsigned read = 0;
    if (!ended) {
        // Outside the lock: a read of storage that stopped answering holds this thread alone.
        const HRESULT hr = m_pReader->Read(m_dwChunkBytes, m_pDecodeBuffer, &read);
        if (FAILED(hr)) {
            LogFailure("m_pOggStream->Read", hr);
            return false;
        }
        if (read == 0) return false;
    }
    const float position = m_pReader->GetPosition();
    CCriticalSectionLock guard(m_Lock);
    // A stop or a new play came meanwhile: the chunk belongs to no play (a rewind is asked for already).
    if (request != m_nRequest) return true;
    m_fPosition = position;
    const int state = m_nState;
    if (ended) {
        // Paused meanwhile: the end is said once the track resumes.
        if (state != kPlaying) return true;
        m_pStream->AddSilence();
        m_nState = kDraining;
        StartRingOnceFilledLocked(true);
        return true;
    }
    // Paused meanwhile, the ring keeps the chunk: the resume plays on from it.
    const bool added = m_pStream->AddSoundData(m_pDecodeBuffer, read);
    if (state == kPlaying || state == kLooping) StartRingOnceFilledLocked(false);
    return added;
}

void COggStream::StartRingOnceFilledLocked(bool ended)
{
    if (!m_bStartWanted) return;
    // Two chunks, as much as the old start decoded before it played: enough for the decoder to stay ahead.
    const DWORD waiting = m_pStream->GetBufferSize() - m_pStream->GetAvailableSize();
    if (!ended && waiting < 2 * m_dwChunkBytes) return;
    m_bStartWanted = false;
    if (!m_pStream->Play()) m_nState = kStopped;
}

void COggStream::EmptyRingLocked()
{
    if (m_pStream && !m_pStream->Stop()) m_pStream->ForgetWritten();
}

bool COggStream::RewindReader()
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
    if (!m_bLockReady || !m_pReader) return false;
    CCriticalSectionLock guard(m_Lock);
    m_bRewindWanted = true;
    return true;
}

bool COggStream::Play(bool bLooping)
{
    if (!m_bLockReady) return false;
    {
        CCriticalSectionLock guard(m_Lock);
        // Without its decoder (gone after its tenth failed fill) the stream cannot play again.
        if (!m_pReader || !m_pStream || m_bDecoderGone) return false;
        // A track that plays starts again from its beginning: what the ring holds is forgotten, and the decoder
        // rewinds, fills and starts the ring.
        EmptyRingLocked();
        ++m_nRequest;
        m_bRewindWanted = true;
        m_bStartWanted = true;
        m_fPosition = 0.0f;
        m_nState = bLooping ? kLooping : kPlaying;
    }
    CThreadImpl::Resume();
    return true;
}

bool COggStream::Stop()
{
    if (!m_bLockReady) return false;
    CCriticalSectionLock guard(m_Lock);
    EmptyRingLocked();
    // The decoder rewinds before its next read; a chunk it is reading now is dropped.
    ++m_nRequest;
    m_bRewindWanted = true;
    m_bStartWanted = false;
    m_fPosition = 0.0f;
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
        // A ring that was not playing when paused starts anew, unless the decoder has yet to start it.
        if (m_pStream && !m_bStartWanted && !m_pStream->ResumePlayback()) m_pStream->Play();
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
    // One chunk per turn, the state looked at again before each: nothing is decoded for a play that was stopped.
    for (;;) {
        const int state = m_nState;
        if (state != kPlaying && state != kLooping) return;
        if (m_pStream->GetAvailableSize() <= m_dwRefillThreshold) {
            // Decoding fell behind and the watchdog stopped the ring: start it again once enough waits in it.
            CCriticalSectionLock guard(m_Lock);
            const int now = m_nState;
            const DWORD waiting = m_pStream->GetBufferSize() - m_pStream->GetAvailableSize();
            if ((now == kPlaying || now == kLooping) && !m_bStartWanted && m_pStream->NeedsRestart()
                    && waiting >= m_dwRefillThreshold)
                m_pStream->Play();
            return;
        }
        if (*pFailures >= kMaxStreamFailures || IsStopRequested()) return;
        if (!FillStream()) ++*pFailures;
    }
}

void COggStream::NoticeEnd()
{
    CCriticalSectionLock guard(m_Lock);
    const int now = m_nState;
    if ((now != kPlaying && now != kDraining && now != kLooping) || m_bStartWanted || !m_pStream
            || m_pStream->IsPlaying())
        return;
    // A ring stopped by someone else ends the track, and so does a drained one with nothing left to decode; a looping
    // track always has more (the next fill rewinds the reader). The reader is this thread's: no read is made here.
    const bool nothingLeft = now != kLooping && m_pReader->GetRemainingSamples() == 0;
    if (nothingLeft || !m_pStream->WasDrained()) m_nState = kStopped;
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
        NoticeEnd();
    }
    LogPrintf(&MainLog, "OggStream::Run NumFails >= 10\n");
    {
        CCriticalSectionLock guard(m_Lock);
        EmptyRingLocked();
        ++m_nRequest;
        m_bStartWanted = false;
        m_nState = kStopped;
        m_bDecoderGone = true;
    }
    RewindReader();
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
