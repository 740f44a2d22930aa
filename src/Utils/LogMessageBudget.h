// Caps the log messages about one input file: a damaged file of a million records must not write a million lines.
// While a budget is open on a thread, each kind of message its readers log (a kind is the message's format text) is
// logged the first time in full and counted after that; when the budget closes, each kind that repeated gets one
// line with its count and the file's name. Budgets nest; the innermost one counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CLogMessageBudget {
public:
    explicit CLogMessageBudget(const std::string& source);
    ~CLogMessageBudget();
    CLogMessageBudget(const CLogMessageBudget&) = delete;
    CLogMessageBudget& operator=(const CLogMessageBudget&) = delete;

    // Logs the message to the main log when no budget is open on this thread or when it is the first of its kind
    // under the innermost one; counts it otherwise. The format must be fixed text: it names the kind.
    static void Log(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
    // For messages formatted before they are logged: true when the message of this kind (its fixed format text) is
    // to be logged, counted otherwise, as Log does.
    static bool Allow(const char* format);

private:
    struct Kind {
        const char* format;
        uint64_t count;
    };

    std::string m_Source;
    // In the order first met, so the count lines follow the messages' order.
    std::vector<Kind> m_Kinds;
    CLogMessageBudget* m_pOuter;
};
