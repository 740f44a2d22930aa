// What the tests of the built player share: a fixture that starts it from a log folder of its own and puts the
// settings back, waits for what the player's process brings about, its log's lines counted, and the power events
// as Windows sends them.
#pragma once

#include "FakeShell.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The message the player's tray icon sends its window (the shell's callback; the mouse's message as its lParam).
constexpr UINT kTrayCallbackMessage = 0x07E8;

// Waits for a condition that another process brings about; false after the time-out.
bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds = 120000);

// How often a part occurs in a text.
size_t CountOf(const std::string& text, const std::string& part);

// A power event as Windows tells it: to each top-level window of the process, never to a child.
void SendPowerEventToTopLevelWindows(DWORD processId, WPARAM event);

// The built player started from a fresh folder that holds its log, with desktop composition on (a wallpaper settles
// in the shell's layer), at the lowest graphics quality, and the settings and the run-at-startup value as they were
// once the case ends; the processes it started are ended.
class BuiltPlayerTest : public ::testing::Test {
protected:
    static constexpr const char* kSettingsKey = "Software\\Quorlin\\Velmora 3D Screensaver";
    static constexpr const char* kAppDefaultsKey = "Software\\Wine\\AppDefaults\\Velmora 3D Screensaver.exe";

    void SetUp() override;
    void TearDown() override;

    // The player with those arguments, its working folder the log's; null when it did not start.
    HANDLE Start(const std::string& arguments);
    std::string Log() const;
    // The log's folder from now on (a case of several runs gives each its own).
    void UseLogFolder(const std::string& path);

    // Sounds and music play in the wallpaper, as a user who wants them has it.
    static void SwitchWallpaperSoundOn();
    static CFakeShell::Options FullScreenShell();
    // The player's window inside the host, once it is there.
    static HWND PlayerWindowIn(HWND host);

    std::string folder;
    std::string savedLogsRoot, savedRunValue;
    bool hadLogsRoot = false, hadRunValue = false;
    std::vector<HANDLE> processes;
};
