// The crash thread, its heap probe, the loader's lock taken back, and the failing thread's bounded wait.
#include "Utils/CrashHandOff.h"

#include <atomic>

namespace {

// How often the failing thread looks at the crash thread's progress.
constexpr DWORD kProgressCheckMs = 1000;
CrashHandOffLimits g_HandOffLimits;
// How long the crash thread waits for the process heap: at once when nobody holds its lock, and after that for the
// failing thread to let go of it.
constexpr DWORD kHeapProbeMs = 2000;
constexpr DWORD kHeapGiveBackMs = 10000;
// The heap lock counts: a thread may hold it more than once. Each release waits this long for the probe (woken at
// once when the lock is free), so that a busy machine's late probe does not make the failing thread release a lock
// it no longer holds.
constexpr int kHeapLockDepthLimit = 8;
constexpr DWORD kHeapReleaseStepMs = 1000;
// How long the crash thread waits for the loader's lock, which the dump writer takes (Wine's for every module's file
// name and version), before it takes the lock from the thread that holds it.
constexpr DWORD kLoaderProbeMs = 2000;
// How often the crash thread tries to take the lock over (the holder let go meanwhile, or was stopped inside the
// process heap's lock and let run on) before it writes no dump.
constexpr int kLoaderTakeOverTries = 3;
// How often the crash thread looks again at a lock it waits for without a handle to wait on.
constexpr DWORD kLockLookMs = 10;

// The crash thread, made at start-up: a failing thread may have spent its stack (a stack overflow leaves a few
// kilobytes), so its filter only hands the crash over and waits. The probe thread, made with it, shows whether the
// process heap can be used: the system's dump writer and everything after it allocate there.
struct CrashHandOff {
    HANDLE thread = nullptr;
    DWORD threadId = 0;
    HANDLE request = nullptr;      // the failing thread to the crash thread
    HANDLE reporting = nullptr;    // the crash thread: dump and cleanup done, the report follows
    HANDLE done = nullptr;         // the crash thread: the report returned
    HANDLE heapWanted = nullptr;   // the crash thread to the probe: take the heap's lock once more
    HANDLE heapReached = nullptr;  // the probe held the heap's lock once
    HANDLE giveHeapBack = nullptr; // the crash thread to the failing thread: let go of the heap if you hold it
    HANDLE writerReady = nullptr;  // the set-up thread: DbgHelp's dump writer is ready (or missing for good)
    // The crash thread's asks of the probe, and the last one the probe got through: a probe still waiting for an
    // earlier ask answers late, and only an answer to the ask at hand counts.
    std::atomic<long> heapAsked {0};
    std::atomic<long> heapServed {0};
    std::atomic<DWORD> setUpThreadId {0};
    // Bumped by the crash thread as each of its bounded waits ends: a crash thread that moves on is not standing still.
    std::atomic<unsigned> stepsDone {0};
    std::atomic<bool> requested {false};
    DWORD failedThreadId = 0;
    EXCEPTION_POINTERS* pointers = nullptr;
    LONG verdict = EXCEPTION_CONTINUE_SEARCH;
};
CrashHandOff g_HandOff;
CrashWork g_pfnCrashWork = nullptr;

// The process ends as Windows ends a crashed one: with the failure's code.
[[noreturn]] void EndWithCrashCode(const EXCEPTION_POINTERS* pExceptionInfo)
{
    const DWORD code
            = pExceptionInfo && pExceptionInfo->ExceptionRecord ? pExceptionInfo->ExceptionRecord->ExceptionCode : 1;
    TerminateProcess(GetCurrentProcess(), code);
    for (;;) Sleep(INFINITE);
}

// The system's dump writer, and everything after it, allocate from the process heap. A thread that failed inside a
// heap call holds the heap's lock and never lets go by itself: it is asked to (nobody else can).
bool ReachProcessHeap()
{
    if (!g_HandOff.heapWanted) return true;
    ++g_HandOff.heapAsked;
    SetEvent(g_HandOff.heapWanted);
    if (WaitForSingleObject(g_HandOff.heapReached, kHeapProbeMs) == WAIT_OBJECT_0) return true;
    SetEvent(g_HandOff.giveHeapBack);
    return WaitForSingleObject(g_HandOff.heapReached, kHeapGiveBackMs) == WAIT_OBJECT_0;
}

// On the failing thread. Held here, the heap's lock is taken once more at once (it counts) and released until the
// probe gets it; held by another thread, this waits like any other caller, and the crash thread ends the process.
void LetGoOfProcessHeap()
{
    const HANDLE heap = GetProcessHeap();
    HeapLock(heap);
    for (int i = 0; i < kHeapLockDepthLimit; ++i) {
        HeapUnlock(heap);
        if (WaitForSingleObject(g_HandOff.heapReached, kHeapReleaseStepMs) == WAIT_OBJECT_0) return;
    }
}

// The loader's lock: the process environment block's critical section, at this place in every 64-bit Windows and in
// Wine. The block itself is the thread block's word at gs:0x60 (read directly: the headers' NtCurrentTeb draws a
// false array-bounds warning from GCC).
constexpr size_t kLoaderLockOffset = 0x110;

const BYTE* ProcessEnvironmentBlock()
{
    const BYTE* block;
    asm("movq %%gs:0x60, %0" : "=r"(block));
    return block;
}

CRITICAL_SECTION* LoaderLock()
{
    return *reinterpret_cast<CRITICAL_SECTION* const*>(ProcessEnvironmentBlock() + kLoaderLockOffset);
}

// On the failing thread, before the hand-off. A thread that failed inside a DLL's start-up (or anywhere else while it
// held the loader's lock) never lets go of it, and the dump writer needs it (Wine's maps every module to read its
// version). Unlike the heap's lock, its owner is known: the failing thread lets go at once. Held by another thread,
// the lock keeps the crash thread waiting, and the bounded wait ends the process.
void LetGoOfLoaderLock()
{
    CRITICAL_SECTION* const lock = LoaderLock();
    if (!lock) return;
    const HANDLE self = ULongToHandle(GetCurrentThreadId());
    for (LONG held = lock->RecursionCount; held > 0 && lock->OwningThread == self; --held) LeaveCriticalSection(lock);
}

// Shows the crash thread that the process heap's lock can be taken, as often as it asks: each ask is answered once
// the probe held the lock (taken once and given back), however late.
DWORD WINAPI LockProbeThread(void*)
{
    const HANDLE heap = GetProcessHeap();
    for (;;) {
        WaitForSingleObject(g_HandOff.heapWanted, INFINITE);
        ResetEvent(g_HandOff.heapWanted);
        const long asked = g_HandOff.heapAsked;
        HeapLock(heap);
        g_HandOff.heapServed = asked;
        SetEvent(g_HandOff.heapReached);
        HeapUnlock(heap);
    }
}

// Looks at `ready` until it holds, within the bound; a last look at the end.
template <typename Ready> bool LookUntil(Ready ready, DWORD boundMs)
{
    const DWORD start = GetTickCount();
    while (!ready()) {
        if (GetTickCount() - start >= boundMs) return ready();
        Sleep(kLockLookMs);
    }
    return true;
}

// The heap's lock can be taken now: asked of the probe, so that a lock kept for good stops the probe, not the crash
// thread.
bool HeapLockCanBeTaken()
{
    const long asked = ++g_HandOff.heapAsked;
    SetEvent(g_HandOff.heapWanted);
    return LookUntil([asked] { return g_HandOff.heapServed >= asked; }, kHeapProbeMs);
}

bool LoaderLockIsFree(CRITICAL_SECTION* lock)
{
    if (!TryEnterCriticalSection(lock)) return false;
    LeaveCriticalSection(lock);
    return true;
}

bool Owns(const CRITICAL_SECTION* lock, DWORD thread)
{
    const volatile CRITICAL_SECTION* const seen = lock;
    return HandleToULong(seen->OwningThread) == thread && seen->RecursionCount > 0;
}

// Takes the loader's lock from its holder: the holder is stopped for good, and the lock given back on its behalf, as
// its owner would. SuspendThread only asks the system to stop the thread: it has stopped once its context can be
// read, and only then is it known to hold the lock still (it may have let go meanwhile: giving the lock back then
// would release it from under its next owner) and to be outside the heap's lock (stopped inside, it would keep the
// heap from the dump writer for good). A holder found inside the heap's lock runs on and is tried again.
NoDump TakeLoaderLockFrom(CRITICAL_SECTION* lock, DWORD owner)
{
    const HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, owner);
    if (!thread) return {NoDump::LoaderLockKept, owner};
    NoDump why = {NoDump::LoaderLockKept, owner};
    if (SuspendThread(thread) != DWORD(-1)) {
        CONTEXT context = {};
        context.ContextFlags = CONTEXT_CONTROL;
        if (GetThreadContext(thread, &context) && Owns(lock, owner))
            why = HeapLockCanBeTaken() ? NoDump() : NoDump {NoDump::LoaderLockHolderInHeap, owner};
        if (why) {
            ResumeThread(thread);
        } else {
            for (LONG held = lock->RecursionCount; held > 0; --held) LeaveCriticalSection(lock);
        }
    }
    CloseHandle(thread);
    return why;
}

