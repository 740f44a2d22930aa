// When a screensaver run began, for input that came before its window could
// hear it: the tick (GetTickCount's count) of the process's creation, or of its
// parent's when that is the screensaver module (".scr"), which Windows starts
// and which starts the player and waits.
#pragma once

#include <windows.h>

#include <string>

// The tick a creation time was at, given the system time and tick now.
DWORD TickOfTime(const FILETIME& when, const FILETIME& now, DWORD tickNow);

// True for the module's program name (".scr", in any case).
bool IsScreensaverModuleName(const std::string& exeFile);

// The run's start as a tick: the module's creation when the parent process is the module and began first, else
// this process's own.
DWORD RunStartTick();
