// The module's crash handling.
#include "ModuleCrash.h"

#include "ModuleNames.h"

#include "Utils/CrashFilters.h"
#include "Utils/Log.h"
#include "Utils/MainLogPlacement.h"
#include "Utils/ProductIdentity.h"
#include "Utils/ProcessErrorCallback.h"
#include "Utils/WideText.h"

#include <windows.h>

#include <cstdio>

namespace {

// The process error callback, after the filter's dump and its line. The log is written out only now: a module that
// never failed leaves no file, and a preview started every time the control panel opens empties none.
[[noreturn]] void EndAfterCrash()
{
    const std::string path = ModuleLogFilePath();
    if (std::FILE* file = path.empty() ? nullptr : _wfopen(WideFromUtf8(path).c_str(), L"w")) {
        const std::string text = MainLog.GetText();
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    // Nothing of the failed process runs on: no destructors, no exit handlers.
    TerminateProcess(GetCurrentProcess(), 1);
    for (;;) Sleep(INFINITE);
}

} // namespace

void InstallModuleCrashHandling()
{
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    InstallCrashFilter();
    SetProcessErrorCallback(&EndAfterCrash);
}

std::string ModuleLogFilePath()
{
    return MainLogFilePathFromRegistry(HKEY_LOCAL_MACHINE, kMakerKey, kModuleLogName);
}
