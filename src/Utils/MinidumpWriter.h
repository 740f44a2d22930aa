// The minidump writer: DbgHelp's dump writer made ready beside the start, the dump's folder found then in wide form
// (any user's profile path has one), and the dump written at the crash into a name of its own without allocating or
// converting anything. The hand-off (CrashHandOff.h) runs it on the crash thread.
#pragma once

#include <windows.h>

#include <string>

// Why a crash left no dump, for its log line: a log read without a dump says what held the writer up.
struct NoDump {
    enum Reason {
        None,            // the dump was written
        NoWriter,        // no DbgHelp, or one without a dump writer
        SetUpUnfinished, // the writer's set-up did not end within its bound
        SetUpKeepsLoaderLock,
        LoaderLockKept,
        LoaderLockHolderInHeap,
        NoFile,
        WriterFailed,
    };
    Reason reason = None;
    DWORD detail = 0; // the thread that held the lock, or the system's error
    explicit operator bool() const { return reason != None; }
};

// How long the crash thread waits for the dump writer's set-up once it holds what the set-up may have waited for
// (a crash right at the start): about 0.15 s here, seconds on a loaded machine; past it no dump is written.
constexpr DWORD kDumpWriterSetUpMs = 10000;

// Finds the dump's folder and loads the dump writer; at start, never at the crash (the loader's lock may be held for
// good then). Logs why a crash will write no dump.
void SetUpMinidumpWriter();
// Writes the dump of the failure on that thread into the temporary folder. Allocates nothing of its own: the failing
// thread may have left the heap in any state.
NoDump WriteMinidumpFile(DWORD threadId, EXCEPTION_POINTERS* pExceptionInfo);
// The dump this process wrote, a name of its own in the temporary folder ("minidump-PROCESS-TIME.dmp"), UTF-8 in a
// fixed buffer (the crash's log line reads it without allocating); empty when none was written.
const char* WrittenMinidumpPath();
// True for a path of that form in this user's temporary folder: the only dump a reporter attaches.
bool IsMinidumpPath(const std::string& path);
// For the crash's log line.
std::string NoDumpText(const NoDump& why);
