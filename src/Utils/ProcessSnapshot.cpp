// The process list; see ProcessSnapshot.h.
#include "Utils/ProcessSnapshot.h"

#include "Utils/WideText.h"

#include <tlhelp32.h>

std::vector<ProcessListEntry> ListProcesses()
{
    std::vector<ProcessListEntry> processes;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return processes;
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the size is set first, and the list would come back empty.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        processes.push_back({entry.th32ProcessID, entry.th32ParentProcessID, Utf8FromWide(entry.szExeFile)});
    CloseHandle(snapshot);
    return processes;
}

// The result points into the caller's vector, so it is good only while that vector lives
// unchanged. With entries 8 (parent 4) and 4 (parent 0), asking for 8 gives entry 4.
const ProcessListEntry* FindParentEntry(const std::vector<ProcessListEntry>& processes, DWORD processId)
{
    for (const ProcessListEntry& entry : processes) {
        if (entry.Id != processId) continue;
        // Id 0 is the system's idle process, nobody's parent.
        if (entry.ParentId == 0) return nullptr;
        for (const ProcessListEntry& parent : processes)
            if (parent.Id == entry.ParentId) return &parent;
        // A parent that ended before the snapshot has no entry in it.
        return nullptr;
    }
    return nullptr;
}
