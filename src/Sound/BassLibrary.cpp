// Loading and binding of the optional BASS library.
#include "Sound/BassLibrary.h"

#include "Utils/ProgramFolder.h"
#include "Utils/WideText.h"

namespace {
template <class T> void Bind(HMODULE module, const char* name, T& function)
{
    // An export that is not found leaves the pointer null, which is what the final check in
    // LoadFromFolder tests.
    function = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
} // namespace

bool BassLibrary::Load(const std::string& folder)
{
    // When the program's folder is unknown too, the empty name is refused by LoadFromFolder.
    return LoadFromFolder(folder.empty() ? ProgramFolderW() : WideFromUtf8(folder));
}

bool BassLibrary::LoadFromFolder(std::wstring folder)
{
    // Without a folder the bare name would go through the search order, which may find any bass.dll.
    if (folder.empty()) return false;
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    // With a full path, this flag makes the loader look for the DLL's own dependencies in the
    // DLL's folder instead of the program's.
    hModule = LoadLibraryExW((folder + L"bass.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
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
    // BASS_ErrorGetCode and BASS_PluginLoad are not required, so their pointers need a null check
    // before use even after success. On false the module stays loaded until Unload.
    return Init && Free && SetConfig && GetConfig && GetVersion && StreamCreateFile && StreamFree && ChannelPlay
            && ChannelStop && ChannelIsActive && ChannelFlags && ChannelGetPosition && ChannelBytes2Seconds
            && ChannelGetLength;
}

void BassLibrary::Unload()
{
    // The pointers lead into the module, so all of them are reset along with the handle once it is
    // freed. A second call then finds no handle and frees nothing.
    if (hModule) FreeLibrary(hModule);
    *this = BassLibrary();
}
