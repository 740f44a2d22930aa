// Where the player finds its installation and the settings module, and what
// its program file says about itself.
#include "Utils/InstallPathLookup.h"
#include "D3DApplication/ScreensaverAppInclude/ModuleResources.h"
#include "D3DApplication/ScreensaverAppInclude/SettingsModuleLauncher.h"
#include "ScreensaverTestApp.h"
#include "ScreensaverAppTestAccess.h"
#include "UninstallEntry.h"

#include "Utils/SystemUtils.h"
#include "Utils/ProgramFolder.h"
#include "Utils/WideText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

// Creates the file, or empties an existing one, and leaves the single byte "x" in it. The stream
// is a temporary, so the file is closed when the statement ends and a lookup right after sees it.
// The folder must already exist: a failed open goes unreported here.
void Touch(const std::string& path)
{
    std::ofstream(path) << "x";
}

} // namespace

// The folders are passed in as plain text, so the order is checked without touching the registry
// or the disk. "C:\Run\" ends in a backslash and the other folders do not, yet each expected path
// has exactly one before the file name.
TEST(InstallPath, CandidatesFollowTheLookupOrder)
{
    InstallFolders folders;
    folders.moduleFolder = "C:\\Run\\";
    folders.uninstallLocation = "C:\\Setup";
    folders.bundleLocation = "C:\\Bundle";
    folders.programFiles = "C:\\Program Files";
    folders.currentFolder = "C:\\Here";
    const std::vector<std::string> withoutAppPath
            = {"C:\\Run\\velmora.sss", "C:\\Setup\\velmora.sss", "C:\\Bundle\\velmora.sss",
                    "C:\\Program Files\\Velmora 3D Screensaver\\velmora.sss", "C:\\Here\\velmora.sss"};
    EXPECT_EQ(withoutAppPath, GetInstallPathCandidates(folders, "Velmora 3D Screensaver", "velmora.sss"));

    // "AppPath" replaces both uninstall entries.
    folders.appPath = "D:\\Velmora";
    // Both uninstall folders are still filled in, so their absence from these four paths is due to
    // appPath alone.
    const std::vector<std::string> withAppPath = {"C:\\Run\\velmora.sss", "D:\\Velmora\\velmora.sss",
            "C:\\Program Files\\Velmora 3D Screensaver\\velmora.sss", "C:\\Here\\velmora.sss"};
    EXPECT_EQ(withAppPath, GetInstallPathCandidates(folders, "Velmora 3D Screensaver", "velmora.sss"));

    // A folder the system could not give is no candidate, never a path relative to the current drive.
    folders.moduleFolder.clear();
    folders.programFiles.clear();
    folders.currentFolder.clear();
    // One path is left of the five folders: three are empty, and the setup and bundle entries stay
    // ignored while appPath is set.
    EXPECT_EQ(std::vector<std::string>({"D:\\Velmora\\velmora.sss"}),
            GetInstallPathCandidates(folders, "Velmora 3D Screensaver", "velmora.sss"));
}

// Keeps the lookup's settings under a name of their own and deletes that key both before and after
// each test. Deleting it first matters after an interrupted run: a leftover "AppPath" would
// otherwise switch off the uninstall entries the next test relies on.
class InstallPathLookup : public ::testing::Test {
protected:
    const std::string appName = "Velmora Lookup Test";

    void SetUp() override { TearDown(); }
    void TearDown() override { DeleteSettingsKey(appName); }
};

TEST_F(InstallPathLookup, FindsTheFirstFolderThatHoldsTheFile)
{
    CScreensaverTestApp app("", appName);
    const std::string setup = MakeTestFolder("setup");
    const std::string bundle = MakeTestFolder("bundle");
    const std::string native = MakeTestFolder("native");
    // For now only the folder named by the 64-bit entry holds the file, so the empty result below
    // shows that this entry is not followed.
    Touch(native + "\\lookup-test.sss");
    // The installers are 32-bit programs: an entry in the 64-bit view is none of theirs.
    const TestSupport::UninstallEntry nativeEntry(appName, kUninstallSuffix, KEY_WOW64_64KEY, native);
    const TestSupport::UninstallEntry setupEntry(appName, kUninstallSuffix, KEY_WOW64_32KEY, setup);
    const TestSupport::UninstallEntry bundleEntry(appName, kWallpaperUninstallSuffix, KEY_WOW64_32KEY, bundle);
    ASSERT_TRUE(nativeEntry.Written() && setupEntry.Written() && bundleEntry.Written());

    EXPECT_EQ("", app.GetInstallPath("lookup-test.sss")) << "no installer's folder holds it";

    // The bundle's folder gets the file before the setup's. The first lookup thus shows that the
    // search goes on past a folder without the file, and the second that the setup entry wins once
    // both folders hold it.
    Touch(bundle + "\\lookup-test.sss");
    EXPECT_EQ(bundle + "\\lookup-test.sss", app.GetInstallPath("lookup-test.sss"));
    Touch(setup + "\\lookup-test.sss");
    EXPECT_EQ(setup + "\\lookup-test.sss", app.GetInstallPath("lookup-test.sss"));

    // With "AppPath" set the uninstall entries are not asked, even when it lacks the file.
    const std::string appPath = MakeTestFolder("apppath");
    // The setting is written after the application object was built, and the very next lookup has
    // to honour it. Both uninstall folders still hold the file at this point, so an empty result
    // can only mean that there is no falling back to them.
    WriteSettingText(appName, "AppPath", appPath.c_str());
    EXPECT_EQ("", app.GetInstallPath("lookup-test.sss"));
    Touch(appPath + "\\lookup-test.sss");
    EXPECT_EQ(appPath + "\\lookup-test.sss", app.GetInstallPath("lookup-test.sss"));

    // The program's own folder comes first.
    const std::string own = ProgramFolder() + "lookup-test.sss";
    // This file lies in the program's real folder, which comes first in the order, so one left
    // behind would win later lookups of the same name. The check after it is an EXPECT, which lets
    // a mismatch still reach the deletion.
    Touch(own);
    EXPECT_EQ(own, app.GetInstallPath("lookup-test.sss"));
    DeleteFileA(own.c_str());
}

