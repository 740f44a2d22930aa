/*
 * Gives the tests a settings key to write, read and delete by application name, an empty folder,
 * and a wait for the end of a process. Values go through the registry functions of SystemUtils,
 * the folder's clean-up through the shell.
 */
#include "ScreensaverTestHelpers.h"

#include "Utils/SystemUtils.h"

#include <gtest/gtest.h>

#include <shellapi.h>

void DeleteSettingsKey(const std::string& appName)
{
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, ("Software\\Quorlin\\" + appName).c_str());
}

void WriteSettingText(const std::string& appName, const char* name, const char* text)
{
    // ASSERT_EQ leaves only this helper: after a failed write the calling test goes on, marked as
    // failed.
    ASSERT_EQ(
            S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, ("Software\\Quorlin\\" + appName).c_str(), name, text, true));
}

std::string ReadSettingText(const std::string& appName, const char* name)
{
    std::string text;
    ReadRegistryString(HKEY_LOCAL_MACHINE, ("Software\\Quorlin\\" + appName).c_str(), name, text, true);
    return text;
}

std::string MakeTestFolder(const char* name)
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "ScreensaverAppTests\\" + name;
    // CreateDirectoryA makes one level at a time, so the parent comes first.
    CreateDirectoryA((std::string(temp) + "ScreensaverAppTests").c_str(), nullptr);
    // Start empty: remove what an earlier run left.
    std::string doubleZero = folder;
    doubleZero.push_back('\0');
    doubleZero.push_back('\0');
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = doubleZero.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationA(&op);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

int WaitForExitCode(HANDLE process, DWORD milliseconds)
{
    // A null handle gives -1 without a wait.
    if (!process || WaitForSingleObject(process, milliseconds) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return static_cast<int>(code);
}
