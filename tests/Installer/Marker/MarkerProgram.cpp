// A program that only leaves a mark beside itself ("<its path>.ran") and ends with 0, or with the number its
// environment's VELMORA_MARKER_EXIT_CODE gives (a refusal of the program it stands in for): the Setup tests plant it
// where Setup might run a program, to see whether Setup ran it. The mark says how it ran: "elevated 1" (or 0) on its
// first line, whether its token had administrator rights, and its command line in UTF-8 on the second. It notes each
// run where Setup never deletes anything too ("C:\Marker runs.txt", a line with the path it ran from): Setup removes
// the folders it runs a copy from, marks and all.
#include <windows.h>

#include <cwchar>

// The path it ran from as a line of the note.
static bool NoteRun(const wchar_t* path, DWORD length)
{
    char line[MAX_PATH * 4 + 2] = {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, path, int(length), line, MAX_PATH * 4, nullptr, nullptr);
    line[size] = '\n';
    HANDLE note = CreateFileW(L"C:\\Marker runs.txt", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (note == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(note, line, DWORD(size + 1), &written, nullptr);
    CloseHandle(note);
    return true;
}

int main()
{
    wchar_t path[MAX_PATH + 8] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    if (!NoteRun(path, length)) return 1;
    lstrcatW(path, L".ran");
    HANDLE mark = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (mark == INVALID_HANDLE_VALUE) return 1;

    TOKEN_ELEVATION elevation = {};
    HANDLE token = nullptr;
    DWORD size = 0;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size);
        CloseHandle(token);
    }
    char text[4096] = "elevated 0\r\n";
    if (elevation.TokenIsElevated) text[9] = '1';
    const int head = lstrlenA(text);
    const int line = WideCharToMultiByte(
            CP_UTF8, 0, GetCommandLineW(), -1, text + head, int(sizeof(text)) - head, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(mark, text, DWORD(head + (line > 0 ? line - 1 : 0)), &written, nullptr);
    CloseHandle(mark);
    wchar_t code[16] = {};
    const DWORD digits = GetEnvironmentVariableW(L"VELMORA_MARKER_EXIT_CODE", code, 16);
    return digits > 0 && digits < 16 ? int(wcstol(code, nullptr, 10)) : 0;
}
