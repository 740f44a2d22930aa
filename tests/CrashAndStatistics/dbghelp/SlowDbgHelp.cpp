// A stand-in for a redistributable DBGHELP.DLL beside the program whose start-up takes its time: its DllMain holds
// the loader's lock (it runs under it) for as long as the environment's VELMORA_SLOW_DBGHELP_MS says, after it set the
// named event "VelmoraSlowDbgHelpLoading-PROCESS" (its process's id) for the crash child that waits to fail. Its dump
// writer writes only what the crash tests read: the header and the exception stream naming the failure, in no time.
#include <windows.h>
#include <dbghelp.h>

#include <cstdlib>

// Exported under DbgHelp's names by SlowDbgHelp.def (the headers declare those names as imports).
extern "C" {

DWORD WINAPI StandInSymGetOptions()
{
    return 0;
}

DWORD WINAPI StandInSymSetOptions(DWORD options)
{
    return options;
}

BOOL WINAPI StandInSymInitialize(HANDLE, PCSTR, BOOL)
{
    return TRUE;
}

BOOL WINAPI StandInMiniDumpWriteDump(HANDLE, DWORD, HANDLE file, MINIDUMP_TYPE,
        PMINIDUMP_EXCEPTION_INFORMATION exception, PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION)
{
    if (!exception || !exception->ExceptionPointers || !exception->ExceptionPointers->ExceptionRecord) return FALSE;
    struct {
        MINIDUMP_HEADER header;
        MINIDUMP_DIRECTORY directory;
        MINIDUMP_EXCEPTION_STREAM stream;
    } dump = {};
    dump.header.Signature = 0x504D444D; // "MDMP"
    dump.header.Version = MINIDUMP_VERSION;
    dump.header.NumberOfStreams = 1;
    dump.header.StreamDirectoryRva = offsetof(decltype(dump), directory);
    dump.directory.StreamType = ExceptionStream;
    dump.directory.Location.DataSize = sizeof(dump.stream);
    dump.directory.Location.Rva = offsetof(decltype(dump), stream);
    dump.stream.ThreadId = exception->ThreadId;
    dump.stream.ExceptionRecord.ExceptionCode = exception->ExceptionPointers->ExceptionRecord->ExceptionCode;
    DWORD written = 0;
    return WriteFile(file, &dump, sizeof(dump), &written, nullptr) && written == sizeof(dump);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*)
{
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    // The name by hand: no library call that might take a lock of its own under the loader's.
    char name[64] = "VelmoraSlowDbgHelpLoading-";
    char digits[16];
    int count = 0;
    for (DWORD id = GetCurrentProcessId(); count == 0 || id; id /= 10) digits[count++] = char('0' + id % 10);
    char* at = name + sizeof("VelmoraSlowDbgHelpLoading-") - 1;
    while (count) *at++ = digits[--count];
    *at = '\0';
    if (const HANDLE loading = OpenEventA(EVENT_MODIFY_STATE, FALSE, name)) {
        SetEvent(loading);
        CloseHandle(loading);
    }
    char value[16] = {};
    const DWORD length = GetEnvironmentVariableA("VELMORA_SLOW_DBGHELP_MS", value, sizeof(value));
    if (length > 0 && length < sizeof(value)) Sleep(DWORD(std::strtoul(value, nullptr, 10)));
    return TRUE;
}

} // extern "C"
