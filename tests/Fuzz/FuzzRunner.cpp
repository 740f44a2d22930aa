// One input through one reader: leaks, heap damage, exceptions, huge
// allocations; and the watchdog that turns faults and hangs into findings.

#include "FuzzRunner.h"

#include "FuzzAllocator.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <vector>

namespace Fuzz {

namespace {

// A single request above this is a finding: the input set a size the reader
// believed.
const std::size_t kHugeAllocation = 256u << 20;

// Blocks alive before the run are subtracted, so the result is what this run added. An exception
// becomes a verdict here, and RunInput looks at that before it uses the count.
long long RunCountingBlocks(const Target& target, const std::string& input, RunResult& result)
{
    const long long before = Allocator::LiveBlocks();
    try {
        target.run(input);
    } catch (const std::exception& error) {
        result.verdict = Verdict::Exception;
        result.detail = std::string("exception left the reader: ") + error.what();
    } catch (...) {
        result.verdict = Verdict::Exception;
        result.detail = "exception left the reader";
    }
    return Allocator::LiveBlocks() - before;
}

// GetProcessHeaps returns the number of heaps even when the buffer is too small: with 70 heaps the
// first call returns 70, and the second fills a buffer of that size.
bool HeapsAreSound(std::string& detail)
{
    std::vector<HANDLE> heaps(64);
    DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (count > heaps.size()) {
        heaps.resize(count);
        count = GetProcessHeaps(count, heaps.data());
    }
    for (DWORD i = 0; i < count && i < heaps.size(); ++i) {
        if (!HeapValidate(heaps[i], 0, nullptr)) {
            char text[64];
            std::snprintf(text, sizeof(text), "heap %lu of %lu fails validation", i + 1ul, (unsigned long)count);
            detail = text;
            return false;
        }
    }
    return true;
}

// The multiplication wraps at 64 bits. Reading the bytes as unsigned char keeps those above 0x7F
// from sign-extending into the upper bits.
std::uint64_t Fnv1a(const std::string& bytes)
{
    std::uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ULL;
    return hash;
}

// Writes with nothing but the system's calls: the heap may be what broke.
void WriteRaw(const char* path, const char* bytes, std::size_t size)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(file);
}

// The hash depends on the input alone, so the same target, kind and input give the same path, and
// CREATE_ALWAYS in WriteRaw replaces the earlier file.
void FindingPath(char* path, std::size_t room, const char* folder, const char* target, const char* what,
        const std::string& input)
{
    std::snprintf(
            path, room, "%s\\%s-%s-%016llx.bin", folder, target, what, static_cast<unsigned long long>(Fnv1a(input)));
}

// Shared by the fuzz thread and the watch thread. The fields for the current input are written
// before running becomes true, and the input is borrowed, not copied.
struct WatchState {
    char folder[MAX_PATH] = {};
    char target[128] = {};
    unsigned timeLimitMs = 0;
    const std::string* input = nullptr;
    std::atomic<unsigned> limitMs {0};
    std::atomic<ULONGLONG> startTick {0};
    std::atomic<bool> running {false};
    std::atomic<DWORD> faultCode {0};
    std::atomic<DWORD> fuzzThread {0};
    HANDLE faulted = nullptr;
    HANDLE stop = nullptr;
    HANDLE thread = nullptr;
    void* handler = nullptr;
};

// A vectored handler is given no parameter of its own, so it finds the state here; this allows one
// watchdog at a time.
WatchState* g_watch = nullptr;

// A C++ throw has a code outside this list, so it still reaches the catch blocks in
// RunCountingBlocks.
bool IsFatal(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case STATUS_HEAP_CORRUPTION:
    case STATUS_STACK_BUFFER_OVERRUN: return true;
    default: return false;
    }
}

// First chance, before any frame is searched: a stack overflow leaves almost
// no room, so the handler only wakes the watchdog and waits to be ended.
LONG CALLBACK OnException(EXCEPTION_POINTERS* info)
{
    WatchState* watch = g_watch;
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    // A fault on another thread or between inputs can't be blamed on the current input, so it goes
    // on to the usual handlers.
    if (!watch || !watch->running.load() || !IsFatal(code) || GetCurrentThreadId() != watch->fuzzThread.load())
        return EXCEPTION_CONTINUE_SEARCH;
    // The code must be stored before the event is set, as the watch thread reads it on waking.
    watch->faultCode.store(code);
    SetEvent(watch->faulted);
    Sleep(INFINITE);
    return EXCEPTION_CONTINUE_SEARCH;
}

// Runs on the watch thread, which has a stack of its own. TerminateProcess runs no destructors or
// exit handlers, which might wait for the halted fuzz thread.
void Report(WatchState& watch, const char* what, UINT exitCode)
{
    char path[MAX_PATH + 256];
    FindingPath(path, sizeof(path), watch.folder, watch.target, what, *watch.input);
    WriteRaw(path, watch.input->data(), watch.input->size());
    char line[MAX_PATH + 320];
    const int length = std::snprintf(line, sizeof(line), "fuzz %s: %s, input saved as %s\n", watch.target, what, path);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, length > 0 ? static_cast<DWORD>(length) : 0, &written, nullptr);
    TerminateProcess(GetCurrentProcess(), exitCode);
}