// The file looked for is the product key with ".sss" added, here "lookuptest.sss". What comes back
// is its folder, not the file, and with a closing backslash although "AppPath" was written without
// one.
TEST_F(InstallPathLookup, ExternalScenePackIsTheFolderOfTheProductKeyFile)
{
    CScreensaverTestApp app("", appName);
    CScreensaverAppTestAccess::ProductKey(app) = "lookuptest";
    const std::string appPath = MakeTestFolder("scenepack");
    WriteSettingText(appName, "AppPath", appPath.c_str());
    Touch(appPath + "\\lookuptest.sss");
    EXPECT_EQ(appPath + "\\", app.FindExternalScenePack());
}

// The existence check is passed in as a function, so no file or NTFS volume is needed. The
// underscored name takes both conditions: with the file present but the volume not NTFS, the name
// with spaces is still used.
TEST(SettingsModulePath, UsesTheUnderscoredNameOnlyOnNtfsWhenItExists)
{
    const auto exists = [](const std::string&) { return true; };
    const auto missing = [](const std::string&) { return false; };
    const std::string system = "D:\\Windows\\system32";
    EXPECT_EQ("D:\\Windows\\system32\\Velmora_3D_Screensaver.scr",
            ModuleFileName(system, "Velmora 3D Screensaver", true, exists));
    EXPECT_EQ("D:\\Windows\\system32\\Velmora 3D Screensaver.scr",
            ModuleFileName(system, "Velmora 3D Screensaver", true, missing));
    EXPECT_EQ("D:\\Windows\\system32\\Velmora 3D Screensaver.scr",
            ModuleFileName(system, "Velmora 3D Screensaver", false, exists));
}

// The root keeps the drive letter's case and ends in a backslash. The last check asks the real
// system drive, so its result depends on the machine that runs the test.
TEST(SettingsModulePath, ChecksTheDriveOfTheSystemFolder)
{
    EXPECT_EQ("D:\\", GetDriveRoot("D:\\Windows\\system32"));
    EXPECT_EQ("c:\\", GetDriveRoot("c:\\windows\\system32"));
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    EXPECT_TRUE(IsVolumeNtfs(GetDriveRoot(system))) << "Wine reports its system drive as NTFS";
}

// The text starts as "unchanged" so that both outcomes show: a successful read replaces it, a
// failed one returns false and leaves it alone. The expected "1.1" has to move along with the
// program's version block.
TEST(ModuleResources, VersionBlockGivesMajorAndMinor)
{
    std::string version = "unchanged";
    ASSERT_TRUE(ReadFileVersionText(ProgramPathW(), version));
    EXPECT_EQ("1.1", version);

    const std::string noBlock = MakeTestFolder("version") + "\\plain.txt";
    Touch(noBlock);
    version = "unchanged";
    EXPECT_FALSE(ReadFileVersionText(WideFromUtf8(noBlock), version));
    EXPECT_EQ("unchanged", version);
}

// The pattern must match the whole text: forty lower-case hex digits, with or without "-dirty", or
// the bare word "unknown". The system's kernel32.dll is loaded in any Windows process, so its
// handle is valid and the empty text stands for a module without the resource.
TEST(ModuleResources, BuildHashComesFromTheResource)
{
    // The commit the build came from (tests/Harness/build-hash-test.sh compares it with git's).
    EXPECT_TRUE(std::regex_match(
            ReadBuildHashResource(GetModuleHandleA(nullptr)), std::regex("[0-9a-f]{40}(-dirty)?|unknown")))
            << ReadBuildHashResource(GetModuleHandleA(nullptr));
    EXPECT_EQ("", ReadBuildHashResource(GetModuleHandleA("kernel32.dll")));
}
