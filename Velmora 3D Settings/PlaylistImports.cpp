#include "PlaylistImports.h"

#include "PlaylistLooks.h"

#include "Utils/OurThread.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

struct CPlaylistImports::Shared {
    HWND hWindow;
    UINT nMessage;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::pair<UINT_PTR, std::string>> waiting;
    // Read and not taken yet, by id.
    std::map<UINT_PTR, CPathList::ListFileText> read;
    // Given and not yet ended: the waiting ones and the one being read.
    size_t nUnread = 0;
    bool bAbandoned = false;
    bool bRunning = false;
    // Set while every read given has ended (manual reset), for WaitUntilRead.
    const HANDLE hAllRead = CreateEventA(nullptr, TRUE, TRUE, nullptr);

    ~Shared() { CloseHandle(hAllRead); }
};

void CPlaylistImports::ReadLists(std::shared_ptr<Shared> shared)
{
    std::unique_lock<std::mutex> hold(shared->lock);
    for (;;) {
        shared->changed.wait(hold, [&] { return shared->bAbandoned || !shared->waiting.empty(); });
        if (shared->bAbandoned) break;
        const std::pair<UINT_PTR, std::string> list = std::move(shared->waiting.front());
        shared->waiting.pop_front();
        hold.unlock();
        CPathList::ListFileText Read = CPathList::ReadListFile(list.second);
        hold.lock();
        if (shared->bAbandoned) break;
        shared->read[list.first] = std::move(Read);
        // Posted before the read counts as ended, so that a wait that sees none unread finds every message in the
        // window's queue.
        PostMessageA(shared->hWindow, shared->nMessage, list.first, 0);
        if (--shared->nUnread == 0) SetEvent(shared->hAllRead);
    }
    shared->bRunning = false;
}

CPlaylistImports::CPlaylistImports(HWND hWindow, UINT nMessage) : m_Shared(std::make_shared<Shared>())
{
    m_Shared->hWindow = hWindow;
    m_Shared->nMessage = nMessage;
}

CPlaylistImports::~CPlaylistImports()
{
    const std::lock_guard<std::mutex> hold(m_Shared->lock);
    m_Shared->bAbandoned = true;
    m_Shared->waiting.clear();
    m_Shared->read.clear();
    m_Shared->changed.notify_all();
}

void CPlaylistImports::Read(UINT_PTR nId, const std::string& strListFile)
{
    const std::lock_guard<std::mutex> hold(m_Shared->lock);
    m_Shared->waiting.emplace_back(nId, strListFile);
    ++m_Shared->nUnread;
    ResetEvent(m_Shared->hAllRead);
    if (!m_Shared->bRunning) {
        // Started with the first import: a dialog that imports nothing makes no thread.
        m_Shared->bRunning = true;
        const std::shared_ptr<Shared> shared = m_Shared;
        if (!StartOurDetachedThread([shared] { ReadLists(shared); })) m_Shared->bRunning = false;
    }
    m_Shared->changed.notify_one();
}

bool CPlaylistImports::Take(UINT_PTR nId, CPathList::ListFileText& Read)
{
    const std::lock_guard<std::mutex> hold(m_Shared->lock);
    const auto Found = m_Shared->read.find(nId);
    if (Found == m_Shared->read.end()) return false;
    Read = std::move(Found->second);
    m_Shared->read.erase(Found);
    return true;
}

bool CPlaylistImports::WaitUntilRead(DWORD nTimeoutMs)
{
    return DeliverPostedUntilSet(m_Shared->hWindow, m_Shared->nMessage, m_Shared->hAllRead, nTimeoutMs);
}
