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
