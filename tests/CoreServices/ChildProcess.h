#pragma once

#include <string>

#include <windows.h>

// Some behaviour can only be seen in a fresh process (process-wide modes that
// never switch back, programs started by the code under test). Such checks are
// DISABLED_ tests that a parent test runs in a second copy of this program.

// The variable that hands a child run the file it writes its result to.
extern const char ChildOutputVariable[];

// The child's result file, or an empty string outside a child run.
std::string ChildOutputPath();

// The arguments that run only the disabled test szTest (Suite.DISABLED_Name).
std::string ChildTestArguments(const char* szTest);

// Runs this program (or a copy of it elsewhere) for szTest with the child variable set to strOutputPath;
// returns its exit code, or -1 when it could not be started or had not ended after dwLimitMs (it is then ended).
int RunChildTest(const char* szTest, const std::string& strOutputPath, const std::wstring& strProgram = L"",
        DWORD dwLimitMs = 180000);

// Waits until the file exists (a child's result, moved into place whole), woken by the folder's change
// notifications; false after the time limit.
bool WaitForFileToAppear(const std::string& strPath, DWORD dwMilliseconds);

// Waits until no process of that executable file name (no folder) runs any more; false after the time limit.
bool WaitForProcessesToEnd(const char* szExeName, DWORD dwMilliseconds);
