// The module's search for the player: the installers' uninstall entries are read in the 32-bit
// registry view, where the (32-bit) installers write them.
#include "ModuleNames.h"
#include "PlayerSearch.h"

#include "ScratchFolder.h"
#include "Utils/SystemUtils.h"

#include <gtest/gtest.h>

namespace {

std::string Unslashed(const std::string& strFolder)
{
    return strFolder.substr(0, strFolder.size() - 1);
}

// One uninstall entry's "InstallLocation" in one registry view, removed again at the end.
class UninstallEntry {
public:
    UninstallEntry(const char* szSuffix, REGSAM View, const std::string& strLocation)
        : m_strKey(std::string(kUninstallKeyPrefix) + kApplicationName + szSuffix), m_View(View)
    {
        HKEY hKey = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, m_strKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE | m_View, nullptr,
                    &hKey, nullptr)
                != ERROR_SUCCESS)
            return;
        m_bWritten = RegSetValueExA(hKey, "InstallLocation", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(strLocation.c_str()),
                             static_cast<DWORD>(strLocation.size() + 1))
                == ERROR_SUCCESS;
        RegCloseKey(hKey);
    }
    ~UninstallEntry() { RegDeleteKeyExA(HKEY_LOCAL_MACHINE, m_strKey.c_str(), m_View, 0); }
    bool Written() const { return m_bWritten; }

private:
    std::string m_strKey;
    REGSAM m_View;
    bool m_bWritten = false;
};

TEST(PlayerSearch, TheInstallersLocationsComeFromThe32BitView)
{
    std::string strAppPath;
    ReadRegistryString(HKEY_LOCAL_MACHINE, ProductSettingsKey.c_str(), "AppPath", strAppPath, true);
    if (!strAppPath.empty()) GTEST_SKIP() << "\"AppPath\" is set on this machine: the entries are not consulted";
    const char* const szMarker = "velmora-search-marker.exe";
    TestSupport::ScratchFolder Installed32("search32"), Installed64("search64"), Wallpaper32("searchwp");
    for (const TestSupport::ScratchFolder* pFolder : {&Installed32, &Installed64, &Wallpaper32})
        ASSERT_TRUE(pFolder->Write(szMarker, "MZ"));
    {
        UninstallEntry Native(kUninstallSuffix, KEY_WOW64_64KEY, Unslashed(Installed64.Path()));
        ASSERT_TRUE(Native.Written());
        EXPECT_EQ("", FindInstallDirectory(szMarker)) << "a 64-bit view entry is no installer's";
        UninstallEntry Wallpaper(kWallpaperUninstallSuffix, KEY_WOW64_32KEY, Unslashed(Wallpaper32.Path()));
        ASSERT_TRUE(Wallpaper.Written());
        EXPECT_EQ(Wallpaper32.File(szMarker), FindInstallDirectory(szMarker));
        UninstallEntry Plain(kUninstallSuffix, KEY_WOW64_32KEY, Unslashed(Installed32.Path()));
        ASSERT_TRUE(Plain.Written());
        EXPECT_EQ(Installed32.File(szMarker), FindInstallDirectory(szMarker)) << "the plain edition comes first";
    }
}

} // namespace
