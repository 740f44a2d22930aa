#pragma once

#include <cstdint>

// Application time that can be stopped and started again; the time spent
// stopped does not count. Ticks come from a clock function so the arithmetic
// can be driven by hand.
class CStopwatch {
public:
    typedef std::int64_t (*ClockFunction)();

    // ticksPerSecond: the clock's frequency.
    CStopwatch(ClockFunction clock, double ticksPerSecond) : m_clock(clock), m_ticksPerSecond(ticksPerSecond) { }

    // Continues after a stop; while running, starts the time again from 0.
    void Start();
    void Stop();
    // Seconds since the start, less the time spent stopped.
    double GetAppTime() const;
    bool IsStopped() const { return m_stopTime != 0; }

private:
    std::int64_t Now() const;

    ClockFunction m_clock;
    double m_ticksPerSecond;
    std::int64_t m_baseTime = 0;
    std::int64_t m_stopTime = 0; // 0 while running
    std::int64_t m_lastTime = 0;
};
