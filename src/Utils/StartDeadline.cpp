#include "Utils/StartDeadline.h"

#include "Utils/JobAbandonment.h"
#include "Utils/LogMessageBudget.h"
#include "Utils/OurThread.h"

#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>

namespace {

// How long one wait for a job lasts before the loading screen gets its turn.
constexpr DWORD kWaitSliceMs = 10;

struct JobState {
    std::function<void()> job;
    HANDLE done = nullptr;
    // Set when the caller gives the job up: our own loops in it look between their steps and end.
    std::atomic<bool> abandoned {false};
    ~JobState()
    {
        if (done) CloseHandle(done);
    }
};

unsigned long __stdcall RunJob(void* parameter)
{
    std::unique_ptr<std::shared_ptr<JobState>> held(static_cast<std::shared_ptr<JobState>*>(parameter));
    JobState& state = **held;
    WatchThisThreadsAbandonment(&state.abandoned);
    state.job();
    WatchThisThreadsAbandonment(nullptr);
    SetEvent(state.done);
    return 0;
}

// What the process holds in committed memory: the figure a memory cap counts.
uint64_t CommittedBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                sizeof(counters)))
        return 0;
    return counters.PrivateUsage;
}

double SystemSeconds()
{
    return double(GetTickCount64()) / 1000.0;
}

} // namespace

CStartDeadline& CStartDeadline::Instance()
{
    static CStartDeadline deadline;
    return deadline;
}

double CStartDeadline::ConfiguredSeconds()
{
    wchar_t value[32] = {};
    const DWORD length = GetEnvironmentVariableW(L"VELMORA_START_DEADLINE", value, 32);
    if (length == 0 || length >= 32) return DefaultSeconds;
    wchar_t* end = nullptr;
    const double seconds = std::wcstod(value, &end);
    return end != value && *end == L'\0' && seconds > 0.0 && seconds <= 3600.0 ? seconds : DefaultSeconds;
}

void CStartDeadline::Begin(double seconds, uint64_t memoryBytes)
{
    m_fSeconds = seconds;
    m_nMemoryBytes = memoryBytes;
    m_bAbandoned = false;
    m_bStarted = true;
    m_fStart = m_Clock ? m_Clock() : SystemSeconds();
}

void CStartDeadline::End()
{
    m_bStarted = false;
}

bool CStartDeadline::HasPassed() const
{
    return m_bStarted && (m_bAbandoned || Elapsed() > m_fSeconds);
}

void CStartDeadline::SetWaiter(Waiter waiter)
{
    m_Waiter = std::move(waiter);
}

void CStartDeadline::SetClock(Clock clock)
{
    m_Clock = std::move(clock);
}

void CStartDeadline::Abandon()
{
    m_bAbandoned = true;
}

double CStartDeadline::Elapsed() const
{
    return (m_Clock ? m_Clock() : SystemSeconds()) - m_fStart;
}

bool CStartDeadline::LimitPassed() const
{
    return HasPassed() || (m_bStarted && CommittedBytes() > m_nMemoryBytes);
}

bool CStartDeadline::Run(const std::string& file, std::function<void()> job)
{
    bool passed = LimitPassed();
    if (!passed) {
        const auto state = std::make_shared<JobState>();
        state->job = std::move(job);
        state->done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        // The thread holds its own reference: the state outlives a job the caller stopped waiting for.
        auto* held = new std::shared_ptr<JobState>(state);
        const HANDLE thread = state->done ? StartOurThread(RunJob, held) : nullptr;
        if (!thread) {
            delete held;
            CLogMessageBudget::Log("%s not loaded: no thread to load it on; the built-in one is used\n", file.c_str());
            return false;
        }
        while (WaitForSingleObject(state->done, kWaitSliceMs) == WAIT_TIMEOUT) {
            if (m_Waiter) m_Waiter();
            // The waiter may have waited for another file (the logo at the first loading frame): a job that ended
            // meanwhile is not given up.
            passed = LimitPassed() && WaitForSingleObject(state->done, 0) == WAIT_TIMEOUT;
            if (passed) break;
        }
        // An abandoned job runs on until it ends: our own walks in it end at their next step, a library's decode
        // gets the processor only when the run has no use for it.
        if (passed) {
            state->abandoned = true;
            SetThreadPriority(thread, THREAD_PRIORITY_IDLE);
        }
        CloseHandle(thread);
        if (!passed) return true;
    }
    if (m_bAbandoned)
        CLogMessageBudget::Log("%s abandoned: the run is ending; the built-in one is used\n", file.c_str());
    else if (Elapsed() > m_fSeconds)
        CLogMessageBudget::Log("%s abandoned: still loading at the start's deadline of %.0f s; the built-in one is "
                               "used\n",
                file.c_str(), m_fSeconds);
    else
        CLogMessageBudget::Log("%s abandoned: the process passed the start's memory budget of %u MB; the built-in one "
                               "is used\n",
                file.c_str(), unsigned(m_nMemoryBytes >> 20));
    return false;
}
