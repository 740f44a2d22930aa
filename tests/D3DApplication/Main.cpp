// The test program doubles as the small application that the testing-run tests start as a child process.
// (The test harness leaves windows unmanaged under Xvfb, where hiding a managed window waits for a window manager.)
#include "TestingRunApp.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], kTestingRunAppSwitch) == 0) return RunTestingRunApp(GetCommandLineA());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
