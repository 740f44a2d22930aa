// Building a sound: reader, static buffer, the one-time fill, and the refill
// of a lost buffer.
#include "Sound/SoundObject.h"

#include "Sound/DirectSoundDevice.h"
#include "Sound/OggSoundRead.h"
#include "Sound/SoundDecodeAhead.h"
#include "Sound/SoundLocks.h"
#include "Sound/WaveSoundRead.h"
#include "Utils/DXErrorName.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"

#include <cstring>
#include <memory>

// Turns a stored sound into a filled DirectSound buffer, and brings that buffer back after a loss
// or a device rest. Create runs CreateStaticBuffer, which opens a reader and sizes the buffer from
// it, and then FillBuffer, which copies the reader's bytes into the locked memory. The source's
// id, name and reader kind are kept, so RestoreBuffers and RecreateBuffer can open the reader
// again and reuse FillBuffer. ReleaseBuffer saves the buffer's state in m_Rested and
// RecreateBuffer uses it up, so the two work as a pair.
void SoundObjectLeaveList(SoundObject* pSound);

namespace {
// The most bytes asked of the reader at once, which sets how often the loading handler is called:
// 250000 bytes take reads of 100000, 100000 and 50000.
constexpr unsigned kFillBlock = 100000;
// A lost buffer that will not come back within this many tries is given up.
constexpr int kRestoreAttempts = 50;

} // namespace

// The caller owns the reader; CreateStaticBuffer and Create keep it in m_pReader, which the
// destructor deletes.
CSoundRead* SoundObject::MakeReader(int readerType)
{
    if (readerType == kWave) return new CWaveSoundRead;
    if (readerType == kOgg) return new COggSoundRead;
    return nullptr;
}

SoundObject::~SoundObject()
{
    // Leaves the list first, so that a walk over all sounds can't reach an object whose buffers
    // are gone.
    SoundObjectLeaveList(this);
    delete m_pReader;
    m_pReader = nullptr;
    ReleaseInterface(m_pDS3DBuffer);
    ReleaseInterface(m_pDSBuffer);
}

HRESULT SoundObject::Create(unsigned resourceId, const char* name, int readerType, bool b3D, bool bFrequencyControl)
{
    if (!GetDirectSound()) {
        LogPrintf(&MainLog, "  SoundObject error: No DirectSound interface\n");
        return E_FAIL;
    }
    HRESULT hr = CreateStaticBuffer(resourceId, name, readerType, b3D, bFrequencyControl);
    if (FAILED(hr)) return hr;
    m_strName = (name && *name) ? name : FormatString("Sound id %u", resourceId);
    hr = FillBuffer();
    // Closed whether or not the fill succeeded; the later refills open it again from the kept
    // source.
    if (m_pReader) m_pReader->Close();
    if (m_bDecodedAhead) {
        // A lost buffer is refilled from the source: the decoded bytes go now.
        delete m_pReader;
        // The new reader is left unopened, since RestoreBuffers and RecreateBuffer call Open
        // themselves.
        m_pReader = MakeReader(readerType);
        m_bDecodedAhead = false;
    }
    if (FAILED(hr)) {
        // A buffer of undefined bytes must never play: the sound stays silent.
        ReleaseInterface(m_pDS3DBuffer);
        ReleaseInterface(m_pDSBuffer);
        return hr;
    }
    return S_OK;
}

