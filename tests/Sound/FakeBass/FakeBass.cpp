// A stand-in for the BASS audio library with the entry points the music player
// binds, so the binding, the BASS track back end and the command queue can be
// tested. Built twice: complete, and (FAKEBASS_INCOMPLETE) without BASS_ChannelPlay.
// The FakeBass_ exports let a test read what was called, end a stream, hold a stream's making (a decoder whose
// set-up a busy machine slows) and hold its free (a release that a stalled read holds). Streams are made on the openings' threads: the record of calls has a lock.
#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>

namespace {
std::string g_Calls;
DWORD g_Volume = 10000;
DWORD g_NextHandle = 1;
DWORD g_Active = 0; // the handle that plays, 0 for none
uint64_t g_Position = 0;
int g_LastError = 0;
std::mutex g_Lock;
// A file stream whose name holds this waits until the test lets it go.
std::string g_Held;
const HANDLE g_LetGo = CreateEventA(nullptr, TRUE, TRUE, nullptr);
LONG g_Waiting = 0;
// Set, a stream's free waits until the test lets it go (a release that a stalled read holds).
const HANDLE g_FreesGo = CreateEventA(nullptr, TRUE, TRUE, nullptr);
LONG g_FreesWaiting = 0;

void Note(const std::string& call)
{
    const std::lock_guard<std::mutex> hold(g_Lock);
    g_Calls += call;
    g_Calls += ';';
}

std::string Utf8Name(const void* file)
{
    const wchar_t* wide = static_cast<const wchar_t*>(file);
    char utf8[2048] = {};
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof(utf8) - 1, nullptr, nullptr);
    return utf8;
}

bool IsHeld(const char* file)
{
    const std::lock_guard<std::mutex> hold(g_Lock);
    return !g_Held.empty() && std::string(file).find(g_Held) != std::string::npos;
}
} // namespace

#define FAKEBASS_EXPORT extern "C" __declspec(dllexport)

