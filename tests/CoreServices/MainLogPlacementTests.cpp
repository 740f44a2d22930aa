/*
 * Checks where the main log goes, given a switch that turns it off, a logs folder and a base name.
 * The first tests pass these as text; the registry tests store them under a key of their own in
 * HKEY_CURRENT_USER and expect the same rules. The test of the refused folder writes the
 * machine-wide values under kMakerKey instead, because OpenPlacedMainLogFile takes no key. The
 * tests that open the shared MainLog close it before they read and delete its file.
 */
#include "Utils/MainLogPlacement.h"

#include "Utils/Log.h"
#include "Utils/ProductIdentity.h"
#include "Utils/SystemUtils.h"

#include "SavedRegistryValue.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {
// The fallback path expected below. The file name is fixed, so it only fits calls that pass
// "Velmora" as the base name.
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
    // "11", " 1" and "1 " show that the whole text is compared, with no trimming and no prefix
    // match.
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
    // The steps build on each other: no value gives the system folder, a folder alone is used, and
    // the switch then wins although LogsRootDir is still set.
    EXPECT_EQ(SystemFolderLog(), MainLogFilePathFromRegistry(Key.Root(), Key.Path(), "Velmora"));
    WriteRegistryString(Key.Root(), Key.Path(), "LogsRootDir", "C:\\Velmora Logs", false);
    EXPECT_EQ("C:\\Velmora Logs\\Velmora.log", MainLogFilePathFromRegistry(Key.Root(), Key.Path(), "Velmora"));
    WriteRegistryString(Key.Root(), Key.Path(), "DisableLogging", "1", false);
    EXPECT_EQ("", MainLogFilePathFromRegistry(Key.Root(), Key.Path(), "Velmora"));
}

// Policy tools and `reg add /t REG_EXPAND_SZ` write a folder as REG_EXPAND_SZ: taken with its variables expanded;
// one the environment lacks stays as written, and a folder that then starts with it is no full path: the system
// folder is used.
TEST(MainLogFilePath, AnExpandableLogsFolderIsTakenExpanded)
{
    CTestRegistryKey Key(HKEY_CURRENT_USER, "CoreServicesLogPlacementExpand");
    // Set through the wide call, so the value does not depend on the ANSI code page. The path is
    // expected in UTF-8: U+00E9 becomes the bytes C3 A9.
    SetEnvironmentVariableW(L"VELMORA_TEST_LOGS", L"C:\\Daten \u00e9t\u00e9");
    // A null value removes the variable, in case the test run inherited one.
    SetEnvironmentVariableW(L"VELMORA_TEST_UNSET", nullptr);
    const struct {
        const wchar_t* stored;
        const char* path;
    } cases[] = {
            {L"%VELMORA_TEST_LOGS%\\Logs", "C:\\Daten \xc3\xa9t\xc3\xa9\\Logs\\Velmora.log"},
            {L"%VELMORA_TEST_UNSET%\\Logs\\", nullptr},
            {L"C:\\Missing\\%VELMORA_TEST_UNSET%", "C:\\Missing\\%VELMORA_TEST_UNSET%\\Velmora.log"},
            {L"C:\\Plain", "C:\\Plain\\Velmora.log"},
    };
    HKEY hKey = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(Key.Root(), Key.Path(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey, nullptr));
    for (const auto& one : cases) {
        SCOPED_TRACE(one.path ? one.path : "the system folder");
        // The size is in bytes and counts the terminator: "C:\Plain" is 8 characters, so (8 + 1) *
        // 2 = 18. Each round overwrites the same value.
        RegSetValueExW(hKey, L"LogsRootDir", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(one.stored),
                DWORD((wcslen(one.stored) + 1) * sizeof(wchar_t)));
        EXPECT_EQ(one.path ? one.path : SystemFolderLog(),
                MainLogFilePathFromRegistry(Key.Root(), Key.Path(), "Velmora"));
    }
    RegCloseKey(hKey);
    // The environment belongs to the whole process, so the variable would otherwise reach later
    // tests.
    SetEnvironmentVariableW(L"VELMORA_TEST_LOGS", nullptr);
}

