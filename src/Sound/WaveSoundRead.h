// CWaveSoundRead: RIFF/WAVE data walked with the multimedia file functions.
#pragma once

#include "Sound/SoundRead.h"

#include <mmsystem.h>

#include <cstddef>

class CWaveSoundRead : public CSoundRead {
public:
    CWaveSoundRead() = default;
    CWaveSoundRead(const CWaveSoundRead&) = delete;
    CWaveSoundRead& operator=(const CWaveSoundRead&) = delete;
    ~CWaveSoundRead() override;

    HRESULT Open(unsigned resourceId, const char* name) override;
    // The same from bytes the caller keeps alive while the reader is open.
    HRESULT OpenMemory(const void* pData, size_t nSize);
    HRESULT Reset() override;
    HRESULT Read(unsigned nSize, BYTE* pBuffer, unsigned* pnRead) override;
    HRESULT Close() override;
    // The bytes of the data chunk not yet read.
    DWORD GetSize() override { return m_ckData.cksize; }
    WAVEFORMATEX GetFormat() override;
    uint64_t GetRemainingSamples() override { return 0; }

private:
    HRESULT WaveOpenFile(const char* name, const void* pData, size_t nSize);
    HRESULT ReadMMIO();
    HRESULT WaveStartDataRead();
    void FreeFormat();

    WAVEFORMATEX* m_pwfx = nullptr;
    HMMIO m_hmmio = nullptr;
    MMCKINFO m_ckData = {};
    MMCKINFO m_ckRiff = {};
    // Bytes the source holds: a data chunk never reaches beyond them.
    LONG m_nSourceSize = 0;
};
