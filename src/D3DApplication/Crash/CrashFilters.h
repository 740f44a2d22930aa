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