// On the crash thread, once the failing thread let go of what it held. A thread that holds the loader's lock for good
// (stuck in a DLL's start-up, or waiting for something the failing thread held) would keep the dump writer waiting:
// past the bound that thread is stopped where it stands and the lock is given back on its behalf. The process is
// ending; the thread never runs again. Our own set-up thread is never stopped (the writer it loads would never be
// ready): it is waited for within its bound. Says why the dump writer cannot run when the lock stays held.
NoDump ReachLoaderLock()
{
    CRITICAL_SECTION* const lock = LoaderLock();
    if (!lock) return {};
    NoDump lastTry;
    for (int tries = 0;; ++tries) {
        if (LookUntil([lock] { return LoaderLockIsFree(lock); }, kLoaderProbeMs)) return {};
        ++g_HandOff.stepsDone;
        const DWORD owner = HandleToULong(lock->OwningThread);
        if (tries == kLoaderTakeOverTries) {
            return lastTry.reason == NoDump::LoaderLockHolderInHeap && lastTry.detail == owner
                    ? lastTry
                    : NoDump {NoDump::LoaderLockKept, owner};
        }
        if (owner == 0 || owner == GetCurrentThreadId()) continue;
        if (owner == g_HandOff.setUpThreadId && WaitForSingleObject(g_HandOff.writerReady, 0) != WAIT_OBJECT_0) {
            if (WaitForSingleObject(g_HandOff.writerReady, kDumpWriterSetUpMs) != WAIT_OBJECT_0)
                return {NoDump::SetUpKeepsLoaderLock, owner};
        } else {
            lastTry = TakeLoaderLockFrom(lock, owner);
        }
        ++g_HandOff.stepsDone;
    }
}

