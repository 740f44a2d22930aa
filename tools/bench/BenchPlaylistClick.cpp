// The playlist dialog's answer to a click, from outside as a user meets it: starts the screensaver module's settings
// ("/c"), clicks "Edit Playlist..." and times from the click until the playlist dialog first answers a message, then
// closes both. Prints "answered_ms N" and "items N" (the rows the dialog shows); exits 0 when it measured, 1 when the
// module, its settings or its playlist dialog did not come within the bound (nothing measured). Given a list file, it
// then imports it ("Add...", the name typed into the open-file dialog, OK) and asks the dialog every half second until
// the list's rows show: "import_longest_answer_ms N" (the slowest answer meanwhile) and "import_rows_ms N" (from OK
// to the rows).
//
//   BenchPlaylistClick.exe MODULE.scr [BOUND_SECONDS [LIST_FILE]]
#include "Resources/ModuleResources.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
    DWORD process;
    int childId;
    HWND found;
};

// A top-level window of the process that holds a control of that id (the settings or the playlist dialog).
HWND FindDialogWith(DWORD process, int childId)
{
    Search search {process, childId, nullptr};
    EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                Search& s = *reinterpret_cast<Search*>(param);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner != s.process || !GetDlgItem(window, s.childId)) return TRUE;
                s.found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The open-file dialog's file name box (cmb13, or edt1 in the old style).
const int kFileNameIds[] = {0x47C, 0x480};

// Imports the list through "Add..." and times the dialog's answers until its rows grow; false when nothing came.
bool TimeImport(DWORD process, HWND playlist, const char* list, DWORD bound)
{
    const HWND rows = GetDlgItem(playlist, IDC_PLAYLIST);
    const LRESULT before = SendMessageA(rows, LVM_GETITEMCOUNT, 0, 0);
    PostMessageA(GetDlgItem(playlist, IDC_PLAYLIST_ADD), BM_CLICK, 0, 0);
    HWND open = nullptr, name = nullptr;
    for (const DWORD start = GetTickCount(); !name && GetTickCount() - start < bound; Sleep(10))
        for (const int id : kFileNameIds)
            if (!name && (open = FindDialogWith(process, id)) != nullptr) name = GetDlgItem(open, id);
    if (!name) return false;
    DWORD_PTR result = 0;
    // Filled once the dialog has set itself up (it answers).
    SendMessageTimeoutA(open, WM_NULL, 0, 0, SMTO_NORMAL, bound, &result);
    SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(list));
    const DWORD ok = GetTickCount();
    PostMessageA(open, WM_COMMAND, IDOK, 0);
    DWORD longest = 0;
    for (;;) {
        const DWORD asked = GetTickCount();
        const bool answered = SendMessageTimeoutA(playlist, WM_NULL, 0, 0, SMTO_NORMAL, bound, &result) != 0;
        const DWORD now = GetTickCount();
        if (now - asked > longest) longest = now - asked;
        if (!answered || now - ok > bound) return false;
        if (SendMessageA(rows, LVM_GETITEMCOUNT, 0, 0) > before) {
            printf("import_longest_answer_ms %lu\nimport_rows_ms %lu\n", longest, now - ok);
            return true;
        }
        Sleep(500);
    }
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: BenchPlaylistClick MODULE.scr [BOUND_SECONDS]\n");
        return 2;
    }
    const DWORD bound = (argc > 2 ? DWORD(atoi(argv[2])) : 120) * 1000;
    std::string command = "\"" + std::string(argv[1]) + "\" /c";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        fprintf(stderr, "the module did not start (error %lu)\n", GetLastError());
        return 1;
    }
    int status = 1;
    HWND settings = nullptr, playlist = nullptr;
    const DWORD start = GetTickCount();
    // The settings dialog, idle: it answers a message.
    while (!settings && GetTickCount() - start < bound) {
        settings = FindDialogWith(process.dwProcessId, IDC_EDIT_PLAYLIST);
        if (!settings) Sleep(10);
    }
    DWORD_PTR result = 0;
    if (settings && SendMessageTimeoutA(settings, WM_NULL, 0, 0, SMTO_NORMAL, bound, &result)) {
        LARGE_INTEGER click, answered;
        QueryPerformanceCounter(&click);
        // Posted: the click opens a modal dialog, which a sent click would wait for.
        PostMessageA(GetDlgItem(settings, IDC_EDIT_PLAYLIST), BM_CLICK, 0, 0);
        while (!playlist && GetTickCount() - start < bound) {
            playlist = FindDialogWith(process.dwProcessId, IDC_PLAYLIST);
            if (!playlist) Sleep(1);
        }
        // The window is made before its set-up runs: it answers once the set-up has ended and its thread waits for
        // messages again.
        if (playlist && SendMessageTimeoutA(playlist, WM_NULL, 0, 0, SMTO_NORMAL, bound, &result)) {
            QueryPerformanceCounter(&answered);
            printf("answered_ms %.0f\n", Milliseconds(click, answered));
            printf("items %ld\n", long(SendMessageA(GetDlgItem(playlist, IDC_PLAYLIST), LVM_GETITEMCOUNT, 0, 0)));
            status = 0;
            if (argc > 3 && !TimeImport(process.dwProcessId, playlist, argv[3], bound)) {
                fprintf(stderr, "the imported list's rows did not come within %lu s\n", bound / 1000);
                status = 1;
            }
        } else {
            fprintf(stderr, "the playlist dialog did not answer within %lu s\n", bound / 1000);
        }
    } else {
        fprintf(stderr, "the settings dialog did not come within %lu s\n", bound / 1000);
    }
    if (playlist) PostMessageA(playlist, WM_COMMAND, IDCANCEL, 0);
    if (settings) PostMessageA(settings, WM_COMMAND, IDCANCEL, 0);
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    fflush(stdout);
    return status;
}
