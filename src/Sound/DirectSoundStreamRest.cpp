// Every living ring and its rest: the registry of rings that the sound device's rest walks, and a ring's buffer
// given back before the device rests, keeping what it holds, where it plays and its volume, then made again on the
// woken device as it was.
#include "Sound/DirectSoundStream.h"

#include "Sound/SoundLocks.h"
#include "Utils/LogLines.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
// The living rings. A song's ring is made on its opening's thread (and an abandoned opening's is deleted there) while
// the main thread may rest or wake the device: the list is walked and changed under its lock.
std::vector<DirectSoundStream*>& Rings()
{
    static std::vector<DirectSoundStream*> rings;
    return rings;
}
std::mutex& RingsLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

void DirectSoundStream::JoinRings()
{
    const std::lock_guard<std::mutex> hold(RingsLock());
    Rings().push_back(this);
}

void DirectSoundStream::LeaveRings()
{
    const std::lock_guard<std::mutex> hold(RingsLock());
    Rings().erase(std::remove(Rings().begin(), Rings().end(), this), Rings().end());
}

void DirectSoundStream::ReleaseBuffer()
{
    CCriticalSectionLock guard(m_Lock);
    if (!m_pSoundBuffer) return;
    // A ring that plays stops here and goes on from here.
    if (m_nState == 2) m_pSoundBuffer->Stop();
    CountPlayedLocked();
    m_Rested = Rested();
    m_Rested.bReleased = true;
    m_Rested.dwCursor = m_dwLastCursor;
    m_pSoundBuffer->GetVolume(&m_Rested.lAttenuation);
    void* bytes = nullptr;
    DWORD size = 0;
    const HRESULT hr = m_pSoundBuffer->Lock(0, 0, &bytes, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    if (SUCCEEDED(hr)) {
        m_Rested.bytes.assign(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);
        m_pSoundBuffer->Unlock(bytes, size, nullptr, 0);
    } else {
        LogFailure("m_pSoundBuffer->Lock", hr);
    }
    DropBufferLocked();
}

bool DirectSoundStream::RecreateBuffer()
{
    CCriticalSectionLock guard(m_Lock);
    if (!m_Rested.bReleased) return true;
    if (!MakeBufferLocked()) return false;
    const Rested rested = std::move(m_Rested);
    m_Rested = Rested();
    void* bytes = nullptr;
    DWORD size = 0;
    HRESULT hr = m_pSoundBuffer->Lock(0, 0, &bytes, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    if (FAILED(hr)) {
        LogFailure("m_pSoundBuffer->Lock", hr);
        DropBufferLocked();
        return false;
    }
    // What was not kept is silence, never whatever a new buffer holds (all of it for a ring made while resting).
    const size_t kept = std::min<size_t>(size, rested.bytes.size());
    if (kept > 0) std::memcpy(bytes, rested.bytes.data(), kept);
    std::memset(static_cast<BYTE*>(bytes) + kept, 0, size - kept);
    m_pSoundBuffer->Unlock(bytes, size, nullptr, 0);
    m_pSoundBuffer->SetCurrentPosition(rested.dwCursor);
    m_pSoundBuffer->SetVolume(rested.lAttenuation);
    if (m_nState == 2) {
        hr = m_pSoundBuffer->Play(0, 0, DSBPLAY_LOOPING);
        if (FAILED(hr)) LogFailure("m_pSoundBuffer->Play", hr);
        Resume(); // the watchdog parked while the ring had no buffer
    }
    return true;
}

void DirectSoundStream::ReleaseAllBuffers()
{
    const std::lock_guard<std::mutex> hold(RingsLock());
    for (DirectSoundStream* ring : Rings()) ring->ReleaseBuffer();
}

void DirectSoundStream::RecreateAllBuffers()
{
    const std::lock_guard<std::mutex> hold(RingsLock());
    for (DirectSoundStream* ring : Rings()) ring->RecreateBuffer();
}
