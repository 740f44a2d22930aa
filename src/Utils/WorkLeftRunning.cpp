// The count of work of ours that may outlive the run, by kind.
#include "Utils/WorkLeftRunning.h"

#include "Utils/OurThread.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

// Never destroyed: a thread left running may end after the process-wide destructors ran.
std::mutex& CountsLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<std::string, int>& Counts()
{
    static auto* counts = new std::map<std::string, int>;
    return *counts;
}

} // namespace

CWorkRunning::CWorkRunning(const char* what) : m_szWhat(what)
{
    const std::lock_guard<std::mutex> hold(CountsLock());
    ++Counts()[m_szWhat];
}

CWorkRunning::~CWorkRunning()
{
    const std::lock_guard<std::mutex> hold(CountsLock());
    const auto count = Counts().find(m_szWhat);
    if (count != Counts().end() && --count->second <= 0) Counts().erase(count);
}

std::string DescribeWorkRunning()
{
    const std::lock_guard<std::mutex> hold(CountsLock());
    std::string text;
    for (const auto& count : Counts())
        text += (text.empty() ? "" : ", ") + std::to_string(count.second) + " x " + count.first;
    return text;
}

HANDLE StartCountedWork(const char* what, std::function<void()> work)
{
    // The count goes with the thread's copy of the work: it ends when the work does, whoever waited for it.
    auto running = std::make_shared<CWorkRunning>(what);
    auto shared = std::make_shared<std::function<void()>>(std::move(work));
    const HANDLE thread = StartOurThread([shared, running] { (*shared)(); });
    running.reset();
    if (!thread) (*shared)();
    return thread;
}

bool RunOrLeaveAfter(const char* what, DWORD boundMs, std::function<void()> work)
{
    const HANDLE thread = StartCountedWork(what, std::move(work));
    if (!thread) return true;
    const bool ended = WaitForSingleObject(thread, boundMs) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return ended;
}
