// The search for the player. The current folder is deliberately not a
// candidate: whatever folder the module happens to start in must not be able
// to supply the program it runs.
#include "PlayerSearch.h"

#include "ModuleNames.h"

#include "Utils/SystemUtils.h"

#include <shlobj.h>

namespace {

std::string ReadInstallValue(const std::string& strKey, const char* szValue, bool bUse64BitView)
{
    std::string strText;
    ReadRegistryString(HKEY_LOCAL_MACHINE, strKey.c_str(), szValue, strText, bUse64BitView);
    return strText;
}

// The installers are 32-bit programs: their uninstall entries live in the 32-bit view, which a
// 64-bit module reaches only by asking for it (its own view is the 64-bit one).
std::string ReadInstallerValue(const std::string& strKey, const char* szValue)
{
    std::string strText;
    ReadRegistryStringInView(HKEY_LOCAL_MACHINE, strKey.c_str(), szValue, strText, KEY_WOW64_32KEY);
    return strText;
}

std::string UninstallKey(const char* szSuffix)
{
    return std::string(kUninstallKeyPrefix) + kApplicationName + szSuffix;
}

bool Exists(const std::string& strPath)
{
    return !strPath.empty() && GetFileAttributesA(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

std::string GetPathFolder(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('\\');
    return nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash + 1);
}

std::string FindInstallDirectory(const char* szFileName)
{
    const std::string strName = szFileName ? szFileName : "";
    std::string strCandidates[4];
    size_t nCandidates = 0;

    char szModule[MAX_PATH + 1] = {};
    const DWORD nLength = GetModuleFileNameA(nullptr, szModule, MAX_PATH);
    if (nLength > 0 && nLength < MAX_PATH) {
        const std::string strFolder = GetPathFolder(szModule);
        if (!strFolder.empty()) strCandidates[nCandidates++] = strFolder + strName;
    }

    const std::string strAppPath = ReadInstallValue(ProductSettingsKey, "AppPath", true);
    if (!strAppPath.empty()) {
        strCandidates[nCandidates++] = strAppPath + "\\" + strName;
    } else {
        const std::string strPlain = ReadInstallerValue(UninstallKey(kUninstallSuffix), "InstallLocation");
        if (!strPlain.empty()) strCandidates[nCandidates++] = strPlain + "\\" + strName;
        const std::string strWallpaper
                = ReadInstallerValue(UninstallKey(kWallpaperUninstallSuffix), "InstallLocation");
        if (!strWallpaper.empty()) strCandidates[nCandidates++] = strWallpaper + "\\" + strName;
    }

    char szProgramFiles[MAX_PATH + 1] = {};
    if (SHGetSpecialFolderPathA(nullptr, szProgramFiles, CSIDL_PROGRAM_FILES, FALSE) && nCandidates < 4)
        strCandidates[nCandidates++] = std::string(szProgramFiles) + "\\" + kApplicationName + "\\" + strName;

    for (size_t i = 0; i < nCandidates; ++i)
        if (Exists(strCandidates[i])) return strCandidates[i];
    return std::string();
}

std::string PlayerWorkingFolder(const std::string& strPlayerPath)
{
    std::string strFolder = ReadInstallValue(ProductSettingsKey, "AppPath", true);
    if (strFolder.empty()) strFolder = ReadInstallValue(UninstallKey(kUninstallSuffix), "InstallLocation", true);
    if (strFolder.empty()) strFolder = GetPathFolder(strPlayerPath);
    return strFolder;
}
