#include "Utils/ProgramFolder.h"

#include "Utils/AnsiText.h"
#include "Utils/SafeFileName.h"
#include "Utils/WideText.h"

#include <windows.h>

namespace {

std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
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

// For the calls with no wide form: the exact ANSI name, else the short one when that has an ANSI form; never a
// best-fit spelling, which would name another file.
std::string AnsiName(const std::wstring& path)
{
    const std::string exact = ExactAnsi(path);
    return exact.empty() ? ExactAnsi(ShortPath(path)) : exact;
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
    return AnsiName(ProgramPathW());
}

std::string ProgramFolder()
{
    return AnsiName(ProgramFolderW());
}

std::string PathInFolder(const std::wstring& folder, const std::string& name)
{
    if (name.empty() || IsFullPath(name)) return name;
    if (folder.empty()) return std::string();
    const std::string narrow = AnsiName(folder);
    return narrow.empty() ? std::string() : narrow + name;
}

std::wstring PathInFolderW(const std::wstring& folder, const std::string& name)
{
    if (name.empty() || IsFullPath(name)) return WideFromUtf8(name);
    if (folder.empty()) return std::wstring();
    return folder + WideFromUtf8(name);
}

std::string ProgramFolderPath(const std::string& name)
{
    return PathInFolder(ProgramFolderW(), name);
}

std::wstring ProgramFolderPathW(const std::string& name)
{
    return PathInFolderW(ProgramFolderW(), name);
}
