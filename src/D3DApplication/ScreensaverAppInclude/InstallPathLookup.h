// Finding files of the installation when the player does not run from its own
// folder: an ordered list of candidate folders, the first that holds the file wins.
#pragma once

#include <string>
#include <vector>

struct InstallFolders {
    std::string moduleFolder;      // the program's folder, ending with '\'
    std::string appPath;           // settings value "AppPath"
    std::string uninstallLocation; // "InstallLocation" of "<app>_is1"
    std::string bundleLocation;    // "InstallLocation" of "<app> and Animated Wallpaper_is1"
    std::string programFiles;      // the program-files folder
    std::string currentFolder;
};

// The folders as the system and the registry give them now.
InstallFolders ReadInstallFolders(const std::string& appName);

// The full candidate paths of the file, in lookup order. "AppPath", when set,
// replaces the two uninstall entries.
std::vector<std::string> GetInstallPathCandidates(
        const InstallFolders& folders, const std::string& appName, const std::string& name);

// The first candidate that exists; empty when none does.
std::string FindFirstExistingPath(const std::vector<std::string>& candidates);
