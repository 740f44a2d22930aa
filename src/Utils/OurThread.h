// One way to start a thread of ours: every such thread first keeps back the stack the crash handling needs
// (CrashStackReserve.h), then runs its work.
#pragma once

#include <windows.h>

#include <functional>

// Starts routine(parameter) on a new thread that reserves the crash stack first; flags as CreateThread's
// (CREATE_SUSPENDED). Returns the thread's handle, which the caller closes (or waits on), or null when the system
// made no thread: routine then never runs and parameter stays the caller's.
HANDLE StartOurThread(LPTHREAD_START_ROUTINE routine, void* parameter, DWORD flags = 0, DWORD* threadId = nullptr);

// The same for a callable, which the thread owns (and destroys when it ends); null when no thread was made.
HANDLE StartOurThread(std::function<void()> work);

// For a thread nobody waits for: true when it started (its handle is closed at once).
bool StartOurDetachedThread(std::function<void()> work);

// Waits for a thread to end, closes its handle and clears it; nothing for a null handle.
void JoinOurThread(HANDLE& thread);
