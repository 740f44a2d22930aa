// Unix programs through Wine's own spawn, which ntdll exports for its tools.
#include "UnixCommand.h"

#include <windows.h>

namespace {

bool SpawnUnix(std::vector<std::string> arguments, int wait)
{
    using Spawn = LONG(__cdecl*)(char* const*, int);
    const auto spawn = reinterpret_cast<Spawn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
    if (!spawn) return false;
    std::vector<char*> argv;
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
