// The files an installation places beside the player ("units.SSS", "Leaves.txt", "Environment.dds") are read through
// the main storage like any other file; while a mount lives, the player's own folder is one of the storage's folders.
#pragma once

#include "Utils/Storage/DiskStorage.h"

class CPlayerFolderMount {
public:
    CPlayerFolderMount();
    ~CPlayerFolderMount();
    CPlayerFolderMount(const CPlayerFolderMount&) = delete;
    CPlayerFolderMount& operator=(const CPlayerFolderMount&) = delete;

private:
    Storage::CDiskStorage m_Folder;
    bool m_bMounted = false;
};
