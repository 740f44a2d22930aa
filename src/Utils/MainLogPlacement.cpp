#include "Utils/MainLogPlacement.h"

#include "Utils/Log.h"
#include "Utils/ProductIdentity.h"
#include "Utils/SettingsContract.h"
#include "Utils/SystemUtils.h"
#include "Utils/WideText.h"

#include <vector>

std::string MainLogFilePath(
        const std::string& strDisableLogging, const std::string& strLogsRootDir, const std::string& strProductName)
{
    if (strDisableLogging == "1") return std::string();

    std::string strFolder = strLogsRootDir;
    if (strFolder.empty()) {
        std::vector<wchar_t> System(2048, L'\0');
        const UINT nLength = GetSystemDirectoryW(System.data(), static_cast<UINT>(System.size()));
        if (nLength > 0 && nLength < System.size()) strFolder = Utf8FromWide(std::wstring(System.data(), nLength));
    }
    if (!strFolder.empty() && strFolder.back() != '\\') strFolder += '\\';
    return strFolder + strProductName + ".log";
}

std::string MainLogFilePathFromRegistry(HKEY hRoot, const char* szSubKey, const std::string& strProductName)
{
    std::string strDisableLogging, strLogsRootDir;
    ReadRegistryString(hRoot, szSubKey, MakerSetting::DisableLogging.name, strDisableLogging, true);
    ReadRegistryPathString(hRoot, szSubKey, MakerSetting::LogsRootDir.name, strLogsRootDir, true);
    return MainLogFilePath(strDisableLogging, strLogsRootDir, strProductName);
}

void OpenPlacedMainLogFile(const std::string& strProductName)
{
    const std::string strPath = MainLogFilePathFromRegistry(HKEY_LOCAL_MACHINE, kMakerKey, strProductName);
    if (!strPath.empty()) OpenMainLogFile(strPath.c_str());
}
