#pragma once

// The unhandled-exception filter that writes the minidump, and a filter of the
// same form that writes the exception to the log instead.

#include <windows.h>

#include <string>

// Writes the minidump into the temporary folder, calls the process error
// callback, and returns EXCEPTION_EXECUTE_HANDLER when the dump was written.
LONG WINAPI WriteMinidump(EXCEPTION_POINTERS* pExceptionInfo);
// Logs the address, the stack words and the registers; calls the process error callback.
LONG WINAPI LogException(EXCEPTION_POINTERS* pExceptionInfo);

// Where the minidump goes: the temporary folder followed by "minidump.dmp".
std::string MinidumpPath();

// Takes the process's windows out of the way (not topmost, hidden) and gives
// the display its registry mode back, so a crash leaves the screen usable.
void LeaveScreenUsable();

// Called by the filter after the dump, before the process error callback: puts
// back what the run changed outside itself (desktop, notification icon). Best
// effort: the process is failing.
using CrashCleanupFunction = void (*)();
void SetCrashCleanup(CrashCleanupFunction cleanup);

// True for the first caller in the process only. The filter and the process
// error callback take it first; a later fault (in the exit's destructors, on
// another thread) must not write a second dump or start a second reporter.
bool EnterCrashHandling();
