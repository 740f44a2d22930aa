// The Ogg Vorbis reader: libvorbisfile over memory callbacks or a C file,
// reads of at most 4096 bytes a decoder call.
#include "Sound/OggSoundRead.h"

#include "Sound/SoundLimits.h"
#include "Sound/SoundResource.h"
#include "Utils/Log.h"
#include "Utils/WideText.h"

#include <cstdio>
#include <cstring>

// Turns an Ogg Vorbis stream into 16-bit PCM for a caller that opens, reads and closes. Open tries
// the program's resources first and only then a file; both ways end in OpenDecoded, which fixes
// the format and the byte size. Memory sources go through four callbacks that share one cursor in
// m_Memory, while files go to libvorbisfile directly. m_bDecoderOpen gates reading, rewinding and
// the position queries, and tells Close whether ov_clear is due. Failed opens release what they
// took through Close.
COggSoundRead::~COggSoundRead()
{
    Close();
}

size_t COggSoundRead::MemoryRead(void* pDestination, size_t nSize, size_t nCount, void* pSource)
{
    MemorySource* source = static_cast<MemorySource*>(pSource);
    // Leaving here at the end of the bytes also keeps the subtraction below from wrapping and the
    // division from dividing by zero.
    if (source->nPosition >= source->nSize || nSize == 0) return 0;
    const size_t left = source->nSize - source->nPosition;
    // Comparing nCount with left / nSize avoids a product that could overflow. With nSize 1,
    // nCount 8500 and 300 bytes left, the copy is cut to 300.
    size_t wanted = nCount <= left / nSize ? nSize * nCount : left;
    std::memcpy(pDestination, source->pData + source->nPosition, wanted);
    source->nPosition += wanted;
    return wanted / nSize;
}

int COggSoundRead::MemorySeek(void* pSource, ogg_int64_t nOffset, int nWhence)
{
    MemorySource* source = static_cast<MemorySource*>(pSource);
    ogg_int64_t position = static_cast<ogg_int64_t>(source->nPosition);
    if (nWhence == SEEK_SET)
        position = nOffset;
    else if (nWhence == SEEK_END)
        position = static_cast<ogg_int64_t>(source->nSize) + nOffset;
    else if (nWhence == SEEK_CUR)
        position += nOffset;
    // Both clamps keep the cursor within 0 to nSize, which MemoryRead relies on. In 1000 bytes,
    // SEEK_END with -100 gives 900, and with +50 stays at 1000.
    if (position < 0) position = 0;
    if (position > static_cast<ogg_int64_t>(source->nSize)) position = static_cast<ogg_int64_t>(source->nSize);
    source->nPosition = static_cast<size_t>(position);
    return static_cast<int>(source->nPosition);
}

// Nothing to release: the bytes belong to the caller or to the resource that Close lets go.
int COggSoundRead::MemoryClose(void*)
{
    return 0;
}

long COggSoundRead::MemoryTell(void* pSource)
{
    return static_cast<long>(static_cast<MemorySource*>(pSource)->nPosition);
}

HRESULT COggSoundRead::Open(unsigned resourceId, const char* name)
{
    Close();
    HRSRC hResource = nullptr;
    if (FindSoundResource(resourceId, name, &hResource)) {
        SoundResourceBytes bytes;
        if (!LockSoundResource(hResource, &bytes)) {
            LogPrintf(&MainLog, "  CCOggSoundRead::LockResource error: returned NULL\n");
            return E_FAIL;
        }
        // Stored before the decoder opens, so that a failure in OpenMemory releases it through
        // Close.
        m_hResource = bytes.hGlobal;
        const HRESULT hr = OpenMemory(bytes.pData, bytes.nSize);
        return hr;
    }
    if (!name || !*name || !(m_pFile = _wfopen(WideFromUtf8(name).c_str(), L"rb"))) {
        LogPrintf(&MainLog, "  CCOggSoundRead::Open error: fopen call failed\n");
        return E_FAIL;
    }
    const int result = ov_open(m_pFile, &m_Decoder, nullptr, 0);
    if (result < 0) {
        LogPrintf(&MainLog, "  CCOggSoundRead::Open error: ov_open returned %i\n", result);
        // After a failed ov_open the file still belongs to this class; m_bDecoderOpen is false, so
        // Close uses fclose rather than ov_clear.
        Close();
        return E_FAIL;
    }
    m_bDecoderOpen = true;
    return OpenDecoded();
}

HRESULT COggSoundRead::OpenMemory(const void* pData, size_t nSize)
{
    if (m_bDecoderOpen || m_pFile) {
        // A second open from memory keeps nothing of the first source but a resource handle.
        const HGLOBAL keep = m_hResource;
        // Cleared for the moment because Close would free the very resource that pData may point
        // into.
        m_hResource = nullptr;
        Close();
        m_hResource = keep;
    }
    m_Memory.pData = static_cast<const unsigned char*>(pData);
    // A null pointer counts as zero bytes, so MemoryRead never copies from it and the open fails
    // as an empty stream does.
    m_Memory.nSize = pData ? nSize : 0;
    m_Memory.nPosition = 0;
    m_Callbacks.read_func = &COggSoundRead::MemoryRead;
    m_Callbacks.seek_func = &COggSoundRead::MemorySeek;
    m_Callbacks.close_func = &COggSoundRead::MemoryClose;
    m_Callbacks.tell_func = &COggSoundRead::MemoryTell;
    const int result = ov_open_callbacks(&m_Memory, &m_Decoder, nullptr, 0, m_Callbacks);
    if (result < 0) {
        LogPrintf(&MainLog, "  CCOggSoundRead::Open error: ov_open_callbacks returned %i\n", result);
        Close();
        return E_FAIL;
    }
    m_bDecoderOpen = true;
    return OpenDecoded();
}

