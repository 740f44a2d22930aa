#include "Utils/StartupGlobals.h"

// Priority 200 runs before every initialiser without a priority, in any file.
CStartupGlobals g_StartupGlobals __attribute__((init_priority(200)));

CLogFile& MainLog = g_StartupGlobals.MainLogObject;
CExternLog& ExternLog = g_StartupGlobals.ExternLogObject;
