#pragma once

#include <windows.h>

#include <string>

// The switches that make this program a player that crashes: plainly, in a
// wallpaper run that changed the (registry-held) test desktop (by an access
// violation, a stack overflow on the main thread or on a worker, an exception
// on a worker or out of the main loop, abort(), a fault inside the process
// heap's lock or the loader's, or a fault while another thread holds the loader's lock for good), or a second time
// while the exit after the first crash runs; or a screensaver module
// that fails after its entry installed the module's crash handling.
extern const char kCrashChildSwitch[];
extern const char kWallpaperCrashChildSwitch[];
extern const char kMainOverflowCrashChildSwitch[];
extern const char kWorkerOverflowCrashChildSwitch[];
extern const char kWorkerExceptionCrashChildSwitch[];
extern const char kMainLoopExceptionCrashChildSwitch[];
extern const char kAbortCrashChildSwitch[];
extern const char kHeapLockedCrashChildSwitch[];
extern const char kLoaderLockedCrashChildSwitch[];
extern const char kLoaderHeldElsewhereCrashChildSwitch[];
extern const char kTwiceCrashChildSwitch[];
// The application name the crash child reports under (its own settings key).
extern const char kCrashChildAppName[];

int RunCrashChild();
enum class WallpaperFailure {
    AccessViolation,
    MainThreadOverflow,
    WorkerOverflow,
    WorkerException,
    MainLoopException,
    Abort,
    HeapLockedFault,
    LoaderLockedFault,
    LoaderHeldElsewhereFault,
};
int RunWallpaperCrashChild(WallpaperFailure failure);
// The main log's file of a wallpaper crash child: the temporary folder, named after the child's process id (UTF-8:
// the folder may have no ANSI form).
std::string CrashChildLogPath(DWORD processId);
extern const char kModuleCrashChildSwitch[];
// Runs the module's entry in its do-nothing mode (the command line's "/t", before the switch), then throws what
// nothing catches.
int RunModuleCrashChild();
int RunTwiceCrashChild();
// A player whose crash thread never gets done with the cleanup: it waits for what never comes, or spins for ever.
// The child shortens the hand-off's limit of that kind only, and leaves no dump (its temporary folder does not exist:
// Wine's dump writer would cost 20 s of CPU).
extern const char kStillCrashThreadChildSwitch[];
extern const char kSpinningCrashThreadChildSwitch[];
// How long the child's crash thread may stand still, or work, before the failing thread ends the process.
constexpr DWORD kShortenedHandOffLimitMs = 2000;
int RunStuckCrashThreadChild(bool spins);
// A player that fails while the dump writer's own set-up thread holds the loader's lock, inside the start-up of a slow
// DbgHelp: the test runs a copy of this program beside tests/CrashAndStatistics/dbghelp's stand-in, which sets the
// event kSlowDbgHelpLoadingEvent-PROCESS (the process id in decimal: children run side by side) as its start-up
// begins. No report follows: the process ends with the fault's code.
extern const char kSlowDumpWriterCrashChildSwitch[];
extern const char kSlowDbgHelpLoadingEvent[];
int RunSlowDumpWriterCrashChild();
// A player that faults inside a log call, the log's lock held: the crash thread's line must not wait for it for good.
// No dump (its temporary folder does not exist).
extern const char kLogCallCrashChildSwitch[];
int RunLogCallCrashChild();
// What the child returns when the stand-in DbgHelp never started.
constexpr int kCrashChildNotSetUp = 4;
// What a restarted copy does: adds a line to the marker file and ends. The line holds the command line as the player
// reads it (UTF-8), then, each after a tab, the files its report would send.
int RecordRestart();
// The marker file (UTF-8), named by the environment, which the test program sets for itself and every process it
// starts (NameRestartMarker), so that a child with a temporary folder of its own writes where the test reads.
std::string RestartMarkerPath();
void NameRestartMarker();
// The environment variable through which the test names a window of its own (decimal) as the owner of the
// wallpaper child's notification-area icon.
extern const char kTrayIconOwnerVariable[];
// Where the wallpaper child writes its notification-area icon's owner window, id and whether it was shown:
// "%llu %u %d".
std::string TrayIconRecordPath();
