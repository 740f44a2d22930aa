// Small helpers of the screensaver application's tests: registry keys of a
// test application, folders and processes.
#pragma once

#include <windows.h>

#include <string>

// Deletes the settings key of a test application name, before and after a test.
void DeleteSettingsKey(const std::string& appName);
// Writes one REG_SZ value under the settings key of the application name.
void WriteSettingText(const std::string& appName, const char* name, const char* text);
std::string ReadSettingText(const std::string& appName, const char* name);

// A fresh empty folder for one test.
std::string MakeTestFolder(const char* name);

// The exit code once the process has ended, or -1 after the time-out.
int WaitForExitCode(HANDLE process, DWORD milliseconds);
