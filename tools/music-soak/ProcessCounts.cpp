// Prints, every few seconds, the threads and handles of a running Windows program found by its file
// name, until it ends: the music soak run's view of the player from outside (same Wine prefix).
//   ProcessCounts.exe "Velmora 3D Screensaver.exe" [seconds between samples]
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

DWORD FindProcess(const char* name, DWORD* pThreads)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    DWORD id = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (_stricmp(entry.szExeFile, name) == 0) {
            id = entry.th32ProcessID;
            *pThreads = entry.cntThreads;
            break;
        }
    }
    CloseHandle(snapshot);
    return id;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: ProcessCounts.exe PROGRAM.exe [seconds]\n");
        return 2;
    }
    const DWORD period = argc > 2 ? static_cast<DWORD>(std::atoi(argv[2])) * 1000 : 10000;
    const DWORD start = GetTickCount();
    bool seen = false;
    for (;;) {
        DWORD threads = 0;
        const DWORD id = FindProcess(argv[1], &threads);
        if (!id) {
            if (seen) return 0;
            Sleep(500);
            continue;
        }
        seen = true;
        DWORD handles = 0;
        const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
        if (process) {
            GetProcessHandleCount(process, &handles);
            CloseHandle(process);
        }
        std::printf("%lu s: threads %lu handles %lu\n", static_cast<unsigned long>((GetTickCount() - start) / 1000),
                static_cast<unsigned long>(threads), static_cast<unsigned long>(handles));
        std::fflush(stdout);
        Sleep(period);
    }
}
