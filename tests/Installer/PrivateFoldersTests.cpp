// The folders Setup runs and loads programs from: the private folder of an earlier install's uninstaller (never a
// program put in its place, nothing left by a Setup ended half-way, judged by what it is behind a linked temporary
// folder) and NSIS's plug-in folder.
#include "InstallerPaths.h"
#include "SetupRuns.h"

#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

using namespace SetupTest;

namespace {

class PrivateFolders : public Installer {
protected:
    // Windows put back without the product, for a table's next row.
    void PutBack()
    {
        TearDown();
        SetUp();
    }
};

// The folders of either temporary folder Setup may run an uninstaller's copy from ("~nsu..."), with the copy in them.
std::vector<std::wstring> CopiesLeft()
{
    std::vector<std::wstring> copies;
    for (const std::wstring& temporary : {TemporaryFolder(), WindowsTemporaryFolder()}) {
        WIN32_FIND_DATAW found = {};
        HANDLE search = FindFirstFileW((temporary + L"\\~nsu*").c_str(), &found);
        for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
            const std::wstring copy = temporary + L"\\" + found.cFileName + L"\\" + kUninstaller;
            if (Exists(copy)) copies.push_back(copy);
        }
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
    }
    return copies;
}

// The folders of `parent` that hold NSIS's plug-ins (System.dll), in full.
std::vector<std::wstring> PlugInFolders(const std::wstring& parent)
{
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW((parent + L"\\*").c_str(), &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
        const std::wstring folder = parent + L"\\" + found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && Exists(folder + L"\\System.dll"))
            folders.push_back(folder);
    }
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    return folders;
}

bool AnyStartsWith(const std::vector<std::wstring>& paths, const std::wstring& start)
{
    for (const std::wstring& path : paths)
        if (_wcsnicmp(path.c_str(), start.c_str(), start.size()) == 0) return true;
    return false;
}

} // namespace

// The folder of Setup's copy renamed aside right after the Nth opening of the copy by anyone, and a folder of the same
// name put in its place holding another program under the copy's name (a helper watching from outside Wine, as a
// user's program racing Setup would), for each opening there is (up to the first N that never comes): the program
// put there never runs. Setup goes on (0) when what ran was the uninstaller it checked, or refuses (3).
TEST_F(PrivateFolders, AFolderPutInPlaceOfTheCopysIsNeverRunFrom)
{
    const std::wstring earlier = L"C:\\A", later = L"C:\\B", planted = L"C:\\Planted.exe";
    bool replacedAll = true;
    for (int nth = 1; nth <= 10 && replacedAll; ++nth) {
        SCOPED_TRACE("replaced after opening " + std::to_string(nth));
        if (!Registered()) {
            PutBack();
            ASSERT_EQ(0, RunSetup(L"/D=" + earlier));
        }
        PlantMarker(planted);
        int code = -1;
        {
            RacingHelper replace({"/usr/bin/python3", ReplaceFolderAtOpenScript(), Narrow(kUninstaller),
                    std::to_string(nth), UnixPath(planted), UnixPath(TemporaryFolder()),
                    UnixPath(WindowsTemporaryFolder())});
            code = RunSetup(L"/D=" + later);
        }
        replacedAll = !Exists(planted);
        DeleteFileW(planted.c_str());
        if (nth == 1) {
            EXPECT_TRUE(replacedAll) << "the copy was never opened: no folder replaced";
        }
        EXPECT_FALSE(MarkerRanAs(earlier, kUninstaller)) << "the program put in the copy's place ran";
        EXPECT_TRUE(code == 0 || code == 3) << code;
        if (code == 0) {
            ExpectInstalled(later, "en");
            EXPECT_FALSE(Exists(earlier + L"\\" + kPlayer));
        } else {
            EXPECT_TRUE(Exists(earlier + L"\\" + kPlayer));
            EXPECT_FALSE(Exists(later + L"\\" + kPlayer));
        }
    }
}

