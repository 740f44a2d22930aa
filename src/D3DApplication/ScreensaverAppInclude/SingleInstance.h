// The single-instance rule of the player: one screensaver run and one wallpaper
// at a time, each kept by a named mutex and a named event of its run mode.
#pragma once

#include <windows.h>

#include <string>

struct InstanceObjectNames {
    std::string mutex;
    std::string event;
};

InstanceObjectNames GetInstanceObjectNames(bool wallpaperMode, const std::string& appName);

// How long a new wallpaper waits for the running one to end.
constexpr DWORD kWallpaperTakeOverMs = 10000;

// Takes the mode's mutex (owned) and creates its event. A second screensaver
// run gets false at once (the mutex handle is still returned). A second
// wallpaper signals the first through the event every 100 ms until the first
// has ended and its mutex is this process's; it then goes on and gets true.
// A first wallpaper that has not ended within the bound (hung) gets the second
// false.
bool AcquireSingleInstance(bool wallpaperMode, const std::string& appName, HANDLE& mutex, HANDLE& event,
        DWORD takeOverMs = kWallpaperTakeOverMs);

// True when a newer instance has asked this one to end (zero time-out wait).
bool IsInstanceEventSignalled(HANDLE event);
