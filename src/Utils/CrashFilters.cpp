#include "Utils/CrashFilters.h"

#include "Utils/CrashStackReserve.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/ProcessErrorCallback.h"
#include "Utils/ProgramFolder.h"
#include "Utils/SystemLibrary.h"

#include <dbghelp.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>

namespace {

std::atomic<bool> g_bCrashHandlingEntered{false};
std::atomic<CrashCleanupFunction> g_pfnCrashCleanup{nullptr};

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
// How long the crash thread waits for the dump writer's set-up once it holds what the set-up may have waited for
// (a crash right at the start): about 0.15 s here, seconds on a loaded machine; past it no dump is written.
constexpr DWORD kDumpWriterSetUpMs = 10000;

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

typedef BOOL(WINAPI* MiniDumpWriteDumpFunction)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
        PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);
typedef DWORD(WINAPI* SymSetOptionsFunction)(DWORD);
typedef DWORD(WINAPI* SymGetOptionsFunction)();
typedef BOOL(WINAPI* SymInitializeFunction)(HANDLE, PCSTR, BOOL);

// Resolved by a thread of its own made with the crash thread, beside the start: at crash time the loader's lock may
// be held for good.
MiniDumpWriteDumpFunction g_pfnWriteDump = nullptr;
SymInitializeFunction g_pfnIntroduceProcess = nullptr;

// The dump's folder, found at installation, and the dump written, named at the crash: fixed buffers, so that the
// dump path allocates nothing.
char g_szDumpFolder[MAX_PATH + 1] = {};
char g_szWrittenDump[MAX_PATH + 64] = {};

// The code the C++ run-time raises a throw under ("GCC" and a blank, as libgcc spells it).
constexpr DWORD kCppThrowCode = 0x20474343;

const char kDumpPrefix[] = "minidump-";
const char kDumpExtension[] = ".dmp";

// A redistributable DbgHelp beside the program wins; else the system's own,
// never one found on the search path.
HMODULE LoadDbgHelp()
{
    const std::wstring path = ProgramFolderPathW("DBGHELP.DLL");
    if (!path.empty()) {
        // Its imports come from the system folder, never from the program's.
        if (HMODULE module
                = LoadLibraryWithSearch(path, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32))
            return module;
    }
    return LoadSystemLibrary("DBGHELP.DLL");
}

// A dump holds no symbols, but a DbgHelp that meets the process first while writing it may read every module's
// debug information (Wine's does: about 20 s for ours and the system's).
void DeferSymbolLoading(HMODULE dbgHelp)
{
    auto setOptions = reinterpret_cast<SymSetOptionsFunction>(
            reinterpret_cast<void*>(GetProcAddress(dbgHelp, "SymSetOptions")));
    auto getOptions = reinterpret_cast<SymGetOptionsFunction>(
            reinterpret_cast<void*>(GetProcAddress(dbgHelp, "SymGetOptions")));
    if (setOptions && getOptions) setOptions(getOptions() | SYMOPT_DEFERRED_LOADS);
}

// A dump writer that meets the process first while writing the dump takes in all of its modules, and Wine's then
// copies every function's unwind record of each module into the dump (records that the module's own file holds), each
// read out of the process by a server request that stops it: some 48,000 reads, most of a crash's CPU. Introduced
// first without its modules, the writer lists them for the dump alone. The introduction itself is left to the crash:
// in Wine it is about 0.15 s of such reads, which stop every thread of the start.
void IntroduceProcessToDbgHelp()
{
    if (g_pfnIntroduceProcess) g_pfnIntroduceProcess(GetCurrentProcess(), nullptr, FALSE);
}

