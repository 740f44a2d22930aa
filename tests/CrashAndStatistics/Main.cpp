// The test program doubles as the player and the module whose crash the crash tests watch: "--crash-child" (and its
// variants) installs the crash handling (the player's, or the module's through its entry) and fails on purpose, and
// the restart it makes ("/SHOWEXCEPTION") leaves a marker file and ends.
#include "CrashChild.h"

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv)
{
    const struct {
        const char* childSwitch;
        WallpaperFailure failure;
    } wallpaperFailures[] = {
            {kWallpaperCrashChildSwitch, WallpaperFailure::AccessViolation},
            {kMainOverflowCrashChildSwitch, WallpaperFailure::MainThreadOverflow},
            {kWorkerOverflowCrashChildSwitch, WallpaperFailure::WorkerOverflow},
            {kWorkerExceptionCrashChildSwitch, WallpaperFailure::WorkerException},
            {kMainLoopExceptionCrashChildSwitch, WallpaperFailure::MainLoopException},
            {kAbortCrashChildSwitch, WallpaperFailure::Abort},
            {kHeapLockedCrashChildSwitch, WallpaperFailure::HeapLockedFault},
            {kLoaderLockedCrashChildSwitch, WallpaperFailure::LoaderLockedFault},
            {kLoaderHeldElsewhereCrashChildSwitch, WallpaperFailure::LoaderHeldElsewhereFault},
    };
    // Named once by the test program, before any child starts: each inherits it.
    NameRestartMarker();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "/SHOWEXCEPTION") == 0) return RecordRestart();
        if (std::strcmp(argv[i], kCrashChildSwitch) == 0) return RunCrashChild();
        for (const auto& wallpaper : wallpaperFailures)
            if (std::strcmp(argv[i], wallpaper.childSwitch) == 0) return RunWallpaperCrashChild(wallpaper.failure);
        if (std::strcmp(argv[i], kTwiceCrashChildSwitch) == 0) return RunTwiceCrashChild();
        if (std::strcmp(argv[i], kModuleCrashChildSwitch) == 0) return RunModuleCrashChild();
        if (std::strcmp(argv[i], kStillCrashThreadChildSwitch) == 0) return RunStuckCrashThreadChild(false);
        if (std::strcmp(argv[i], kSpinningCrashThreadChildSwitch) == 0) return RunStuckCrashThreadChild(true);
        if (std::strcmp(argv[i], kSlowDumpWriterCrashChildSwitch) == 0) return RunSlowDumpWriterCrashChild();
        if (std::strcmp(argv[i], kLogCallCrashChildSwitch) == 0) return RunLogCallCrashChild();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
