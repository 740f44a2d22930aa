#pragma once

#include <string>

// The switch that makes this program a player that crashes.
extern const char kCrashChildSwitch[];
// The application name the crash child reports under (its own settings key).
extern const char kCrashChildAppName[];

int RunCrashChild();
// What a restarted copy does: writes the marker file and ends.
int RecordRestart();
std::string RestartMarkerPath();