FAKEBASS_EXPORT BOOL WINAPI BASS_Init(int device, DWORD freq, DWORD, HWND, const GUID*)
{
    Note("Init " + std::to_string(device) + " " + std::to_string(freq));
    return TRUE;
}
FAKEBASS_EXPORT BOOL WINAPI BASS_Free()
{
    Note("Free");
    return TRUE;
}
FAKEBASS_EXPORT BOOL WINAPI BASS_SetConfig(DWORD option, DWORD value)
{
    Note("SetConfig " + std::to_string(option) + " " + std::to_string(value));
    if (option == 5) g_Volume = value;
    return TRUE;
}
FAKEBASS_EXPORT DWORD WINAPI BASS_GetConfig(DWORD option)
{
    return option == 5 ? g_Volume : 0;
}
FAKEBASS_EXPORT DWORD WINAPI BASS_GetVersion()
{
    return 0x02040000;
}
FAKEBASS_EXPORT DWORD WINAPI BASS_StreamCreateFile(BOOL mem, const void* file, uint64_t, uint64_t length, DWORD flags)
{
    // BASS_UNICODE: the name is UTF-16, noted in UTF-8.
    const std::string name = mem   ? std::string()
            : (flags & 0x80000000) ? Utf8Name(file)
                                   : static_cast<const char*>(file);
    if (!mem && name.find("missing") != std::string::npos) {
        g_LastError = 2;
        return 0;
    }
    if (!mem && IsHeld(name.c_str())) {
        InterlockedIncrement(&g_Waiting);
        WaitForSingleObject(g_LetGo, INFINITE);
        InterlockedDecrement(&g_Waiting);
    }
    Note(std::string("StreamCreateFile ") + (mem ? "memory " + std::to_string(length) : name));
    return g_NextHandle++;
}
FAKEBASS_EXPORT BOOL WINAPI BASS_StreamFree(DWORD handle)
{
    if (WaitForSingleObject(g_FreesGo, 0) != WAIT_OBJECT_0) {
        InterlockedIncrement(&g_FreesWaiting);
        WaitForSingleObject(g_FreesGo, INFINITE);
        InterlockedDecrement(&g_FreesWaiting);
    }
    Note("StreamFree " + std::to_string(handle));
    return TRUE;
}
#ifndef FAKEBASS_INCOMPLETE
FAKEBASS_EXPORT BOOL WINAPI BASS_ChannelPlay(DWORD handle, BOOL restart)
{
    Note("ChannelPlay " + std::to_string(handle) + " " + std::to_string(restart));
    g_Active = handle;
    g_Position = 0;
    return TRUE;
}
#endif
FAKEBASS_EXPORT BOOL WINAPI BASS_ChannelStop(DWORD handle)
{
    Note("ChannelStop " + std::to_string(handle));
    if (g_Active == handle) g_Active = 0;
    return TRUE;
}
FAKEBASS_EXPORT int WINAPI BASS_ErrorGetCode()
{
    return g_LastError;
}
FAKEBASS_EXPORT DWORD WINAPI BASS_ChannelIsActive(DWORD handle)
{
    return g_Active == handle ? 1 : 0;
}
FAKEBASS_EXPORT DWORD WINAPI BASS_ChannelFlags(DWORD handle, DWORD flags, DWORD mask)
{
    Note("ChannelFlags " + std::to_string(handle) + " " + std::to_string(flags) + " " + std::to_string(mask));
    return flags;
}
FAKEBASS_EXPORT DWORD WINAPI BASS_PluginLoad(const char* file, DWORD flags)
{
    g_LastError = 2;
    // BASS_UNICODE: the name is UTF-16, noted in the ANSI code page (a name without one is noted as unreadable).
    std::string name = file;
    if (flags & 0x80000000) {
        const wchar_t* wide = reinterpret_cast<const wchar_t*>(file);
        char ansi[1024] = {};
        BOOL lossy = FALSE;
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, ansi, sizeof(ansi) - 1, nullptr, &lossy);
        name = lossy ? "(unreadable)" : ansi;
    }
    Note("PluginLoad " + name);
    return 0;
}
FAKEBASS_EXPORT uint64_t WINAPI BASS_ChannelGetPosition(DWORD, DWORD)
{
    return g_Position;
}
FAKEBASS_EXPORT double WINAPI BASS_ChannelBytes2Seconds(DWORD, uint64_t bytes)
{
    return bytes / 176400.0;
}
FAKEBASS_EXPORT uint64_t WINAPI BASS_ChannelGetLength(DWORD, DWORD)
{
    return 10 * 176400; // every stream lasts ten seconds
}

// What was called since the last read, each call followed by ';'.
FAKEBASS_EXPORT const char* WINAPI FakeBass_TakeCalls()
{
    static std::string taken;
    const std::lock_guard<std::mutex> hold(g_Lock);
    taken = g_Calls;
    g_Calls.clear();
    return taken.c_str();
}
// The playing stream reaches the given byte position, or its end (a position of all ones).
FAKEBASS_EXPORT void WINAPI FakeBass_SetPosition(uint64_t position)
{
    if (position == ~uint64_t(0))
        g_Active = 0;
    else
        g_Position = position;
}
FAKEBASS_EXPORT DWORD WINAPI FakeBass_GetVolume()
{
    return g_Volume;
}
// Holds the making of every file stream whose name holds part until called with null (or an empty part).
FAKEBASS_EXPORT void WINAPI FakeBass_HoldStreams(const char* part)
{
    const std::lock_guard<std::mutex> hold(g_Lock);
    g_Held = part ? part : "";
    if (g_Held.empty())
        SetEvent(g_LetGo);
    else
        ResetEvent(g_LetGo);
}
// Holds every stream's free (TRUE) until called with FALSE; how many frees wait at the hold now.
FAKEBASS_EXPORT void WINAPI FakeBass_HoldFrees(BOOL held)
{
    if (held)
        ResetEvent(g_FreesGo);
    else
        SetEvent(g_FreesGo);
}
FAKEBASS_EXPORT LONG WINAPI FakeBass_FreesWaiting()
{
    return InterlockedCompareExchange(&g_FreesWaiting, 0, 0);
}
// How many stream makings wait at the hold now.
FAKEBASS_EXPORT LONG WINAPI FakeBass_Waiting()
{
    return InterlockedCompareExchange(&g_Waiting, 0, 0);
}
