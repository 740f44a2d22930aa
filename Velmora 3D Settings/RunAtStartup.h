#pragma once
// The "Run at Windows startup" value: the command that starts the animated
// wallpaper at log-on, under HKEY_CURRENT_USER's Run key.
#include <windows.h>

#include <string>

// The install folder: "AppPath", else the "_is1" entry's install location,
// else the folder where the player is found (without its last backslash).
std::string StartupInstallFolder(const std::string& strAppName);

// "\"<folder>\Velmora 3D Screensaver.exe\" /w"; empty for an empty folder.
std::string ExpectedRunCommand(const std::string& strFolder);

// The stored command, empty when there is none.
std::string ReadRunAtStartup();
// False when the value could not be written.
bool WriteRunAtStartup(const std::string& strCommand);
