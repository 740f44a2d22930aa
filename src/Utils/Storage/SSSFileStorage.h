#pragma once

#include "Utils/Storage/ResourceStorage.h"

#include <map>
#include <memory>

namespace Storage {

// One entry's bytes, copied out of a pack.
class CSSSFile : public CMemoryFile {
public:
    explicit CSSSFile(std::unique_ptr<unsigned char[]> Data, uint32_t nSize);

private:
    std::unique_ptr<unsigned char[]> m_Data;
};

// The files of an indexed pack, itself opened from another storage.
class CSSSFileStorage : public IStorage {
public:
    struct Entry {
        std::string strName;
        std::string strKind;
        uint32_t nOffset = 0;
        uint32_t nSecond = 0;
    };

    CSSSFileStorage() = default;
    ~CSSSFileStorage() override;

    // False when the pack can't be opened, or when its index or a data block
    // runs past the end of the pack (the pack is then not used at all).
    bool Open(IStorage* pSource, const char* szPackName);

    IStorageFile* OpenFile(const char* szKey) override;
    void CloseFile(IStorageFile* pFile) override;
    bool FindFiles(const char* szPattern, std::vector<std::string>* pNames) override;

    // The key an entry is opened by: its name, with "+object", "+camera",
    // "+light", "+material" or "+environment" for the five scene kinds.
    static std::string MakeKey(const std::string& strName, const std::string& strKind);

private:
    CSSSFileStorage(const CSSSFileStorage&) = delete;
    CSSSFileStorage& operator=(const CSSSFileStorage&) = delete;

    bool ReadIndex();
    void ClosePack();

    IStorageFile* m_pPack = nullptr;
    IStorage* m_pSource = nullptr;
    std::map<std::string, Entry> m_Entries;
};

} // namespace Storage
