/*
 * Collects the folders where an installation may lie and turns them into an ordered list of full
 * paths for one file. ReadInstallFolders does the registry and system queries,
 * GetInstallCandidates only joins strings from that snapshot, and FindFirstExistingPath then asks
 * the disk, so the order of the list decides which copy is used.
 */
#include "Utils/InstallPathLookup.h"

#include "Utils/ProductIdentity.h"
#include "Utils/ProgramFolder.h"
#include "Utils/SettingsContract.h"
#include "Utils/SystemUtils.h"
#include "Utils/WideText.h"

#include <windows.h>
#include <knownfolders.h>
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
    folders.moduleFolder = Utf8FromWide(ProgramFolderW());
    folders.appPath = ReadAppPath(appName);
    // The same test as in GetInstallCandidates, which ignores both uninstall locations when
    // AppPath is set.
    if (folders.appPath.empty()) {
        folders.uninstallLocation = ReadInstallLocation(appName, kUninstallSuffix);
        folders.bundleLocation = ReadInstallLocation(appName, kWallpaperUninstallSuffix);
    }
    PWSTR programFiles = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramFiles, 0, nullptr, &programFiles)))
        folders.programFiles = Utf8FromWide(programFiles);
    // The shell allocates the string and the caller must free it, also after a failed call; null
    // is accepted.
    CoTaskMemFree(programFiles);
    wchar_t current[MAX_PATH] = {};
    const DWORD currentLength = GetCurrentDirectoryW(MAX_PATH, current);
    // When the buffer is too small the call returns the size needed, which is at least MAX_PATH
    // here, and the buffer holds no usable path.
    if (currentLength > 0 && currentLength < MAX_PATH) folders.currentFolder = Utf8FromWide(current);
    return folders;
}

std::vector<InstallCandidate> GetInstallCandidates(
        const InstallFolders& folders, const std::string& appName, const std::string& name)
{
    std::vector<InstallCandidate> candidates;
    // An unknown folder must not turn into a path relative to the current folder or drive.
    auto add = [&](InstallPlace place, const std::string& folder, const std::string& rest) {
        if (folder.empty()) return;
        const std::string path = folder + rest;
        // Cuts the file name and the backslash before it: "C:\App\a.xml" has 12 characters, and 12
        // - 5 - 1 = 6 leaves "C:\App". This gives the same form whether the backslash came from
        // the folder or from rest.
        candidates.push_back({place, path.substr(0, path.size() - name.size() - 1), path});
    };
    // The module folder already ends with a backslash, so the name follows directly.
    add(InstallPlace::ModuleFolder, folders.moduleFolder, name);
    if (!folders.appPath.empty()) {
        add(InstallPlace::AppPath, folders.appPath, "\\" + name);
    } else {
        add(InstallPlace::UninstallEntry, folders.uninstallLocation, "\\" + name);
        add(InstallPlace::UninstallEntry, folders.bundleLocation, "\\" + name);
    }
    add(InstallPlace::ProgramFiles, folders.programFiles, "\\" + appName + "\\" + name);
    add(InstallPlace::CurrentFolder, folders.currentFolder, "\\" + name);
    return candidates;
}

std::vector<std::string> GetInstallPathCandidates(
        const InstallFolders& folders, const std::string& appName, const std::string& name)
{
    std::vector<std::string> paths;
    for (const InstallCandidate& candidate : GetInstallCandidates(folders, appName, name))
        paths.push_back(candidate.path);
    return paths;
}

std::string FindFirstExistingPath(const std::vector<std::string>& candidates)
{
    // Any failure to read the attributes counts as absent, and a directory of that name counts as
    // found.
    for (const std::string& candidate : candidates)
        if (GetFileAttributesW(WideFromUtf8(candidate).c_str()) != INVALID_FILE_ATTRIBUTES) return candidate;
    return std::string();
}
