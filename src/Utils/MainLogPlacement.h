#pragma once

#include <string>

#include <windows.h>

// Where the main log file goes: the folder named by "LogsRootDir", else the
// system folder, as the product name followed by ".log"; no file (an empty
// path) when "DisableLogging" is exactly "1".
std::string MainLogFilePath(
        const std::string& strDisableLogging, const std::string& strLogsRootDir, const std::string& strProductName);

// The same with the two switches read from the key (64-bit registry view).
std::string MainLogFilePathFromRegistry(HKEY hRoot, const char* szSubKey, const std::string& strProductName);

// Opens the main log's file by the maker-wide switches under HKLM
// Software\Quorlin. When no file can be opened the log lives in memory only.
void OpenPlacedMainLogFile(const std::string& strProductName);
