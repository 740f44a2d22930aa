#pragma once

// The pure decisions of the crash handling: the day a report was sent, whether
// a leftover minidump belongs to the crash being reported, and whether the
// shell started the process.

#include "Utils/ProcessSnapshot.h"

#include <windows.h>

#include <string>
#include <vector>

// Today's local date as "ddMMyy", the form "LastErrorReportTime" holds.
std::string TodayReportDate();

// A dump belongs to the crash being reported when it was written shortly
// before this process started (the crashed run starts the reporter right
// after writing it); an older one is a leftover of another crash.
bool IsDumpOfThisCrash(const std::string& path);
bool IsDumpOfThisCrash(const FILETIME& dumpWritten, const FILETIME& processStarted);

// Walks a process snapshot in order: true when the process's parent is the
// last "explorer.exe" listed before it, or the first one listed after it.
bool IsParentExplorer(const std::vector<ProcessListEntry>& processes, DWORD currentProcessId);
