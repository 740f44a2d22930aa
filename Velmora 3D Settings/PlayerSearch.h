#pragma once
// Where the module finds the player program and the install folder.
#include <string>

// The path up to and including its last backslash; empty without one.
std::string GetPathFolder(const std::string& strPath);

// The full path of the first existing candidate for the file: the module's
// own folder, "AppPath" (or, without it, the installer editions' install
// locations), then the application's folder under Program Files. Empty when
// none exists.
std::string FindInstalledFile(const char* szFileName);

// The folder the player runs in: "AppPath", else the "_is1" entry's install
// location, else the folder where the player was found.
std::string PlayerWorkingFolder(const std::string& strPlayerPath);
