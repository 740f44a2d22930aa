// Starting a thread of ours behind the crash stack's reservation.
#include "Utils/OurThread.h"

#include "Utils/CrashStackReserve.h"

#include <memory>

namespace {

// Carries both values through CreateThread's single pointer, on the heap because the starter may
// return before the new thread reads them.
struct RoutineStart {
    LPTHREAD_START_ROUTINE routine;
    void* parameter;
};

DWORD WINAPI RunRoutine(void* start)
{
    ReserveStackForCrashHandling();
    // Copied and freed before the call, so a routine that leaves through ExitThread leaks nothing.
    const RoutineStart copy = *static_cast<RoutineStart*>(start);
    delete static_cast<RoutineStart*>(start);
    return copy.routine(copy.parameter);
}

DWORD WINAPI RunWork(void* start)
{
    ReserveStackForCrashHandling();
    // Destroys the callable and what it captured on this thread, before the thread's handle is
    // signalled.
    const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(start));
    (*work)();
    return 0;
}

} // namespace

HANDLE StartOurThread(LPTHREAD_START_ROUTINE routine, void* parameter, DWORD flags, DWORD* threadId)
{
    auto* start = new RoutineStart {routine, parameter};
    const HANDLE thread = CreateThread(nullptr, 0, RunRoutine, start, flags, threadId);
    // RunRoutine frees the block only on a thread that runs; without one it is freed here.
    if (!thread) delete start;
    return thread;
}

HANDLE StartOurThread(std::function<void()> work)
{
    auto* start = new std::function<void()>(std::move(work));
    const HANDLE thread = CreateThread(nullptr, 0, RunWork, start, 0, nullptr);
    if (!thread) delete start;
    return thread;
}

bool StartOurDetachedThread(std::function<void()> work)
{
    const HANDLE thread = StartOurThread(std::move(work));
    if (!thread) return false;
    CloseHandle(thread);
    return true;
}

void JoinOurThread(HANDLE& thread)
{
    if (!thread) return;
    // Never returns when a thread joins itself.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    // A second join then returns at once.
    thread = nullptr;
}
