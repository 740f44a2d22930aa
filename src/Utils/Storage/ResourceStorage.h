#pragma once

#include "Utils/Storage/IStorage.h"

#include <windows.h>

namespace Storage {

// A file held in memory that the storage does not copy: the cursor walks the
// bytes, and ReadToBuffer hands out the memory itself.
class CMemoryFile : public IStorageFile {
public:
    uint32_t GetSize() override { return m_nSize; }
    bool Read(void* pDest, uint32_t nCount) override;
    uint32_t Tell() override { return m_nCursor; }
    void Seek(uint32_t nPos) override { m_nCursor = nPos; }
    const void* ReadToBuffer(uint32_t nCount) override;
    void FreeBuffer() override { }

protected:
    CMemoryFile(const unsigned char* pData, uint32_t nSize) : m_pData(pData), m_nSize(nSize) { }

    const unsigned char* m_pData;
    uint32_t m_nSize;
    uint32_t m_nCursor = 0;
};

// An RT_RCDATA resource of a module, read in place.
class CResourceFile : public CMemoryFile {
public:
    CResourceFile(const void* pData, uint32_t nSize, HGLOBAL hResource);
    ~CResourceFile() override;

private:
    HGLOBAL m_hResource;
};

// The RT_RCDATA resources of a module (null: the program itself).
class CResourceStorage : public IStorage {
public:
    explicit CResourceStorage(HMODULE hModule = nullptr) : m_hModule(hModule) { }

    IStorageFile* OpenFile(const char* szName) override;
    void CloseFile(IStorageFile* pFile) override;
    // Lists the names of resources of every type, enumerated once.
    bool FindFiles(const char* szPattern, std::vector<std::string>* pNames) override;

private:
    void CacheResourceNames();

    HMODULE m_hModule;
    std::vector<std::string> m_Names;
};

} // namespace Storage