HRESULT SoundObject::CreateStaticBuffer(
        unsigned resourceId, const char* name, int readerType, bool b3D, bool bFrequencyControl)
{
    if (!GetDirectSound() || !HasSoundListener()) {
        LogPrintf(&MainLog, "  SoundObject::CreateStaticBuffer error: No DirectSoundListener interface\n");
        return E_FAIL;
    }
    // The object may have been created before: its old reader and buffers go first, or the
    // pointers set below would leak them.
    delete m_pReader;
    m_pReader = nullptr;
    ReleaseInterface(m_pDS3DBuffer);
    ReleaseInterface(m_pDSBuffer);

    // Only a sound asked for by name can have been decoded ahead; one with a resource id always
    // gets a new reader.
    std::unique_ptr<CSoundRead> decoded = resourceId == 0 ? CSoundDecodeAhead::Take(name, readerType) : nullptr;
    m_bDecodedAhead = decoded != nullptr;
    // Ownership moves from the unique_ptr to the raw member, which is deleted by hand.
    m_pReader = m_bDecodedAhead ? decoded.release() : MakeReader(readerType);
    if (!m_pReader) return E_FAIL;
    m_nResourceId = resourceId;
    m_strSource = name ? name : "";
    m_nReaderType = readerType;
    HRESULT hr = m_pReader->Open(resourceId, name);
    if (FAILED(hr)) return hr;

    // A local copy, because desc points at it and it must live until the buffer is made.
    const WAVEFORMATEX format = m_pReader->GetFormat();
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
    if (b3D) desc.dwFlags |= DSBCAPS_CTRL3D;
    if (bFrequencyControl) desc.dwFlags |= DSBCAPS_CTRLFREQUENCY;
    desc.dwBufferBytes = m_pReader->GetSize();
    desc.lpwfxFormat = const_cast<WAVEFORMATEX*>(&format);
    desc.guid3DAlgorithm = GUID_NULL;
    hr = CreateSoundDeviceBuffer(desc, &m_pDSBuffer);
    if (FAILED(hr)) {
        // The line keeps the wording log readers search for, although the buffer now comes through the device lock.
        LogPrintf(&MainLog, "  SoundObject::CreateStaticBuffer error: g_pDS->CreateSoundBuffer for %s returned %s\n",
                m_strName.c_str(), GetDXErrorName(hr));
        return hr;
    }
    // Size, format and flags are kept so that RecreateBuffer can ask for the same buffer without
    // opening the source.
    m_dwDataSize = desc.dwBufferBytes;
    m_Format = format;
    m_dwCreateFlags = desc.dwFlags;
    // Bytes divided by bytes per second: 352800 bytes of 16-bit stereo at 44100 Hz (176400 a
    // second) give 2 seconds. A zero rate gives 0 instead of a division by zero.
    m_fDuration = format.nAvgBytesPerSec ? static_cast<float>(m_dwDataSize) / format.nAvgBytesPerSec : 0.0f;
    m_pDSBuffer->GetFrequency(&m_dwInitialFrequency);

    if (b3D) {
        // DS_NO_VIRTUALIZATION is a success code, so it got past the FAILED check; it must be
        // looked at before hr is overwritten by the next call.
        if (hr == DS_NO_VIRTUALIZATION)
            LogPrintf(&MainLog,
                    "  SoundObject::CreateStaticBuffer warning: CreateSoundBuffer returned DS_NO_VIRTUALIZATION\n");
        hr = m_pDSBuffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&m_pDS3DBuffer));
        if (FAILED(hr)) {
            LogPrintf(&MainLog, "  SoundObject::CreateStaticBuffer error: QueryInterface for %s returned %s\n",
                    m_strName.c_str(), GetDXErrorName(hr));
            m_pDS3DBuffer = nullptr;
            return hr;
        }
        m_Params.dwSize = sizeof(m_Params);
        // Fills the block with the buffer's own defaults, so that sending it back changes nothing
        // but the mode. A failure of either call is logged and does not fail the creation.
        hr = m_pDS3DBuffer->GetAllParameters(&m_Params);
        if (FAILED(hr))
            LogPrintf(&MainLog, "  SoundObject::CreateStaticBuffer error: GetAllParameters for %s returned %s\n",
                    m_strName.c_str(), GetDXErrorName(hr));
        m_Params.dwMode = DS3DMODE_NORMAL;
        hr = m_pDS3DBuffer->SetAllParameters(&m_Params, DS3D_IMMEDIATE);
        if (FAILED(hr))
            LogPrintf(&MainLog, "  SoundObject::CreateStaticBuffer error: SetAllParameters for %s returned %s\n",
                    m_strName.c_str(), GetDXErrorName(hr));
    }
    return S_OK;
}