// Shared last step of both opens; it needs the decoder open, and on failure closes everything
// again.
HRESULT COggSoundRead::OpenDecoded()
{
    const vorbis_info* info = ov_info(&m_Decoder, -1);
    const ogg_int64_t frames = ov_pcm_total(&m_Decoder, -1);
    if (!info || info->channels <= 0 || info->rate <= 0) {
        LogPrintf(&MainLog, "  CCOggSoundRead::Open error: the stream has no usable format\n");
        Close();
        return E_FAIL;
    }
    m_Format = WAVEFORMATEX();
    m_Format.wFormatTag = WAVE_FORMAT_PCM;
    m_Format.nChannels = static_cast<WORD>(info->channels);
    m_Format.nSamplesPerSec = static_cast<DWORD>(info->rate);
    m_Format.wBitsPerSample = 16;
    m_Format.nBlockAlign = static_cast<WORD>(2 * info->channels);
    // For 44100 Hz stereo a block is 4 bytes, which gives 176400 bytes a second.
    m_Format.nAvgBytesPerSec = m_Format.nBlockAlign * m_Format.nSamplesPerSec;
    m_Format.cbSize = 0;
    // Dividing the limit instead of multiplying the frames avoids overflow and keeps m_nByteSize
    // within kMaxSoundBytes. A negative count is ov_pcm_total's error code.
    if (frames < 0 || frames > kMaxSoundBytes / m_Format.nBlockAlign) {
        LogPrintf(
                &MainLog, "  CCOggSoundRead::Open error: ov_pcm_total returned %lld\n", static_cast<long long>(frames));
        Close();
        return E_FAIL;
    }
    m_nByteSize = static_cast<DWORD>(frames * m_Format.nBlockAlign);
    return S_OK;
}

HRESULT COggSoundRead::Reset()
{
    if (!m_bDecoderOpen) return E_FAIL;
    m_Memory.nPosition = 0;
    if (m_pFile) std::fseek(m_pFile, 0, SEEK_SET);
    // Drops the decoder's buffered audio and moves the source to its first byte, so that the next
    // Read starts from the beginning.
    const int result = ov_raw_seek(&m_Decoder, 0);
    if (result != 0) {
        LogPrintf(&MainLog, "  COggSoundRead::Reset error: ov_raw_seek returned %i\n", result);
        return E_FAIL;
    }
    return S_OK;
}

// Gathers decoder calls until nSize bytes are in or the stream ends. An early end still returns
// S_OK, with *pnRead below nSize; after a stream error *pnRead keeps the bytes already decoded.
HRESULT COggSoundRead::Read(unsigned nSize, BYTE* pBuffer, unsigned* pnRead)
{
    *pnRead = 0;
    if (!m_bDecoderOpen) return E_FAIL;
    int bitstream = 0;
    while (*pnRead < nSize) {
        const unsigned missing = nSize - *pnRead;
        // The arguments 0, 2, 1 ask for little-endian, two-byte, signed samples. ov_read may
        // return less than asked, hence the loop. nSize should be a multiple of nBlockAlign, since
        // a remainder smaller than one frame is an error in mid-stream.
        const long result = ov_read(&m_Decoder, reinterpret_cast<char*>(pBuffer + *pnRead),
                static_cast<int>(missing < 4096 ? missing : 4096), 0, 2, 1, &bitstream);
        if (result == 0) break;
        if (result < 0) {
            LogPrintf(&MainLog, "  COggSoundRead::Read error: error in the stream\n");
            return E_FAIL;
        }
        *pnRead += static_cast<unsigned>(result);
    }
    return S_OK;
}

// Works from a half-opened state and may be called repeatedly. The decoder is cleared before the
// resource and m_Memory it reads from; m_Format and m_nByteSize keep their last values.
HRESULT COggSoundRead::Close()
{
    if (m_bDecoderOpen) {
        ov_clear(&m_Decoder);
        m_bDecoderOpen = false;
        // ov_clear closes a file opened through ov_open.
        m_pFile = nullptr;
    }
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    if (m_hResource) {
        FreeResource(m_hResource);
        m_hResource = nullptr;
    }
    m_Memory = MemorySource();
    return S_OK;
}

// Counts sample frames, not single channel values: 441000 in all with 44100 decoded leaves 396900.
// Errors and a closed reader also give 0, which COggStream takes as the end.
uint64_t COggSoundRead::GetRemainingSamples()
{
    if (!m_bDecoderOpen) return 0;
    const ogg_int64_t total = ov_pcm_total(&m_Decoder, -1);
    const ogg_int64_t done = ov_pcm_tell(&m_Decoder);
    if (total < 0 || done < 0 || done >= total) return 0;
    return static_cast<uint64_t>(total - done);
}

float COggSoundRead::GetDuration()
{
    if (!m_bDecoderOpen) return 0.0f;
    // ov_time_total reports errors as negative numbers, which become 0 here.
    const double seconds = ov_time_total(&m_Decoder, -1);
    return seconds > 0.0 ? static_cast<float>(seconds) : 0.0f;
}

float COggSoundRead::GetPosition()
{
    if (!m_bDecoderOpen) return 0.0f;
    const double seconds = ov_time_tell(&m_Decoder);
    return seconds > 0.0 ? static_cast<float>(seconds) : 0.0f;
}
