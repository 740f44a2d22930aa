// Starts a program, waits for it within its bound (telling it to end once the test saw what it waited for) and reads
// its exit code.
#include "BoundedRun.h"

#include <utility>

namespace {

constexpr DWORD kLookMs = 250;
// From the first ask to end to the end: a loaded machine's clean-up takes seconds.
constexpr DWORD kEndingMs = 60000;

int ExitCodeOf(HANDLE process)
{
    DWORD exitCode = 0;
    GetExitCodeProcess(process, &exitCode);
    return int(exitCode);
}

// Waits for the process until it ends or the milliseconds pass; true when it ended.
bool Ended(HANDLE process, DWORD milliseconds)
{
    return WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0;
}

int Run(std::string commandLine, const std::string& folder, DWORD boundMs, const std::function<bool()>& seen,
        const std::function<void(DWORD)>& askToEnd)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    const DWORD startedAt = GetTickCount();
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &info))
        return kRunNotStarted;
    CloseHandle(info.hThread);
    int code = kRunPastItsBound;
    if (!askToEnd) {
        if (Ended(info.hProcess, boundMs)) code = ExitCodeOf(info.hProcess);
    } else {
        bool ended = false;
        while (!(ended = Ended(info.hProcess, kLookMs)) && GetTickCount() - startedAt < boundMs && !seen()) { }
        for (const DWORD askedAt = GetTickCount(); !ended && GetTickCount() - askedAt < kEndingMs;) {
            askToEnd(info.dwProcessId);
            ended = Ended(info.hProcess, kLookMs);
        }
        if (ended) code = ExitCodeOf(info.hProcess);
    }
    if (code == kRunPastItsBound) {
        TerminateProcess(info.hProcess, 99);
        WaitForSingleObject(info.hProcess, 10000);
    }
    CloseHandle(info.hProcess);
    return code;
}

} // namespace

int RunWithinBound(std::string commandLine, const std::string& folder, DWORD boundMs)
{
    return Run(std::move(commandLine), folder, boundMs, nullptr, nullptr);
}

int RunUntilSeenThenEnd(std::string commandLine, const std::string& folder, DWORD boundMs,
        const std::function<bool()>& seen, const std::function<void(DWORD processId)>& askToEnd)
{
    return Run(std::move(commandLine), folder, boundMs, seen, askToEnd);
}