// Needs an open reader standing at the first sample. A source that ends early still counts as
// success, with silence for the rest; a read error is returned after the buffer has been unlocked.
HRESULT SoundObject::FillBuffer()
{
    if (!m_pReader || !m_pDSBuffer) return E_FAIL;
    void* region = nullptr;
    DWORD regionBytes = 0;
    // Locking from offset 0 for the buffer's full size can't wrap around its end, so no second
    // region is asked for.
    HRESULT hr = m_pDSBuffer->Lock(0, m_dwDataSize, &region, &regionBytes, nullptr, nullptr, 0);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "  SoundObject::FillBuffer error: m_pDSBuffer->Lock for %s returned %s\n",
                m_strName.c_str(), GetDXErrorName(hr));
        return hr;
    }
    // Read straight into the buffer: the ambient bed is tens of megabytes, and a second copy of it cost the start
    // a tenth of a second.
    BYTE* const bytes = static_cast<BYTE*>(region);
    const DWORD size = regionBytes < m_dwDataSize ? regionBytes : m_dwDataSize;
    DWORD filled = 0;
    while (filled < size) {
        const DWORD left = size - filled;
        unsigned read = 0;
        hr = m_pReader->Read(left < kFillBlock ? left : kFillBlock, bytes + filled, &read);
        if (FAILED(hr)) break;
        if (CLoadingProgressHandler* handler = GetLoadingProgressHandler()) handler->OnLoadingProgress(0, 0);
        // A successful read of nothing is the end of the source; without the break the loop would
        // never finish.
        if (read == 0) {
            LogPrintf(&MainLog, "  SoundObject::FillBuffer warning: %s ended %u bytes early\n", m_strName.c_str(),
                    static_cast<unsigned>(m_dwDataSize - filled));
            break;
        }
        filled += read;
    }
    // The rest of the buffer stays silent.
    std::memset(bytes + filled, 0, size - filled);
    // Comes before the check of hr, so that a failed read does not leave the buffer locked.
    m_pDSBuffer->Unlock(region, regionBytes, nullptr, 0);
    if (FAILED(hr)) return hr;
    m_pReader->Reset();
    return S_OK;
}

HRESULT SoundObject::RestoreBuffers()
{
    if (!m_pDSBuffer) return S_OK;
    DWORD status = 0;
    HRESULT hr = m_pDSBuffer->GetStatus(&status);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "  SoundObject::RestoreBuffers error: m_pDSBuffer->GetStatus for %s returned %s\n",
                m_strName.c_str(), GetDXErrorName(hr));
        return hr;
    }
    // The usual way out: StartPlaying calls this before each start, and an intact buffer costs one
    // status query.
    if (!(status & DSBSTATUS_BUFFERLOST)) return S_OK;
    for (int attempt = 0;; ++attempt) {
        hr = m_pDSBuffer->Restore();
        if (SUCCEEDED(hr)) break;
        if (attempt + 1 >= kRestoreAttempts) {
            LogPrintf(&MainLog, "  SoundObject::RestoreBuffers error: Restore for %s returned %s\n", m_strName.c_str(),
                    GetDXErrorName(hr));
            return hr;
        }
        // The wait is on the calling thread and only for a buffer still lost: 50 failed tries
        // sleep 49 times, about half a second. Other errors are tried again at once.
        if (hr == DSERR_BUFFERLOST) Sleep(10);
    }
    // The reader was closed after the first fill: a fresh one refills the buffer.
    if (!m_pReader || FAILED(m_pReader->Open(m_nResourceId, m_strSource.c_str()))) return E_FAIL;
    hr = FillBuffer();
    m_pReader->Close();
    return FAILED(hr) ? hr : S_OK;
}

