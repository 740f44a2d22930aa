#pragma once
// The playlist dialog's looks at its entries' files, off its window's thread (PostedJobQueue.h): when the dialog goes,
// the entries not looked at yet are abandoned, without waiting for a look in progress. The ids of the entries found
// missing are gathered, and the window is posted one message when some are waiting, which takes them all (ten thousand
// missing files are not ten thousand messages); an entry on a share is not looked at (it is looked at when the player
// plays it).
#include "PostedJobQueue.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

class CPlaylistLooks {
public:
    // Posts nMessage to hWindow when entries whose files are not there now are waiting to be taken.
    CPlaylistLooks(HWND hWindow, UINT nMessage);

    void Look(UINT_PTR nId, const std::string& strPath);
    // The same for many entries at once (a whole list), in order.
    void Look(std::vector<std::pair<UINT_PTR, std::string>> Entries);
    // The ids of the entries found missing since the last take, in the order they were looked at.
    std::vector<UINT_PTR> TakeMissing();
    // Delivers the answers to the window's procedure as they come, until every entry given so far has been looked at
    // or nTimeoutMs has passed; true when all were. For a caller that must see the marks (tests); the dialog itself
    // never waits.
    bool WaitUntilLooked(DWORD nTimeoutMs);

private:
    // The look at one entry's file, and the ids found missing until the window takes them.
    struct LookAtFile;
    struct Missing;

    CPostedJobQueue<LookAtFile, Missing> m_Looks;
};
