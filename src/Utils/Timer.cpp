/*
 * Clocks in seconds over the performance counter and the multimedia timer, and local clocks that
 * follow a parent. The two hardware clocks keep a start reading and an offset, so setting the time
 * only moves the start. The local ones add up parent time when read, so their result depends on
 * when they were last read.
 */
#include "Utils/Timer.h"

#include <mmsystem.h>

CQueryPerformanceTimer::CQueryPerformanceTimer()
{
    LARGE_INTEGER Frequency = {};
    Clock::QueryPerformanceFrequency(&Frequency);
    m_nFrequency = Frequency.QuadPart;
    m_dInverseFrequency = 1.0 / static_cast<double>(m_nFrequency);
    m_nStartCount = CurrentCount();
}

int64_t CQueryPerformanceTimer::CurrentCount()
{
    LARGE_INTEGER Count;
    Clock::QueryPerformanceCounter(&Count);
    return Count.QuadPart;
}

double CQueryPerformanceTimer::GetTime()
{
    // The counts are subtracted as integers, so a large counter loses no precision before the
    // conversion to double.
    return static_cast<double>(CurrentCount() - m_nStartCount) * m_dInverseFrequency + m_dOffset;
}

void CQueryPerformanceTimer::SetTime(float fTime)
{
    m_nStartCount = CurrentCount();
    m_dOffset = fTime;
}

CMultimediaTimer::CMultimediaTimer()
{
    TIMECAPS Caps = {};
    timeGetDevCaps(&Caps, sizeof(Caps));
    // The period must be known before the first Read, which raises and restores the resolution
    // with it.
    m_nPeriod = Caps.wPeriodMin;
    m_dwStart = Read();
}

DWORD CMultimediaTimer::Read() const
{
    timeBeginPeriod(m_nPeriod);
    const DWORD dwNow = Clock::TimeGetTime();
    timeEndPeriod(m_nPeriod);
    return dwNow;
}

double CMultimediaTimer::GetTime()
{
    // A signed difference keeps the time right across the counter's wrap.
    const int32_t nElapsed = static_cast<int32_t>(Read() - m_dwStart);
    return nElapsed * 0.001 * m_fSpeed + m_fOffset;
}

void CMultimediaTimer::SetTime(float fTime)
{
    m_dwStart = Read();
    m_fOffset = fTime;
}

void CMultimediaTimer::SetSpeed(float fSpeed)
{
    // Re-bases at the new speed: the span since the last re-base counts at it too.
    m_fSpeed = fSpeed;
    // GetTime runs before SetTime moves the start: 10 s after a start at offset 0, a change from
    // speed 1 to 2 makes the time 20.
    SetTime(static_cast<float>(GetTime()));
}

CLocalTimer::CLocalTimer(float fSpeed, float fStartTime, CTimer* pParent)
    : m_fSpeed(fSpeed), m_dTime(fStartTime), m_dLastParentTime(pParent->GetTime()), m_pParent(pParent)
{ }

double CLocalTimer::GetTime()
{
    const double dParentTime = m_pParent->GetTime();
    m_dTime += (dParentTime - m_dLastParentTime) * m_fSpeed;
    m_dLastParentTime = dParentTime;
    return m_dTime;
}

void CLocalTimer::SetTime(float fTime)
{
    m_dTime = fTime;
    m_dLastParentTime = m_pParent->GetTime();
}

void CLocalTimer::SetSpeed(float fSpeed)
{
    // Called for its effect: it books the unread parent time at the old speed before the new one
    // is stored.
    GetTime();
    m_fSpeed = fSpeed;
}

CAdjustableLocalTimer::CAdjustableLocalTimer(CTimer* pParent)
    : m_dLastParentTime(pParent->GetTime()), m_pParent(pParent)
{ }

double CAdjustableLocalTimer::GetTime()
{
    const double dParentTime = m_pParent->GetTime();
    m_dTime += (dParentTime - m_dLastParentTime) * m_fSpeed;
    m_dLastParentTime = dParentTime;
    return m_dTime;
}

void CAdjustableLocalTimer::SetTime(float fTime)
{
    m_dTime = fTime;
    m_dLastParentTime = m_pParent->GetTime();
}
