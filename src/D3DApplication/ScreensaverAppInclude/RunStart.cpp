// When a screensaver run began: the process's creation, or its parent module's.
#include "D3DApplication/ScreensaverAppInclude/RunStart.h"

#include "Utils/WideText.h"

#include <tlhelp32.h>

namespace {

ULONGLONG AsNumber(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

bool CreationTime(HANDLE process, FILETIME& created)
{
    FILETIME exited, kernel, user;
    return GetProcessTimes(process, &created, &exited, &kernel, &user) != FALSE;
}

// The parent process's id and program name, from a snapshot of the processes; false when not listed.
bool FindParent(DWORD& parentId, std::string& parentName)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    const DWORD self = GetCurrentProcessId();
    parentId = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !parentId; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == self) parentId = entry.th32ParentProcessID;
    bool found = false;
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more && parentId && !found;
            more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID != parentId) continue;
        parentName = Utf8FromWide(entry.szExeFile);
        found = true;
    }
    CloseHandle(snapshot);
    return found;
}

} // namespace

DWORD TickOfTime(const FILETIME& when, const FILETIME& now, DWORD tickNow)
{
    const ULONGLONG then = AsNumber(when), current = AsNumber(now);
    const ULONGLONG agoMs = current > then ? (current - then) / 10000 : 0;
    return tickNow - static_cast<DWORD>(agoMs);
}

bool IsScreensaverModuleName(const std::string& exeFile)
{
    return exeFile.size() > 4 && lstrcmpiA(exeFile.c_str() + exeFile.size() - 4, ".scr") == 0;
}

DWORD RunStartTick()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const DWORD tickNow = GetTickCount();
    FILETIME start = now;
    if (!CreationTime(GetCurrentProcess(), start)) return tickNow;

    DWORD parentId = 0;
    std::string parentName;
    if (FindParent(parentId, parentName) && IsScreensaverModuleName(parentName)) {
        // A parent that began after this process is another that took a reused id.
        const HANDLE parent = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parentId);
        FILETIME parentStart;
        if (parent && CreationTime(parent, parentStart) && CompareFileTime(&parentStart, &start) <= 0)
            start = parentStart;
        if (parent) CloseHandle(parent);
    }
    return TickOfTime(start, now, tickNow);
}