void ResolveDumpWriter()
{
    if (g_pfnWriteDump) return;
    const DWORD length = GetTempPathA(MAX_PATH, g_szDumpFolder);
    if (length == 0 || length >= MAX_PATH) g_szDumpFolder[0] = '\0';
    HMODULE dbgHelp = LoadDbgHelp();
    if (!dbgHelp) {
        LogPrintf(&MainLog, "WARNING: no DBGHELP.DLL: a crash writes no minidump\n");
        return;
    }
    g_pfnWriteDump = reinterpret_cast<MiniDumpWriteDumpFunction>(
            reinterpret_cast<void*>(GetProcAddress(dbgHelp, "MiniDumpWriteDump")));
    if (!g_pfnWriteDump) {
        LogPrintf(&MainLog, "WARNING: DBGHELP.DLL has no MiniDumpWriteDump: a crash writes no minidump\n");
        return;
    }
    DeferSymbolLoading(dbgHelp);
    g_pfnIntroduceProcess = reinterpret_cast<SymInitializeFunction>(
            reinterpret_cast<void*>(GetProcAddress(dbgHelp, "SymInitialize")));
}

BOOL CALLBACK LeaveWindow(HWND hWnd, LPARAM)
{
    DWORD process = 0;
    GetWindowThreadProcessId(hWnd, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    // Asynchronous: the window's own thread may be the one that failed.
    SetWindowPos(hWnd, HWND_NOTOPMOST, 0, 0, 0, 0,
            SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS | SWP_HIDEWINDOW);
    ShowWindowAsync(hWnd, SW_HIDE);
    return TRUE;
}

void CallErrorCallback()
{
    if (ProcessErrorCallback callback = GetProcessErrorCallback()) callback();
}

std::string TemporaryFolder()
{
    char folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    return length > 0 && length < MAX_PATH ? std::string(folder, length) : std::string();
}

// Appends to a fixed buffer; false when it does not fit.
bool Append(char* buffer, size_t size, size_t& length, const char* text)
{
    for (; *text; ++text) {
        if (length + 1 >= size) return false;
        buffer[length++] = *text;
    }
    buffer[length] = '\0';
    return true;
}

bool AppendNumber(char* buffer, size_t size, size_t& length, unsigned long long number)
{
    char digits[24];
    char* at = digits + sizeof(digits) - 1;
    *at = '\0';
    do {
        *--at = char('0' + number % 10);
        number /= 10;
    } while (number);
    return Append(buffer, size, length, at);
}

// A name no other dump has: the process id and the time, opened with CREATE_NEW so that nothing that stands there
// already (a file, a link planted by someone else) is written through. The name goes into g_szWrittenDump.
HANDLE CreateMinidumpFile()
{
    if (!g_szDumpFolder[0]) return INVALID_HANDLE_VALUE;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const unsigned long long stamp = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    char* const path = g_szWrittenDump;
    const size_t size = sizeof(g_szWrittenDump);
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        size_t length = 0;
        if (!Append(path, size, length, g_szDumpFolder) || !Append(path, size, length, kDumpPrefix)
                || !AppendNumber(path, size, length, GetCurrentProcessId()) || !Append(path, size, length, "-")
                || !AppendNumber(path, size, length, stamp + attempt) || !Append(path, size, length, kDumpExtension))
            break;
        const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    path[0] = '\0';
    return INVALID_HANDLE_VALUE;
}

// Why a crash left no dump, for its log line: a log read without a dump says what held the writer up.
struct NoDump {
    enum Reason {
        None,            // the dump was written
        NoWriter,        // no DbgHelp, or one without a dump writer
        SetUpUnfinished, // the writer's set-up did not end within its bound
        SetUpKeepsLoaderLock,
        LoaderLockKept,
        LoaderLockHolderInHeap,
        NoFile,
        WriterFailed,
    };
    Reason reason = None;
    DWORD detail = 0; // the thread that held the lock, or the system's error
    explicit operator bool() const { return reason != None; }
};

// Allocates nothing of its own: the failing thread may have left the heap in any state.
NoDump WriteDumpFile(DWORD threadId, EXCEPTION_POINTERS* pExceptionInfo)
{
    if (!g_pfnWriteDump) return {NoDump::NoWriter};
    IntroduceProcessToDbgHelp();
    const HANDLE file = CreateMinidumpFile();
    if (file == INVALID_HANDLE_VALUE) return {NoDump::NoFile, GetLastError()};
    MINIDUMP_EXCEPTION_INFORMATION info = {};
    info.ThreadId = threadId;
    info.ExceptionPointers = pExceptionInfo;
    info.ClientPointers = FALSE;
    const bool written
            = g_pfnWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &info, nullptr, nullptr)
            != FALSE;
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!written) {
        DeleteFileA(g_szWrittenDump);
        g_szWrittenDump[0] = '\0';
        return {NoDump::WriterFailed, error};
    }
    return {};
}

