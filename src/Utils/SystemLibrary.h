#pragma once

#include <windows.h>

#include <string>

// Loads a library of the operating system from the system folder only, never
// from the search path; its own imports are resolved from there too.
HMODULE LoadSystemLibrary(const char* fileName);
// True when the system folder holds the library.
bool IsSystemLibraryPresent(const char* fileName);
// LoadLibraryExW with LOAD_LIBRARY_SEARCH_* flags, falling back to a plain load
// of the same full path where the system does not know the flags.
HMODULE LoadLibraryWithSearch(const char* path, DWORD searchFlags);
// The same by a wide path (a program folder whose name has no ANSI form).
HMODULE LoadLibraryWithSearch(const std::wstring& path, DWORD searchFlags);
