#pragma once

#include "Utils/Storage/IStorage.h"

#include <map>

namespace Storage {

// Several storages searched in list order. The listed storages are not owned;
// each file handed out goes back to the storage that opened it.
class CMetaStorage : public IStorage {
public:
    IStorageFile* OpenFile(const char* szName) override;
    // A file this storage did not hand out is left alone.
    void CloseFile(IStorageFile* pFile) override;
    bool FindFiles(const char* szPattern, std::vector<std::string>* pNames) override;
    int64_t GetModificationTime(const char* szName) override;

    void AddStorage(IStorage* pStorage, bool bAtFront);
    // Closes the files still open from the storage, then drops it from the
    // list; the storage itself is not deleted.
    void RemoveStorage(IStorage* pStorage);
    bool Contains(const IStorage* pStorage) const;

private:
    std::vector<IStorage*> m_Storages;
    std::map<IStorageFile*, IStorage*> m_Owners;
};

} // namespace Storage
