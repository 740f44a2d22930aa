// Registry helpers of the module tests.
#include "ModuleTestSupport.h"

#include "ModuleNames.h"

#include "Utils/SystemUtils.h"

// Lets the module tests write, read, count and delete settings under a key of their own, and
// clears a leftover quit message. The registry helpers all take their key from here, so what one
// stores another finds.
std::string TestSettingsKey()
{
    return SettingsKeyFor(kTestAppName);
}

void DeleteTestSettings()
{
    // The result is ignored, so deleting a key that doesn't exist is harmless.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, TestSettingsKey().c_str());
}

void WriteTestSetting(const char* szName, const std::string& strText)
{
    WriteRegistryString(HKEY_LOCAL_MACHINE, TestSettingsKey().c_str(), szName, strText, true);
}

std::string ReadTestSetting(const char* szName)
{
    std::string strText;
    // Whole, so that a NUL stored inside shows.
    ReadRegistryWholeString(HKEY_LOCAL_MACHINE, TestSettingsKey().c_str(), szName, strText, true);
    return strText;
}

bool TestSettingExists(const char* szName)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, TestSettingsKey().c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return false;
    // Asks for neither type nor data, so a value holding an empty text still counts as present.
    const bool bExists = RegQueryValueExA(hKey, szName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(hKey);
    return bExists;
}

DWORD CountTestSettingValues()
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, TestSettingsKey().c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS) return 0;
    DWORD nValues = 0;
    RegQueryInfoKeyA(
            hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nValues, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(hKey);
    return nValues;
}

void DrainQuitMessage()
{
    MSG Message;
    // Removes quit messages alone and leaves others queued; one left behind would end the next
    // message loop at once.
    while (PeekMessageA(&Message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) { }
}
