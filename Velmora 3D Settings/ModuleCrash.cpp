// The module's crash handling.
#include "ModuleCrash.h"

#include "ModuleNames.h"

#include "Utils/CrashFilters.h"
#include "Utils/Log.h"
#include "Utils/MainLogPlacement.h"
#include "Utils/OwnLogFile.h"
#include "Utils/ProductIdentity.h"
#include "Utils/ProcessErrorCallback.h"

#include <windows.h>


namespace {

// The process error callback, after the filter's dump and its line. The settings dialog's log is open: its last lines
// go out within the writer's bound. Another mode's log is written out only now: a module that never failed leaves no
// file, and a preview started every time the control panel opens empties none.
[[noreturn]] void EndAfterCrash()
{
    if (MainLog.IsFileOpen()) {
        MainLog.FlushOrNoteUnfinished(kLogDrainBoundMs);
    } else if (const std::string path = ModuleLogFilePath(); !path.empty()) {
        // Opened as the log's own file, as every log name is: a link planted at the name is never written through.
        const OwnLogFile log = OpenOwnLogFile(path);
        if (log.handle != INVALID_HANDLE_VALUE) {
            const std::string text = MainLog.GetText();
            DWORD written = 0;
            WriteFile(log.handle, text.data(), DWORD(text.size()), &written, nullptr);
            CloseHandle(log.handle);
        }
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
