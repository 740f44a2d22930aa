#include "Utils/LogMessageBudget.h"

#include "Utils/Log.h"

namespace {
thread_local CLogMessageBudget* t_pInnermost = nullptr;
} // namespace

CLogMessageBudget::CLogMessageBudget(const std::string& source, unsigned limit)
    : m_Source(source), m_nLimit(limit), m_pOuter(t_pInnermost)
{
    t_pInnermost = this;
}

CLogMessageBudget::~CLogMessageBudget()
{
    t_pInnermost = m_pOuter;
    if (m_nAsked > m_nLimit)
        LogPrintf(&MainLog, "%u more messages about %s not logged\n", m_nAsked - m_nLimit, m_Source.c_str());
}

bool CLogMessageBudget::Allow()
{
    CLogMessageBudget* budget = t_pInnermost;
    if (!budget) return true;
    return ++budget->m_nAsked <= budget->m_nLimit;
}