// DbgHelp is loaded beside the start, never at hand-over: at crash time the loader's lock may be held for good. Not
// on the crash thread itself: a crash during the set-up may hold the heap's or the loader's lock that the set-up
// waits for, and only the crash thread gets them back.
DWORD WINAPI DumpWriterSetUpThread(void*)
{
    g_HandOff.setUpThreadId = GetCurrentThreadId();
    SetUpMinidumpWriter();
    SetEvent(g_HandOff.writerReady);
    return 0;
}

DWORD WINAPI CrashThread(void*)
{
    WaitForSingleObject(g_HandOff.request, INFINITE);
    // With the heap out of reach nothing more can run: the process ends rather than hang with its window up.
    if (!ReachProcessHeap()) EndWithCrashCode(g_HandOff.pointers);
    ++g_HandOff.stepsDone;
    NoDump why = ReachLoaderLock();
    if (!why && WaitForSingleObject(g_HandOff.writerReady, kDumpWriterSetUpMs) != WAIT_OBJECT_0)
        why = {NoDump::SetUpUnfinished};
    ++g_HandOff.stepsDone;
    g_HandOff.verdict = g_pfnCrashWork(g_HandOff.failedThreadId, g_HandOff.pointers, why);
    SetEvent(g_HandOff.done);
    return 0;
}

