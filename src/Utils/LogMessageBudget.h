// Caps the log messages about one input file: a damaged file of a million records must not write a million lines.
// While a budget is open on a thread, the first messages its readers ask to log are logged, the rest are counted,
// and the count is logged with the file's name when the budget closes. Budgets nest; the innermost one counts.
#pragma once

#include <string>

class CLogMessageBudget {
public:
    static constexpr unsigned DefaultLimit = 100;

    explicit CLogMessageBudget(const std::string& source, unsigned limit = DefaultLimit);
    ~CLogMessageBudget();
    CLogMessageBudget(const CLogMessageBudget&) = delete;
    CLogMessageBudget& operator=(const CLogMessageBudget&) = delete;

    // True when the message may be logged: no budget is open on this thread, or the innermost one has room.
    static bool Allow();

private:
    std::string m_Source;
    unsigned m_nLimit;
    unsigned m_nAsked = 0;
    CLogMessageBudget* m_pOuter;
};
