// When a screensaver run began: the process's creation, or its parent module's.
#include "D3DApplication/ScreensaverAppInclude/RunStart.h"

#include "Utils/ProcessSnapshot.h"

namespace {

// Joins the two halves into one count of 100-nanosecond units, which can be subtracted.
ULONGLONG AsNumber(const FILETIME& time)
{
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

bool CreationTime(HANDLE process, FILETIME& created)
{
    FILETIME exited, kernel, user;
    return GetProcessTimes(process, &created, &exited, &kernel, &user) != FALSE;
}

} // namespace

// 10000 units make a millisecond: a time 25,000,000 units before now is 2500 ms ago, so tick 10000
// gives 7500. A time later than now counts as 0 ms ago. The unsigned subtraction wraps just as the
// tick count does.
DWORD TickOfTime(const FILETIME& when, const FILETIME& now, DWORD tickNow)
{
    const ULONGLONG then = AsNumber(when), current = AsNumber(now);
    const ULONGLONG agoMs = current > then ? (current - then) / 10000 : 0;
    return tickNow - static_cast<DWORD>(agoMs);
}

// The name must be longer than the ending, so ".scr" alone does not count.
bool IsScreensaverModuleName(const std::string& exeFile)
{
    return exeFile.size() > 4 && lstrcmpiA(exeFile.c_str() + exeFile.size() - 4, ".scr") == 0;
}

DWORD RunStartTick()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Read right after the system time, so that both stand for the same moment in the conversion
    // below.
    const DWORD tickNow = GetTickCount();
    FILETIME start = now;
    if (!CreationTime(GetCurrentProcess(), start)) return tickNow;

    const std::vector<ProcessListEntry> processes = ListProcesses();
    const ProcessListEntry* parentEntry = FindParentEntry(processes, GetCurrentProcessId());
    if (parentEntry && IsScreensaverModuleName(parentEntry->ExeFile)) {
        // A parent that began after this process is another that took a reused id.
        const HANDLE parent = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parentEntry->Id);
        // If the parent can't be opened or its times can't be read, this process's own creation
        // stays the start.
        FILETIME parentStart;
        if (parent && CreationTime(parent, parentStart) && CompareFileTime(&parentStart, &start) <= 0)
            start = parentStart;
        if (parent) CloseHandle(parent);
    }
    return TickOfTime(start, now, tickNow);
}
