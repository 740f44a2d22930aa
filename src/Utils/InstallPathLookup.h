// Finding files of the installation when a program does not run from its own
// folder: an ordered list of candidate folders, the first that holds the file wins.
// The player and the screensaver module both look this way.
#pragma once

#include <string>
#include <vector>

// The installer editions' uninstall entries under HKEY_LOCAL_MACHINE: the prefix, the application name and
// one of the suffixes (the plain edition's, then the wallpaper edition's).
inline constexpr char kUninstallKeyPrefix[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr char kUninstallSuffix[] = "_is1";
inline constexpr char kWallpaperUninstallSuffix[] = " and Animated Wallpaper_is1";

struct InstallFolders {
    std::string moduleFolder;      // the program's folder, ending with '\'
    std::string appPath;           // settings value "AppPath"
    std::string uninstallLocation; // "InstallLocation" of "<app>_is1"
    std::string bundleLocation;    // "InstallLocation" of "<app> and Animated Wallpaper_is1"
    std::string programFiles;      // the program-files folder
    std::string currentFolder;
};

// The settings value "AppPath" of the application (HKEY_LOCAL_MACHINE, its settings key, 64-bit view): the folder
// the installer recorded; empty when missing.
std::string ReadAppPath(const std::string& appName);

// "InstallLocation" of the application's uninstall entry with the suffix; empty when not recorded. The
// installers are 32-bit programs: on 64-bit Windows their entries lie in the 32-bit registry view.
std::string ReadInstallLocation(const std::string& appName, const char* suffix);

// The installation folder, without a trailing backslash: "AppPath", else the plain edition's install
// location; empty when neither is recorded.
std::string ReadInstallFolder(const std::string& appName);

// The folders as the system and the registry give them now. The uninstall
// entries are read only when "AppPath" is empty.
InstallFolders ReadInstallFolders(const std::string& appName);

// Where a candidate comes from: a program that starts what it finds judges each place by who may change it.
enum class InstallPlace { ModuleFolder, AppPath, UninstallEntry, ProgramFiles, CurrentFolder };

struct InstallCandidate {
    InstallPlace place;
    std::string folder; // as the place names it, without the file's name
    std::string path;   // the file's full path
};

// The candidates for the file, in lookup order; a folder that is empty (not known) gives no candidate. "AppPath",
// when set, replaces the two uninstall entries.
std::vector<InstallCandidate> GetInstallCandidates(
        const InstallFolders& folders, const std::string& appName, const std::string& name);

// The candidates' full paths, in lookup order.
std::vector<std::string> GetInstallPathCandidates(
        const InstallFolders& folders, const std::string& appName, const std::string& name);

// The first candidate that exists; empty when none does.
std::string FindFirstExistingPath(const std::vector<std::string>& candidates);
