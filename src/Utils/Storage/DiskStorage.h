#pragma once

#include "Utils/Storage/IStorage.h"

#include <cstdio>
#include <string>
#include <utility>

namespace Storage {

// A file on disk, read through a C stream it owns.
class CDiskFile : public IStorageFile {
public:
    explicit CDiskFile(FILE* pStream, std::wstring path = std::wstring())
        : m_pStream(pStream), m_Path(std::move(path))
    { }
    ~CDiskFile() override;

    uint32_t GetSize() override;
    bool Read(void* pDest, uint32_t nCount) override;
    uint32_t Tell() override;
    void Seek(uint32_t nPos) override;
    const void* ReadToBuffer(uint32_t nCount) override;
    void FreeBuffer() override;
    // The volume's serial number and the file's index on it.
    std::string GetIdentity() override;
    std::wstring GetDiskPath() override { return m_Path; }

private:
    CDiskFile(const CDiskFile&) = delete;
    CDiskFile& operator=(const CDiskFile&) = delete;

    FILE* m_pStream;
    const std::wstring m_Path;
    char* m_pBuffer = nullptr;
};

// The identity CDiskFile::GetIdentity gives, of the file at a path (opened to ask it); empty when it cannot be opened.
std::string DiskFileIdentity(const std::wstring& path);

// Files under one root folder, reached through the wide file calls: a folder's name need not have an ANSI form (the
// program's folder under a user's name). Names in the folder are ANSI; one without an ANSI form is not listed.
class CDiskStorage : public IStorage {
public:
    // The root always ends with a backslash once set.
    void SetRoot(const char* szFolder);
    void SetRoot(const std::wstring& folder);
    const std::wstring& GetRoot() const { return m_Root; }

    IStorageFile* OpenFile(const char* szName) override;
    void CloseFile(IStorageFile* pFile) override;
    std::wstring GetDiskPathOf(const char* szName) override;
    // Lists the root folder only, no subfolders; false only when the folder
    // can't be listed.
    bool FindFiles(const char* szPattern, std::vector<std::string>* pNames) override;
    int64_t GetModificationTime(const char* szName) override;

private:
    std::wstring m_Root;
};

} // namespace Storage
