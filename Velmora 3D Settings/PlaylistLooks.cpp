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
    // Found missing, not taken yet; the window was posted when the first of them came.
    std::vector<UINT_PTR> missing;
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
        // Posted before the entry counts as answered, so that a wait that sees none unanswered finds the message in
        // the window's queue.
        if (bMissing) {
            if (shared->missing.empty()) PostMessageA(shared->hWindow, shared->nMessage, 0, 0);
            shared->missing.push_back(entry.first);
        }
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

void CPlaylistLooks::Look(std::vector<std::pair<UINT_PTR, std::string>> Entries)
{
    if (Entries.empty()) return;
    const std::pair<UINT_PTR, std::string> Last = std::move(Entries.back());
    Entries.pop_back();
    {
        const std::lock_guard<std::mutex> hold(m_Shared->lock);
        m_Shared->nUnanswered += Entries.size();
        for (auto& Entry : Entries) m_Shared->waiting.push_back(std::move(Entry));
    }
    // The last one through the single look, which starts the thread and wakes it.
    Look(Last.first, Last.second);
}

std::vector<UINT_PTR> CPlaylistLooks::TakeMissing()
{
    std::vector<UINT_PTR> Taken;
    const std::lock_guard<std::mutex> hold(m_Shared->lock);
    Taken.swap(m_Shared->missing);
    return Taken;
}

bool CPlaylistLooks::WaitUntilLooked(DWORD nTimeoutMs)
{
    return DeliverPostedUntilSet(m_Shared->hWindow, m_Shared->nMessage, m_Shared->hAllLooked, nTimeoutMs);
}

bool DeliverPostedUntilSet(HWND hWindow, UINT nMessage, HANDLE hDone, DWORD nTimeoutMs)
{
    const DWORD nStart = GetTickCount();
    for (;;) {
        MSG Message;
        while (PeekMessageA(&Message, hWindow, nMessage, nMessage, PM_REMOVE)) DispatchMessageA(&Message);
        if (WaitForSingleObject(hDone, 0) == WAIT_OBJECT_0) {
            while (PeekMessageA(&Message, hWindow, nMessage, nMessage, PM_REMOVE)) DispatchMessageA(&Message);
            return true;
        }
        const DWORD nElapsed = GetTickCount() - nStart;
        if (nElapsed >= nTimeoutMs) return false;
        MsgWaitForMultipleObjects(1, &hDone, FALSE, nTimeoutMs - nElapsed, QS_POSTMESSAGE);
    }
}
