// The one walk of the system's process list (a Toolhelp snapshot), for the questions a run asks about the process that
// started it: the shell at log-on, the screensaver module.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct ProcessListEntry {
    DWORD Id;
    DWORD ParentId;
    std::string ExeFile;
};

// The processes as a snapshot lists them, in its order; empty when none could be listed.
std::vector<ProcessListEntry> ListProcesses();

// The entry of the listed process's parent; null when the process, or a parent of that id, is not listed.
const ProcessListEntry* FindParentEntry(const std::vector<ProcessListEntry>& processes, DWORD processId);
