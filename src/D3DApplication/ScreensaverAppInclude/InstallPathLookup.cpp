/*
 * Finds a file of the installation by trying likely folders in a fixed order. ReadInstallFolders
 * asks the module, the registry and the system once, GetInstallPathCandidates joins those folders
 * with the file's name without touching the system, and FindFirstExistingPath tests the result on
 * disk. Earlier candidates win, so the order of the pushes is the priority.
 */
#include "D3DApplication/ScreensaverAppInclude/InstallPathLookup.h"

#include "D3DApplication/d3dapp/D3DApp.h"
#include "Utils/MakerKey.h"
#include "Utils/SystemUtils.h"

#include <windows.h>
#include <shlobj.h>

namespace {

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::string ReadInstallLocation(const std::string& entry)
{
    std::string location;
    ReadRegistryString(HKEY_LOCAL_MACHINE, (kUninstallKey + entry).c_str(), "InstallLocation", location, false);
    return location;
}

} // namespace

InstallFolders ReadInstallFolders(const std::string& appName)
{
    InstallFolders folders;
    char moduleFolder[MAX_PATH + 2] = {};
    CD3DApplication::GetModuleFolder(moduleFolder, 261);
    folders.moduleFolder = moduleFolder;
    ReadRegistryString(HKEY_LOCAL_MACHINE, SettingsKeyFor(appName).c_str(), "AppPath", folders.appPath, true);
    // The uninstall entries are looked up only without an AppPath, matching the candidate list,
    // which ignores them when it is set.
    if (folders.appPath.empty()) {
        folders.uninstallLocation = ReadInstallLocation(appName + "_is1");
        folders.bundleLocation = ReadInstallLocation(appName + " and Animated Wallpaper_is1");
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
    // moduleFolder already ends with a backslash, so none is added here; the other folders get
    // one.
    candidates.push_back(folders.moduleFolder + name);
    if (!folders.appPath.empty()) {
        candidates.push_back(folders.appPath + "\\" + name);
    } else {
        if (!folders.uninstallLocation.empty()) candidates.push_back(folders.uninstallLocation + "\\" + name);
        if (!folders.bundleLocation.empty()) candidates.push_back(folders.bundleLocation + "\\" + name);
    }
    candidates.push_back(folders.programFiles + "\\" + appName + "\\" + name);
    candidates.push_back(folders.currentFolder + "\\" + name);
    return candidates;
}

std::string FindFirstExistingPath(const std::vector<std::string>& candidates)
{
    // Only the attributes are asked for, so nothing is opened, and a folder of that name counts as
    // found too.
    for (const std::string& candidate : candidates)
        if (GetFileAttributesA(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
    return std::string();
}
