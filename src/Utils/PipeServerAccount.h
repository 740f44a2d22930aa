// Who serves a log pipe. A collector is taken only when its server runs as SYSTEM or an administrator: creating a pipe
// of a free name needs no privilege, so a user's program that made the collector's name first would otherwise receive
// every user's log.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Empty when the process at the pipe's other end runs as SYSTEM or an administrator; else why not, in words for the
// log ("its server (process 1234) runs as a user's account, not as SYSTEM or an administrator").
std::string WhyPipeServerUntrusted(HANDLE pipe);

// The account judgement for the server's process (and the pipe, whose owner tells when the process can't be read):
// empty when trusted, else why not. The tests stand in for an account Wine can't make (Wine runs every program as an
// administrator); an empty one puts the system's judgement back.
using PipeServerJudge = std::function<std::string(DWORD serverProcessId, HANDLE pipe)>;
void SetPipeServerJudge(PipeServerJudge judge);
