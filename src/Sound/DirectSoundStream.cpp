// The streaming ring: appends with wrap-around, play and stop, volume and
// mute, and the watchdog that notices when everything written was played.
// The registry of rings and their rest: DirectSoundStreamRest.cpp.
#include "Sound/DirectSoundStream.h"

#include "Sound/DirectSoundDevice.h"
#include "Sound/SoundLocks.h"
#include "Sound/SoundVolume.h"
#include "Utils/Log.h"
#include "Utils/LogLines.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
std::atomic<DirectSoundStream::MakingHook> g_MakingHook {nullptr};
std::atomic<DirectSoundStream::WatchdogHook> g_WatchdogHook {nullptr};
} // namespace

DirectSoundStream::DirectSoundStream()
{
    InitializeCriticalSection(&m_Lock);
    JoinRings();
}

DirectSoundStream::~DirectSoundStream()
{
    Terminate();
    // Off the list the rest walks and the buffer given back in one step under the device lock: a rest never sees a
    // ring half gone, and the buffer goes before any release of its device.
    const std::lock_guard<std::recursive_mutex> device(SoundDeviceLock());
    LeaveRings();
    {
        CCriticalSectionLock guard(m_Lock);
        if (m_pSoundBuffer) m_pSoundBuffer->Stop();
        DropBufferLocked();
    }
    DeleteCriticalSection(&m_Lock);
}

DirectSoundStream::MakingHook DirectSoundStream::SetMakingHook(MakingHook hook)
{
    return g_MakingHook.exchange(hook);
}

DirectSoundStream::WatchdogHook DirectSoundStream::SetWatchdogHook(WatchdogHook hook)
{
    return g_WatchdogHook.exchange(hook);
}

bool DirectSoundStream::Create(const WAVEFORMATEX& format)
{
    // The device is read and the buffer made under the device lock: a song's opening thread makes its ring while the
    // main thread may rest, wake or release the device.
    const std::lock_guard<std::recursive_mutex> device(SoundDeviceLock());
    CCriticalSectionLock guard(m_Lock);
    m_Format = format;
    m_Desc = DSBUFFERDESC();
    m_Desc.dwSize = sizeof(m_Desc);
    m_Desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME | DSBCAPS_STATIC;
    m_Desc.dwBufferBytes = 3 * format.nAvgBytesPerSec;
    m_Desc.lpwfxFormat = &m_Format;
    m_Desc.guid3DAlgorithm = GUID_NULL;
    const bool open = GetDirectSound() != nullptr;
    const bool resting = IsDirectSoundResting();
    if (const MakingHook hook = g_MakingHook.load()) hook();
    if (!open && resting) {
        // Made on waking with the rested rings, empty and stopped; its size is known now for the producer's chunks.
        m_Caps = DSBCAPS();
        m_Caps.dwSize = sizeof(m_Caps);
        m_Caps.dwBufferBytes = m_Desc.dwBufferBytes;
        m_Rested = Rested();
        m_Rested.bReleased = true;
        m_nState = 1;
        return true;
    }
    if (!open || !MakeBufferLocked()) {
        m_Desc.lpwfxFormat = nullptr;
        return false;
    }
    m_nState = 1;
    return true;
}

bool DirectSoundStream::MakeBufferLocked()
{
    HRESULT hr = CreateSoundDeviceBuffer(m_Desc, &m_pSoundBuffer, &m_pDevice);
    if (FAILED(hr)) {
        // The line keeps the wording log readers search for, although the buffer now comes through the device lock.
        LogFailure("pDirectSound->CreateSoundBuffer", hr);
        return false;
    }
    m_Caps = DSBCAPS();
    m_Caps.dwSize = sizeof(m_Caps);
    hr = m_pSoundBuffer->GetCaps(&m_Caps);
    if (FAILED(hr)) {
        LogFailure("m_pSoundBuffer->GetCaps", hr);
        DropBufferLocked();
        return false;
    }
    return true;
}

