// The core services' process-wide objects (StartupGlobals.h).
#include "Utils/StartupGlobals.h"

// A priority runs before every initialiser without one, in any file.
CStartupGlobals g_StartupGlobals __attribute__((init_priority(kStartupOrderCore)));

CLogFile& MainLog = g_StartupGlobals.MainLogObject;
CExternLog& ExternLog = g_StartupGlobals.ExternLogObject;

static_assert(alignof(CLogFile) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the main log's place is aligned for it");

CStartupGlobals::~CStartupGlobals()
{
    MainLogObject.Close();
}
