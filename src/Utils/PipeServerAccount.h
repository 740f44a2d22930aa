// Who serves a log pipe. A collector is taken only when its server runs as SYSTEM or an administrator: creating a pipe
// of a free name needs no privilege, so a user's program that made the collector's name first would otherwise receive
// every user's log.
#pragma once

#include <windows.h>

#include <string>

// Empty when the process at the pipe's other end runs as SYSTEM or an administrator; else why not, in words for the
// log ("its server (process 1234) runs as a user's account, not as SYSTEM or an administrator").
std::string WhyPipeServerUntrusted(HANDLE pipe);
