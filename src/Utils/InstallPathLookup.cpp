#include "Utils/InstallPathLookup.h"

#include "Utils/ProductIdentity.h"
#include "Utils/ProgramFolder.h"
#include "Utils/SettingsContract.h"
#include "Utils/SystemUtils.h"

#include <windows.h>
#include <shlobj.h>

std::string ReadAppPath(const std::string& appName)
{
    std::string folder;
    ReadRegistryString(HKEY_LOCAL_MACHINE, SettingsKeyFor(appName).c_str(), Setting::AppPath.name, folder, true);
    return folder;
}

std::string ReadInstallLocation(const std::string& appName, const char* suffix)
{
    std::string location;
    ReadRegistryStringInView(HKEY_LOCAL_MACHINE, (kUninstallKeyPrefix + appName + suffix).c_str(), "InstallLocation",
            location, KEY_WOW64_32KEY);
    return location;
}

std::string ReadInstallFolder(const std::string& appName)
{
    const std::string appPath = ReadAppPath(appName);
    return appPath.empty() ? ReadInstallLocation(appName, kUninstallSuffix) : appPath;
}

InstallFolders ReadInstallFolders(const std::string& appName)
{
    InstallFolders folders;
    folders.moduleFolder = ProgramFolder();
    folders.appPath = ReadAppPath(appName);
    if (folders.appPath.empty()) {
        folders.uninstallLocation = ReadInstallLocation(appName, kUninstallSuffix);
        folders.bundleLocation = ReadInstallLocation(appName, kWallpaperUninstallSuffix);
    }
    char programFiles[MAX_PATH] = {};
    if (SHGetSpecialFolderPathA(nullptr, programFiles, CSIDL_PROGRAM_FILES, FALSE)) folders.programFiles = programFiles;
    char current[MAX_PATH] = {};
    if (GetCurrentDirectoryA(sizeof(current), current)) folders.currentFolder = current;
    return folders;
}

std::vector<std::string> GetInstallPathCandidates(
        const InstallFolders& folders, const std::string& appName, const std::string& name)
{
    std::vector<std::string> candidates;
    // An unknown folder must not turn into a path relative to the current folder or drive.
    auto add = [&](const std::string& folder, const std::string& rest) {
        if (!folder.empty()) candidates.push_back(folder + rest);
    };
    add(folders.moduleFolder, name);
    if (!folders.appPath.empty()) {
        add(folders.appPath, "\\" + name);
    } else {
        add(folders.uninstallLocation, "\\" + name);
        add(folders.bundleLocation, "\\" + name);
    }
    add(folders.programFiles, "\\" + appName + "\\" + name);
    add(folders.currentFolder, "\\" + name);
    return candidates;
}

std::string FindFirstExistingPath(const std::vector<std::string>& candidates)
{
    for (const std::string& candidate : candidates)
        if (GetFileAttributesA(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
    return std::string();
}
