// The one budget of a loading file.
#include "Utils/LoadBudget.h"

#include "Utils/Log.h"
#include "Utils/StartDeadline.h"

// Holds one source's allowance of bytes and records, which each granted Charge draws down
// together. The first refusal, by deadline or by size, is logged and sets m_bSpent; after it every
// charge is refused without a log line, even one that would fit.
CLoadBudget::CLoadBudget(const std::string& source, uint64_t bytes, uint64_t records)
    : m_Source(source), m_nBytes(bytes), m_nRecords(records), m_nBytesLeft(bytes), m_nRecordsLeft(records)
{
}

bool CLoadBudget::Charge(const char* kind, uint64_t bytes, uint64_t records)
{
    if (m_bSpent) return false;
    // A file still loading when the start's deadline passes stops where it is, as at the end of its budget.
    if (CStartDeadline::Instance().HasPassed()) {
        m_bSpent = true;
        LogPrintf(&MainLog, "%s: still loading at the start's deadline of %.0f s; the rest is refused\n",
                m_Source.c_str(), CStartDeadline::Instance().GetSeconds());
        return false;
    }
    // Both must fit before either is taken, so a refused charge changes neither remainder; one
    // equal to what is left still passes.
    if (bytes <= m_nBytesLeft && records <= m_nRecordsLeft) {
        m_nBytesLeft -= bytes;
        m_nRecordsLeft -= records;
        return true;
    }
    m_bSpent = true;
    const bool vowel = kind[0] == 'a' || kind[0] == 'e' || kind[0] == 'i' || kind[0] == 'o' || kind[0] == 'u';
    // When both run out, the records are the ones named. The log gives the whole budget, not the
    // remainder, and in bytes below 1 MB, where the shift by 20 would print 0.
    if (records > m_nRecordsLeft)
        LogPrintf(&MainLog, "%s: the loading budget of %llu records runs out at %s %s; the rest is refused\n",
                m_Source.c_str(), (unsigned long long)m_nRecords, vowel ? "an" : "a", kind);
    else if (m_nBytes < (uint64_t(1) << 20))
        LogPrintf(&MainLog, "%s: the loading budget of %llu bytes runs out at %s %s; the rest is refused\n",
                m_Source.c_str(), (unsigned long long)m_nBytes, vowel ? "an" : "a", kind);
    else
        LogPrintf(&MainLog, "%s: the loading budget of %llu MB runs out at %s %s; the rest is refused\n",
                m_Source.c_str(), (unsigned long long)(m_nBytes >> 20), vowel ? "an" : "a", kind);
    return false;
}
