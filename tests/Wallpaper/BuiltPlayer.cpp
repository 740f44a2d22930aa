// The built player's tests' fixture, shared waits, counts and power events.
#include "BuiltPlayer.h"

#include "ScreensaverTestHelpers.h"
#include "WholeFile.h"
#include "Utils/ProductIdentity.h"
#include "Utils/ProgramFolder.h"
#include "Utils/StartupGlobals.h"
#include "Utils/SystemUtils.h"

bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds)
{
    // Counted by the clock, not by the tries: a check that itself takes long on a loaded machine keeps the bound.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        if (condition()) return true;
        Sleep(20);
    }
    return condition();
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

void SendPowerEventToTopLevelWindows(DWORD processId, WPARAM event)
{
    struct Walk {
        DWORD processId;
        WPARAM event;
    } walk = {processId, event};
    EnumWindows(
            [](HWND hWnd, LPARAM param) -> BOOL {
                const auto* pWalk = reinterpret_cast<const Walk*>(param);
                DWORD owner = 0;
                GetWindowThreadProcessId(hWnd, &owner);
                DWORD_PTR answer = 0;
                if (owner == pWalk->processId)
                    SendMessageTimeoutA(hWnd, WM_POWERBROADCAST, pWalk->event, 0, SMTO_ABORTIFHUNG, 10000, &answer);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&walk));
}

void BuiltPlayerTest::SetUp()
{
    folder = MakeTestFolder("player-wallpaper");
    hadLogsRoot = SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", savedLogsRoot, true));
    UseLogFolder(folder);
    // The desktop window manager reports composition for a program that Wine presents as Windows 10.
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_CURRENT_USER, kAppDefaultsKey, "Version", "win10", false));
    hadRunValue = SUCCEEDED(
            ReadRegistryString(HKEY_CURRENT_USER, kRunKey, "QuorlinAnimatedWallpaper", savedRunValue, true));
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kSettingsKey);
    // What these runs check is the desktop, the pauses and the sound, never the drawing: at the lowest graphics
    // quality a frame costs the software rasterizer a fraction of the highest's, which the machine's autodetection
    // picks here, and a wallpaper draws for as long as it runs.
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "GraphicsQuality", "2: 0", true));
}

void BuiltPlayerTest::TearDown()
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

void BuiltPlayerTest::UseLogFolder(const std::string& path)
{
    folder = path;
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", folder, true));
}

HANDLE BuiltPlayerTest::Start(const std::string& arguments)
{
    const std::string player = ProgramFolder() + "..\\Velmora 3D\\Velmora 3D Screensaver.exe";
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(player.c_str())) << player;
    std::string commandLine = "\"" + player + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &info))
        return nullptr;
    CloseHandle(info.hThread);
    processes.push_back(info.hProcess);
    return info.hProcess;
}

std::string BuiltPlayerTest::Log() const
{
    return TestSupport::ReadTextFile(folder + "\\Velmora.log");
}

void BuiltPlayerTest::SwitchWallpaperSoundOn()
{
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "SoundsInWallpaper", "2: 1", true));
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "MusicInWallpaper", "2: 1", true));
}

CFakeShell::Options BuiltPlayerTest::FullScreenShell()
{
    CFakeShell::Options options;
    options.screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return options;
}

HWND BuiltPlayerTest::PlayerWindowIn(HWND host)
{
    return host ? FindWindowExA(host, nullptr, "Direct3D Window", nullptr) : nullptr;
}
