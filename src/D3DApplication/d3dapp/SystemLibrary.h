#pragma once

#include <windows.h>

// Loads a library of the operating system from the system folder only, never from the search path.
HMODULE LoadSystemLibrary(const char* fileName);
