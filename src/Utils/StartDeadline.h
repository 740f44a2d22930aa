// One wall-clock deadline and one memory budget for everything a start takes from outside the program (the files
// beside it, the playlist). Each read and decode of such a file runs as a job on a worker thread while the drawing
// thread keeps the loading screen drawn and input answered; past the deadline, past the budget or once the run is
// ending, the job still running is abandoned (its result dropped whenever it ends: a decoder cannot be stopped
// safely inside a library, while our own walks look at their abandonment between steps and end, JobAbandonment.h)
// and the caller uses its built-in asset. The per-format checks stay the cheap first line.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CStartDeadline {
public:
    // Our woodland's start took 26 s from the device to the end of loading on 2 loaded cores (docs/fuzzing.md): a
    // margin of more than twice that.
    static constexpr double DefaultSeconds = 60.0;
    // What the process may hold while outside files load: our woodland's start peaks at some hundreds of megabytes.
    static constexpr uint64_t DefaultMemoryBytes = uint64_t(2) << 30;

    // Seconds on a wall clock that the deadline counts in.
    using Clock = std::function<double()>;
    // One turn of the loading screen while a job runs: draws when due, answers the window's messages.
    using Waiter = std::function<void()>;

    static CStartDeadline& Instance();
    // The start's deadline in seconds: DefaultSeconds, or the environment's VELMORA_START_DEADLINE (seconds, more
    // than 0 and at most an hour), which a test sets when its start must meet another limit first however slow the
    // machine.
    static double ConfiguredSeconds();

    // Starts the start's clock: the deadline counts from here. Forgets an earlier run's abandonment.
    void Begin(double seconds = DefaultSeconds, uint64_t memoryBytes = DefaultMemoryBytes);
    // The start is over: later loads are held to no deadline (a job then runs until it ends).
    void End();
    // Between Begin and End.
    bool IsStarted() const { return m_bStarted; }
    // Within a start: its deadline passed or the run is ending.
    bool HasPassed() const;
    double GetSeconds() const { return m_fSeconds; }
    // The waiter runs between checks while a job runs; nullptr waits without drawing.
    void SetWaiter(Waiter waiter);
    // nullptr: the system's tick count.
    void SetClock(Clock clock);
    // The run is ending: the job running is abandoned and no further one starts.
    void Abandon();
    bool IsAbandoned() const { return m_bAbandoned; }
    // Seconds since Begin on the deadline's clock.
    double Elapsed() const;

    // Runs job on a worker and waits for it: true when it ended in time (outside a start, when it ended). Otherwise one log line names the file and
    // the limit it passed, and false tells the caller to use its built-in asset. The job must own what it touches
    // (a shared state it and the caller hold), as an abandoned one runs on after the caller has gone.
    bool Run(const std::string& file, std::function<void()> job);

    // The same for a job that makes a value: result receives it when the job ended in time.
    template <class T>
    bool Run(const std::string& file, std::function<T()> job, T& result)
    {
        const auto made = std::make_shared<T>();
        if (!Run(file, [made, job] { *made = job(); })) return false;
        result = std::move(*made);
        return true;
    }

private:
    bool LimitPassed() const;

    double m_fStart = 0.0;
    double m_fSeconds = DefaultSeconds;
    uint64_t m_nMemoryBytes = DefaultMemoryBytes;
    Waiter m_Waiter;
    Clock m_Clock;
    bool m_bAbandoned = false;
    bool m_bStarted = false;
};
