#pragma once
// The module's crash handling: the player's minidump filter, and the log kept in a file of the module's own in place
// of the player's report and restart.
#include <string>

// First thing in the process: every failure that ends the module (a fault, an exception nothing caught,
// std::terminate, abort()) leaves a minidump in the temporary folder and the log's lines in the module's log file,
// and the process ends with 1.
void InstallModuleCrashHandling();

// The module's log file, placed by the player's rule ("LogsRootDir", "DisableLogging"); empty when logging is off.
// The settings dialog writes it as it runs; in the other modes only a crash does.
std::string ModuleLogFilePath();