void DirectSoundStream::DropBufferLocked()
{
    if (m_pSoundBuffer) m_pSoundBuffer->Release();
    m_pSoundBuffer = nullptr;
    if (m_pDevice) m_pDevice->Release();
    m_pDevice = nullptr;
}

bool DirectSoundStream::CountPlayedLocked()
{
    if (!m_pSoundBuffer || m_Caps.dwBufferBytes == 0) return false;
    DWORD cursor = 0;
    const HRESULT hr = m_pSoundBuffer->GetCurrentPosition(&cursor, nullptr);
    if (FAILED(hr)) {
        LogFailure("m_pSoundBuffer->GetCurrentPosition", hr);
        return false;
    }
    // The cursor only moves forward round the ring: a smaller reading than the last one wrapped. The producer and the
    // watchdog read it many times a lap, so no lap goes by unseen.
    const DWORD size = m_Caps.dwBufferBytes;
    m_ullBytesPlayed += (cursor % size + size - m_dwLastCursor) % size;
    m_dwLastCursor = cursor % size;
    return true;
}

DWORD DirectSoundStream::UnplayedLocked() const
{
    if (m_ullBytesWritten <= m_ullBytesPlayed) return 0;
    return static_cast<DWORD>(std::min<unsigned long long>(m_ullBytesWritten - m_ullBytesPlayed, m_Caps.dwBufferBytes));
}

bool DirectSoundStream::IsDrainedLocked() const
{
    return m_nState == 2 && m_ullBytesPlayed >= m_ullBytesWritten;
}

void DirectSoundStream::SilenceFreeLocked()
{
    // What lies behind the last sound is silence: a ring that plays past its end, before the watchdog stops it
    // (a sink faster than real time, a watchdog that did not get to run), hears nothing rather than its last lap.
    const DWORD size = m_Caps.dwBufferBytes;
    const DWORD free = size - UnplayedLocked();
    if (!m_pSoundBuffer || m_dwSilentBytes >= free) return;
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    const DWORD from = (m_dwWriteOffset + m_dwSilentBytes) % size;
    const HRESULT hr
            = m_pSoundBuffer->Lock(from, free - m_dwSilentBytes, &first, &firstBytes, &second, &secondBytes, 0);
    if (FAILED(hr)) {
        LogFailure("m_pSoundBuffer->Lock", hr);
        return;
    }
    std::memset(first, 0, firstBytes);
    if (second) std::memset(second, 0, secondBytes);
    m_pSoundBuffer->Unlock(first, firstBytes, second, secondBytes);
    m_dwSilentBytes = free;
}

DWORD DirectSoundStream::AvailableLocked()
{
    if (!CountPlayedLocked()) return 0;
    // Played past its end: nothing more goes in until the watchdog has stopped and rewound it (written at the old
    // end, it would wait behind the cursor for a whole lap).
    if (IsDrainedLocked()) return 0;
    return m_Caps.dwBufferBytes - UnplayedLocked();
}

DWORD DirectSoundStream::GetAvailableSize()
{
    CCriticalSectionLock guard(m_Lock);
    return AvailableLocked();
}

bool DirectSoundStream::AddSoundData(const BYTE* pData, DWORD dwSize)
{
    CCriticalSectionLock guard(m_Lock);
    if (!m_pSoundBuffer || !pData || dwSize == 0) return false;
    if (AvailableLocked() < dwSize) {
        LogPrintf(&MainLog, "DirectSoundStream::AddSoundData: GetAvailableSize() < dwSize\n");
        return false;
    }
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    HRESULT hr = m_pSoundBuffer->Lock(m_dwWriteOffset, dwSize, &first, &firstBytes, &second, &secondBytes, 0);
    if (hr == DSERR_BUFFERLOST) {
        m_pSoundBuffer->Restore();
        hr = m_pSoundBuffer->Lock(0, dwSize, &first, &firstBytes, &second, &secondBytes, DSBLOCK_FROMWRITECURSOR);
    }
    if (FAILED(hr)) {
        LogFailure("m_pSoundBuffer->Lock", hr);
        return false;
    }
    const DWORD head = firstBytes < dwSize ? firstBytes : dwSize;
    std::memcpy(first, pData, head);
    if (second && dwSize > head)
        std::memcpy(second, pData + head, (dwSize - head) < secondBytes ? dwSize - head : secondBytes);
    hr = m_pSoundBuffer->Unlock(first, firstBytes, second, secondBytes);
    if (FAILED(hr)) {
        LogFailure("m_pSoundBuffer->Unlock", hr);
        return false;
    }
    m_ullBytesWritten += dwSize;
    m_dwWriteOffset = (m_dwWriteOffset + dwSize) % m_Caps.dwBufferBytes;
    m_dwSilentBytes = m_dwSilentBytes > dwSize ? m_dwSilentBytes - dwSize : 0;
    SilenceFreeLocked();
    return true;
}

