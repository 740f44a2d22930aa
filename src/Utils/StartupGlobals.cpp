// The core services' process-wide objects (StartupGlobals.h).
#include "Utils/StartupGlobals.h"

// A priority runs before every initialiser without one, in any file.
CStartupGlobals g_StartupGlobals __attribute__((init_priority(kStartupOrderCore)));

CLogFile& MainLog = g_StartupGlobals.MainLogObject;

CStartupGlobals::~CStartupGlobals()
{
    MainLogObject.Close();
}
