/*
 * Keeps time as a base tick that a restart after a stop moves forward by the length of that stop,
 * so a reading is one subtraction.
 */
#include "Utils/Stopwatch.h"

std::int64_t CStopwatch::Now() const
{
    return m_stopTime != 0 ? m_stopTime : m_clock();
}

void CStopwatch::Start()
{
    const std::int64_t now = m_clock();
    // Started at 100, stopped at 150 and started again at 180, the base becomes 130, so the time
    // goes on from 50 ticks.
    if (m_stopTime != 0)
        m_baseTime += now - m_stopTime;
    else
        m_baseTime = now;
    m_stopTime = 0;
    m_lastTime = now;
}

void CStopwatch::Stop()
{
    const std::int64_t now = Now();
    m_stopTime = now;
    m_lastTime = now;
}

double CStopwatch::GetAppTime() const
{
    return double(Now() - m_baseTime) / m_ticksPerSecond;
}
