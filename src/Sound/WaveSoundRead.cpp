// The WAV reader: opens the source as a multimedia file, walks the RIFF chunks
// for the format and reads the data chunk straight out of the I/O buffer.
#include "Sound/WaveSoundRead.h"

#include "Sound/SoundLimits.h"
#include "Sound/SoundResource.h"
#include "Utils/Log.h"
#include "Utils/WideText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Finds the chunk named by ck.ckid among the parent's subchunks, from the
// current position, and descends into it. The system's own search
// (MMIO_FINDCHUNK) trusts every chunk's size: a size that wraps the 32-bit
// offset sends it back to an earlier chunk, for ever. Here every step moves
// forward and stays inside the parent and the source.
MMRESULT FindChunk(HMMIO hmmio, MMCKINFO& ck, const MMCKINFO& parent, LONG sourceSize)
{
    // The sum is made in 64 bits: a 32-bit offset plus a size near 4 GiB would wrap to a small
    // end. The search stops at the nearer of this end and the source's, and a source size of zero
    // or less leaves only the parent's.
    const std::uint64_t parentEnd = static_cast<std::uint64_t>(parent.dwDataOffset) + parent.cksize;
    const std::uint64_t end = sourceSize > 0 && static_cast<std::uint64_t>(sourceSize) < parentEnd
            ? static_cast<std::uint64_t>(sourceSize)
            : parentEnd;
    for (;;) {
        const LONG position = mmioSeek(hmmio, 0, SEEK_CUR);
        // A chunk header takes 8 bytes, four for the id and four for the size; with fewer left
        // there is no further chunk.
        if (position < 0 || static_cast<std::uint64_t>(position) + 8 > end) return MMIOERR_CHUNKNOTFOUND;
        MMCKINFO found = {};
        // Without a search flag mmioDescend just reads the header at the current position. The
        // data offset it reports lies past that header, which is why every step moves forward.
        const MMRESULT result = mmioDescend(hmmio, &found, nullptr, 0);
        if (result != MMSYSERR_NOERROR) return result;
        if (found.ckid == ck.ckid) {
            ck = found;
            return MMSYSERR_NOERROR;
        }
        // Chunks are padded to an even length.
        const std::uint64_t next = found.dwDataOffset + ((static_cast<std::uint64_t>(found.cksize) + 1) & ~1ull);
        // Data at offset 20 with size 17 puts the next header at 20 + 18 = 38. The test against
        // end comes before the cast to LONG, so an oversized chunk ends the search instead of
        // seeking backwards.
        if (next >= end || mmioSeek(hmmio, static_cast<LONG>(next), SEEK_SET) == -1) return MMIOERR_CHUNKNOTFOUND;
    }
}

} // namespace

CWaveSoundRead::~CWaveSoundRead()
{
    Close();
    FreeFormat();
}

void CWaveSoundRead::FreeFormat()
{
    std::free(m_pwfx);
    m_pwfx = nullptr;
}

// The resource wins over a file of the same name; a resource that is found but cannot be locked
// falls back to the file.
HRESULT CWaveSoundRead::Open(unsigned resourceId, const char* name)
{
    HRSRC hResource = nullptr;
    if (FindSoundResource(resourceId, name, &hResource)) {
        SoundResourceBytes bytes;
        if (LockSoundResource(hResource, &bytes)) return WaveOpenFile(nullptr, bytes.pData, bytes.nSize);
    }
    // A null name must not reach WaveOpenFile here, since null is what selects its memory branch.
    return WaveOpenFile(name ? name : "", nullptr, 0);
}

HRESULT CWaveSoundRead::OpenMemory(const void* pData, size_t nSize)
{
    return WaveOpenFile(nullptr, pData, nSize);
}

// A non-null name opens a file, otherwise the bytes are used. Whatever the reader held before is
// dropped first, so one reader can be opened again and again.
HRESULT CWaveSoundRead::WaveOpenFile(const char* name, const void* pData, size_t nSize)
{
    FreeFormat();
    Close();
    m_ckData = MMCKINFO();
    m_ckRiff = MMCKINFO();
    if (name) {
        std::wstring path = WideFromUtf8(name);
        // mmioOpenW takes a writable string, hence the address of the first character.
        // MMIO_ALLOCBUF gives the file the I/O buffer that Read copies from directly.
        m_hmmio = mmioOpenW(&path[0], nullptr, MMIO_ALLOCBUF | MMIO_READ);
    } else if (pData && nSize > 0 && uint64_t(nSize) < uint64_t(kMaxSoundBytes)) {
        // FOURCC_MEM makes the caller's bytes themselves the I/O buffer, so they must stay valid
        // until Close.
        MMIOINFO info = {};
        info.fccIOProc = FOURCC_MEM;
        info.pchBuffer = static_cast<HPSTR>(const_cast<void*>(pData));
        info.cchBuffer = static_cast<LONG>(nSize);
        m_hmmio = mmioOpenA(nullptr, &info, MMIO_READWRITE);
    }
    if (!m_hmmio) {
        LogPrintf(&MainLog, "  WaveOpenFile error: mmioOpen returned NULL\n");
        return E_FAIL;
    }
    // Seeking to the end returns the size. It is needed before any chunk is searched, because
    // FindChunk and WaveStartDataRead both limit themselves by it.
    m_nSourceSize = mmioSeek(m_hmmio, 0, SEEK_END);
    mmioSeek(m_hmmio, 0, SEEK_SET);

    const HRESULT hr = ReadMMIO();
    if (FAILED(hr)) {
        Close();
        return hr;
    }
    // Leaves the reader at the first byte of the data chunk, so GetSize and Read work straight
    // after opening.
    return Reset();
}

