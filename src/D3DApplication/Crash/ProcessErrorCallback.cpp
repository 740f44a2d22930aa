// The process-wide error callback's one pointer.
#include "D3DApplication/Crash/ProcessErrorCallback.h"

namespace {

ProcessErrorCallback g_pfnProcessErrorCallback = nullptr;

} // namespace

void SetProcessErrorCallback(ProcessErrorCallback callback)
{
    g_pfnProcessErrorCallback = callback;
}

ProcessErrorCallback GetProcessErrorCallback()
{
    return g_pfnProcessErrorCallback;
}
