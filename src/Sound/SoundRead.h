// CSoundRead: a stored sound turned into 16-bit PCM bytes and the WAVEFORMATEX
// a DirectSound buffer takes. The source is an RT_RCDATA resource of the
// program (decoded in place) or, when none matches, a file on disk.
#pragma once

#include <windows.h>
#include <mmreg.h>

#include <cstdint>

class CSoundRead {
public:
    virtual ~CSoundRead() = default;
    // Opens the resource (by identifier, else by name) or the file of that name
    // and leaves the reader at the first sample.
    virtual HRESULT Open(unsigned resourceId, const char* name) = 0;
    virtual HRESULT Reset() = 0;
    // Copies up to nSize bytes; *pnRead below nSize means the end was reached.
    virtual HRESULT Read(unsigned nSize, BYTE* pBuffer, unsigned* pnRead) = 0;
    virtual HRESULT Close() = 0;
    virtual DWORD GetSize() = 0;
    virtual WAVEFORMATEX GetFormat() = 0;
    // Sample frames not yet decoded.
    virtual uint64_t GetRemainingSamples() = 0;
};