HANDLE CreateHandOffEvent()
{
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

void StartCrashThread()
{
    if (g_HandOff.thread) return;
    HANDLE* const events[] = {&g_HandOff.request, &g_HandOff.reporting, &g_HandOff.done, &g_HandOff.heapWanted,
            &g_HandOff.heapReached, &g_HandOff.giveHeapBack, &g_HandOff.writerReady};
    for (HANDLE* event : events)
        if (!(*event = CreateHandOffEvent())) return;
    // Its stack is reserved, not committed: the two threads cost address space until a crash.
    const HANDLE probe
            = CreateThread(nullptr, 64 * 1024, LockProbeThread, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!probe) return;
    CloseHandle(probe);
    g_HandOff.thread = CreateThread(nullptr, 0, CrashThread, nullptr, 0, &g_HandOff.threadId);
    if (!g_HandOff.thread) return;
    if (const HANDLE setUp = CreateThread(nullptr, 0, DumpWriterSetUpThread, nullptr, 0, nullptr)) {
        CloseHandle(setUp);
    } else {
        DumpWriterSetUpThread(nullptr);
    }
}

// The processor time the crash thread has used: it grows while the thread works, and stands still while it waits.
ULONGLONG CrashThreadTime()
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(g_HandOff.thread, &created, &exited, &kernel, &user)) return 0;
    const auto ticks = [](const FILETIME& time) { return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime; };
    return ticks(kernel) + ticks(user);
}

// On the failing thread: waits while the crash thread dumps and cleans up (letting go of the heap when asked) and
// while the report runs; a crash thread that stood still for the limit before the report ends the process.
LONG WaitForCrashThread(EXCEPTION_POINTERS* pExceptionInfo)
{
    ULONGLONG worked = CrashThreadTime();
    unsigned stepsDone = g_HandOff.stepsDone;
    const DWORD handedOver = GetTickCount();
    DWORD stillSince = handedOver;
    for (;;) {
        const HANDLE events[] = {g_HandOff.reporting, g_HandOff.giveHeapBack};
        switch (WaitForMultipleObjects(2, events, FALSE, kProgressCheckMs)) {
        case WAIT_OBJECT_0: WaitForSingleObject(g_HandOff.done, INFINITE); return g_HandOff.verdict;
        case WAIT_OBJECT_0 + 1:
            ResetEvent(g_HandOff.giveHeapBack);
            LetGoOfProcessHeap();
            stillSince = GetTickCount();
            break;
        case WAIT_TIMEOUT: {
            // A crash thread that keeps working for ever (a loop that never ends) is bounded as one that stands still.
            if (GetTickCount() - handedOver >= g_HandOffLimits.workingMs) EndWithCrashCode(pExceptionInfo);
            const ULONGLONG now = CrashThreadTime();
            if (now != worked || g_HandOff.stepsDone != stepsDone) {
                worked = now;
                stepsDone = g_HandOff.stepsDone;
                stillSince = GetTickCount();
            } else if (GetTickCount() - stillSince >= g_HandOffLimits.stillMs) {
                EndWithCrashCode(pExceptionInfo);
            }
            break;
        }
        default: EndWithCrashCode(pExceptionInfo);
        }
    }
}

} // namespace

bool StartCrashHandOff(CrashWork work)
{
    g_pfnCrashWork = work;
    StartCrashThread();
    return g_HandOff.thread != nullptr;
}

bool CanHandOffCrash()
{
    return g_HandOff.thread && GetCurrentThreadId() != g_HandOff.threadId;
}

LONG HandOffCrash(EXCEPTION_POINTERS* pExceptionInfo)
{
    // Nothing more on this thread's stack than the hand-over.
    LetGoOfLoaderLock();
    g_HandOff.failedThreadId = GetCurrentThreadId();
    g_HandOff.pointers = pExceptionInfo;
    g_HandOff.requested = true;
    SetEvent(g_HandOff.request);
    return WaitForCrashThread(pExceptionInfo);
}

void TellCrashReporting()
{
    if (g_HandOff.reporting) SetEvent(g_HandOff.reporting);
}

[[noreturn]] void EndAfterSecondFault()
{
    if (g_HandOff.requested && GetCurrentThreadId() != g_HandOff.threadId)
        WaitForSingleObject(g_HandOff.thread, INFINITE);
    TerminateProcess(GetCurrentProcess(), 1);
    for (;;) Sleep(INFINITE);
}

void SetCrashHandOffLimits(const CrashHandOffLimits& limits)
{
    g_HandOffLimits = limits;
}
