/*
 * Turns two registry switches and a product name into the main log's path, and opens the log
 * there. The registry readers fetch the switches and hand them to PlaceMainLog, which alone
 * decides and never reads the registry itself. Its result carries the path and any folder it
 * refused, so that the opening step can warn about the refusal once the log is open.
 */
#include "Utils/MainLogPlacement.h"

#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/PathSlash.h"
#include "Utils/ProductIdentity.h"
#include "Utils/SettingsContract.h"
#include "Utils/SystemUtils.h"
#include "Utils/WideText.h"

#include <cctype>
#include <vector>

namespace {

// A path that names one folder whatever the process's current folder and drive: "D:\..." (not "D:Logs") or
// "\\server\share", "\\.\pipe\", "\\?\D:\..." (not "\Logs", which is on the current drive).
bool IsFullyQualified(const std::string& strPath)
{
    if (strPath.size() >= 2 && IsPathSlash(strPath[0]) && IsPathSlash(strPath[1])) return true;
    // The cast keeps the bytes of a UTF-8 letter, negative where char is signed, out of isalpha,
    // which is undefined for them.
    return strPath.size() >= 3 && std::isalpha(static_cast<unsigned char>(strPath[0])) && strPath[1] == ':'
            && IsPathSlash(strPath[2]);
}

} // namespace

MainLogPlace PlaceMainLog(
        const std::string& strDisableLogging, const std::string& strLogsRootDir, const std::string& strProductName)
{
    MainLogPlace Place;
    if (strDisableLogging == "1") return Place;

    std::string strFolder = strLogsRootDir;
    if (!strFolder.empty() && !IsFullyQualified(strFolder)) {
        // Kept for the warning, then cleared so that a refused folder takes the same way to the
        // system folder as one not set.
        Place.strRefusedFolder = strFolder;
        strFolder.clear();
    }
    if (strFolder.empty()) {
        std::vector<wchar_t> System(2048, L'\0');
        const UINT nLength = GetSystemDirectoryW(System.data(), static_cast<UINT>(System.size()));
        // A buffer too small makes the call return the size it needs, which is no length of a
        // text: only a result below the buffer's size is one.
        if (nLength > 0 && nLength < System.size()) strFolder = Utf8FromWide(std::wstring(System.data(), nLength));
    }
    // "D:\Logs" gains its backslash here, while "\\.\pipe\" has one and stays as it is.
    if (!strFolder.empty() && strFolder.back() != '\\') strFolder += '\\';
    Place.strPath = strFolder + strProductName + ".log";
    return Place;
}

std::string MainLogFilePath(
        const std::string& strDisableLogging, const std::string& strLogsRootDir, const std::string& strProductName)
{
    return PlaceMainLog(strDisableLogging, strLogsRootDir, strProductName).strPath;
}

MainLogPlace PlaceMainLogFromRegistry(HKEY hRoot, const char* szSubKey, const std::string& strProductName)
{
    std::string strDisableLogging, strLogsRootDir;
    // The results of both reads are passed over: a string left empty means logging stays on, or
    // the system folder is used.
    ReadRegistryString(hRoot, szSubKey, MakerSetting::DisableLogging.name, strDisableLogging, true);
    ReadRegistryPathString(hRoot, szSubKey, MakerSetting::LogsRootDir.name, strLogsRootDir, true);
    return PlaceMainLog(strDisableLogging, strLogsRootDir, strProductName);
}

std::string MainLogFilePathFromRegistry(HKEY hRoot, const char* szSubKey, const std::string& strProductName)
{
    return PlaceMainLogFromRegistry(hRoot, szSubKey, strProductName).strPath;
}

void OpenPlacedMainLogFile(const std::string& strProductName)
{
    const MainLogPlace Place = PlaceMainLogFromRegistry(HKEY_LOCAL_MACHINE, kMakerKey, strProductName);
    // An empty path means logging is switched off, so nothing is opened and no warning is due.
    if (Place.strPath.empty()) return;
    OpenMainLogFile(Place.strPath.c_str());
    if (!Place.strRefusedFolder.empty())
        LogPrintf(&MainLog,
                "WARNING: LogsRootDir \"%s\" is no full path once expanded (a relative folder, or a variable this "
                "run's environment lacks): the log is in the system folder instead\n",
                PrintableText(Place.strRefusedFolder, 260).c_str());
}
