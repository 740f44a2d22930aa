// Small processes for the single-instance tests, run by this test program
// itself: "--instance-holder MODE APP" takes the run mode's instance objects,
// tells the parent it is ready and runs until a newer instance signals it;
// "--instance-taker MODE APP" tries to take them and reports by exit code.
// MODE is "screensaver" or "wallpaper".
#pragma once

#include <windows.h>

#include <string>

// Exit codes of the roles.
constexpr int kRoleAcquired = 0; // taker: took over; holder: ended on the newer instance's signal
constexpr int kRoleRefused = 1;  // taker: another instance runs
constexpr int kRoleTimedOut = 2; // holder: nobody asked it to end

int RunInstanceRole(int argc, char** argv);

// The event a holder sets once it owns the instance objects.
std::string HolderReadyEventName(const std::string& appName);

// Starts this program in a role; the handle of the process, null on failure.
HANDLE StartInstanceRole(const char* role, bool wallpaper, const std::string& appName);
