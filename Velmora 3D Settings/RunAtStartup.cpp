// The run-at-startup value and the command it must hold.
#include "RunAtStartup.h"

#include "ModuleNames.h"
#include "PlayerSearch.h"

#include "Utils/InstallPathLookup.h"
#include "Utils/StartupGlobals.h"
#include "Utils/SystemUtils.h"

std::string StartupInstallFolder(const std::string& strAppName)
{
    std::string strFolder = ReadInstallFolder(strAppName);
    if (strFolder.empty()) {
        // Without installer records the command names the player the module itself would start.
        strFolder = GetPathFolder(FindInstalledFile(PlayerFileName));
        if (!strFolder.empty()) strFolder.pop_back();
    }
    return strFolder;
}

std::string ExpectedRunCommand(const std::string& strFolder)
{
    if (strFolder.empty()) return std::string();
    return "\"" + strFolder + "\\" + PlayerFileName + "\" /w";
}

std::string ReadRunAtStartup()
{
    std::string strCommand;
    ReadRegistryString(HKEY_CURRENT_USER, kRunKey, g_StartupGlobals.RunValueName.c_str(), strCommand, true);
    return strCommand;
}

bool WriteRunAtStartup(const std::string& strCommand)
{
    return SUCCEEDED(
            WriteRegistryString(HKEY_CURRENT_USER, kRunKey, g_StartupGlobals.RunValueName.c_str(), strCommand, true));
}
