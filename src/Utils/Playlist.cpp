// A playlist's read of a list file; see Playlist.h.
#include "Utils/Playlist.h"

CPathList::ListFileText CPlaylist::ReadListFile(const std::string& strFileName, size_t nRoom)
{
    ListFileText Read = CPathList::ReadListFile(strFileName);
    LookForFolders(Read, strFileName, nRoom);
    return Read;
}
