// Unix programs through Wine's own spawn, which ntdll exports for its tools.
#include "UnixCommand.h"

#include <windows.h>

namespace {

// Takes the arguments by value because the spawn wants writable char pointers. With wait set, a
// result of 0 is the program's exit code; otherwise it only means that the start succeeded.
bool SpawnUnix(std::vector<std::string> arguments, int wait)
{
    using Spawn = LONG(__cdecl*)(char* const*, int);
    const auto spawn = reinterpret_cast<Spawn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
    // Without the export, as on real Windows, nothing is run and the caller gets false.
    if (!spawn) return false;
    std::vector<char*> argv;
    // The pointers lead into the strings, so the vector must stay unchanged until the spawn
    // returns.
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    return spawn(argv.data(), wait) == 0;
}

} // namespace

bool RunUnix(std::vector<std::string> arguments)
{
    return SpawnUnix(std::move(arguments), 1);
}

bool StartUnix(std::vector<std::string> arguments)
{
    return SpawnUnix(std::move(arguments), 0);
}

std::string UnixPath(const std::wstring& path)
{
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    const auto toUnix = reinterpret_cast<ToUnix>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = toUnix ? toUnix(path.c_str()) : nullptr;
    const std::string unixPath = name ? name : "";
    // Wine allocates the name on the process heap and leaves freeing it to the caller, so it is
    // copied first.
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return unixPath;
}
