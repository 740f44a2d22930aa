#pragma once
// Where the module finds the player program and the install folder.
#include "Utils/InstallPathLookup.h"

#include <string>
#include <vector>

// The path up to and including its last backslash; empty without one.
std::string GetPathFolder(const std::string& strPath);

// The full path of the first existing candidate for the file: the module's
// own folder, "AppPath" (or, without it, the installer editions' install
// locations), then the application's folder under Program Files. Empty when
// none exists. The current folder is no candidate here: what names a file by
// this (the log-on start's command) must not follow where a run happened to be.
std::string FindInstalledFile(const char* szFileName);

// Where a screensaver run looks for the player, in order: the places above,
// then the current folder. A run judges the first that holds it
// (PlayerFolderCheck.h) before it starts anything.
std::vector<InstallCandidate> PlayerCandidates();

