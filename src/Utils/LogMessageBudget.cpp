#include "Utils/LogMessageBudget.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Utils/Log.h"

namespace {
thread_local CLogMessageBudget* t_pInnermost = nullptr;

// The kind's fixed text for its count line: every conversion shown as "...", the line end dropped.
std::string KindText(const char* format)
{
    std::string text;
    for (const char* at = format; *at; ++at) {
        if (*at != '%') {
            if (*at != '\n') text += *at;
            continue;
        }
        if (at[1] == '%') {
            text += '%';
            ++at;
            continue;
        }
        while (at[1] && std::strchr("-+ #0123456789.*hlLqjzt", at[1])) ++at;
        if (at[1]) ++at;
        text += "...";
    }
    return text;
}
} // namespace

CLogMessageBudget::CLogMessageBudget(const std::string& source) : m_Source(source), m_pOuter(t_pInnermost)
{
    t_pInnermost = this;
}

CLogMessageBudget::~CLogMessageBudget()
{
    t_pInnermost = m_pOuter;
    for (const Kind& kind : m_Kinds)
        if (kind.count > 1)
            LogPrintf(&MainLog, "%llu more %s about %s not logged, like: %s\n",
                    static_cast<unsigned long long>(kind.count - 1), kind.count == 2 ? "message" : "messages",
                    m_Source.c_str(), KindText(kind.format).c_str());
}

bool CLogMessageBudget::Allow(const char* format)
{
    CLogMessageBudget* budget = t_pInnermost;
    if (!budget) return true;
    // A few dozen kinds at most: the same literal is usually the same pointer, and a copy of it in another
    // translation unit is the same kind.
    for (Kind& kind : budget->m_Kinds) {
        if (kind.format == format || std::strcmp(kind.format, format) == 0) {
            ++kind.count;
            return false;
        }
    }
    budget->m_Kinds.push_back(Kind {format, 1});
    return true;
}

void CLogMessageBudget::Log(const char* format, ...)
{
    if (!Allow(format)) return;
    char text[LogMessageLimit + 1];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (length < 0) return;
    LogPrintf(&MainLog, "%s", text);
}
