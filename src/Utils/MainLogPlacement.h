#pragma once

#include <string>

#include <windows.h>

// Where the main log file goes, and what of the switches was passed by.
struct MainLogPlace {
    // The log's path; empty when "DisableLogging" is exactly "1".
    std::string strPath;
    // A "LogsRootDir" refused as a place for logs: no full path once expanded (a relative folder, or one that starts
    // with a variable the environment lacks), which would put the log under whatever folder the process started in;
    // the system folder is used instead. Empty when none was refused.
    std::string strRefusedFolder;
};

// The folder named by "LogsRootDir" when it is a full path ("D:\Logs", "\\server\share", "\\.\pipe\"), else the
// system folder, with the product name followed by ".log"; no file when "DisableLogging" is exactly "1".
MainLogPlace PlaceMainLog(
        const std::string& strDisableLogging, const std::string& strLogsRootDir, const std::string& strProductName);
// The path alone.
std::string MainLogFilePath(
        const std::string& strDisableLogging, const std::string& strLogsRootDir, const std::string& strProductName);

// The same with the two switches read from the key (64-bit registry view), "LogsRootDir" with its variables expanded.
MainLogPlace PlaceMainLogFromRegistry(HKEY hRoot, const char* szSubKey, const std::string& strProductName);
std::string MainLogFilePathFromRegistry(HKEY hRoot, const char* szSubKey, const std::string& strProductName);

// Opens the main log's file by the maker-wide switches under HKLM Software\Quorlin, and says first in it a
// "LogsRootDir" it passed by. When no file can be opened the log lives in memory only.
void OpenPlacedMainLogFile(const std::string& strProductName);
