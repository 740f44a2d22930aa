// One line an interval of a kind a storm repeats, the others counted.
#include "D3DApplication/d3dapp/RepeatLineBudget.h"

bool CRepeatLineBudget::IsIntervalOver(double now) const
{
    return !m_bLogged || now < m_dLastLogged || now - m_dLastLogged >= m_dInterval;
}

bool CRepeatLineBudget::Take(double now)
{
    if (!IsIntervalOver(now)) {
        ++m_nUnlogged;
        return false;
    }
    m_bLogged = true;
    m_dLastLogged = now;
    return true;
}

uint64_t CRepeatLineBudget::TakeUnlogged(double now)
{
    return IsIntervalOver(now) ? TakeAllUnlogged() : 0;
}

uint64_t CRepeatLineBudget::TakeAllUnlogged()
{
    const uint64_t unlogged = m_nUnlogged;
    m_nUnlogged = 0;
    return unlogged;
}
