/*
 * Keeps one instance per run mode by a named mutex, with a named event through which a newer
 * wallpaper asks the running one to end. Wallpaper names are fixed, while screensaver names follow
 * the application.
 */
#include "D3DApplication/ScreensaverAppInclude/SingleInstance.h"

InstanceObjectNames GetInstanceObjectNames(bool wallpaperMode, const std::string& appName)
{
    if (wallpaperMode) return {"Quorlin Animated Wallpaper mutex", "Quorlin Animated Wallpaper event"};
    return {appName + " mutex", appName + " event"};
}

bool AcquireSingleInstance(bool wallpaperMode, const std::string& appName, HANDLE& mutex, HANDLE& event,
        DWORD takeOverMs)
{
    const InstanceObjectNames names = GetInstanceObjectNames(wallpaperMode, appName);
    mutex = CreateMutexA(nullptr, TRUE, names.mutex.c_str());
    // Read straight after CreateMutexA, before another call can change it. An existing mutex is
    // not owned on creation, hence the wait below.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (!wallpaperMode) return false;
        // The old wallpaper ends on its next idle pass after the event; its mutex
        // then comes to this process (released or abandoned).
        HANDLE oldEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, names.event.c_str());
        const DWORD start = GetTickCount();
        bool taken = false;
        do {
            if (oldEvent) SetEvent(oldEvent);
            taken = WaitForSingleObject(mutex, 100) != WAIT_TIMEOUT;
        } while (!taken && GetTickCount() - start < takeOverMs);
        if (oldEvent) CloseHandle(oldEvent);
        if (!taken) return false;
    }
    event = CreateEventA(nullptr, FALSE, FALSE, names.event.c_str());
    return true;
}

bool IsInstanceEventSignalled(HANDLE event)
{
    // The event resets itself, so a true answer uses up the signal.
    return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}
