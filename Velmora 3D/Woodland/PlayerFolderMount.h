// The files beside the player that it reads through the main storage ("units.SSS", "Leaves.txt", "Environment.dds":
// src/Utils/PlayerDataFiles.h) are read like any other file; while a mount lives, those files of the player's own
// folder (and no other: a stray "*.xml" there must not become an effect) are one of the storage's folders.
#pragma once

#include "Utils/Storage/DiskStorage.h"

#include <set>
#include <string>

// The named files of one folder, nothing else of it.
class CPlayerFolderStorage : public Storage::IStorage {
public:
    void SetRoot(const char* folder) { m_Folder.SetRoot(folder); }
    void SetRoot(const std::wstring& folder) { m_Folder.SetRoot(folder); }
    // The files of PlayerDataFiles::kFiles read through the storage, in any case.
    static bool IsOffered(const char* name);

    Storage::IStorageFile* OpenFile(const char* name) override;
    void CloseFile(Storage::IStorageFile* file) override;
    std::wstring GetDiskPathOf(const char* name) override;
    void TookDiskFile(const char* name) override;
    bool FindFiles(const char* pattern, std::vector<std::string>* names) override;
    int64_t GetModificationTime(const char* name) override;

private:
    Storage::CDiskStorage m_Folder;
    // The names already said in the log, in lower case.
    std::set<std::string> m_Said;
};

class CPlayerFolderMount {
public:
    CPlayerFolderMount();
    ~CPlayerFolderMount();
    CPlayerFolderMount(const CPlayerFolderMount&) = delete;
    CPlayerFolderMount& operator=(const CPlayerFolderMount&) = delete;

private:
    CPlayerFolderStorage m_Folder;
    bool m_bMounted = false;
};
