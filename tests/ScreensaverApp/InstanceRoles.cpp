/*
 * Plays one side of a single-instance handover in a child process, and starts such children.
 * StartInstanceRole writes the command line that RunInstanceRole reads back as role, mode and
 * application name. A taker ends at once with its result, while a holder sets the ready event and
 * then polls for a newer instance. The ready event is only opened here, so a parent that waits for
 * it must create it before starting the holder.
 */
#include "InstanceRoles.h"

#include "D3DApplication/ScreensaverAppInclude/SingleInstance.h"
#include "ScreensaverTestHelpers.h"
#include "Utils/ProgramFolder.h"

#include <cstring>

std::string HolderReadyEventName(const std::string& appName)
{
    return appName + " holder ready";
}

int RunInstanceRole(int argc, char** argv)
{
    if (argc < 4) return 100;
    const bool wallpaper = std::strcmp(argv[2], "wallpaper") == 0;
    const std::string appName = argv[3];
    HANDLE mutex = nullptr;
    HANDLE event = nullptr;
    const bool acquired = AcquireSingleInstance(wallpaper, appName, mutex, event);
    if (std::strcmp(argv[1], "--instance-taker") == 0) return acquired ? kRoleAcquired : kRoleRefused;

    if (!acquired) return kRoleRefused;
    if (HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, HolderReadyEventName(appName).c_str())) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    // The idle passes of a running player, each checking its event.
    for (int pass = 0; pass < 1000; ++pass) {
        // 1000 passes of 20 ms: a holder nobody signals gives up after about 20 s.
        if (IsInstanceEventSignalled(event)) return kRoleAcquired;
        Sleep(20);
    }
    return kRoleTimedOut;
}

HANDLE StartInstanceRole(const char* role, bool wallpaper, const std::string& appName)
{
    std::string commandLine = "\"" + ProgramFolder() + "ScreensaverAppTests.exe\" " + role + " "
            + (wallpaper ? "wallpaper" : "screensaver") + " \"" + appName + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return nullptr;
    // Only the process handle goes out, and the caller has to close it.
    CloseHandle(process.hThread);
    return process.hProcess;
}