// A power cut stands in: Setup ended from outside once its copy of the earlier uninstaller is there, before it ran
// or while it runs. Run again, Setup removes the copy left, and takes it off the restart's deletions, and the plug-in
// folder the ended Setup left.
TEST_F(PrivateFolders, ACopyLeftByASetupEndedHalfWayGoesAtTheNextRun)
{
    const std::wstring earlier = L"C:\\A", later = L"C:\\B";
    ASSERT_EQ(0, RunSetup(L"/D=" + earlier));
    const Started setup = Start(SetupProgram() + L" /S /D=" + later);
    ASSERT_TRUE(setup.process);
    std::vector<std::wstring> left;
    // Looked for at each change of the temporary folders, and at Setup's end.
    WaitForStep(setup.process, Watched{{TemporaryFolder(), WindowsTemporaryFolder()}, true},
            [&] { return !(left = CopiesLeft()).empty(); });
    TerminateProcess(setup.process, 99);
    WaitForSingleObject(setup.process, kSetupBound);
    // A copy Setup had started already goes on alone: its end is waited for.
    std::wstring image;
    if (HANDLE started = WaitForProcess(setup.process, kUninstaller, image)) Finish(started, kSetupBound);
    EXPECT_NE(-1, Finish(setup.process, kSetupBound));
    ASSERT_FALSE(left.empty()) << "Setup ended before it made its copy";
    const std::vector<std::wstring> plugIns = PlugInFolders(SpecialFolder(CSIDL_PROGRAM_FILES));
    EXPECT_FALSE(plugIns.empty()) << "the ended Setup left no plug-in folder";

    EXPECT_EQ(0, RunSetup(L"/D=" + later));
    ExpectInstalled(later, "en");
    for (const std::wstring& copy : CopiesLeft()) ADD_FAILURE() << "left: " << Narrow(copy);
    const std::vector<std::wstring> removed = RemovedAtRestart();
    EXPECT_FALSE(AnyStartsWith(removed, WindowsTemporaryFolder() + L"\\~nsu"));
    EXPECT_FALSE(AnyStartsWith(removed, TemporaryFolder() + L"\\~nsu"));
    for (const std::wstring& folder : plugIns) EXPECT_FALSE(Exists(folder)) << "left: " << Narrow(folder);
}

// The account's temporary folder, or the Windows folder's, behind a folder link (moved to another drive, say; a Unix
// link stands in for the junction): an upgrade into another folder runs the earlier uninstaller's copy and goes on.
TEST_F(PrivateFolders, ALinkedTemporaryFolderTakesAnUpgradeElsewhere)
{
    const std::wstring earlier = L"C:\\A", later = L"C:\\B", moved = L"C:\\MovedTemp";
    for (const std::wstring& temporary : {TemporaryFolder(), WindowsTemporaryFolder()}) {
        SCOPED_TRACE(Narrow(temporary));
        ASSERT_EQ(0, RunSetup(L"/D=" + earlier));
        ASSERT_TRUE(MoveFileW(temporary.c_str(), moved.c_str()));
        int code = -1;
        {
            FolderLink link(temporary, moved);
            code = RunSetup(L"/D=" + later);
        }
        EXPECT_TRUE(MoveFileW(moved.c_str(), temporary.c_str()));
        EXPECT_EQ(0, code);
        ExpectInstalled(later, "en");
        EXPECT_FALSE(Exists(earlier + L"\\" + kPlayer));
        PutBack();
    }
}

// Setup and the uninstaller load their plug-ins (System.dll and the others NSIS unpacks) from a folder of Program
// Files, which only administrators change, never from the account's temporary folder, whose entries any program of
// the account may rename.
TEST_F(PrivateFolders, PlugInsLoadFromAFolderOnlyAdministratorsChange)
{
    const std::wstring programFiles = SpecialFolder(CSIDL_PROGRAM_FILES);
    const struct {
        const char* run;
        bool setup;
    } cases[] = {{"Setup", true}, {"the uninstaller", false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.run);
        const std::wstring command = row.setup
                ? SetupProgram() + L" /S /D=C:\\A"
                : ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString", KEY_WOW64_32KEY);
        const size_t before = PlugInFolders(programFiles).size();
        const Started run = Start(command);
        ASSERT_TRUE(run.process);
        bool inTemporary = false, inProgramFiles = false;
        // Looked at each change of either folder, and at the run's end.
        WaitForStep(run.process, Watched{{TemporaryFolder(), programFiles}, true}, [&] {
            inTemporary = inTemporary || !PlugInFolders(TemporaryFolder()).empty();
            inProgramFiles = inProgramFiles || PlugInFolders(programFiles).size() > before;
            return false;
        });
        EXPECT_EQ(0, Finish(run.process, kSetupBound));
        EXPECT_FALSE(inTemporary);
        EXPECT_TRUE(inProgramFiles);
    }
}