std::string NoDumpText(const NoDump& why)
{
    switch (why.reason) {
    case NoDump::None: break;
    case NoDump::NoWriter: return "no dump writer (DBGHELP.DLL)";
    case NoDump::SetUpUnfinished:
        return FormatString("the dump writer's set-up did not end within %lu s", kDumpWriterSetUpMs / 1000);
    case NoDump::SetUpKeepsLoaderLock:
        return FormatString("the dump writer's set-up (thread %lu) kept the loader's lock past %lu s", why.detail,
                kDumpWriterSetUpMs / 1000);
    case NoDump::LoaderLockKept: return FormatString("thread %lu kept the loader's lock", why.detail);
    case NoDump::LoaderLockHolderInHeap:
        return FormatString("thread %lu keeps the loader's lock and was inside the process heap's lock when stopped",
                why.detail);
    case NoDump::NoFile: return FormatString("no file could be made in the temporary folder (error %lu)", why.detail);
    case NoDump::WriterFailed: return FormatString("the dump writer failed (error 0x%08lX)", why.detail);
    }
    return std::string();
}

// The process ends as Windows ends a crashed one: with the failure's code.
[[noreturn]] void EndWithCrashCode(const EXCEPTION_POINTERS* pExceptionInfo)
{
    const DWORD code = pExceptionInfo && pExceptionInfo->ExceptionRecord ? pExceptionInfo->ExceptionRecord->ExceptionCode
                                                                           : 1;
    TerminateProcess(GetCurrentProcess(), code);
    for (;;) Sleep(INFINITE);
}

// After the dump, which must not wait for the log's lock: the line says which failure the dump holds and where it
// lies, or why none was written, for a log read without the dump.
void LogCrash(const EXCEPTION_POINTERS* pExceptionInfo, const NoDump& why)
{
    const EXCEPTION_RECORD* record = pExceptionInfo ? pExceptionInfo->ExceptionRecord : nullptr;
    LogPrintf(&MainLog, "FAILED: exception 0x%08lX at 0x%llx, minidump %s%s\n", record ? record->ExceptionCode : 0UL,
            record ? static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(record->ExceptionAddress)) : 0ULL,
            why ? "not written: " : g_szWrittenDump, NoDumpText(why).c_str());
}

