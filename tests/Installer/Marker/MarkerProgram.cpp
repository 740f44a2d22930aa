// A program that only notes that it ran and ends with 0: the Setup tests plant it where Setup might run a program, to
// see whether Setup ran it. Its note goes where Setup never deletes anything ("C:\Marker runs.txt", a line with the
// path it ran from for each run), not beside itself: Setup removes the folders it runs programs from.
#include <windows.h>

int main()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    char line[MAX_PATH * 4 + 2] = {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, path, int(length), line, MAX_PATH * 4, nullptr, nullptr);
    line[size] = '\n';
    HANDLE note = CreateFileW(L"C:\\Marker runs.txt", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (note == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(note, line, DWORD(size + 1), &written, nullptr);
    CloseHandle(note);
    return 0;
}
