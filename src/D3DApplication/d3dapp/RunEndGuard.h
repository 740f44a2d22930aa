// The last resort of a run's end: from the moment the end is asked, the clean-up has a bound; past it the guard says
// in the log what still runs and ends the process, so that a call no bound of its own covers (a driver's, a read's,
// one nobody listed) holds neither the screen nor the process.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

// The clean-up with each of its own bounds spent in full (a song's stop and the sound device's release, 2 s each)
// still ends well within it on a busy machine; an honest one takes about a second.
constexpr DWORD kRunEndBoundMs = 10000;

class CRunEndGuard {
public:
    // What ends the process with the run's exit code (TerminateProcess); a test's stand-in may return.
    using EndProcess = std::function<void(UINT exitCode)>;

    CRunEndGuard() = default;
    // Stands down.
    ~CRunEndGuard();
    CRunEndGuard(const CRunEndGuard&) = delete;
    CRunEndGuard& operator=(const CRunEndGuard&) = delete;

    // Starts the watch, once (later calls change nothing): past boundMs, unless StandDown came first, the guard's
    // thread logs what still runs and calls end(exitCode). False when it was running already or no thread was made.
    bool Start(DWORD boundMs, UINT exitCode, EndProcess end);
    // The run ended in time: the watch ends (a guard already ending the process is waited for).
    void StandDown();
    bool IsStarted() const { return m_hThread != nullptr; }

private:
    struct Watch;
    std::shared_ptr<Watch> m_pWatch;
    HANDLE m_hThread = nullptr;
};