bool DirectSoundStream::AddSilence()
{
    const DWORD count = static_cast<DWORD>(static_cast<float>(m_Format.nAvgBytesPerSec) * 0.1f);
    if (count == 0) return false;
    std::vector<BYTE> silence;
    try {
        silence.assign(count, 0);
    } catch (const std::bad_alloc&) {
        LogPrintf(&MainLog, "AddSilence::malloc FAILED\n");
        return false;
    }
    AddSoundData(silence.data(), count);
    return true;
}

WAVEFORMATEX DirectSoundStream::GetFormat()
{
    CCriticalSectionLock guard(m_Lock);
    WAVEFORMATEX format = {};
    if (!m_pSoundBuffer) return format;
    const HRESULT hr = m_pSoundBuffer->GetFormat(&format, sizeof(format), nullptr);
    if (FAILED(hr)) {
        LogFailure("m_pSoundBuffer->GetFormat", hr);
        return WAVEFORMATEX();
    }
    return format;
}

bool DirectSoundStream::Play()
{
    {
        CCriticalSectionLock guard(m_Lock);
        if (!m_pSoundBuffer) {
            LogPrintf(&MainLog, "DirectSoundStream == Can't play!\n");
            return false;
        }
        const HRESULT hr = m_pSoundBuffer->Play(0, 0, DSBPLAY_LOOPING);
        if (FAILED(hr)) {
            LogFailure("m_pSoundBuffer->Play", hr);
            return false;
        }
        m_bDrained = false;
        m_nState = 2;
    }
    Resume();
    return true;
}

bool DirectSoundStream::StopLocked()
{
    if (!m_pSoundBuffer || (m_nState != 2 && m_nState != 3)) return false;
    HRESULT hr = m_pSoundBuffer->Stop();
    if (FAILED(hr)) {
        LogFailure("m_pSoundBuffer->Stop", hr);
        return false;
    }
    hr = m_pSoundBuffer->SetCurrentPosition(0);
    if (FAILED(hr)) {
        LogFailure("m_pSoundBuffer->SetCurrentPosition", hr);
        return false;
    }
    ForgetWrittenLocked();
    m_nState = 1;
    return true;
}

void DirectSoundStream::ForgetWrittenLocked()
{
    // What the ring holds is forgotten, but not gone: none of it counts as silence.
    m_dwWriteOffset = 0;
    m_dwLastCursor = 0;
    m_dwSilentBytes = 0;
    m_ullBytesWritten = 0;
    m_ullBytesPlayed = 0;
}

bool DirectSoundStream::Stop()
{
    CCriticalSectionLock guard(m_Lock);
    return StopLocked();
}

bool DirectSoundStream::ForgetWritten()
{
    CCriticalSectionLock guard(m_Lock);
    if (!m_pSoundBuffer || m_nState != 1) return false;
    ForgetWrittenLocked();
    return true;
}

bool DirectSoundStream::PausePlayback()
{
    CCriticalSectionLock guard(m_Lock);
    if (!m_pSoundBuffer || m_nState != 2) return false;
    const HRESULT hr = m_pSoundBuffer->Stop();
    if (FAILED(hr)) {
        LogFailure("m_pSoundBuffer->Stop", hr);
        return false;
    }
    CountPlayedLocked();
    m_nState = 3;
    return true;
}

