/*
 * Runs one disabled test in a second process and waits for what child processes leave behind.
 * RunChildTest puts the result path into this process's own environment, starts the child, which
 * inherits it, and takes the variable out again; inside the child, ChildOutputPath reads it back.
 * Because that environment is shared by the whole process, runs are to be started one at a time.
 * The other two functions wait under a time limit, for a file by watching its folder and for
 * processes by handles opened from a snapshot.
 */
#include "ChildProcess.h"
#include "Utils/ProgramFolder.h"
#include "Utils/WideText.h"

#include <cstdlib>
#include <vector>

#include <windows.h>
#include <tlhelp32.h>

const char ChildOutputVariable[] = "VELMORA_CORE_CHILD_OUTPUT";

std::string ChildOutputPath()
{
    const char* szValue = std::getenv(ChildOutputVariable);
    return szValue ? szValue : "";
}

std::string ChildTestArguments(const char* szTest)
{
    return std::string("--gtest_color=no --gtest_also_run_disabled_tests --gtest_filter=") + szTest;
}

int RunChildTest(const char* szTest, const std::string& strOutputPath, const std::wstring& strProgram, DWORD dwLimitMs)
{
    // Wide: a copy may lie in a folder whose name has no ANSI form.
    const std::string strArguments = ChildTestArguments(szTest);
    // The quotes keep a path with spaces in one piece, since CreateProcessW gets no separate
    // application name and reads the program from here. The arguments are widened char by char,
    // which fits plain ASCII test names.
    const std::wstring strCommandLine = L"\"" + (strProgram.empty() ? ProgramPathW() : strProgram) + L"\" "
            + std::wstring(strArguments.begin(), strArguments.end());
    // CreateProcessW may write into its command line, so it gets a writable, null-terminated copy.
    std::vector<wchar_t> CommandLine(strCommandLine.begin(), strCommandLine.end());
    CommandLine.push_back(L'\0');

    SetEnvironmentVariableA(ChildOutputVariable, strOutputPath.c_str());
    STARTUPINFOW StartupInfo = {};
    StartupInfo.cb = sizeof(StartupInfo);
    PROCESS_INFORMATION ProcessInfo = {};
    const BOOL bStarted = CreateProcessW(
            nullptr, CommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &StartupInfo, &ProcessInfo);
    // Cleared whether or not the start worked: the child already has its own copy, and
    // ChildOutputPath must read as empty again in this process.
    SetEnvironmentVariableA(ChildOutputVariable, nullptr);
    if (!bStarted) return -1;

    // Stays -1 after a timeout, because that branch ends the child without asking for its exit
    // code.
    DWORD dwExitCode = DWORD(-1);
    // The default: a whole test program under Wine on a loaded machine, minutes, not seconds.
    if (WaitForSingleObject(ProcessInfo.hProcess, dwLimitMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(ProcessInfo.hProcess, &dwExitCode);
    else
        TerminateProcess(ProcessInfo.hProcess, 1);
    CloseHandle(ProcessInfo.hThread);
    CloseHandle(ProcessInfo.hProcess);
    return static_cast<int>(dwExitCode);
}

bool WaitForFileToAppear(const std::string& strPath, DWORD dwMilliseconds)
{
    const auto Exists = [&] { return GetFileAttributesA(strPath.c_str()) != INVALID_FILE_ATTRIBUTES; };
    const std::string strFolder = strPath.substr(0, strPath.find_last_of('\\'));
    const HANDLE hChange = FindFirstChangeNotificationA(strFolder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    const DWORD dwStart = GetTickCount();
    while (!Exists()) {
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 it gives
        // 32.
        const DWORD dwWaited = GetTickCount() - dwStart;
        if (dwWaited >= dwMilliseconds) break;
        // A second at most per wait: a notification that came before the handle was made is not missed for long.
        const DWORD dwWait = dwMilliseconds - dwWaited < 1000 ? dwMilliseconds - dwWaited : 1000;
        if (hChange == INVALID_HANDLE_VALUE) {
            Sleep(dwWait);
        } else {
            WaitForSingleObject(hChange, dwWait);
            // Re-arms the handle; left signalled, it would make the next wait return at once and
            // the loop spin.
            FindNextChangeNotification(hChange);
        }
    }
    if (hChange != INVALID_HANDLE_VALUE) FindCloseChangeNotification(hChange);
    return Exists();
}

bool WaitForProcessesToEnd(const char* szExeName, DWORD dwMilliseconds)
{
    const DWORD dwStart = GetTickCount();
    const HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnapshot == INVALID_HANDLE_VALUE) return false;
    std::vector<HANDLE> Processes;
    const std::wstring ExeName = WideFromUtf8(szExeName);
    PROCESSENTRY32W Entry = {};
    Entry.dwSize = sizeof(Entry);
    for (BOOL bMore = Process32FirstW(hSnapshot, &Entry); bMore; bMore = Process32NextW(hSnapshot, &Entry)) {
        if (lstrcmpiW(Entry.szExeFile, ExeName.c_str()) != 0) continue;
        if (HANDLE hProcess = OpenProcess(SYNCHRONIZE, FALSE, Entry.th32ProcessID)) Processes.push_back(hProcess);
    }
    CloseHandle(hSnapshot);
    bool bEnded = true;
    for (HANDLE hProcess : Processes) {
        const DWORD dwWaited = GetTickCount() - dwStart;
        // The limit covers all handles together: with 5000 ms allowed and 3000 used by the first,
        // the second gets 2000. At 0 the wait just tests the handle, and the loop still closes it.
        const DWORD dwLeft = dwWaited < dwMilliseconds ? dwMilliseconds - dwWaited : 0;
        if (WaitForSingleObject(hProcess, dwLeft) != WAIT_OBJECT_0) bEnded = false;
        CloseHandle(hProcess);
    }
    return bEnded;
}