// A folder that leans on the process's current folder or drive would put the log wherever the process started, found
// by no one: refused as a place for logs (named, for the log to say), the system folder used. Any full path is taken,
// a share's and the pipes' namespace included.
TEST(MainLogFilePath, ALogsFolderThatIsNoFullPathIsRefusedForTheSystemFolder)
{
    const struct {
        const char* folder;
        bool taken;
    } cases[] = {
            {"Logs", false},
            {"Logs\\Velmora", false},
            {".", false},
            {"..\\Logs", false},
            {"%R8LOOP%\\logs", false},
            {"C:Logs", false},
            {"\\Logs", false},
            {"/Logs", false},
            {"C:\\Logs", true},
            {"c:/Logs", true},
            {"\\\\server\\share\\Logs", true},
            {"\\\\.\\pipe\\", true},
            {"\\\\?\\C:\\Logs", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const MainLogPlace place = PlaceMainLog("", c.folder, "Velmora");
        if (c.taken) {
            const std::string folder = c.folder;
            // The folder is kept as written and gets a backslash only if it lacks one: "c:/Logs"
            // gives "c:/Logs\Velmora.log", while "\\.\pipe\" gets none added.
            EXPECT_EQ(folder + (folder.back() == '\\' ? "" : "\\") + "Velmora.log", place.strPath);
            EXPECT_EQ("", place.strRefusedFolder);
        } else {
            EXPECT_EQ(SystemFolderLog(), place.strPath);
            EXPECT_EQ(c.folder, place.strRefusedFolder);
        }
    }
    EXPECT_EQ("", PlaceMainLog("1", "Logs", "Velmora").strPath) << "no log at all, wherever";
}

// The run that passed a logs folder by says so first in its log, in the system folder.
TEST(OpenPlacedMainLogFile, ARefusedLogsFolderIsSaidInTheLog)
{
    // Both values are machine-wide settings, so they are held here before the first change to
    // either.
    TestSupport::SavedRegistryValue SavedRoot(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir");
    TestSupport::SavedRegistryValue SavedSwitch(HKEY_LOCAL_MACHINE, kMakerKey, "DisableLogging");
    // A DisableLogging of "1" on this machine would mean no log file to look into.
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, "DisableLogging", true);
    HKEY hKey = nullptr;
    // KEY_WOW64_64KEY picks the 64-bit registry view, even when the tests are a 32-bit program.
    ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr,
                    &hKey, nullptr));
    // Without the variable, expansion leaves "%R8LOOP%\logs" as it is, which starts with neither a
    // drive nor a share.
    SetEnvironmentVariableW(L"R8LOOP", nullptr);
    const wchar_t stored[] = L"%R8LOOP%\\logs";
    RegSetValueExW(hKey, L"LogsRootDir", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(stored), sizeof(stored));
    RegCloseKey(hKey);
    OpenPlacedMainLogFile("VelmoraRefusedFolder");
    const std::string placed = MainLog.GetFileName();
    MainLog.Close();
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    EXPECT_EQ(std::string(system) + "\\VelmoraRefusedFolder.log", placed);
    const std::string text = ReadWholeFile(placed);
    // The warning must quote the folder with its variable unexpanded. The search starts at " - ",
    // so whatever precedes it on the line does not matter.
    EXPECT_NE(std::string::npos,
            text.find(" - WARNING: LogsRootDir \"%R8LOOP%\\logs\" is no full path once expanded (a relative folder, "
                      "or a variable this run's environment lacks): the log is in the system folder instead\r\n"))
            << text;
    DeleteFileA(placed.c_str());
}

TEST(OpenMainLogFile, MainLogWritesToTheOpenedFile)
{
    const std::string strPath = TempFilePath("velmora-core-main.log");
    ASSERT_TRUE(OpenMainLogFile(strPath.c_str()));
    EXPECT_EQ(strPath, MainLog.GetFileName());
    // MainLog is shared, so the line state is set here and not left to what was printed before;
    // the search below needs the " - " ahead of the text.
    MainLog.SetLineStart(true);
    LogPrintf(&MainLog, "to the main log file\n");
    MainLog.Close();
    EXPECT_NE(std::string::npos, ReadWholeFile(strPath).find(" - to the main log file\r\n"));
    DeleteFileA(strPath.c_str());
}
} // namespace
