#pragma once

// The unhandled-exception filter that writes the minidump through the crash
// hand-off (CrashHandOff.h, whose file starts the crash path's threads; the dump
// itself: MinidumpWriter.h), and a filter of the same form that writes the
// exception to the log instead. The player and the module share them: each sets
// its own process error callback for what follows the dump.

#include <windows.h>

// The process's crash handling, first thing at start: `WriteMinidump` as the
// filter, the crash thread it hands a crash to (and a thread made with it that
// loads DbgHelp's dump writer beside the start: the crash may hold the
// loader's lock), stack kept back on the calling thread, std::terminate and
// abort() into the same path, and no message box of the C run-time.
void InstallCrashFilter();

// The codes our own failures are reported under: an exception nothing caught
// (or one that left the run), abort(), and a fatal error of the framework.
constexpr DWORD kUncaughtExceptionCode = 0xE0564D01;
constexpr DWORD kAbortCode = 0xE0564D02;
constexpr DWORD kFatalErrorCode = 0xE0564D03;

// A failure of ours that ends the program takes the path of a fault, from
// where it happened: the dump of this thread's state, the cleanup, the report.
[[noreturn]] void FailHere(DWORD code);

// Writes the minidump into the temporary folder, logs the failure ("FAILED:
// exception ..., minidump PATH", or "minidump not written: " and why), calls
// the process error callback, and returns EXCEPTION_EXECUTE_HANDLER when the
// dump was written. The work runs on the crash thread when there is one: the
// failing thread may have no stack left. The failing thread lets go of the
// loader's lock if it holds it, then waits while the crash thread works on the
// dump and the cleanup, within the hand-off's limits (below): past them it ends
// the process with the failure's code. Another thread that keeps the loader's
// lock past a bound is stopped and the lock given back on its behalf, unless it
// is the dump writer's own set-up (waited for within its bound) or it is found
// inside the process heap's lock (it runs on; no dump after a few tries). A C++
// exception that no frame caught goes back to the C++ run-time: its
// std::terminate takes this path with the exception's text.
LONG WINAPI WriteMinidump(EXCEPTION_POINTERS* pExceptionInfo);

// Logs the address, the stack words and the registers; calls the process error callback.
LONG WINAPI LogException(EXCEPTION_POINTERS* pExceptionInfo);

// Takes the process's windows out of the way (not topmost, hidden) and gives
// the displays their registry modes back when one is in another (a full-screen
// run's), so a crash leaves the screen usable.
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
