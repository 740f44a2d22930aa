#include "PlaylistLooks.h"

#include "Utils/JobAbandonment.h"
#include "Utils/NetworkPath.h"
#include "Utils/OurThread.h"
#include "Utils/PathList.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

struct CPlaylistLooks::Shared {
    HWND hWindow;
    UINT nMessage;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::pair<UINT_PTR, std::string>> waiting;
    // Given and not yet answered: the waiting ones and the one being looked at.
    size_t nUnanswered = 0;
    bool bAbandoned = false;
    // The same, for the walk below a hostile entry, which looks at it between names and ends.
    std::atomic<bool> abandoned {false};
    bool bRunning = false;
    // Set while every entry given has been answered (manual reset), for WaitUntilLooked.
    const HANDLE hAllLooked = CreateEventA(nullptr, TRUE, TRUE, nullptr);

    ~Shared() { CloseHandle(hAllLooked); }
};

void CPlaylistLooks::LookAtEntries(std::shared_ptr<Shared> shared)
{
    WatchThisThreadsAbandonment(&shared->abandoned);
    // Asks each drive and link once for all the entries, as the player's walk does.
    CNetworkPaths Network;
    std::unique_lock<std::mutex> hold(shared->lock);
    for (;;) {
        shared->changed.wait(hold, [&] { return shared->bAbandoned || !shared->waiting.empty(); });
        if (shared->bAbandoned) break;
        const std::pair<UINT_PTR, std::string> entry = std::move(shared->waiting.front());
        shared->waiting.pop_front();
        hold.unlock();
        const bool bMissing = !Network.IsNetworkPath(entry.second) && !CPathList::IsUsable(entry.second);
        hold.lock();
        if (shared->bAbandoned) break;
        // Posted before the entry counts as answered, so that a wait that sees none unanswered finds every answer
        // in the window's queue.
        if (bMissing) PostMessageA(shared->hWindow, shared->nMessage, entry.first, 0);
        if (--shared->nUnanswered == 0) SetEvent(shared->hAllLooked);
    }
    shared->bRunning = false;
    hold.unlock();
    // The flag goes with the shared state.
    WatchThisThreadsAbandonment(nullptr);
}

CPlaylistLooks::CPlaylistLooks(HWND hWindow, UINT nMessage) : m_Shared(std::make_shared<Shared>())
{
    m_Shared->hWindow = hWindow;
    m_Shared->nMessage = nMessage;
}

CPlaylistLooks::~CPlaylistLooks()
{
    const std::lock_guard<std::mutex> hold(m_Shared->lock);
    m_Shared->bAbandoned = true;
    m_Shared->abandoned = true;
    m_Shared->waiting.clear();
    m_Shared->changed.notify_all();
}

void CPlaylistLooks::Look(UINT_PTR nId, const std::string& strPath)
{
    const std::lock_guard<std::mutex> hold(m_Shared->lock);
    m_Shared->waiting.emplace_back(nId, strPath);
    ++m_Shared->nUnanswered;
    ResetEvent(m_Shared->hAllLooked);
    if (!m_Shared->bRunning) {
        // Started with the first entry: a dialog opened on an empty list makes no thread.
        m_Shared->bRunning = true;
        const std::shared_ptr<Shared> shared = m_Shared;
        if (!StartOurDetachedThread([shared] { LookAtEntries(shared); })) m_Shared->bRunning = false;
    }
    m_Shared->changed.notify_one();
}

bool CPlaylistLooks::WaitUntilLooked(DWORD nTimeoutMs)
{
    const DWORD nStart = GetTickCount();
    for (;;) {
        MSG Message;
        while (PeekMessageA(&Message, m_Shared->hWindow, m_Shared->nMessage, m_Shared->nMessage, PM_REMOVE))
            DispatchMessageA(&Message);
        if (WaitForSingleObject(m_Shared->hAllLooked, 0) == WAIT_OBJECT_0) {
            while (PeekMessageA(&Message, m_Shared->hWindow, m_Shared->nMessage, m_Shared->nMessage, PM_REMOVE))
                DispatchMessageA(&Message);
            return true;
        }
        const DWORD nElapsed = GetTickCount() - nStart;
        if (nElapsed >= nTimeoutMs) return false;
        MsgWaitForMultipleObjects(1, &m_Shared->hAllLooked, FALSE, nTimeoutMs - nElapsed, QS_POSTMESSAGE);
    }
}