bool DirectSoundStream::ResumePlayback()
{
    {
        CCriticalSectionLock guard(m_Lock);
        if (!m_pSoundBuffer || m_nState != 3) return false;
        const HRESULT hr = m_pSoundBuffer->Play(0, 0, DSBPLAY_LOOPING);
        if (FAILED(hr)) {
            LogFailure("m_pSoundBuffer->Play", hr);
            return false;
        }
        m_nState = 2;
    }
    Resume();
    return true;
}

bool DirectSoundStream::SetVolume(unsigned percent)
{
    CCriticalSectionLock guard(m_Lock);
    if (!m_pSoundBuffer) return false;
    if (m_bMuted) {
        m_nSavedVolume = percent;
        return true;
    }
    const HRESULT hr = m_pSoundBuffer->SetVolume(PercentToAttenuation(percent));
    if (FAILED(hr)) {
        LogFailure("m_pSoundBuffer->SetVolume", hr);
        return false;
    }
    return true;
}

unsigned DirectSoundStream::GetVolume()
{
    CCriticalSectionLock guard(m_Lock);
    if (!m_pSoundBuffer) return 0;
    LONG attenuation = 0;
    const HRESULT hr = m_pSoundBuffer->GetVolume(&attenuation);
    if (FAILED(hr)) {
        LogFailure("m_pSoundBuffer->GetVolume", hr);
        return 0;
    }
    return AttenuationToPercent(attenuation);
}

void DirectSoundStream::ToggleMute()
{
    const unsigned current = m_bMuted ? 0 : GetVolume();
    CCriticalSectionLock guard(m_Lock);
    HRESULT hr = S_OK;
    if (m_bMuted) {
        m_bMuted = false;
        if (m_pSoundBuffer) hr = m_pSoundBuffer->SetVolume(PercentToAttenuation(m_nSavedVolume));
    } else {
        m_nSavedVolume = current;
        if (m_pSoundBuffer) hr = m_pSoundBuffer->SetVolume(DSBVOLUME_MIN);
        m_bMuted = true;
    }
    if (FAILED(hr)) LogFailure("m_pSoundBuffer->SetVolume", hr);
}

bool DirectSoundStream::IsPlaying()
{
    CCriticalSectionLock guard(m_Lock);
    return m_pSoundBuffer && m_nState == 2;
}

bool DirectSoundStream::NeedsRestart()
{
    CCriticalSectionLock guard(m_Lock);
    return m_bDrained && m_nState != 2;
}

void DirectSoundStream::PretendPlayed(unsigned long long milliseconds, unsigned long long bytesWritten)
{
    CCriticalSectionLock guard(m_Lock);
    m_ullBytesPlayed += m_Format.nAvgBytesPerSec * milliseconds / 1000;
    m_ullBytesWritten += bytesWritten;
}

bool DirectSoundStream::WasDrained()
{
    CCriticalSectionLock guard(m_Lock);
    return m_bDrained;
}

DWORD DirectSoundStream::Run()
{
    {
        CCriticalSectionLock guard(m_Lock);
        if (!m_pSoundBuffer) return 1;
    }
    for (;;) {
        if (const WatchdogHook hook = g_WatchdogHook.load()) hook(this);
        bool playing = false;
        {
            CCriticalSectionLock guard(m_Lock);
            if (!m_Desc.lpwfxFormat) return 0;
            playing = m_pSoundBuffer && m_nState == 2;
            // The end is what the cursor played against what was written, never a clock: a sink faster than real
            // time or a late look must not end a ring early, nor let it play on into what it held a lap ago.
            if (playing && CountPlayedLocked()) {
                if (!m_bDrained && IsDrainedLocked()) {
                    m_bDrained = true;
                    StopLocked();
                    playing = false;
                } else {
                    SilenceFreeLocked();
                }
            }
        }
        if (!playing && !Park()) return 0;
        if (!Nap(50)) return 0;
    }
}