// `why` says what kept the dump writer from running; with none, the dump is written.
LONG HandleCrash(DWORD threadId, EXCEPTION_POINTERS* pExceptionInfo, NoDump why)
{
    if (!why) why = WriteDumpFile(threadId, pExceptionInfo);
    const bool written = !why;
    LogCrash(pExceptionInfo, why);
    // The log's writer thread may be behind: the last lines reach the file before a cleanup that never returns makes
    // the failing thread end the process. A file that stopped answering is waited for within the writer's bound.
    MainLog.FlushOrNoteUnfinished(kLogDrainBoundMs);
    LeaveScreenUsable();
    if (CrashCleanupFunction cleanup = g_pfnCrashCleanup) cleanup();
    if (g_HandOff.reporting) SetEvent(g_HandOff.reporting);
    CallErrorCallback();
    return written ? EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH;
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
    ResolveDumpWriter();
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
    g_HandOff.verdict = HandleCrash(g_HandOff.failedThreadId, g_HandOff.pointers, why);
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
    const HANDLE probe = CreateThread(nullptr, 64 * 1024, LockProbeThread, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION,
            nullptr);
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
        case WAIT_OBJECT_0:
            WaitForSingleObject(g_HandOff.done, INFINITE);
            return g_HandOff.verdict;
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

// A fault after the crash handling began: a second dump or reporter must not follow. A thread that is not the
// one handling the crash waits for it to end the process.
[[noreturn]] void EndAfterSecondFault()
{
    if (g_HandOff.requested && GetCurrentThreadId() != g_HandOff.threadId)
        WaitForSingleObject(g_HandOff.thread, INFINITE);
    TerminateProcess(GetCurrentProcess(), 1);
    for (;;) Sleep(INFINITE);
}

void OnTerminate()
{
    std::string what = "std::terminate";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            what = error.what();
        } catch (...) {
            what = "an exception of a type not derived from std::exception";
        }
    }
    LogPrintf(&MainLog, "FAILED: uncaught %s\n", what.c_str());
    FailHere(kUncaughtExceptionCode);
}

void OnAbortSignal(int)
{
    LogPrintf(&MainLog, "FAILED: abort()\n");
    FailHere(kAbortCode);
}

} // namespace

void InstallCrashFilter()
{
    ReserveStackForCrashHandling();
    StartCrashThread();
    // Without its own thread the failing thread writes the dump: the writer is ready before a crash can come.
    if (!g_HandOff.thread) ResolveDumpWriter();
    SetUnhandledExceptionFilter(WriteMinidump);
    std::set_terminate(OnTerminate);
    // The C run-time's "Runtime Error!" box would stand hidden behind the topmost full-screen window.
    _set_error_mode(_OUT_TO_STDERR);
    std::signal(SIGABRT, OnAbortSignal);
}

void SetCrashHandOffLimits(const CrashHandOffLimits& limits)
{
    g_HandOffLimits = limits;
}

void SetCrashCleanup(CrashCleanupFunction cleanup)
{
    g_pfnCrashCleanup = cleanup;
}

bool EnterCrashHandling()
{
    return !g_bCrashHandlingEntered.exchange(true);
}

std::string WrittenMinidumpPath()
{
    return g_szWrittenDump;
}

bool IsMinidumpPath(const std::string& path)
{
    const std::string folder = TemporaryFolder();
    if (folder.empty() || path.size() <= folder.size()
            || CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str(), int(folder.size()), folder.c_str(),
                       int(folder.size()))
                    != CSTR_EQUAL)
        return false;
    // "minidump-", digits, "-", digits, ".dmp": nothing else, and no sub-folder.
    const std::string name = path.substr(folder.size());
    const size_t prefix = sizeof(kDumpPrefix) - 1, extension = sizeof(kDumpExtension) - 1;
    if (name.size() <= prefix + extension || name.compare(0, prefix, kDumpPrefix) != 0
            || name.compare(name.size() - extension, extension, kDumpExtension) != 0)
        return false;
    const std::string numbers = name.substr(prefix, name.size() - prefix - extension);
    const size_t dash = numbers.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == numbers.size()) return false;
    for (size_t i = 0; i < numbers.size(); ++i)
        if (i != dash && (numbers[i] < '0' || numbers[i] > '9')) return false;
    return true;
}

void LeaveScreenUsable()
{
    EnumWindows(LeaveWindow, 0);
    ChangeDisplaySettingsA(nullptr, 0);
}

