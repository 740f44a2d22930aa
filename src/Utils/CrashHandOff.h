// The crash hand-off: a crash thread made at start, to which a failing thread (perhaps without stack, perhaps holding
// the process heap's or the loader's lock) hands its crash and then waits within bounds. The crash thread gets the
// heap and the loader's lock back for the dump writer (MinidumpWriter.h) and runs the crash's work. Its threads (the
// crash thread, the heap probe, the dump writer's set-up) are the crash path's, the only ones made bare, with sized
// stacks, rather than through OurThread.h.
#pragma once

#include "Utils/MinidumpWriter.h"

#include <windows.h>

// How long a failing thread waits for the crash thread's dump and cleanup before it ends the process itself, so that
// a crash thread that never gets done does not leave the full-screen window up for good: once that thread stood
// still for `stillMs` (a lock nobody gives back: no processor time used, and none of its own bounded waits ended), or
// after `workingMs` in all (a loop that never ends). A dump still being written is waited for: Wine's DbgHelp takes
// 15 s here, and past two minutes on a machine loaded seven times over. The report that follows is not bounded (a
// dialog the user takes their time with).
struct CrashHandOffLimits {
    DWORD stillMs = 30000;
    DWORD workingMs = 300000;
};
// The crash tests shorten them: a child whose crash thread never gets done ends within seconds.
void SetCrashHandOffLimits(const CrashHandOffLimits& limits);

// The crash's work on the crash thread: `why` says what kept the dump writer from running; with none, the dump is
// written. Returns the filter's verdict.
using CrashWork = LONG (*)(DWORD threadId, EXCEPTION_POINTERS* pExceptionInfo, NoDump why);

// Makes the crash thread, the heap probe and the thread that sets the dump writer up beside the start; false when
// the system made no crash thread (the failing thread then does the work itself).
bool StartCrashHandOff(CrashWork work);
// True on a thread that can hand a crash over: there is a crash thread, and it is not this one.
bool CanHandOffCrash();
// On the failing thread: lets go of the loader's lock, hands the crash over and waits for the crash thread's verdict,
// ending the process with the failure's code past the hand-off's limits.
LONG HandOffCrash(EXCEPTION_POINTERS* pExceptionInfo);
// The crash thread's work: dump and cleanup done, the report follows (no longer bounded).
void TellCrashReporting();
// A fault after the crash handling began: a thread that is not handling the crash waits for it to end the process.
[[noreturn]] void EndAfterSecondFault();
