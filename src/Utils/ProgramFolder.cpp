#include "Utils/ProgramFolder.h"

#include <windows.h>

namespace {

std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// Only an exact ANSI form: a best-fit spelling ("\uFF3C" as '\\', "\u0141" as 'L') would name another folder, from which
// plug-ins, DbgHelp and the log-on command would then be taken.
std::string AnsiText(const std::wstring& wide)
{
    if (wide.empty()) return std::string();
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lossy);
    if (size <= 1 || lossy) return std::string();
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, &narrow[0], size, nullptr, nullptr);
    narrow.resize(static_cast<size_t>(size - 1));
    // Whatever the system's tables do with the flag: the name must come back as it was.
    const int back = MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
    std::wstring again(static_cast<size_t>(back > 0 ? back : 0), L'\0');
    if (back > 0) MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), &again[0], back);
    return again == wide ? narrow : std::string();
}

// A name that does not lean on the current folder or drive: a drive and a colon, or a leading slash.
bool IsFullPath(const std::string& name)
{
    return (name.size() >= 2 && name[1] == ':') || (!name.empty() && (name[0] == '\\' || name[0] == '/'));
}

std::wstring WideText(const std::string& narrow)
{
    if (narrow.empty()) return std::wstring();
    const int size = MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), &wide[0], size);
    return wide;
}

// The folder's short form, which the file system gives in plain characters where it makes short names.
std::wstring ShortPath(const std::wstring& path)
{
    const DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (size == 0) return std::wstring();
    std::wstring shortPath(size, L'\0');
    const DWORD length = GetShortPathNameW(path.c_str(), &shortPath[0], size);
    if (length == 0 || length >= size) return std::wstring();
    shortPath.resize(length);
    return shortPath;
}

} // namespace

std::wstring ProgramPathW()
{
    // A growing buffer: a fixed MAX_PATH one cuts a longer path short.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) return std::wstring();
        path.resize(path.size() * 2);
    }
}

std::wstring ProgramFolderW()
{
    return FolderOf(ProgramPathW());
}

std::string ProgramPath()
{
    return AnsiText(ProgramPathW());
}

std::string ProgramFolder()
{
    return AnsiText(ProgramFolderW());
}

std::string PathInFolder(const std::wstring& folder, const std::string& name)
{
    if (name.empty() || IsFullPath(name)) return name;
    if (folder.empty()) return std::string();
    std::string narrow = AnsiText(folder);
    if (narrow.empty()) narrow = AnsiText(ShortPath(folder));
    return narrow.empty() ? std::string() : narrow + name;
}

std::wstring PathInFolderW(const std::wstring& folder, const std::string& name)
{
    if (name.empty() || IsFullPath(name)) return WideText(name);
    if (folder.empty()) return std::wstring();
    return folder + WideText(name);
}

std::string ProgramFolderPath(const std::string& name)
{
    return PathInFolder(ProgramFolderW(), name);
}

std::wstring ProgramFolderPathW(const std::string& name)
{
    return PathInFolderW(ProgramFolderW(), name);
}
