// The player started with "/w" as a user meets it, against the fake shell with
// composition on: it settles in the layer behind the icons, obeys the menu's
// commands, gives way to a newer wallpaper and leaves the desktop as it was.
#include "FakeShell.h"
#include "TestSupport.h"
#include "Utils/SystemUtils.h"
#include "Utils/ProgramFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

const char kMakerKey[] = "Software\\Quorlin";
const char kSettingsKey[] = "Software\\Quorlin\\Velmora 3D Screensaver";
const char kAppDefaultsKey[] = "Software\\Wine\\AppDefaults\\Velmora 3D Screensaver.exe";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Waits for a condition that another process brings about; false after the time-out.
bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds = 120000)
{
    // Counted by the clock, not by the tries: a check that itself takes long on a loaded machine keeps the bound.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        if (condition()) return true;
        Sleep(20);
    }
    return condition();
}

class PlayerWallpaper : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = MakeTestFolder("player-wallpaper");
        hadLogsRoot = SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", savedLogsRoot, true));
        ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", folder, true));
        // The desktop window manager reports composition for a program that Wine presents as Windows 10.
        ASSERT_EQ(S_OK, WriteRegistryString(HKEY_CURRENT_USER, kAppDefaultsKey, "Version", "win10", false));
        hadRunValue = SUCCEEDED(
                ReadRegistryString(HKEY_CURRENT_USER, kRunKey, "QuorlinAnimatedWallpaper", savedRunValue, true));
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kSettingsKey);
    }
    void TearDown() override
    {
        for (HANDLE& process : processes) {
            if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 99);
            CloseHandle(process);
        }
        RegDeleteTreeA(HKEY_CURRENT_USER, kAppDefaultsKey);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kSettingsKey);
        DeleteRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", true);
        if (hadLogsRoot) WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", savedLogsRoot, true);
    }

    HANDLE Start(const std::string& arguments)
    {
        const std::string player = ProgramFolder() + "..\\Velmora 3D\\Velmora 3D Screensaver.exe";
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(player.c_str())) << player;
        std::string commandLine = "\"" + player + "\" " + arguments;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        if (!CreateProcessA(
                    nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &info))
            return nullptr;
        CloseHandle(info.hThread);
        processes.push_back(info.hProcess);
        return info.hProcess;
    }

    std::string Log() const
    {
        std::ifstream file(folder + "\\Velmora.log");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The player's window inside the host, once it is there.
    static HWND PlayerWindowIn(HWND host)
    {
        return host ? FindWindowExA(host, nullptr, "Direct3D Window", nullptr) : nullptr;
    }

    std::string folder;
    std::string savedLogsRoot, savedRunValue;
    bool hadLogsRoot = false, hadRunValue = false;
    std::vector<HANDLE> processes;
};

} // namespace

TEST_F(PlayerWallpaper, SettlesBehindTheIconsObeysTheMenuAndGivesWayToANewerOne)
{
    CFakeShell::Options options;
    options.screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    CFakeShell shell(options);

    HANDLE first = Start("/w");
    ASSERT_NE(nullptr, first);
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        window = PlayerWindowIn(shell.HostLayer());
        return window != nullptr || WaitForSingleObject(first, 0) == WAIT_OBJECT_0;
    }));
    ASSERT_NE(nullptr, window) << "the player found no host:\n" << Log();
    // The first frame drawn into the host logs the video memory in use.
    ASSERT_TRUE(WaitUntil([&] { return Log().find("Total video memory used") != std::string::npos; })) << Log();

    // Sounds in the wallpaper: toggled and saved.
    std::string before;
    ReadRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "SoundsInWallpaper", before, true);
    PostMessageA(window, WM_COMMAND, 1008, 0);
    std::string after;
    EXPECT_TRUE(WaitUntil([&] {
        return SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "SoundsInWallpaper", after, true))
                && after != before;
    })) << Log();
    PostMessageA(window, WM_COMMAND, 1008, 0);
    EXPECT_TRUE(WaitUntil([&] {
        std::string again;
        return SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "SoundsInWallpaper", again, true))
                && again != after;
    }));

    // Stop hides the wallpaper, start shows it again.
    PostMessageA(window, WM_COMMAND, 1003, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); })) << Log();
    PostMessageA(window, WM_COMMAND, 1002, 0);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(window) != FALSE; })) << Log();
    EXPECT_NE(std::string::npos, Log().find("Start wallpaper: composition Enabled"));

    // A newer wallpaper takes over: the first one ends by itself.
    HANDLE second = Start("/w");
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(0, WaitForExitCode(first, 120000)) << Log();
    HWND secondWindow = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        secondWindow = PlayerWindowIn(shell.HostLayer());
        return (secondWindow != nullptr && secondWindow != window) || WaitForSingleObject(second, 0) == WAIT_OBJECT_0;
    }));
    ASSERT_NE(nullptr, secondWindow) << Log();

    const int messagesBeforeExit = shell.LayerMessages();
    PostMessageA(secondWindow, WM_COMMAND, 1001, 0);
    EXPECT_EQ(0, WaitForExitCode(second, 120000)) << Log();
    EXPECT_GT(shell.LayerMessages(), messagesBeforeExit) << "the desktop layers are rebuilt at the end";
    EXPECT_EQ(nullptr, PlayerWindowIn(shell.HostLayer()));

    // Nothing of the user's was changed: the run-at-startup value is as it was.
    std::string runValue;
    const bool hasRunValue
            = SUCCEEDED(ReadRegistryString(HKEY_CURRENT_USER, kRunKey, "QuorlinAnimatedWallpaper", runValue, true));
    EXPECT_EQ(hadRunValue, hasRunValue);
    if (hadRunValue) {
        EXPECT_EQ(savedRunValue, runValue);
    }
}
