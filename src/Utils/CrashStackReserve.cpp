#include "Utils/CrashStackReserve.h"

#include <windows.h>

namespace {

// Enough for the exception dispatch and a filter that only hands the crash to the crash thread.
constexpr ULONG kCrashStackBytes = 64 * 1024;

} // namespace

bool ReserveStackForCrashHandling()
{
    ULONG bytes = kCrashStackBytes;
    return SetThreadStackGuarantee(&bytes) != FALSE;
}
