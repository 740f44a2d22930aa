// A program run to its end within a bound, as the tests start the built player: its exit code, or what went wrong.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

constexpr int kRunNotStarted = -4;
constexpr int kRunPastItsBound = -1;

// Runs the command line in the folder and waits for it; a run still going at the bound is ended (and waited for up to
// 10 s) and gives kRunPastItsBound.
int RunWithinBound(std::string commandLine, const std::string& folder, DWORD boundMs);

// For a run that goes on until it is told to end: once `seen` holds (looked at every quarter second), or at the latest
// once the bound passed, `askToEnd` is called every quarter second until the run ends; a run that has not ended a
// minute later is ended as above. A run that ends by itself first gives its exit code all the same.
int RunUntilSeenThenEnd(std::string commandLine, const std::string& folder, DWORD boundMs,
        const std::function<bool()>& seen, const std::function<void(DWORD processId)>& askToEnd);
