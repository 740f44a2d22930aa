#pragma once
// The playlist dialog's reads of the list files "Add..." imports, with the looks at their entries on local disks for
// folders (CPlaylist::ReadListFile), off its window's thread (PostedJobQueue.h): when the dialog goes, the reads not
// done yet are abandoned, without waiting for one in progress, and what it read goes with the thread. Each list read (or found unreadable) is posted to the window as its id, and the window takes the text by
// it.
#include "PostedJobQueue.h"

#include "Utils/PathList.h"

#include <windows.h>

#include <string>

class CPlaylistImports {
public:
    // Posts nMessage (WPARAM: the import's id) to hWindow as each read ends.
    CPlaylistImports(HWND hWindow, UINT nMessage);

    // Read in the order given; of its entries, as many as the dialog has room for (nRoom) are looked at for folders.
    void Read(UINT_PTR nId, const std::string& strListFile, size_t nRoom);
    // What the read of that id brought, once its message came; false when there is none.
    bool Take(UINT_PTR nId, CPathList::ListFileText& Read);
    // Delivers the ended reads to the window's procedure until every one given so far has ended or nTimeoutMs has
    // passed; true when all had. For a caller that must see the entries (tests); the dialog itself never waits.
    bool WaitUntilRead(DWORD nTimeoutMs);

private:
    // The read of one list file, and the texts read until the window takes them.
    struct ReadList;
    struct ReadTexts;

    CPostedJobQueue<ReadList, ReadTexts> m_Reads;
};
