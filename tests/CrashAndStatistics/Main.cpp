// The test program doubles as the player whose crash the crash tests watch:
// "--crash-child" (and its variants) installs the crash handling and fails on purpose, and the
// restart it makes ("/SHOWEXCEPTION") leaves a marker file and ends.
#include "CrashChild.h"

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "/SHOWEXCEPTION") == 0) return RecordRestart();
        if (std::strcmp(argv[i], kCrashChildSwitch) == 0) return RunCrashChild();
        if (std::strcmp(argv[i], kWallpaperCrashChildSwitch) == 0)
            return RunWallpaperCrashChild(WallpaperFailure::AccessViolation);
        if (std::strcmp(argv[i], kMainOverflowCrashChildSwitch) == 0)
            return RunWallpaperCrashChild(WallpaperFailure::MainThreadOverflow);
        if (std::strcmp(argv[i], kWorkerOverflowCrashChildSwitch) == 0)
            return RunWallpaperCrashChild(WallpaperFailure::WorkerOverflow);
        if (std::strcmp(argv[i], kTwiceCrashChildSwitch) == 0) return RunTwiceCrashChild();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
