// The search for the player and the install folder.
#include "PlayerSearch.h"

#include "ModuleNames.h"

#include "Utils/InstallPathLookup.h"

// Both searches build candidate paths from the application's install folders; one returns the
// first that exists, the other the list for its caller to judge.
std::string GetPathFolder(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('\\');
    // The + 1 keeps the backslash: "C:\A\b.exe" gives "C:\A\".
    return nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1);
}

std::string FindInstalledFile(const char* szFileName)
{
    InstallFolders Folders = ReadInstallFolders(kApplicationName);
    Folders.currentFolder.clear();
    return FindFirstExistingPath(GetInstallPathCandidates(Folders, kApplicationName, szFileName ? szFileName : ""));
}

std::vector<InstallCandidate> PlayerCandidates()
{
    return GetInstallCandidates(ReadInstallFolders(kApplicationName), kApplicationName, PlayerFileName);
}
