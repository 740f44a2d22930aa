// CDecodedSoundRead: a sound already decoded into PCM bytes in memory, read like
// any other stored sound. The bytes announced by the source may be more than the
// decoder delivered; a reader then ends early, as the source's own would.
#pragma once

#include "Sound/SoundRead.h"

#include <vector>

class CDecodedSoundRead : public CSoundRead {
public:
    CDecodedSoundRead(const WAVEFORMATEX& format, DWORD announcedSize, std::vector<BYTE> bytes);

    // Already open: the arguments are those the bytes were decoded from.
    HRESULT Open(unsigned resourceId, const char* name) override;
    HRESULT Reset() override;
    HRESULT Read(unsigned nSize, BYTE* pBuffer, unsigned* pnRead) override;
    HRESULT Close() override;
    DWORD GetSize() override { return m_nAnnouncedSize; }
    WAVEFORMATEX GetFormat() override { return m_Format; }
    uint64_t GetRemainingSamples() override;

private:
    WAVEFORMATEX m_Format;
    DWORD m_nAnnouncedSize;
    std::vector<BYTE> m_Bytes;
    size_t m_nPosition = 0;
};
