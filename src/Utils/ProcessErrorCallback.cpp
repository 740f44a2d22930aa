// The process-wide error callback's one pointer.
#include "Utils/ProcessErrorCallback.h"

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
