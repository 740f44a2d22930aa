#pragma once
// The playlist dialog's looks at its entries' files, on a thread of their own: a disk that spins up, a sleeping NAS
// or a share that went away answers a minute late, and that must hold this thread, never the dialog's window. Each
// entry found missing is posted to the window as its id; an entry on a share is not looked at (it is looked at when
// the player plays it).
#include <windows.h>

#include <memory>
#include <string>

class CPlaylistLooks {
public:
    // Posts nMessage (WPARAM: the entry's id) to hWindow for each entry whose file is not there now.
    CPlaylistLooks(HWND hWindow, UINT nMessage);
    // Abandons the entries not looked at yet, without waiting for a look in progress: its thread ends after it.
    ~CPlaylistLooks();
    CPlaylistLooks(const CPlaylistLooks&) = delete;
    CPlaylistLooks& operator=(const CPlaylistLooks&) = delete;

    void Look(UINT_PTR nId, const std::string& strPath);
    // Delivers the answers to the window's procedure as they come, until every entry given so far has been looked at
    // or nTimeoutMs has passed; true when all were. For a caller that must see the marks (tests); the dialog itself
    // never waits.
    bool WaitUntilLooked(DWORD nTimeoutMs);

private:
    struct Shared;
    // The thread's loop: it holds the shared state, so the dialog may go while a look hangs.
    static void LookAtEntries(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_Shared;
};
