// Starts a program, waits for it within its bound and reads its exit code.
#include "BoundedRun.h"

int RunWithinBound(std::string commandLine, const std::string& folder, DWORD boundMs)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &info))
        return kRunNotStarted;
    CloseHandle(info.hThread);
    int code = kRunPastItsBound;
    if (WaitForSingleObject(info.hProcess, boundMs) == WAIT_OBJECT_0) {
        DWORD exitCode = 0;
        GetExitCodeProcess(info.hProcess, &exitCode);
        code = int(exitCode);
    } else {
        TerminateProcess(info.hProcess, 99);
        WaitForSingleObject(info.hProcess, 10000);
    }
    CloseHandle(info.hProcess);
    return code;
}
