// Work of ours on threads that may sit in a driver or a read past the end of the run: a song's opening on a share
// that stopped answering, a sound driver's release that never returns. Counted by kind while it runs, so that the end
// of the run can say what it leaves behind and end the process without waiting for it (a thread held in a read or a
// driver can hold the C run-time's exit, a library's detach, or under Wine the whole process).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Held for as long as the work runs, on whichever thread ends it; `what` names the kind ("a song's opening").
class CWorkRunning {
public:
    explicit CWorkRunning(const char* what);
    ~CWorkRunning();
    CWorkRunning(const CWorkRunning&) = delete;
    CWorkRunning& operator=(const CWorkRunning&) = delete;

private:
    const char* m_szWhat;
};

// What runs now, by kind: "2 x a song's opening, 1 x the sound device's release"; empty when nothing does.
std::string DescribeWorkRunning();

// Starts work on a thread of ours, counted as `what` while it runs, and returns its thread's handle, which the caller
// waits for when (and if) it needs the end, and closes; null when no thread started and the work ran here.
HANDLE StartCountedWork(const char* what, std::function<void()> work);

// Runs work on a thread of ours, counted as `what` while it runs, and waits for it boundMs at most: true when it ended
// in time; false when the bound passed first, the work then goes on alone and the caller without it. Without a thread
// the work runs here, unbounded. What work holds must be its own: nobody waits for it past the bound.
bool RunOrLeaveAfter(const char* what, DWORD boundMs, std::function<void()> work);
