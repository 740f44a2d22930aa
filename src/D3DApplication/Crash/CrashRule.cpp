/*
 * Compares file times, process times and process ids to settle questions about a crash. The path
 * overload of IsDumpOfThisCrash gathers the two times and leaves the verdict to the FILETIME
 * overload; if either time cannot be read, the dump is not counted.
 */
#include "D3DApplication/Crash/CrashRule.h"

#include "Utils/WideText.h"

namespace {

// How long before the reporter's start a dump still counts as this crash's.
const ULONGLONG kDumpAgeLimit = 5ULL * 60 * 10000000; // 5 minutes in 100 ns

ULONGLONG Ticks(const FILETIME& time)
{
    return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

} // namespace

std::string TodayReportDate()
{
    char text[16] = {};
    if (!GetDateFormatA(LOCALE_USER_DEFAULT, 0, nullptr, "ddMMyy", text, sizeof(text))) return std::string();
    return text;
}

// The limit is added to the dump's time, since subtracting it from an unsigned start time could
// wrap. For a start at 12:00:00, a dump of 11:55:00 passes and one of 11:54:59 fails; one written
// after the start passes too.
bool IsDumpOfThisCrash(const FILETIME& dumpWritten, const FILETIME& processStarted)
{
    return Ticks(dumpWritten) + kDumpAgeLimit >= Ticks(processStarted);
}

bool IsDumpOfThisCrash(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &data)) return false;
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return false;
    return IsDumpOfThisCrash(data.ftLastWriteTime, created);
}

bool IsParentExplorer(const std::vector<ProcessListEntry>& processes, DWORD currentProcessId)
{
    bool parentKnown = false, explorerKnown = false;
    DWORD parentId = 0, explorerId = 0;
    for (const ProcessListEntry& entry : processes) {
        if (entry.Id == currentProcessId) {
            parentId = entry.ParentId;
            parentKnown = true;
            // With explorers 10 and 20 listed before this process, only 20 is compared.
            if (explorerKnown) return parentId == explorerId;
        }
        if (lstrcmpiA(entry.ExeFile.c_str(), "explorer.exe") == 0) {
            explorerId = entry.Id;
            explorerKnown = true;
            if (parentKnown) return entry.Id == parentId;
        }
    }
    return false;
}