LONG WINAPI WriteMinidump(EXCEPTION_POINTERS* pExceptionInfo)
{
    // A C++ exception that no frame of a thread catches reaches the filter first (on the main thread the C
    // run-time's own handler takes it): given back, the C++ run-time calls std::terminate from where it was thrown,
    // and OnTerminate logs its text before it takes this path.
    const EXCEPTION_RECORD* record = pExceptionInfo ? pExceptionInfo->ExceptionRecord : nullptr;
    if (record && record->ExceptionCode == kCppThrowCode && !(record->ExceptionFlags & EXCEPTION_NONCONTINUABLE))
        return EXCEPTION_CONTINUE_EXECUTION;
    if (!EnterCrashHandling()) EndAfterSecondFault();
    if (g_HandOff.thread && GetCurrentThreadId() != g_HandOff.threadId) {
        // Nothing more on this thread's stack than the hand-over.
        LetGoOfLoaderLock();
        g_HandOff.failedThreadId = GetCurrentThreadId();
        g_HandOff.pointers = pExceptionInfo;
        g_HandOff.requested = true;
        SetEvent(g_HandOff.request);
        return WaitForCrashThread(pExceptionInfo);
    }
    return HandleCrash(GetCurrentThreadId(), pExceptionInfo, {});
}

void FailHere(DWORD code)
{
    CONTEXT context = {};
    RtlCaptureContext(&context);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = code;
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    record.ExceptionAddress = reinterpret_cast<void*>(context.Rip);
    EXCEPTION_POINTERS pointers = {&record, &context};
    WriteMinidump(&pointers);
    TerminateProcess(GetCurrentProcess(), 1);
    for (;;) Sleep(INFINITE);
}

LONG WINAPI LogException(EXCEPTION_POINTERS* pExceptionInfo)
{
    if (!EnterCrashHandling()) TerminateProcess(GetCurrentProcess(), 1);
    MainLog.SetMaxLines(-1);
    const EXCEPTION_RECORD* record = pExceptionInfo->ExceptionRecord;
    const CONTEXT* context = pExceptionInfo->ContextRecord;
    LogPrintf(&MainLog, "Exception Address: <0x%llx>\n",
            static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(record->ExceptionAddress)));
    LogPrintf(&MainLog, "Stack:\n");

    // The stack words up to the end of the thread's stack: the end of the
    // committed region that holds the stack pointer.
    MEMORY_BASIC_INFORMATION region = {};
    uintptr_t stackEnd = 0;
    if (VirtualQuery(reinterpret_cast<void*>(context->Rsp), &region, sizeof(region)))
        stackEnd = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
    const DWORD64* word = reinterpret_cast<const DWORD64*>(context->Rsp);
    for (int line = 0; line < 40 && reinterpret_cast<uintptr_t>(word) < stackEnd; ++line) {
        std::string text;
        for (int i = 0; i < 10 && reinterpret_cast<uintptr_t>(word) + sizeof(*word) <= stackEnd; ++i, ++word) {
            char item[24];
            wsprintfA(item, "0x%016I64x ", *word);
            text += item;
        }
        LogPrintf(&MainLog, "%s\n", text.c_str());
    }
    LogPrintf(&MainLog, "\n");
    LogPrintf(&MainLog, "Registers: \n");
    LogPrintf(&MainLog, "RAX: 0x%llx\tRBX: 0x%llx\tRCX: 0x%llx\tRDX: 0x%llx\n", context->Rax, context->Rbx,
            context->Rcx, context->Rdx);
    LogPrintf(&MainLog, "RDI: 0x%llx\tRSI: 0x%llx\tRBP: 0x%llx\tRIP: 0x%llx\tRSP: 0x%llx\n", context->Rdi, context->Rsi,
            context->Rbp, context->Rip, context->Rsp);
    LogPrintf(&MainLog, "SegCS: 0x%x\tSegDS: 0x%x\tFlags: 0x%x\n", context->SegCs, context->SegDs,
            static_cast<unsigned>(context->EFlags));
    CallErrorCallback();
    return EXCEPTION_EXECUTE_HANDLER;
}
