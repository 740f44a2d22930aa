// What Setup made, by its record: the uninstaller removes that and nothing else, only as the registered install's own
// uninstaller; Setup takes the uninstall entry's folder for an earlier install only when it still holds ours, never
// writes through a link planted in the folder, and a restart's pending deletions spare the live install.
#include "InstallerPaths.h"
#include "SetupRuns.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

using namespace SetupTest;

namespace {

const wchar_t kUninstallLog[] = L"Uninstall.log";

// C:\Spiele made for C:\Spiele\Velmora goes with it; C:\Leer, there and empty before, stays; a file changed since
// Setup put it stays, named in the log.
TEST_F(Uninstall, TheUninstallerRemovesWhatTheRecordNamesAsSetupPutItAndOnlyTheFoldersSetupMade)
{
    const std::wstring made = L"C:\\Spiele", inMade = made + L"\\Velmora";
    ASSERT_EQ(0, RunSetup(L"/D=" + inMade));
    ASSERT_EQ(0, RunUninstallerPlainly(inMade, L"/PURGE"));
    EXPECT_TRUE(GoneOrLeftToTheRestart(made)) << "the parent Setup made went too";

    const std::wstring there = L"C:\\Leer";
    ASSERT_TRUE(CreateDirectoryW(there.c_str(), nullptr));
    ASSERT_EQ(0, RunSetup(L"/D=" + there));
    ASSERT_TRUE(WriteFile(there + L"\\Leaves.txt", "my own groups"));
    ASSERT_EQ(0, RunUninstallerPlainly(there, L"/PURGE"));
    for (const std::wstring& file : kInstalledFiles) {
        if (file != L"Leaves.txt") {
            EXPECT_TRUE(GoneOrLeftToTheRestart(there + L"\\" + file)) << Narrow(file);
        }
    }
    EXPECT_FALSE(Exists(SystemModule()));
    EXPECT_FALSE(Registered());
    EXPECT_EQ("my own groups", ReadWholeFile(there + L"\\Leaves.txt")) << "changed since Setup put it";
    EXPECT_NE(std::wstring::npos, ReadUninstallLog(there).find(there + L"\\Leaves.txt"));
    RemoveTree(there + L"\\Leaves.txt");
    RemoveTree(there + L"\\" + kUninstallLog);
    EXPECT_TRUE(Exists(there)) << "the folder was there before Setup";
}

// Our uninstaller pointed at another folder, and a copy of it run from the user's Downloads (plainly, or given the
// registered folder): each refuses with exit code 8 and deletes nothing, there or in the install.
TEST_F(Uninstall, AnUninstallerTouchesNothingOutsideTheRegisteredInstallNorAsAnotherFoldersCopy)
{
    ASSERT_EQ(0, RunSetup(L""));
    const std::wstring folder = DefaultFolder();
    const std::wstring other = L"C:\\Program Files\\OtherApp", downloads = L"C:\\Downloads";
    for (const std::wstring& theirs : {other, downloads}) {
        ASSERT_TRUE(CreateDirectoryW(theirs.c_str(), nullptr));
        ASSERT_TRUE(WriteFile(theirs + L"\\Background.bmp", "their picture"));
        ASSERT_TRUE(WriteFile(theirs + L"\\Leaves.txt", "their leaves"));
    }
    ASSERT_TRUE(WriteFile(other + L"\\" + kUninstaller, "their uninstaller"));
    ASSERT_TRUE(CopyFileW((folder + L"\\" + kUninstaller).c_str(), (downloads + L"\\" + kUninstaller).c_str(), TRUE));

    const struct {
        const char* what;
        std::function<int()> run;
    } runs[] = {
            {"ours given another folder",
                    [&] { return RunUninstallerAt(folder + L"\\" + kUninstaller, L"_?=" + other); }},
            {"a copy run plainly", [&] { return RunUninstallerPlainly(downloads, L"/PURGE"); }},
            {"a copy given the registered folder",
                    [&] { return RunUninstallerAt(downloads + L"\\" + kUninstaller, L"_?=" + folder); }},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        EXPECT_EQ(8, run.run());
        EXPECT_EQ("their uninstaller", ReadWholeFile(other + L"\\" + kUninstaller));
        for (const std::wstring& theirs : {other, downloads}) {
            EXPECT_EQ("their picture", ReadWholeFile(theirs + L"\\Background.bmp"));
            EXPECT_EQ("their leaves", ReadWholeFile(theirs + L"\\Leaves.txt"));
        }
        EXPECT_TRUE(Exists(downloads + L"\\" + kUninstaller));
        ExpectInstalled(folder, "en");
        EXPECT_TRUE(Exists(SystemModule()));
    }
    RemoveTree(other);
}

// Our folder deleted by hand: the earlier install is gone, and an install elsewhere goes ahead. Its path then
// reused by another program (with files of our names): Setup neither runs, deletes nor installs into it.
TEST_F(Upgrade, AStaleUninstallEntryIsNeverRunNorInstalledIntoAndAGoneInstallIsForgotten)
{
    const std::wstring first = L"C:\\A", second = L"C:\\B";
    ASSERT_EQ(0, RunSetup(L"/D=" + first));
    RemoveTree(first);
    EXPECT_EQ(0, RunSetup(L"/D=" + second)) << "the earlier install is gone";
    ExpectInstalled(second, "en");

    RemoveTree(second);
    ASSERT_TRUE(CreateDirectoryW(second.c_str(), nullptr));
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring theirProgram = std::wstring(system) + L"\\hostname.exe";
    ASSERT_TRUE(CopyFileW(theirProgram.c_str(), (second + L"\\" + kUninstaller).c_str(), TRUE));
    ASSERT_TRUE(CopyFileW(theirProgram.c_str(), (second + L"\\" + kPlayer).c_str(), TRUE));
    ASSERT_TRUE(WriteFile(second + L"\\Leaves.txt", "their leaves"));
    const auto expectTheirsUntouched = [&] {
        EXPECT_EQ(ReadWholeFile(theirProgram), ReadWholeFile(second + L"\\" + kUninstaller));
        EXPECT_EQ(ReadWholeFile(theirProgram), ReadWholeFile(second + L"\\" + kPlayer));
        EXPECT_EQ("their leaves", ReadWholeFile(second + L"\\Leaves.txt"));
    };
    EXPECT_EQ(3, RunSetup(L"")) << "the entry's folder, refused by name";
    expectTheirsUntouched();
    EXPECT_EQ(0, RunSetup(L"/D=" + first));
    ExpectInstalled(first, "en");
    expectTheirsUntouched();
}

// Hard links a user could plant where the folder's permissions are C:\'s, under the name of a file Setup writes and
// of its former write probe: an upgrade replaces the names, never the linked files. The folders Setup makes outside
// Program Files get Program Files' permissions; Wine keeps no permissions (it answers with its own list whatever was
// set), so the record's note of what each folder was given stands in for them.
TEST_F(Upgrade, AnUpgradeNeverWritesThroughALinkAndTheFoldersSetupMakesOutsideProgramFilesAreLockedAsItIs)
{
    const std::wstring made = L"C:\\Spiele", folder = made + L"\\Velmora";
    ASSERT_EQ(0, RunSetup(L"/D=" + folder));
    const std::wstring folders = std::wstring(kUninstallKey) + L"\\Folders";
    const auto given = [&](const wchar_t* number) {
        return ReadText(
                HKEY_LOCAL_MACHINE, folders.c_str(), (number + std::wstring(L".Permissions")).c_str(), KEY_WOW64_32KEY);
    };
    // The Administrators group owns them: an owner may always rewrite the list.
    const std::wstring programFiles = L"O:BAD:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
    EXPECT_EQ(made, ReadText(HKEY_LOCAL_MACHINE, folders.c_str(), L"1", KEY_WOW64_32KEY));
    EXPECT_EQ(folder, ReadText(HKEY_LOCAL_MACHINE, folders.c_str(), L"2", KEY_WOW64_32KEY));
    EXPECT_EQ(programFiles, given(L"1"));
    EXPECT_EQ(programFiles, given(L"2"));

    const std::wstring mine = L"C:\\Mine.txt", mineToo = L"C:\\Mine too.txt";
    ASSERT_TRUE(WriteFile(mine, "mine"));
    ASSERT_TRUE(WriteFile(mineToo, "mine too"));
    ASSERT_TRUE(DeleteFileW((folder + L"\\Leaves.txt").c_str()));
    ASSERT_TRUE(CreateHardLinkW((folder + L"\\Leaves.txt").c_str(), mine.c_str(), nullptr));
    ASSERT_TRUE(CreateHardLinkW((folder + L"\\~VelmoraSetup.tmp").c_str(), mineToo.c_str(), nullptr));
    ASSERT_EQ(0, RunSetup(L""));
    EXPECT_EQ("mine", ReadWholeFile(mine));
    EXPECT_EQ("mine too", ReadWholeFile(mineToo));
    EXPECT_EQ(
            ReadWholeFile(BuildPath(BuiltProgramsFolder()) + L"\\Leaves.txt"), ReadWholeFile(folder + L"\\Leaves.txt"));
    RemoveTree(folder + L"\\~VelmoraSetup.tmp");
    ASSERT_EQ(0, RunUninstallerPlainly(folder, L"/PURGE"));

    // In Program Files a folder inherits what Program Files has.
    ASSERT_EQ(0, RunSetup(L""));
    EXPECT_EQ(DefaultFolder(), ReadText(HKEY_LOCAL_MACHINE, folders.c_str(), L"1", KEY_WOW64_32KEY));
    EXPECT_EQ(L"<missing>", given(L"1"));
    ASSERT_EQ(0, RunUninstallerPlainly(DefaultFolder(), L"/PURGE"));
    EXPECT_TRUE(GoneOrLeftToTheRestart(DefaultFolder()));
}

// The quiet uninstall string runs the uninstaller in place: under Wine its own file stays until the next restart.
// A reinstall takes that folder as its own, and neither then nor after A -> B -> A does a restart's pending deletion
// reach the live install.
TEST_F(Uninstall, AFolderLeftWithOurUninstallerAwaitingARestartTakesAReinstallThatTheRestartSpares)
{
    const std::wstring first = L"C:\\A", second = L"C:\\B";
    ASSERT_EQ(0, RunSetup(L"/D=" + first));
    ASSERT_EQ(0, RunQuietUninstallString());
    ASSERT_TRUE(Exists(first + L"\\" + kUninstaller)) << "Wine keeps a running program's file";
    EXPECT_EQ(0, RunSetup(L"/D=" + first)) << "our own uninstaller awaiting deletion is no other file";
    ExpectInstalled(first, "en");
    ASSERT_EQ(0, RunSetup(L"/D=" + second));
    EXPECT_FALSE(Exists(first));
    ASSERT_EQ(0, RunSetup(L"/D=" + first));
    ExpectInstalled(first, "en");
    for (const std::wstring& path : RemovedAtRestart())
        EXPECT_NE(0, _wcsnicmp(path.c_str(), first.c_str(), first.size())) << Narrow(path);
    ASSERT_EQ(0, RunUninstallerPlainly(first, L"/PURGE"));
    EXPECT_TRUE(GoneOrLeftToTheRestart(first)) << "made by Setup, the folder goes";
}

// The temporary folder behind a folder link, as when Temp was moved to another drive: the plain uninstaller's copy
// there is ours where it really is, and the uninstall runs.
TEST_F(Uninstall, APlainUninstallRunsWithTheTemporaryFolderBehindALink)
{
    const std::wstring folder = L"C:\\A", real = L"C:\\RealTemp", linked = L"C:\\LinkedTemp";
    ASSERT_EQ(0, RunSetup(L"/D=" + folder));
    ASSERT_TRUE(CreateDirectoryW(real.c_str(), nullptr));
    FolderLink link(linked, real);
    int code = -1;
    {
        // Windows' GetTempPath reads TMP, then TEMP; the uninstaller inherits both.
        const ScopedVariable tmp(L"TMP", linked), temp(L"TEMP", linked);
        code = RunUninstallerPlainly(folder, L"");
    }
    EXPECT_EQ(0, code);
    EXPECT_FALSE(Registered());
    EXPECT_FALSE(Exists(folder + L"\\" + kPlayer));
}

} // namespace
