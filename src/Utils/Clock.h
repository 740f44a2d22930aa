#pragma once

#include <cstdint>

#include <windows.h>

// Stand-ins for the operating system's time calls. In normal mode each calls
// the system; in testing mode they read the global testing clock, starting at
// local 2022-08-01 01:35:25, so that a run can be replayed frame for frame.
namespace Clock {
void GetLocalTime(SYSTEMTIME* pTime);
void GetSystemTime(SYSTEMTIME* pTime);
void GetSystemTimeAsFileTime(FILETIME* pTime);
int64_t Time64();
DWORD TimeGetTime();
bool QueryPerformanceCounter(LARGE_INTEGER* pCount);
bool QueryPerformanceFrequency(LARGE_INTEGER* pFrequency);
} // namespace Clock
