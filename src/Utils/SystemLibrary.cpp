#include "Utils/SystemLibrary.h"

#include "Utils/WideText.h"

#include <string>

namespace {

std::string SystemFolderPath(const char* fileName)
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string();
    std::string path = Utf8FromWide(std::wstring(folder, length));
    if (path.back() != '\\') path += '\\';
    return path + fileName;
}

} // namespace

HMODULE LoadLibraryWithSearch(const char* path, DWORD searchFlags)
{
    return LoadLibraryWithSearch(WideFromUtf8(path ? path : ""), searchFlags);
}

HMODULE LoadLibraryWithSearch(const std::wstring& path, DWORD searchFlags)
{
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, searchFlags);
    // Windows 7 without its search-path update rejects the flags: the full path is the best left there.
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER) module = LoadLibraryW(path.c_str());
    return module;
}

HMODULE LoadSystemLibrary(const char* fileName)
{
    const std::string path = SystemFolderPath(fileName);
    if (path.empty()) return nullptr;
    // The library's own imports must come from the system folder too, not from the program's.
    return LoadLibraryWithSearch(path.c_str(), LOAD_LIBRARY_SEARCH_SYSTEM32);
}

bool IsSystemLibraryPresent(const char* fileName)
{
    const std::string path = SystemFolderPath(fileName);
    return !path.empty() && GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}
