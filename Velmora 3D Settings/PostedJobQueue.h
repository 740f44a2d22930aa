#pragma once
// A queue of jobs worked off the dialog's thread, whose answers are posted to its window: a job on a disk that spins
// up, a sleeping NAS or a share that went away answers a minute late, and that must hold the queue's own thread, never
// the window. The thread starts with the first job and works them in the order given; when the queue's owner goes,
// the jobs are abandoned without waiting for the one in progress: its thread ends after it, and its answer and those
// not taken yet go with the queue.
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Delivers the nMessage posted to hWindow to its procedure as they come, until hDone is set or nTimeoutMs has passed;
// true when it was set. The answers a worker posts before it sets the event are all delivered.
bool DeliverPostedUntilSet(HWND hWindow, UINT nMessage, HANDLE hDone, DWORD nTimeoutMs);

// What every queue does whatever its jobs; CPostedJobQueue below adds the jobs' own work and answers. Its destruction
// needs neither, so an owner may declare them in its header and define them in its .cpp.
class CJobQueueBase {
public:
    // A job: the id its answer is kept and posted by, the path it works on, and for a list file how many of its entries
    // the dialog has room for (its read looks at no more of them).
    struct Job {
        UINT_PTR nId = 0;
        std::string strPath;
        size_t nRoom = 0;
    };

    // Abandons the jobs not done yet, without waiting for the one in progress.
    ~CJobQueueBase();
    CJobQueueBase(const CJobQueueBase&) = delete;
    CJobQueueBase& operator=(const CJobQueueBase&) = delete;

    void Add(UINT_PTR nId, const std::string& strPath, size_t nRoom = 0);
    // The same for many jobs at once, in order.
    void Add(std::vector<Job> Jobs);
    // Delivers the answers to the window's procedure as they come, until every job given so far is done or nTimeoutMs
    // has passed; true when all were. For a caller that must see them (tests); the dialog itself never waits.
    bool WaitUntilDone(DWORD nTimeoutMs);

protected:
    // Held by the queue and by its thread, so the owner may go while a job hangs.
    struct State {
        State(HWND hWindow, UINT nMessage);
        virtual ~State();
        // The thread's loop: works the jobs off until they are abandoned.
        virtual void WorkOff() = 0;
        // Drops the answers not taken: the owner has gone, nobody takes them.
        virtual void DropAnswers() = 0;

        const HWND hWindow;
        const UINT nMessage;
        std::mutex lock;
        std::condition_variable changed;
        std::deque<Job> waiting;
        // Given and not yet answered: the waiting ones and the one being worked.
        size_t nUnanswered = 0;
        bool bAbandoned = false;
        // The same, for a job's own long loops (JobAbandonment.h), which look at it between their steps and end.
        std::atomic<bool> abandoned {false};
        bool bRunning = false;
        // Set while every job given has been answered (manual reset), for WaitUntilDone.
        const HANDLE hAllDone;
    };

    explicit CJobQueueBase(std::shared_ptr<State> state) : m_State(std::move(state)) { }
    // For the thread's loop, with the lock held: waits for the next job and takes it; false once abandoned.
    static bool TakeNextJob(State& state, std::unique_lock<std::mutex>& hold, Job& job);
    // For the thread's loop, with the lock held, after a job's answer was kept (and posted, so that a wait that sees
    // none unanswered finds every message in the window's queue).
    static void Answered(State& state);

    std::shared_ptr<State> m_State;
};

// Worker is made on the jobs' thread when it starts (what it learns serves all the jobs) and does each job there,
// outside the lock: `Answer operator()(const Job& job)`. Answers holds the answers until the window takes
// them; under the lock, unless the jobs were abandoned meanwhile, its
// `Keep(HWND hWindow, UINT nMessage, UINT_PTR nId, Answer answer)` keeps one and posts the window what it must.
template <class Worker, class Answers> class CPostedJobQueue : public CJobQueueBase {
public:
    CPostedJobQueue(HWND hWindow, UINT nMessage) : CJobQueueBase(std::make_shared<Shared>(hWindow, nMessage)) { }

    // Returns take(answers), under the lock: the window's way to take what its message announced.
    template <class Take> auto TakeAnswers(Take take)
    {
        const std::lock_guard<std::mutex> hold(m_State->lock);
        return take(static_cast<Shared&>(*m_State).answers);
    }

private:
    struct Shared : State {
        using State::State;
        Answers answers;

        void WorkOff() override;
        void DropAnswers() override { answers = Answers(); }
    };
};

template <class Worker, class Answers> void CPostedJobQueue<Worker, Answers>::Shared::WorkOff()
{
    Worker Work;
    std::unique_lock<std::mutex> hold(lock);
    Job job;
    while (TakeNextJob(*this, hold, job)) {
        hold.unlock();
        auto Answer = Work(job);
        hold.lock();
        if (bAbandoned) break;
        answers.Keep(hWindow, nMessage, job.nId, std::move(Answer));
        Answered(*this);
    }
}