DWORD WINAPI WatchLoop(void* parameter)
{
    WatchState& watch = *static_cast<WatchState*>(parameter);
    HANDLE events[] = {watch.stop, watch.faulted};
    for (;;) {
        // The 50 ms timeout makes this wait a poll of the time limit too. When both events are set
        // the lower index wins, so stop comes first.
        const DWORD woken = WaitForMultipleObjects(2, events, FALSE, 50);
        if (woken == WAIT_OBJECT_0) return 0;
        if (woken == WAIT_OBJECT_0 + 1) {
            char what[32];
            std::snprintf(what, sizeof(what), "crash-%08lx", static_cast<unsigned long>(watch.faultCode.load()));
            Report(watch, what, 70);
        }
        // With a limit of 1000 ms, an input at exactly 1000 still goes on; the first poll that
        // sees more reports it.
        if (watch.running.load() && GetTickCount64() - watch.startTick.load() > watch.limitMs.load())
            Report(watch, "timeout", 71);
    }
}

} // namespace

const char* VerdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Passed: return "passed";
    case Verdict::Leak: return "leak";
    case Verdict::HeapDamage: return "heap";
    case Verdict::Exception: return "exception";
    case Verdict::HugeAllocation: return "huge-allocation";
    }
    return "unknown";
}

// The first finding wins, in this order: exception, huge request, heap damage, leak.
RunResult RunInput(const Target& target, const std::string& input, bool checkHeaps)
{
    RunResult result;
    Allocator::ResetLargestRequest();
    const long long grown = RunCountingBlocks(target, input, result);
    if (result.verdict != Verdict::Passed) return result;

    if (Allocator::LargestRequest() > kHugeAllocation) {
        result.verdict = Verdict::HugeAllocation;
        result.detail = "one request of " + std::to_string(Allocator::LargestRequest()) + " bytes";
        return result;
    }
    if (checkHeaps && !HeapsAreSound(result.detail)) {
        result.verdict = Verdict::HeapDamage;
        return result;
    }
    // The first run may build things that stay, so growth there only prompts three more runs.
    // Growth of 5, then 0, 0, 0 passes, and so does 3, 2, 2 in the repeats; 2, 2, 2 is a leak of 2
    // blocks.
    if (grown > 0) {
        long long again[3] = {};
        for (long long& blocks : again) blocks = RunCountingBlocks(target, input, result);
        if (again[0] > 0 && again[0] == again[1] && again[1] == again[2]) {
            result.verdict = Verdict::Leak;
            result.detail = std::to_string(again[0]) + " blocks left alive by every run";
        }
    }
    return result;
}

std::string SaveFinding(
        const std::string& folder, const std::string& target, const std::string& what, const std::string& input)
{
    char path[MAX_PATH + 256];
    FindingPath(path, sizeof(path), folder.c_str(), target.c_str(), what.c_str(), input);
    WriteRaw(path, input.data(), input.size());
    return path;
}

// Must be constructed on the thread that will run the inputs: the stack guarantee and the recorded
// thread id both belong to the caller.
Watchdog::Watchdog(const std::string& findingsFolder, unsigned timeLimitMs)
{
    WatchState* watch = new WatchState;
    std::snprintf(watch->folder, sizeof(watch->folder), "%s", findingsFolder.c_str());
    watch->timeLimitMs = timeLimitMs;
    watch->faulted = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    watch->stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Room for the handler after a stack overflow.
    ULONG guarantee = 64 * 1024;
    SetThreadStackGuarantee(&guarantee);
    watch->fuzzThread.store(GetCurrentThreadId());
    // Set before the handler and the thread exist, so that both start with a complete state.
    g_watch = watch;
    watch->handler = AddVectoredExceptionHandler(1, OnException);
    watch->thread = CreateThread(nullptr, 0, WatchLoop, watch, 0, nullptr);
}

// The watch thread is joined before its events are closed and the state is deleted, and the
// handler is removed before the global is cleared.
Watchdog::~Watchdog()
{
    WatchState* watch = g_watch;
    SetEvent(watch->stop);
    WaitForSingleObject(watch->thread, INFINITE);
    RemoveVectoredExceptionHandler(watch->handler);
    g_watch = nullptr;
    CloseHandle(watch->thread);
    CloseHandle(watch->stop);
    CloseHandle(watch->faulted);
    delete watch;
}

// Keeps a pointer to the input, so the string must stay alive and unchanged until End.
void Watchdog::Begin(const Target& target, const std::string& input, bool guarded)
{
    g_watch->limitMs.store(guarded ? g_watch->timeLimitMs * 10 : g_watch->timeLimitMs);
    std::snprintf(g_watch->target, sizeof(g_watch->target), "%s", target.name.c_str());
    g_watch->input = &input;
    g_watch->startTick.store(GetTickCount64());
    // Set last: otherwise the watch thread could measure the new input against the previous start
    // time.
    g_watch->running.store(true);
}

void Watchdog::End()
{
    g_watch->running.store(false);
}

} // namespace Fuzz
