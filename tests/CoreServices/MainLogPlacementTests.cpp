#include "Utils/MainLogPlacement.h"

#include "Utils/Log.h"
#include "Utils/SystemUtils.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {
std::string SystemFolderLog()
{
    char szSystem[MAX_PATH] = {};
    GetSystemDirectoryA(szSystem, MAX_PATH);
    return std::string(szSystem) + "\\Velmora.log";
}

TEST(MainLogFilePath, OnlyExactlyOneDisablesTheFile)
{
    EXPECT_EQ("", MainLogFilePath("1", "", "Velmora"));
    EXPECT_EQ("", MainLogFilePath("1", "D:\\Logs", "Velmora"));
    for (const char* szOther : {"", "0", "yes", "11", " 1", "1 "})
        EXPECT_EQ(SystemFolderLog(), MainLogFilePath(szOther, "", "Velmora")) << '"' << szOther << '"';
}

TEST(MainLogFilePath, LogsFolderWithOrWithoutBackslashGivesOnePath)
{
    EXPECT_EQ("D:\\Logs\\Velmora.log", MainLogFilePath("", "D:\\Logs", "Velmora"));
    EXPECT_EQ("D:\\Logs\\Velmora.log", MainLogFilePath("0", "D:\\Logs\\", "Velmora"));
}

TEST(MainLogFilePath, SwitchesAreReadFromTheRegistry)
{
    CTestRegistryKey Key(HKEY_CURRENT_USER, "CoreServicesLogPlacement");
    EXPECT_EQ(SystemFolderLog(), MainLogFilePathFromRegistry(Key.Root(), Key.Path(), "Velmora"));
    WriteRegistryString(Key.Root(), Key.Path(), "LogsRootDir", "C:\\Velmora Logs", false);
    EXPECT_EQ("C:\\Velmora Logs\\Velmora.log", MainLogFilePathFromRegistry(Key.Root(), Key.Path(), "Velmora"));
    WriteRegistryString(Key.Root(), Key.Path(), "DisableLogging", "1", false);
    EXPECT_EQ("", MainLogFilePathFromRegistry(Key.Root(), Key.Path(), "Velmora"));
}

// Policy tools and `reg add /t REG_EXPAND_SZ` write a folder as REG_EXPAND_SZ: taken with its variables expanded;
// one the environment lacks stays as written (the folder then can't be had, which the log's search says).
TEST(MainLogFilePath, AnExpandableLogsFolderIsTakenExpanded)
{
    CTestRegistryKey Key(HKEY_CURRENT_USER, "CoreServicesLogPlacementExpand");
    SetEnvironmentVariableW(L"VELMORA_TEST_LOGS", L"C:\\Daten \u00e9t\u00e9");
    SetEnvironmentVariableW(L"VELMORA_TEST_UNSET", nullptr);
    const struct {
        const wchar_t* stored;
        const char* path;
    } cases[] = {
            {L"%VELMORA_TEST_LOGS%\\Logs", "C:\\Daten \xc3\xa9t\xc3\xa9\\Logs\\Velmora.log"},
            {L"%VELMORA_TEST_UNSET%\\Logs\\", "%VELMORA_TEST_UNSET%\\Logs\\Velmora.log"},
            {L"C:\\Plain", "C:\\Plain\\Velmora.log"},
    };
    HKEY hKey = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(Key.Root(), Key.Path(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey, nullptr));
    for (const auto& one : cases) {
        SCOPED_TRACE(one.path);
        RegSetValueExW(hKey, L"LogsRootDir", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(one.stored),
                DWORD((wcslen(one.stored) + 1) * sizeof(wchar_t)));
        EXPECT_EQ(one.path, MainLogFilePathFromRegistry(Key.Root(), Key.Path(), "Velmora"));
    }
    RegCloseKey(hKey);
    SetEnvironmentVariableW(L"VELMORA_TEST_LOGS", nullptr);
}

TEST(OpenMainLogFile, MainLogWritesToTheOpenedFile)
{
    const std::string strPath = TempFilePath("velmora-core-main.log");
    ASSERT_TRUE(OpenMainLogFile(strPath.c_str()));
    EXPECT_EQ(strPath, MainLog.GetFileName());
    MainLog.SetLineStart(true);
    LogPrintf(&MainLog, "to the main log file\n");
    MainLog.Close();
    EXPECT_NE(std::string::npos, ReadWholeFile(strPath).find(" - to the main log file\r\n"));
    DeleteFileA(strPath.c_str());
}
} // namespace
