// COggSoundRead: Ogg Vorbis decoded with libvorbisfile into 16-bit signed
// little-endian PCM, from the program's resource memory or from a file.
#pragma once

#include "Sound/SoundRead.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdio>

class COggSoundRead : public CSoundRead {
public:
    // The decoder's view of bytes in memory; positions never pass the size.
    struct MemorySource {
        const unsigned char* pData = nullptr;
        size_t nSize = 0;
        size_t nPosition = 0;
    };

    COggSoundRead() = default;
    COggSoundRead(const COggSoundRead&) = delete;
    COggSoundRead& operator=(const COggSoundRead&) = delete;
    ~COggSoundRead() override;

    HRESULT Open(unsigned resourceId, const char* name) override;
    // The same from bytes the caller keeps alive while the reader is open.
    HRESULT OpenMemory(const void* pData, size_t nSize);
    HRESULT Reset() override;
    HRESULT Read(unsigned nSize, BYTE* pBuffer, unsigned* pnRead) override;
    HRESULT Close() override;
    // The stream's total PCM bytes, fixed at open.
    DWORD GetSize() override { return m_nByteSize; }
    WAVEFORMATEX GetFormat() override { return m_Format; }
    uint64_t GetRemainingSamples() override;

    // Seconds: the whole stream, and where decoding stands.
    float GetDuration();
    float GetPosition();

    // The four memory callbacks the decoder is given.
    static size_t MemoryRead(void* pDestination, size_t nSize, size_t nCount, void* pSource);
    static int MemorySeek(void* pSource, ogg_int64_t nOffset, int nWhence);
    static int MemoryClose(void* pSource);
    static long MemoryTell(void* pSource);

private:
    HRESULT OpenDecoded();

    FILE* m_pFile = nullptr;
    OggVorbis_File m_Decoder = {};
    bool m_bDecoderOpen = false;
    ov_callbacks m_Callbacks = {};
    MemorySource m_Memory;
    DWORD m_nByteSize = 0;
    WAVEFORMATEX m_Format = {};
    HGLOBAL m_hResource = nullptr;
};