// Saves first and releases last, since the cursor, frequency, 3D parameters and bytes can be read
// only while the buffer exists. Volume is not saved, because m_nVolume and m_bMuted already hold
// it.
void SoundObject::ReleaseBuffer()
{
    if (!m_pDSBuffer) return;
    m_Rested = Rested();
    m_Rested.bReleased = true;
    m_pDSBuffer->GetCurrentPosition(&m_Rested.dwCursor, nullptr);
    // Asked only of a buffer made with frequency control; otherwise dwFrequency stays 0, which
    // RecreateBuffer takes as nothing to set.
    if (m_dwCreateFlags & DSBCAPS_CTRLFREQUENCY) m_pDSBuffer->GetFrequency(&m_Rested.dwFrequency);
    // Brings m_Params up to date with positions and velocities that were sent straight to the
    // buffer.
    if (m_pDS3DBuffer) m_pDS3DBuffer->GetAllParameters(&m_Params);
    void* bytes = nullptr;
    DWORD size = 0;
    // A buffer that will not lock is refilled from its source instead.
    if (SUCCEEDED(m_pDSBuffer->Lock(0, 0, &bytes, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
        m_Rested.bytes.assign(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);
        m_pDSBuffer->Unlock(bytes, size, nullptr, 0);
    }
    m_pDSBuffer->Stop();
    ReleaseInterface(m_pDS3DBuffer);
    ReleaseInterface(m_pDSBuffer);
}

// Does nothing for a sound that ReleaseBuffer did not release. If the buffer can't be made,
// m_Rested is kept and a later call can try again; past that point the saved state is used up,
// even if filling fails.
HRESULT SoundObject::RecreateBuffer()
{
    if (!m_Rested.bReleased) return S_OK;
    if (!GetDirectSound()) return E_FAIL;
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = m_dwCreateFlags;
    desc.dwBufferBytes = m_dwDataSize;
    desc.lpwfxFormat = &m_Format;
    desc.guid3DAlgorithm = GUID_NULL;
    HRESULT hr = CreateSoundDeviceBuffer(desc, &m_pDSBuffer);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "  SoundObject::RecreateBuffer error: CreateSoundBuffer for %s returned %s\n",
                m_strName.c_str(), GetDXErrorName(hr));
        return hr;
    }
    const Rested rested = std::move(m_Rested);
    // A move leaves bReleased as it was; without this reset a second call would make another
    // buffer over the first.
    m_Rested = Rested();
    if ((m_dwCreateFlags & DSBCAPS_CTRL3D)
            && SUCCEEDED(m_pDSBuffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&m_pDS3DBuffer))))
        m_pDS3DBuffer->SetAllParameters(&m_Params, DS3D_IMMEDIATE);
    if (rested.dwFrequency) m_pDSBuffer->SetFrequency(rested.dwFrequency);
    // From the object's own volume: a 3D buffer's reads include the distance's attenuation.
    if (m_bMuted)
        m_pDSBuffer->SetVolume(DSBVOLUME_MIN);
    else
        SetVolume(m_nVolume);
    // Stands when there are neither saved bytes nor a reader, so that case ends in the failure
    // branch below.
    hr = E_FAIL;
    if (!rested.bytes.empty()) {
        void* bytes = nullptr;
        DWORD size = 0;
        hr = m_pDSBuffer->Lock(0, 0, &bytes, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
        if (SUCCEEDED(hr)) {
            // Copies the smaller of the two sizes, so neither the locked region nor the saved
            // bytes are overrun.
            std::memcpy(bytes, rested.bytes.data(), size < rested.bytes.size() ? size : rested.bytes.size());
            m_pDSBuffer->Unlock(bytes, size, nullptr, 0);
        }
    } else if (m_pReader && SUCCEEDED(hr = m_pReader->Open(m_nResourceId, m_strSource.c_str()))) {
        hr = FillBuffer();
        m_pReader->Close();
    }
    if (FAILED(hr)) {
        // A buffer of undefined bytes must never play: the sound stays silent.
        LogPrintf(&MainLog, "  SoundObject::RecreateBuffer error: no bytes for %s (%s)\n", m_strName.c_str(),
                GetDXErrorName(hr));
        ReleaseInterface(m_pDS3DBuffer);
        ReleaseInterface(m_pDSBuffer);
        return hr;
    }
    // Only places the cursor and starts nothing: m_bPaused was left alone, so Resume plays on from
    // here.
    m_pDSBuffer->SetCurrentPosition(rested.dwCursor);
    return S_OK;
}
