// Reads "/s", "/c:1234", "/p 1234", "/a", "/t" after the program name.
#include "CommandLine.h"

#include <climits>
#include <cstring>

namespace {

const char* SkipProgramName(const char* p)
{
    if (*p == '"') {
        const char* pClose = strchr(p + 1, '"');
        return pClose ? pClose + 1 : p + strlen(p);
    }
    const char* pBlank = strchr(p, ' ');
    return pBlank ? pBlank + 1 : p + strlen(p);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number that starts at the first digit after the letter; saturates
// instead of overflowing on absurd lengths.
int ReadWindowNumber(const char* p)
{
    while (*p && !IsDigit(*p)) ++p;
    long long nValue = 0;
    for (; IsDigit(*p); ++p) {
        nValue = nValue * 10 + (*p - '0');
        if (nValue > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(nValue);
}

} // namespace

ModuleCommand ParseModuleCommandLine(const char* szText)
{
    ModuleCommand Command;
    if (!szText) return Command;
    const char* p = SkipProgramName(szText);
    p = strpbrk(p, "/-");
    if (!p) return Command;

    switch (p[1]) {
    case 'a':
    case 'A': Command.Mode = ModuleMode::ChangePassword; break;
    case 'c':
    case 'C': Command.Mode = ModuleMode::Configure; break;
    case 'p':
    case 'P': Command.Mode = ModuleMode::Preview; break;
    case 't':
    case 'T': Command.Mode = ModuleMode::Nothing; return Command;
    default: Command.Mode = ModuleMode::Run; return Command;
    }
    Command.nWindow = ReadWindowNumber(p + 2);
    return Command;
}
