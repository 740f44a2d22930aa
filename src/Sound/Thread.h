// CThreadT / CThreadImpl: an object's own worker thread, created suspended with
// the object and running the derived class's Run(). The thread parks on an
// event rather than being suspended, and ends by an orderly stop: a flag, a
// wake-up and a join, never TerminateThread (which could leave the heap, the
// DirectSound mixer or the stream's lock held by a dead thread).
#pragma once

#include "Utils/OurThread.h"

#include <windows.h>

#include <atomic>

template <bool t_bManaged> class CThreadT {
public:
    CThreadT()
        : m_hWake(CreateEventA(nullptr, FALSE, FALSE, nullptr)), m_hStop(CreateEventA(nullptr, TRUE, FALSE, nullptr))
    { }
    CThreadT(const CThreadT&) = delete;
    CThreadT& operator=(const CThreadT&) = delete;

    virtual HANDLE GetHandle() const { return m_hThread; }

    // Starts the thread the first time, later wakes it from Park().
    void Resume()
    {
        if (!m_bStarted.exchange(true) && m_hThread) ResumeThread(m_hThread);
        SetEvent(m_hWake);
    }
    // Asks the thread to park at its next turn (the thread decides from its owner's state).
    void Suspend() { ResetEvent(m_hWake); }
    // Ends the thread and waits for it; safe to call more than once, never from the thread itself.
    void Terminate()
    {
        if (!m_hThread || m_bJoined) return;
        SetEvent(m_hStop);
        if (!m_bStarted.exchange(true)) ResumeThread(m_hThread);
        if (GetCurrentThreadId() != m_dwThreadId) {
            WaitForSingleObject(m_hThread, INFINITE);
            m_bJoined = true;
        }
    }
    bool IsStopRequested() const { return WaitForSingleObject(m_hStop, 0) == WAIT_OBJECT_0; }

protected:
    ~CThreadT()
    {
        Terminate();
        if (t_bManaged && m_hThread) CloseHandle(m_hThread);
        CloseHandle(m_hWake);
        CloseHandle(m_hStop);
    }

    // Waits until woken or stopped; false when the thread must end.
    bool Park()
    {
        HANDLE handles[2] = {m_hStop, m_hWake};
        return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
    }
    // Sleeps unless stopped meanwhile; false when the thread must end.
    bool Nap(DWORD milliseconds) { return WaitForSingleObject(m_hStop, milliseconds) == WAIT_TIMEOUT; }

    HANDLE m_hThread = nullptr;
    DWORD m_dwThreadId = 0;
    HANDLE m_hWake;
    HANDLE m_hStop;
    std::atomic<bool> m_bStarted {false};
    bool m_bJoined = false;
};

template <class T, class TBase = CThreadT<true>> class CThreadImpl : public TBase {
public:
    CThreadImpl()
    {
        this->m_hThread = StartOurThread(&CThreadImpl::StartRoutine, this, CREATE_SUSPENDED, &this->m_dwThreadId);
    }

protected:
    ~CThreadImpl() = default;

private:
    static DWORD WINAPI StartRoutine(void* pParameter)
    {
        CThreadImpl* self = static_cast<CThreadImpl*>(pParameter);
        if (self->IsStopRequested()) return 0;
        return static_cast<T*>(self)->Run();
    }
};
