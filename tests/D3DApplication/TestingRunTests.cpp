// The testing run, in a child process as the player would run it: fixed-step
// frames, numbered JPEG screenshots, the clean-up and an end by itself.
#include "FrameworkTestApp.h"
#include "TestingRunApp.h"
#include "Utils/ProgramFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <d3dx9.h>

#include <string>

namespace {

// The exit code keeps its start value when the child could not be started, so a check for 0 fails
// then too.
struct ChildRun {
    DWORD exitCode = 0xFFFFFFFFu;
    std::string folder;
    std::string log;
    std::string frames;
};

// Empties the folder of an earlier run's results. An old screenshot would be noted by the child in
// its first frame, and an old "frames.txt" could pass for the new one. That the folder may already
// exist is no error, so the result of creating it is not looked at.
std::string MakeCleanFolder(const std::string& name)
{
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    const std::string folder = std::string(current) + "\\" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* file : {"Velmora01.jpg", "Velmora02.jpg", "Velmora03.jpg", "frames.txt", "testing-run.log"})
        DeleteFileA((folder + "\\" + file).c_str());
    return folder;
}

ChildRun RunChild(const std::string& folderName, const std::string& testingSwitch)
{
    ChildRun run;
    run.folder = MakeCleanFolder(folderName);
    // The program starts itself again, with the switch that selects the small application. The
    // quotes keep a path with spaces in one piece, as no separate program name is given to
    // CreateProcessA.
    std::string commandLine = "\"" + ProgramPath() + "\" " + kTestingRunAppSwitch + " " + testingSwitch;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(
                nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, run.folder.c_str(), &startup, &process))
        return run;
    // A child that hangs is ended after 60 seconds with code 99, so the test fails instead of
    // waiting forever.
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Both written in text mode.
    run.log = TestSupport::ReadTextFile(run.folder + "\\testing-run.log");
    run.frames = TestSupport::ReadTextFile(run.folder + "\\frames.txt");
    return run;
}

::testing::AssertionResult IsJpegOfScreenSize(const std::string& path)
{
    // Compares with the primary screen's size as this process sees it, since the child's
    // screenshots are expected to cover the whole screen.
    D3DXIMAGE_INFO info = {};
    if (FAILED(D3DXGetImageInfoFromFileA(path.c_str(), &info)))
        return ::testing::AssertionFailure() << path << " is missing or unreadable";
    if (info.ImageFileFormat != D3DXIFF_JPG) return ::testing::AssertionFailure() << path << " is not a JPEG";
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    if (static_cast<int>(info.Width) != width || static_cast<int>(info.Height) != height)
        return ::testing::AssertionFailure() << path << " is " << info.Width << " x " << info.Height;
    return ::testing::AssertionSuccess();
}

TEST(TestingRun, WritesItsNumberedFramesAndEndsByItself)
{
    // Three shots, the first after 1 second and the others 1 second apart, at 25 frames a second:
    // 3 x 25 = 75 frames. Shots 01 and 02 are seen from frames 26 and 51 on; shot 03 follows the
    // last frame, so no later frame can note it and only the file itself is checked. At frame 25
    // the clock stands at 25 x 0.04 = 1.000.
    const ChildRun run = RunChild("testing-run-3-1-1", "/TESTINGMODE=3,1,1");
    ASSERT_EQ(run.exitCode, 0u) << run.log;
    for (const char* shot : {"Velmora01.jpg", "Velmora02.jpg", "Velmora03.jpg"})
        EXPECT_TRUE(IsJpegOfScreenSize(run.folder + "\\" + shot));

    // 25 frames before each shot; each file exists from the frame after its shot on.
    EXPECT_EQ(run.frames, "frames 75\nafter-shot 26\nafter-shot 51\ntime-at-25 1.000\n");

    // The fixed-step clock also fixes the date in the log.
    EXPECT_NE(run.log.find("Local date/time: 01.08.2022 01 01:35:25\n"), std::string::npos) << run.log;
    // Looks for each text anywhere in the log; their order is not checked here.
    for (const char* line : {"Multimedia timer resolution: ", "Monitor 0 found. l: 0 r: ", "Using device: HAL",
                 "Available texture memory: ", "Release m_pd3dDevice\n", "Release m_pD3D\n", "FinalCleanup\n"})
        EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
}

TEST(TestingRun, StartAndIntervalSecondsGiveTheFrameCounts)
{
    // Two shots, the first after 4 seconds and the second 3 seconds later: 4 x 25 + 3 x 25 = 175
    // frames. Only shot 01 has a frame after it, number 101.
    const ChildRun run = RunChild("testing-run-2-4-3", "/TESTINGMODE=2,4,3");
    ASSERT_EQ(run.exitCode, 0u) << run.log;
    // 100 frames, shot 01, 75 frames, shot 02, then the clean-up.
    EXPECT_EQ(run.frames, "frames 175\nafter-shot 101\ntime-at-25 1.000\n");
    EXPECT_TRUE(IsJpegOfScreenSize(run.folder + "\\Velmora02.jpg"));
    // The run stops at the number of shots asked for; a third file would mean one too many.
    EXPECT_EQ(GetFileAttributesA((run.folder + "\\Velmora03.jpg").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(TestingRun, NoShotsOnlyCleansUp)
{
    // With no shots the 5 second values do not matter: Render is not called once, so the time
    // keeps its start value of -1, yet the clean-up still writes "frames.txt" and the exit code is
    // 0.
    const ChildRun run = RunChild("testing-run-0-5-5", "/TESTINGMODE=0,5,5");
    ASSERT_EQ(run.exitCode, 0u) << run.log;
    EXPECT_EQ(run.frames, "frames 0\ntime-at-25 -1.000\n");
    EXPECT_NE(run.log.find("FinalCleanup\n"), std::string::npos);
}

} // namespace
