// The main log's fixed failure lines.
#include "Utils/LogLines.h"

#include "Utils/Log.h"

void LogErrorLine(const char* source, unsigned line)
{
    LogPrintf(&MainLog, "Error in %s, line %u\n", source, line);
}

void LogFailure(const char* call, HRESULT hr)
{
    // The cast matches %x, which takes an unsigned int, while HRESULT is a signed long.
    LogPrintf(&MainLog, "%s FAILED: %x\n", call, static_cast<unsigned>(hr));
}
