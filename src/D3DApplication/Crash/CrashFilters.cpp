#include "D3DApplication/Crash/CrashFilters.h"

#include "D3DApplication/Crash/ProcessErrorCallback.h"
#include "Utils/CrashStackReserve.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"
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

// The crash thread, made at start-up: a failing thread may have spent its stack (a stack overflow leaves a few
// kilobytes), so its filter only hands the crash over and waits.
struct CrashHandOff {
    HANDLE thread = nullptr;
    DWORD threadId = 0;
    HANDLE request = nullptr;
    HANDLE done = nullptr;
    std::atomic<bool> requested {false};
    DWORD failedThreadId = 0;
    EXCEPTION_POINTERS* pointers = nullptr;
    LONG verdict = EXCEPTION_CONTINUE_SEARCH;
};
CrashHandOff g_HandOff;

// Written once, by the crash handling.
std::string g_strWrittenDump;

// The codes our own failures are reported under: an exception nothing caught, and abort().
constexpr DWORD kUncaughtExceptionCode = 0xE0564D01;
constexpr DWORD kAbortCode = 0xE0564D02;

const char kDumpPrefix[] = "minidump-";
const char kDumpExtension[] = ".dmp";

typedef BOOL(WINAPI* MiniDumpWriteDumpFunction)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
        PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);
typedef DWORD(WINAPI* SymSetOptionsFunction)(DWORD);
typedef DWORD(WINAPI* SymGetOptionsFunction)();

// A redistributable DbgHelp beside the program wins; else the system's own,
// never one found on the search path.
HMODULE LoadDbgHelp()
{
    const std::string folder = ProgramFolder();
    if (!folder.empty()) {
        // Its imports come from the system folder, never from the program's.
        if (HMODULE module = LoadLibraryWithSearch(
                    (folder + "DBGHELP.DLL").c_str(), LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32))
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

// A name no other dump has: the process id and the time, opened with CREATE_NEW so that nothing that stands there
// already (a file, a link planted by someone else) is written through.
HANDLE CreateMinidumpFile(std::string& path)
{
    const std::string folder = TemporaryFolder();
    if (folder.empty()) return INVALID_HANDLE_VALUE;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const unsigned long long stamp = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        path = folder
                + FormatString("%s%lu-%llu%s", kDumpPrefix, static_cast<unsigned long>(GetCurrentProcessId()),
                        stamp + attempt, kDumpExtension);
        const HANDLE file
                = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

bool WriteDumpFile(DWORD threadId, EXCEPTION_POINTERS* pExceptionInfo)
{
    HMODULE dbgHelp = LoadDbgHelp();
    if (!dbgHelp) return false;
    auto writeDump = reinterpret_cast<MiniDumpWriteDumpFunction>(
            reinterpret_cast<void*>(GetProcAddress(dbgHelp, "MiniDumpWriteDump")));
    if (!writeDump) return false;
    DeferSymbolLoading(dbgHelp);
    std::string path;
    const HANDLE file = CreateMinidumpFile(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    MINIDUMP_EXCEPTION_INFORMATION info = {};
    info.ThreadId = threadId;
    info.ExceptionPointers = pExceptionInfo;
    info.ClientPointers = FALSE;
    const bool written
            = writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &info, nullptr, nullptr)
            != FALSE;
    CloseHandle(file);
    if (written)
        g_strWrittenDump = path;
    else
        DeleteFileA(path.c_str());
    return written;
}

LONG HandleCrash(DWORD threadId, EXCEPTION_POINTERS* pExceptionInfo)
{
    const bool written = WriteDumpFile(threadId, pExceptionInfo);
    LeaveScreenUsable();
    if (CrashCleanupFunction cleanup = g_pfnCrashCleanup) cleanup();
    CallErrorCallback();
    return written ? EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH;
}

DWORD WINAPI CrashThread(void*)
{
    WaitForSingleObject(g_HandOff.request, INFINITE);
    g_HandOff.verdict = HandleCrash(g_HandOff.failedThreadId, g_HandOff.pointers);
    SetEvent(g_HandOff.done);
    return 0;
}

void StartCrashThread()
{
    if (g_HandOff.thread) return;
    g_HandOff.request = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_HandOff.done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!g_HandOff.request || !g_HandOff.done) return;
    g_HandOff.thread = CreateThread(nullptr, 0, CrashThread, nullptr, 0, &g_HandOff.threadId);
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

// Our own failures (an exception nothing caught, abort()) take the path of a fault, from where they happened.
[[noreturn]] void FailHere(DWORD code)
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

void OnTerminate()
{
    std::string what = "an unknown exception";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            what = error.what();
        } catch (...) { }
    } else {
        what = "std::terminate";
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
    SetUnhandledExceptionFilter(WriteMinidump);
    std::set_terminate(OnTerminate);
    // The C run-time's "Runtime Error!" box would stand hidden behind the topmost full-screen window.
    _set_error_mode(_OUT_TO_STDERR);
    std::signal(SIGABRT, OnAbortSignal);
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
    return g_strWrittenDump;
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
    if (!EnterCrashHandling()) EndAfterSecondFault();
    if (g_HandOff.thread && GetCurrentThreadId() != g_HandOff.threadId) {
        // Nothing more on this thread's stack than the hand-over.
        g_HandOff.failedThreadId = GetCurrentThreadId();
        g_HandOff.pointers = pExceptionInfo;
        g_HandOff.requested = true;
        SetEvent(g_HandOff.request);
        WaitForSingleObject(g_HandOff.done, INFINITE);
        return g_HandOff.verdict;
    }
    return HandleCrash(GetCurrentThreadId(), pExceptionInfo);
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
