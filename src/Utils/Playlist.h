// The user's playlist as a type of its own: a path list of songs, which refuses a line naming a folder however it is
// written. Every reader of a playlist (the stored "PlayList" value, a list file) makes one, so that none can forget
// the rule.
#pragma once

#include "Utils/PathList.h"

class CPlaylist : public CPathList {
public:
    CPlaylist() : CPathList(PathListKind::Playlist) { }

    // Reads a list file as CPathList::ReadListFile does, then looks at its first nRoom entries on local disks for
    // folders, which TakeAsWritten refuses (it takes no more than a list has room for): it may block for as long as
    // the file's storage and those disks take to answer, and it logs nothing.
    static ListFileText ReadListFile(const std::string& strFileName, size_t nRoom = kMaxPathListEntries);
};
