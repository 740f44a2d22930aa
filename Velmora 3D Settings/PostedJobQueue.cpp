// The part of the dialog's job queues that is the same whatever their jobs (PostedJobQueue.h).
#include "PostedJobQueue.h"

#include "Utils/JobAbandonment.h"
#include "Utils/OurThread.h"

// Works jobs off on one detached thread that shares a State with the queue's owner. Add puts a job
// in the waiting deque and starts the thread when none runs; the thread takes jobs with
// TakeNextJob and reports them with Answered, which sets hAllDone when none is left. The
// destructor only marks the State abandoned, and whichever side lets go last frees it. The event
// starts set, because a queue without jobs has nothing to wait for.
CJobQueueBase::State::State(HWND hWindow, UINT nMessage)
    : hWindow(hWindow), nMessage(nMessage), hAllDone(CreateEventA(nullptr, TRUE, TRUE, nullptr))
{ }

CJobQueueBase::State::~State()
{
    CloseHandle(hAllDone);
}

CJobQueueBase::~CJobQueueBase()
{
    const std::lock_guard<std::mutex> hold(m_State->lock);
    m_State->bAbandoned = true;
    // bAbandoned is read under the lock by the thread's loop; this atomic twin can be read by a
    // job in progress, which runs without the lock.
    m_State->abandoned = true;
    m_State->waiting.clear();
    m_State->DropAnswers();
    m_State->changed.notify_all();
}

void CJobQueueBase::Add(UINT_PTR nId, const std::string& strPath, size_t nRoom)
{
    const std::lock_guard<std::mutex> hold(m_State->lock);
    m_State->waiting.push_back(Job {nId, strPath, nRoom});
    ++m_State->nUnanswered;
    ResetEvent(m_State->hAllDone);
    if (!m_State->bRunning) {
        // Started with the first job: a dialog that gives none makes no thread.
        m_State->bRunning = true;
        // The thread's own reference keeps the State alive after the owner has gone.
        const std::shared_ptr<State> state = m_State;
        const bool bStarted = StartOurDetachedThread([state] {
            WatchThisThreadsAbandonment(&state->abandoned);
            state->WorkOff();
            {
                const std::lock_guard<std::mutex> hold(state->lock);
                state->bRunning = false;
            }
            // The flag goes with the state.
            WatchThisThreadsAbandonment(nullptr);
        });
        // The job stays in the deque, and the next Add tries to start a thread again.
        if (!bStarted) m_State->bRunning = false;
    }
    m_State->changed.notify_one();
}

void CJobQueueBase::Add(std::vector<Job> Jobs)
{
    if (Jobs.empty()) return;
    const Job Last = std::move(Jobs.back());
    Jobs.pop_back();
    {
        const std::lock_guard<std::mutex> hold(m_State->lock);
        m_State->nUnanswered += Jobs.size();
        for (auto& job : Jobs) m_State->waiting.push_back(std::move(job));
    }
    // The last one through the single add, which starts the thread and wakes it.
    Add(Last.nId, Last.strPath, Last.nRoom);
}

bool CJobQueueBase::WaitUntilDone(DWORD nTimeoutMs)
{
    return DeliverPostedUntilSet(m_State->hWindow, m_State->nMessage, m_State->hAllDone, nTimeoutMs);
}

bool CJobQueueBase::TakeNextJob(State& state, std::unique_lock<std::mutex>& hold, Job& job)
{
    // The condition is checked before sleeping, so a job added before the thread got here is not
    // missed.
    state.changed.wait(hold, [&] { return state.bAbandoned || !state.waiting.empty(); });
    if (state.bAbandoned) return false;
    job = std::move(state.waiting.front());
    state.waiting.pop_front();
    return true;
}

void CJobQueueBase::Answered(State& state)
{
    if (--state.nUnanswered == 0) SetEvent(state.hAllDone);
}

bool DeliverPostedUntilSet(HWND hWindow, UINT nMessage, HANDLE hDone, DWORD nTimeoutMs)
{
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const DWORD nStart = GetTickCount();
    for (;;) {
        MSG Message;
        while (PeekMessageA(&Message, hWindow, nMessage, nMessage, PM_REMOVE)) DispatchMessageA(&Message);
        // Messages may have been posted between the loop above and the event being set, so they
        // are drained once more before returning.
        if (WaitForSingleObject(hDone, 0) == WAIT_OBJECT_0) {
            while (PeekMessageA(&Message, hWindow, nMessage, nMessage, PM_REMOVE)) DispatchMessageA(&Message);
            return true;
        }
        const DWORD nElapsed = GetTickCount() - nStart;
        if (nElapsed >= nTimeoutMs) return false;
        // Wakes for the event or a newly posted message, whichever comes first, and the loop then
        // checks both again with the time left.
        MsgWaitForMultipleObjects(1, &hDone, FALSE, nTimeoutMs - nElapsed, QS_POSTMESSAGE);
    }
}
