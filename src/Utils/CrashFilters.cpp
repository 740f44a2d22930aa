// The unhandled-exception filter and the crash's work after the hand-off: the dump, its log line, the cleanup and the
// process error callback; std::terminate and abort() into the same path, and the filter that logs instead.
#include "Utils/CrashFilters.h"

#include "Utils/CrashHandOff.h"
#include "Utils/CrashStackReserve.h"
#include "Utils/Log.h"
#include "Utils/MinidumpWriter.h"
#include "Utils/ProcessErrorCallback.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>

namespace {

std::atomic<bool> g_bCrashHandlingEntered {false};
std::atomic<CrashCleanupFunction> g_pfnCrashCleanup {nullptr};

// How long the crash's log line waits for each of the log's locks: a thread stopped while it held one (it failed
// inside a log call, or was stopped for the loader's lock) never gives it back.
constexpr DWORD kCrashLineLockMs = 1000;

// The code the C++ run-time raises a throw under ("GCC" and a blank, as libgcc spells it).
constexpr DWORD kCppThrowCode = 0x20474343;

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

// A full-screen run may have left a display in a mode of its own. Giving the registry modes back when none did is
// not free: the change is announced to every top-level window, each waited for up to a bound, and the failing
// thread's own windows never answer (in Wine two seconds each, the crash's longest step).
bool AnyDisplayLeftItsRegistryMode()
{
    DISPLAY_DEVICEA device = {};
    device.cb = sizeof(device);
    for (DWORD i = 0; EnumDisplayDevicesA(nullptr, i, &device, 0); ++i, device.cb = sizeof(device)) {
        if (!(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;
        DEVMODEA current = {}, registry = {};
        current.dmSize = registry.dmSize = sizeof(DEVMODEA);
        // A mode that can't be read may be anything: given back.
        if (!EnumDisplaySettingsA(device.DeviceName, ENUM_CURRENT_SETTINGS, &current)
                || !EnumDisplaySettingsA(device.DeviceName, ENUM_REGISTRY_SETTINGS, &registry))
            return true;
        if (current.dmPelsWidth != registry.dmPelsWidth || current.dmPelsHeight != registry.dmPelsHeight
                || current.dmBitsPerPel != registry.dmBitsPerPel
                || current.dmDisplayFrequency != registry.dmDisplayFrequency)
            return true;
    }
    return false;
}

void CallErrorCallback()
{
    if (ProcessErrorCallback callback = GetProcessErrorCallback()) callback();
}

// After the dump, which must not wait for the log's lock: the line says which failure the dump holds and where it
// lies, or why none was written, for a log read without the dump. A lock a stopped thread holds is passed by after
// its bound, and the line says so.
void LogCrash(const EXCEPTION_POINTERS* pExceptionInfo, const NoDump& why)
{
    const EXCEPTION_RECORD* record = pExceptionInfo ? pExceptionInfo->ExceptionRecord : nullptr;
    LogPrintfWithin(&MainLog, kCrashLineLockMs, "FAILED: exception 0x%08lX at 0x%llx, minidump %s%s\n",
            record ? record->ExceptionCode : 0UL,
            record ? static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(record->ExceptionAddress)) : 0ULL,
            why ? "not written: " : WrittenMinidumpPath(), NoDumpText(why).c_str());
}

// `why` says what kept the dump writer from running; with none, the dump is written.
LONG HandleCrash(DWORD threadId, EXCEPTION_POINTERS* pExceptionInfo, NoDump why)
{
    if (!why) why = WriteMinidumpFile(threadId, pExceptionInfo);
    const bool written = !why;
    LogCrash(pExceptionInfo, why);
    // The log's writer thread may be behind: the last lines reach the file before a cleanup that never returns makes
    // the failing thread end the process. A file that stopped answering is waited for within the writer's bound.
    MainLog.FlushOrNoteUnfinished(kLogDrainBoundMs);
    LeaveScreenUsable();
    if (CrashCleanupFunction cleanup = g_pfnCrashCleanup) cleanup();
    TellCrashReporting();
    CallErrorCallback();
    return written ? EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH;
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
    // Without its own thread the failing thread writes the dump: the writer is ready before a crash can come.
    if (!StartCrashHandOff(HandleCrash)) SetUpMinidumpWriter();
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

void LeaveScreenUsable()
{
    EnumWindows(LeaveWindow, 0);
    if (AnyDisplayLeftItsRegistryMode()) ChangeDisplaySettingsA(nullptr, 0);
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
    if (CanHandOffCrash()) return HandOffCrash(pExceptionInfo);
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
