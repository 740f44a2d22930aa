// A program run to its end within a bound, as the tests start the built player: its exit code, or what went wrong.
#pragma once

#include <windows.h>

#include <string>

constexpr int kRunNotStarted = -4;
constexpr int kRunPastItsBound = -1;

// Runs the command line in the folder and waits for it; a run still going at the bound is ended (and waited for up to
// 10 s) and gives kRunPastItsBound.
int RunWithinBound(std::string commandLine, const std::string& folder, DWORD boundMs);
