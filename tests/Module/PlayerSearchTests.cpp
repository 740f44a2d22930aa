// The module's search for the player and its install folder: the installers' uninstall entries are read in
// the 32-bit registry view, where the (32-bit) installers write them.
#include "ModuleNames.h"
#include "PlayerSearch.h"
#include "RunAtStartup.h"

#include "ScratchFolder.h"
#include "UninstallEntry.h"
#include "Utils/InstallPathLookup.h"
#include "Utils/SystemUtils.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::UninstallEntry;

// Cuts the last character without looking at it, so the folder must end in its backslash. The
// entries are then written without one.
std::string Unslashed(const std::string& strFolder)
{
    return strFolder.substr(0, strFolder.size() - 1);
}

// Only a non-empty text counts as set. The tests that ask this skip themselves then, because the
// search would not reach the entries they write.
bool AppPathIsSet()
{
    std::string strAppPath;
    ReadRegistryString(HKEY_LOCAL_MACHINE, kProductSettingsKey, "AppPath", strAppPath, true);
    return !strAppPath.empty();
}

// The entries are added one after another and stay together until the block ends, so each search
// shows which one wins: none for the 64-bit entry, then the wallpaper edition's, then the plain
// edition's over both.
TEST(PlayerSearch, TheInstallersLocationsComeFromThe32BitView)
{
    if (AppPathIsSet()) GTEST_SKIP() << "\"AppPath\" is set on this machine: the entries are not consulted";
    const char* const szMarker = "velmora-search-marker.exe";
    TestSupport::ScratchFolder Installed32("search32"), Installed64("search64"), Wallpaper32("searchwp");
    // Every folder gets the marker file, so an empty result means that the entry was passed over
    // and not that the file was missing.
    for (const TestSupport::ScratchFolder* pFolder : {&Installed32, &Installed64, &Wallpaper32})
        ASSERT_TRUE(pFolder->Write(szMarker, "MZ"));
    {
        UninstallEntry Native(kApplicationName, kUninstallSuffix, KEY_WOW64_64KEY, Unslashed(Installed64.Path()));
        ASSERT_TRUE(Native.Written());
        EXPECT_EQ("", FindInstalledFile(szMarker)) << "a 64-bit view entry is no installer's";
        UninstallEntry Wallpaper(
                kApplicationName, kWallpaperUninstallSuffix, KEY_WOW64_32KEY, Unslashed(Wallpaper32.Path()));
        ASSERT_TRUE(Wallpaper.Written());
        EXPECT_EQ(Wallpaper32.File(szMarker), FindInstalledFile(szMarker));
        UninstallEntry Plain(kApplicationName, kUninstallSuffix, KEY_WOW64_32KEY, Unslashed(Installed32.Path()));
        ASSERT_TRUE(Plain.Written());
        EXPECT_EQ(Installed32.File(szMarker), FindInstalledFile(szMarker)) << "the plain edition comes first";
    }
}

// The run-at-startup command names the folder the same search finds.
TEST(PlayerSearch, TheInstallFolderComesFromTheSameEntry)
{
    if (AppPathIsSet()) GTEST_SKIP() << "\"AppPath\" is set on this machine: the entries are not consulted";
    // The test creates no such folder: the location is expected back just as the entry has it.
    UninstallEntry Plain(kApplicationName, kUninstallSuffix, KEY_WOW64_32KEY, "C:\\Installed");
    ASSERT_TRUE(Plain.Written());
    EXPECT_EQ("C:\\Installed", StartupInstallFolder(kApplicationName));
}

} // namespace
