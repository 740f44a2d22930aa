#pragma once
// A queue of jobs worked off the dialog's thread, whose answers are posted to its window: a job on a disk that spins
// up, a sleeping NAS or a share that went away answers a minute late, and that must hold the queue's own thread, never
// the window. The thread starts with the first job and works them in the order given; when the queue's owner goes,
// the jobs are abandoned without waiting for the one in progress: its thread ends after it, and its answer and those
// not taken yet go with the thread.
#include "Utils/JobAbandonment.h"
#include "Utils/OurThread.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Delivers the nMessage posted to hWindow to its procedure as they come, until hDone is set or nTimeoutMs has passed;
// true when it was set. The answers a worker posts before it sets the event are all delivered.
bool DeliverPostedUntilSet(HWND hWindow, UINT nMessage, HANDLE hDone, DWORD nTimeoutMs);

// Worker is made on the jobs' thread when it starts (what it learns serves all the jobs) and does each job there,
// outside the lock: `Answer operator()(const std::string& strPath)`. Answers holds the answers until the window takes
// them; under the lock, its `Keep(HWND hWindow, UINT nMessage, UINT_PTR nId, Answer answer)` keeps one and posts the
// window what it must.
template <class Worker, class Answers>
class CPostedJobQueue {
public:
    // A job: the id its answer is kept and posted by, and the path it works on.
    using Job = std::pair<UINT_PTR, std::string>;

    CPostedJobQueue(HWND hWindow, UINT nMessage);
    // Abandons the jobs not done yet, without waiting for the one in progress.
    ~CPostedJobQueue();
    CPostedJobQueue(const CPostedJobQueue&) = delete;
    CPostedJobQueue& operator=(const CPostedJobQueue&) = delete;

    void Add(UINT_PTR nId, const std::string& strPath);
    // The same for many jobs at once, in order.
    void Add(std::vector<Job> Jobs);
    // Returns take(answers), under the lock: the window's way to take what its message announced.
    template <class Take>
    auto TakeAnswers(Take take)
    {
        const std::lock_guard<std::mutex> hold(m_Shared->lock);
        return take(m_Shared->answers);
    }
    // Delivers the answers to the window's procedure as they come, until every job given so far is done or nTimeoutMs
    // has passed; true when all were. For a caller that must see them (tests); the dialog itself never waits.
    bool WaitUntilDone(DWORD nTimeoutMs)
    {
        return DeliverPostedUntilSet(m_Shared->hWindow, m_Shared->nMessage, m_Shared->hAllDone, nTimeoutMs);
    }

private:
    struct Shared;
    // The thread's loop: it holds the shared state, so the owner may go while a job hangs.
    static void WorkOff(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_Shared;
};

template <class Worker, class Answers>
struct CPostedJobQueue<Worker, Answers>::Shared {
    HWND hWindow;
    UINT nMessage;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Job> waiting;
    Answers answers;
    // Given and not yet answered: the waiting ones and the one being worked.
    size_t nUnanswered = 0;
    bool bAbandoned = false;
    // The same, for a job's own long loops (JobAbandonment.h), which look at it between their steps and end.
    std::atomic<bool> abandoned {false};
    bool bRunning = false;
    // Set while every job given has been answered (manual reset), for WaitUntilDone.
    const HANDLE hAllDone = CreateEventA(nullptr, TRUE, TRUE, nullptr);

    ~Shared() { CloseHandle(hAllDone); }
};

template <class Worker, class Answers>
void CPostedJobQueue<Worker, Answers>::WorkOff(std::shared_ptr<Shared> shared)
{
    WatchThisThreadsAbandonment(&shared->abandoned);
    Worker Work;
    std::unique_lock<std::mutex> hold(shared->lock);
    for (;;) {
        shared->changed.wait(hold, [&] { return shared->bAbandoned || !shared->waiting.empty(); });
        if (shared->bAbandoned) break;
        const Job job = std::move(shared->waiting.front());
        shared->waiting.pop_front();
        hold.unlock();
        auto Answer = Work(job.second);
        hold.lock();
        if (shared->bAbandoned) break;
        // Kept and posted before the job counts as answered, so that a wait that sees none unanswered finds every
        // message in the window's queue.
        shared->answers.Keep(shared->hWindow, shared->nMessage, job.first, std::move(Answer));
        if (--shared->nUnanswered == 0) SetEvent(shared->hAllDone);
    }
    shared->bRunning = false;
    hold.unlock();
    // The flag goes with the shared state.
    WatchThisThreadsAbandonment(nullptr);
}

template <class Worker, class Answers>
CPostedJobQueue<Worker, Answers>::CPostedJobQueue(HWND hWindow, UINT nMessage) : m_Shared(std::make_shared<Shared>())
{
    m_Shared->hWindow = hWindow;
    m_Shared->nMessage = nMessage;
}

template <class Worker, class Answers>
CPostedJobQueue<Worker, Answers>::~CPostedJobQueue()
{
    const std::lock_guard<std::mutex> hold(m_Shared->lock);
    m_Shared->bAbandoned = true;
    m_Shared->abandoned = true;
    m_Shared->waiting.clear();
    m_Shared->answers = Answers();
    m_Shared->changed.notify_all();
}

template <class Worker, class Answers>
void CPostedJobQueue<Worker, Answers>::Add(UINT_PTR nId, const std::string& strPath)
{
    const std::lock_guard<std::mutex> hold(m_Shared->lock);
    m_Shared->waiting.emplace_back(nId, strPath);
    ++m_Shared->nUnanswered;
    ResetEvent(m_Shared->hAllDone);
    if (!m_Shared->bRunning) {
        // Started with the first job: a dialog that gives none makes no thread.
        m_Shared->bRunning = true;
        const std::shared_ptr<Shared> shared = m_Shared;
        if (!StartOurDetachedThread([shared] { WorkOff(shared); })) m_Shared->bRunning = false;
    }
    m_Shared->changed.notify_one();
}

template <class Worker, class Answers>
void CPostedJobQueue<Worker, Answers>::Add(std::vector<Job> Jobs)
{
    if (Jobs.empty()) return;
    const Job Last = std::move(Jobs.back());
    Jobs.pop_back();
    {
        const std::lock_guard<std::mutex> hold(m_Shared->lock);
        m_Shared->nUnanswered += Jobs.size();
        for (auto& job : Jobs) m_Shared->waiting.push_back(std::move(job));
    }
    // The last one through the single add, which starts the thread and wakes it.
    Add(Last.first, Last.second);
}
