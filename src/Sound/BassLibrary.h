// The optional BASS audio library, bound by name at run time from the
// program's own folder (never by bare name, so no other folder can supply it).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

struct BassLibrary {
    typedef BOOL(WINAPI* InitFn)(int, DWORD, DWORD, HWND, const GUID*);
    typedef BOOL(WINAPI* FreeFn)();
    typedef BOOL(WINAPI* SetConfigFn)(DWORD, DWORD);
    typedef DWORD(WINAPI* GetConfigFn)(DWORD);
    typedef DWORD(WINAPI* GetVersionFn)();
    typedef DWORD(WINAPI* StreamCreateFileFn)(BOOL, const void*, uint64_t, uint64_t, DWORD);
    typedef BOOL(WINAPI* StreamFreeFn)(DWORD);
    typedef BOOL(WINAPI* ChannelPlayFn)(DWORD, BOOL);
    typedef BOOL(WINAPI* ChannelStopFn)(DWORD);
    typedef int(WINAPI* ErrorGetCodeFn)();
    typedef DWORD(WINAPI* ChannelIsActiveFn)(DWORD);
    typedef DWORD(WINAPI* ChannelFlagsFn)(DWORD, DWORD, DWORD);
    typedef DWORD(WINAPI* PluginLoadFn)(const char*, DWORD);
    typedef uint64_t(WINAPI* ChannelGetPositionFn)(DWORD, DWORD);
    typedef double(WINAPI* ChannelBytes2SecondsFn)(DWORD, uint64_t);
    typedef uint64_t(WINAPI* ChannelGetLengthFn)(DWORD, DWORD);

    static constexpr DWORD kConfigGlobalStreamVolume = 5;
    static constexpr DWORD kSampleLoop = 4;
    static constexpr DWORD kActivePlaying = 1;
    static constexpr DWORD kPosByte = 0;
    // A file's name is given in UTF-16.
    static constexpr DWORD kUnicode = 0x80000000;

    HMODULE hModule = nullptr;
    InitFn Init = nullptr;
    FreeFn Free = nullptr;
    SetConfigFn SetConfig = nullptr;
    GetConfigFn GetConfig = nullptr;
    GetVersionFn GetVersion = nullptr;
    StreamCreateFileFn StreamCreateFile = nullptr;
    StreamFreeFn StreamFree = nullptr;
    ChannelPlayFn ChannelPlay = nullptr;
    ChannelStopFn ChannelStop = nullptr;
    ErrorGetCodeFn ErrorGetCode = nullptr;
    ChannelIsActiveFn ChannelIsActive = nullptr;
    ChannelFlagsFn ChannelFlags = nullptr;
    PluginLoadFn PluginLoad = nullptr;
    ChannelGetPositionFn ChannelGetPosition = nullptr;
    ChannelBytes2SecondsFn ChannelBytes2Seconds = nullptr;
    ChannelGetLengthFn ChannelGetLength = nullptr;

    // Loads "bass.dll" from the folder (the program's own when empty) and binds
    // the entry points; true when every required one was found.
    bool Load(const std::string& folder);
    // The same from a wide folder; an empty folder (the program's own not known) loads nothing.
    bool LoadFromFolder(std::wstring folder);
    void Unload();
    // The last error code, or 0 when the library has no way to tell.
    int LastError() const { return ErrorGetCode ? ErrorGetCode() : 0; }
};
