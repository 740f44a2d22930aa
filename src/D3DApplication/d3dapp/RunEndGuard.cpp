// The run's end guard: a thread of ours that waits for the stand-down within the bound, and past it logs what still
// runs and ends the process.
#include "D3DApplication/d3dapp/RunEndGuard.h"

#include "Utils/Log.h"
#include "Utils/OurThread.h"
#include "Utils/WorkLeftRunning.h"

#include <string>

namespace {
// The guard's own line and the log's last lines wait no longer than this for a log held by the clean-up it ends.
constexpr DWORD kLastLinesBoundMs = 1000;
} // namespace

struct CRunEndGuard::Watch {
    HANDLE standDown = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD boundMs = 0;
    UINT exitCode = 0;
    EndProcess end;
    ~Watch() { CloseHandle(standDown); }
};

CRunEndGuard::~CRunEndGuard()
{
    StandDown();
}

bool CRunEndGuard::Start(DWORD boundMs, UINT exitCode, EndProcess end)
{
    if (m_hThread) return false;
    auto watch = std::make_shared<Watch>();
    watch->boundMs = boundMs;
    watch->exitCode = exitCode;
    watch->end = std::move(end);
    m_hThread = StartOurThread([watch] {
        if (WaitForSingleObject(watch->standDown, watch->boundMs) != WAIT_TIMEOUT) return;
        // The main thread is held in a call of the clean-up (its last line above says where); the counted work
        // that may hold it is named too.
        const std::string left = DescribeWorkRunning();
        LogPrintfWithin(&MainLog, kLastLinesBoundMs,
                "The run had not ended %.0f s after its end was asked; the process ends without waiting for what still "
                "runs: the clean-up%s%s\n",
                watch->boundMs / 1000.0, left.empty() ? "" : ", ", left.c_str());
        MainLog.FlushOrNoteUnfinished(kLastLinesBoundMs);
        watch->end(watch->exitCode);
    });
    if (!m_hThread) return false;
    m_pWatch = watch;
    return true;
}

void CRunEndGuard::StandDown()
{
    if (!m_hThread) return;
    SetEvent(m_pWatch->standDown);
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
    m_pWatch.reset();
}
