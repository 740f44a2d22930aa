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

    // Where the name would be found, with no look at a disk: the disk paths to try in the list's order (the first
    // that is there serves it), up to the first storage that holds the name in memory, whose file is opened at no
    // cost (close it through this storage). A storage of disk files is never opened here.
    struct DiskPlace {
        std::wstring path;
        // Told once the file was read (IStorage::TookDiskFile), on this storage's thread.
        IStorage* storage;
    };
    struct Located {
        std::vector<DiskPlace> disk;
        IStorageFile* memoryFile = nullptr;
    };
    Located Locate(const char* szName);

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
