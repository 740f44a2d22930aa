// Loading and binding of the optional BASS library.
#include "Sound/BassLibrary.h"

std::string BassLibrary::ProgramFolder()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length < MAX_PATH ? length : 0);
    const size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

namespace {
template <class T> void Bind(HMODULE module, const char* name, T& function)
{
    function = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
} // namespace

bool BassLibrary::Load(const std::string& folder)
{
    std::string base = folder.empty() ? ProgramFolder() : folder;
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    // A full path: the search order never gets to pick some other bass.dll.
    hModule = LoadLibraryExA((base + "bass.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!hModule) return false;
    Bind(hModule, "BASS_Init", Init);
    Bind(hModule, "BASS_Free", Free);
    Bind(hModule, "BASS_SetConfig", SetConfig);
    Bind(hModule, "BASS_GetConfig", GetConfig);
    Bind(hModule, "BASS_GetVersion", GetVersion);
    Bind(hModule, "BASS_StreamCreateFile", StreamCreateFile);
    Bind(hModule, "BASS_StreamFree", StreamFree);
    Bind(hModule, "BASS_ChannelPlay", ChannelPlay);
    Bind(hModule, "BASS_ChannelStop", ChannelStop);
    Bind(hModule, "BASS_ErrorGetCode", ErrorGetCode);
    Bind(hModule, "BASS_ChannelIsActive", ChannelIsActive);
    Bind(hModule, "BASS_ChannelFlags", ChannelFlags);
    Bind(hModule, "BASS_PluginLoad", PluginLoad);
    Bind(hModule, "BASS_ChannelGetPosition", ChannelGetPosition);
    Bind(hModule, "BASS_ChannelBytes2Seconds", ChannelBytes2Seconds);
    Bind(hModule, "BASS_ChannelGetLength", ChannelGetLength);
    return Init && Free && SetConfig && GetConfig && GetVersion && StreamCreateFile && StreamFree && ChannelPlay
            && ChannelStop && ChannelIsActive && ChannelFlags && ChannelGetPosition && ChannelBytes2Seconds
            && ChannelGetLength;
}

void BassLibrary::Unload()
{
    if (hModule) FreeLibrary(hModule);
    *this = BassLibrary();
}
