#include "ChildProcess.h"

#include <cstdlib>
#include <vector>

#include <windows.h>

const char ChildOutputVariable[] = "VELMORA_CORE_CHILD_OUTPUT";

std::string ChildOutputPath()
{
    const char* szValue = std::getenv(ChildOutputVariable);
    return szValue ? szValue : "";
}

std::string ThisProgramPath()
{
    char szPath[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    return szPath;
}

std::string ChildTestArguments(const char* szTest)
{
    return std::string("--gtest_color=no --gtest_also_run_disabled_tests --gtest_filter=") + szTest;
}

int RunChildTest(const char* szTest, const std::string& strOutputPath)
{
    const std::string strCommandLine = "\"" + ThisProgramPath() + "\" " + ChildTestArguments(szTest);
    std::vector<char> CommandLine(strCommandLine.begin(), strCommandLine.end());
    CommandLine.push_back('\0');

    SetEnvironmentVariableA(ChildOutputVariable, strOutputPath.c_str());
    STARTUPINFOA StartupInfo = {};
    StartupInfo.cb = sizeof(StartupInfo);
    PROCESS_INFORMATION ProcessInfo = {};
    const BOOL bStarted = CreateProcessA(
            nullptr, CommandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &StartupInfo, &ProcessInfo);
    SetEnvironmentVariableA(ChildOutputVariable, nullptr);
    if (!bStarted) return -1;

    DWORD dwExitCode = DWORD(-1);
    if (WaitForSingleObject(ProcessInfo.hProcess, 30000) == WAIT_OBJECT_0)
        GetExitCodeProcess(ProcessInfo.hProcess, &dwExitCode);
    else
        TerminateProcess(ProcessInfo.hProcess, 1);
    CloseHandle(ProcessInfo.hThread);
    CloseHandle(ProcessInfo.hProcess);
    return static_cast<int>(dwExitCode);
}
