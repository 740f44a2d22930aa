#include "D3DApplication/Crash/CrashFilters.h"

#include "D3DApplication/d3dapp/D3DApp.h"
#include "Utils/SystemLibrary.h"
#include "Utils/Log.h"
#include "Utils/ProgramFolder.h"

#include <dbghelp.h>

#include <atomic>

namespace {

std::atomic<bool> g_bCrashHandlingEntered{false};
std::atomic<CrashCleanupFunction> g_pfnCrashCleanup{nullptr};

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

} // namespace

void SetCrashCleanup(CrashCleanupFunction cleanup)
{
    g_pfnCrashCleanup = cleanup;
}

bool EnterCrashHandling()
{
    return !g_bCrashHandlingEntered.exchange(true);
}

std::string MinidumpPath()
{
    char folder[MAX_PATH] = {};
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    const std::string base = length > 0 && length < MAX_PATH ? std::string(folder, length) : std::string(".\\");
    return base + "minidump" + ".dmp";
}

void LeaveScreenUsable()
{
    EnumWindows(LeaveWindow, 0);
    ChangeDisplaySettingsA(nullptr, 0);
}

LONG WINAPI WriteMinidump(EXCEPTION_POINTERS* pExceptionInfo)
{
    // A second fault would overwrite the dump the reporter reads and start a second reporter.
    if (!EnterCrashHandling()) TerminateProcess(GetCurrentProcess(), 1);
    bool written = false;
    if (HMODULE dbgHelp = LoadDbgHelp()) {
        auto writeDump = reinterpret_cast<MiniDumpWriteDumpFunction>(
                reinterpret_cast<void*>(GetProcAddress(dbgHelp, "MiniDumpWriteDump")));
        if (writeDump) {
            DeferSymbolLoading(dbgHelp);
            const HANDLE file = CreateFileA(MinidumpPath().c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                MINIDUMP_EXCEPTION_INFORMATION info = {};
                info.ThreadId = GetCurrentThreadId();
                info.ExceptionPointers = pExceptionInfo;
                info.ClientPointers = FALSE;
                written = writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &info, nullptr,
                                  nullptr)
                        != FALSE;
                CloseHandle(file);
            }
        }
    }
    LeaveScreenUsable();
    if (CrashCleanupFunction cleanup = g_pfnCrashCleanup) cleanup();
    CallErrorCallback();
    return written ? EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH;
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
