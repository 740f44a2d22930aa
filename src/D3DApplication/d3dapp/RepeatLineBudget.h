// A log line that a storm of the system's messages may repeat (its wake, told hundreds of times in a second): logged
// at most once an interval, the others counted, and the count said once the interval is over. The clock is the
// caller's, in seconds; one that went back (set anew) counts as the interval over.
#pragma once

#include <cstdint>

class CRepeatLineBudget {
public:
    explicit CRepeatLineBudget(double intervalSeconds) : m_dInterval(intervalSeconds) { }

    // A line comes now: true when it is to be logged (the first, or the first an interval after the last one logged);
    // otherwise it is counted.
    bool Take(double now);
    // The lines counted since the last one logged, once the interval after it is over (until then 0); they are said,
    // and the count starts again.
    uint64_t TakeUnlogged(double now);
    // The same whatever the time: the run's end says what is left.
    uint64_t TakeAllUnlogged();
    // Whether any line was counted and not said yet (a look that reads no clock).
    bool HasUnlogged() const { return m_nUnlogged != 0; }

private:
    bool IsIntervalOver(double now) const;

    const double m_dInterval;
    bool m_bLogged = false;
    double m_dLastLogged = 0.0;
    uint64_t m_nUnlogged = 0;
};