// Checks the RIFF/WAVE header and builds m_pwfx from the format chunk. Every failure after the
// allocation frees m_pwfx, so GetFormat never reports a rejected format.
HRESULT CWaveSoundRead::ReadMMIO()
{
    MMRESULT result = mmioDescend(m_hmmio, &m_ckRiff, nullptr, 0);
    if (result != MMSYSERR_NOERROR) {
        LogPrintf(&MainLog, "  ReadMMIO error: mmioDescend returned %x\n", result);
        return E_FAIL;
    }
    if (m_ckRiff.ckid != FOURCC_RIFF || m_ckRiff.fccType != mmioFOURCC('W', 'A', 'V', 'E')) {
        LogPrintf(&MainLog, "  ReadMMIO error: not RIFF/WAVE format\n");
        return E_FAIL;
    }
    MMCKINFO ckIn = {};
    ckIn.ckid = mmioFOURCC('f', 'm', 't', ' ');
    // Descending into the RIFF chunk left the position just after its form type, where the first
    // subchunk starts.
    result = FindChunk(m_hmmio, ckIn, m_ckRiff, m_nSourceSize);
    if (result != MMSYSERR_NOERROR) {
        LogPrintf(&MainLog, "  ReadMMIO error: mmioDescend (MMIO_FINDCHUNK) returned %x\n", result);
        return E_FAIL;
    }
    PCMWAVEFORMAT pcm = {};
    // A shorter chunk would let the read below run on into the next chunk's header.
    if (ckIn.cksize < sizeof(pcm)) {
        LogPrintf(&MainLog, "  ReadMMIO error: ckIn.cksize < size of PCMWAVEFORMAT\n");
        return E_FAIL;
    }
    if (mmioRead(m_hmmio, reinterpret_cast<HPSTR>(&pcm), sizeof(pcm)) != static_cast<LONG>(sizeof(pcm))) {
        LogPrintf(&MainLog, "  ReadMMIO error: mmioRead returned != size of PCMWAVEFORMAT\n");
        return E_FAIL;
    }
    if (pcm.wf.wFormatTag == WAVE_FORMAT_PCM) {
        // A PCM chunk may end after these 16 bytes, so cbSize is not read from the file but set to
        // 0.
        m_pwfx = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX)));
        std::memcpy(m_pwfx, &pcm, sizeof(pcm));
        m_pwfx->cbSize = 0;
    } else {
        WORD extraBytes = 0;
        if (mmioRead(m_hmmio, reinterpret_cast<HPSTR>(&extraBytes), sizeof(extraBytes)) != sizeof(extraBytes)) {
            LogPrintf(&MainLog, "  ReadMMIO error: mmioRead returned != size of WORD\n");
            return E_FAIL;
        }
        // Other formats carry a count and that many extra bytes, stored right behind the 18-byte
        // structure: a count of 32 allocates 50 bytes, and m_pwfx + 1 points at the first extra
        // one.
        m_pwfx = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX) + extraBytes));
        std::memcpy(m_pwfx, &pcm, sizeof(pcm));
        m_pwfx->cbSize = extraBytes;
        if (mmioRead(m_hmmio, reinterpret_cast<HPSTR>(m_pwfx + 1), extraBytes) != extraBytes) {
            LogPrintf(&MainLog, "  ReadMMIO error: mmioRead returned != size of cbExtraBytes\n");
            FreeFormat();
            return E_FAIL;
        }
    }
    result = mmioAscend(m_hmmio, &ckIn, 0);
    if (result != MMSYSERR_NOERROR) {
        LogPrintf(&MainLog, "  ReadMMIO error: mmioAscend returned %x\n", result);
        FreeFormat();
        return E_FAIL;
    }
    // A format without channels or rate would make every length a division by zero.
    if (m_pwfx->nChannels == 0 || m_pwfx->nSamplesPerSec == 0 || m_pwfx->nBlockAlign == 0
            || m_pwfx->nAvgBytesPerSec == 0) {
        LogPrintf(&MainLog, "  ReadMMIO error: the format describes no playable sound\n");
        FreeFormat();
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CWaveSoundRead::Reset()
{
    if (!m_hmmio) return E_FAIL;
    return WaveStartDataRead();
}

HRESULT CWaveSoundRead::WaveStartDataRead()
{
    // Back to the first subchunk: with the RIFF data at offset 8 the search starts at 12, past the
    // form type. Searching afresh also restores the chunk size that Read counts down.
    if (mmioSeek(m_hmmio, static_cast<LONG>(m_ckRiff.dwDataOffset + sizeof(FOURCC)), SEEK_SET) == -1) {
        LogPrintf(&MainLog, "  WaveStartDataRead error: mmioSeek returned -1\n");
        return E_FAIL;
    }
    m_ckData.ckid = mmioFOURCC('d', 'a', 't', 'a');
    const MMRESULT result = FindChunk(m_hmmio, m_ckData, m_ckRiff, m_nSourceSize);
    if (result != MMSYSERR_NOERROR) {
        LogPrintf(&MainLog, "  WaveStartDataRead error: mmioDescend returned %x\n", result);
        // FindChunk fills m_ckData only on success, so the count left from an earlier pass is
        // cleared by hand; GetSize then gives 0.
        m_ckData.cksize = 0;
        return E_FAIL;
    }
    // A chunk that announces more than the source holds is read up to the source's end.
    const DWORD available = m_nSourceSize > static_cast<LONG>(m_ckData.dwDataOffset)
            ? static_cast<DWORD>(m_nSourceSize) - m_ckData.dwDataOffset
            : 0;
    // With 1000 bytes in the source and data at offset 44, an announced 5000 becomes 956.
    if (m_ckData.cksize > available) m_ckData.cksize = available;
    return S_OK;
}

// Copies up to nSize bytes out of the multimedia buffer. The end of the data is no error: the call
// succeeds with *pnRead at 0. On failure *pnRead stays 0 even if some bytes were already copied.
HRESULT CWaveSoundRead::Read(unsigned nSize, BYTE* pBuffer, unsigned* pnRead)
{
    *pnRead = 0;
    if (!m_hmmio) return E_FAIL;
    MMIOINFO info = {};
    MMRESULT result = mmioGetInfo(m_hmmio, &info, 0);
    if (result != MMSYSERR_NOERROR) {
        LogPrintf(&MainLog, "  WaveReadFile error: mmioGetInfo returned %x\n", result);
        return E_FAIL;
    }
    const unsigned count = nSize < m_ckData.cksize ? nSize : static_cast<unsigned>(m_ckData.cksize);
    // Taken off before the copy, so a read that fails midway has still used up these bytes until
    // the next Reset.
    m_ckData.cksize -= count;
    for (unsigned i = 0; i < count; ++i) {
        if (info.pchNext == info.pchEndRead) {
            result = mmioAdvance(m_hmmio, &info, MMIO_READ);
            if (result != MMSYSERR_NOERROR) {
                LogPrintf(&MainLog, "  WaveReadFile error: mmioAdvance returned %x\n", result);
                return E_FAIL;
            }
            // mmioAdvance can succeed without delivering anything at the end of the file; without
            // this test the copy would run past the buffer.
            if (info.pchNext == info.pchEndRead) {
                LogPrintf(&MainLog, "  WaveReadFile error: mmioinfoIn.pchNext == mmioinfoIn.pchEndRead\n");
                return E_FAIL;
            }
        }
        pBuffer[i] = static_cast<BYTE>(*info.pchNext++);
    }
    // Hands the moved pchNext back to the file handle; otherwise the next Read would start again
    // from the old place.
    result = mmioSetInfo(m_hmmio, &info, 0);
    if (result != MMSYSERR_NOERROR) {
        LogPrintf(&MainLog, "  WaveReadFile error: mmioSetInfo returned %x\n", result);
        return E_FAIL;
    }
    *pnRead = count;
    return S_OK;
}

HRESULT CWaveSoundRead::Close()
{
    // Clearing the handle makes a second Close do nothing and Read and Reset fail. The format
    // stays until the next open or the destructor.
    if (m_hmmio) {
        mmioClose(m_hmmio, 0);
        m_hmmio = nullptr;
    }
    return S_OK;
}

WAVEFORMATEX CWaveSoundRead::GetFormat()
{
    // Only the fixed part is copied: cbSize may be non-zero although the extra bytes do not come
    // along. With no format loaded every field is 0.
    WAVEFORMATEX format = {};
    if (m_pwfx) std::memcpy(&format, m_pwfx, sizeof(format));
    return format;
}
