// Setup against what an earlier install left: its uninstaller and record trusted only as far as they prove
// themselves, the real folder behind a link, a Setup killed half-way and run again, the log-on start of a gone
// install, and the command line's whitespace and message boxes.
#include "InstallerPaths.h"
#include "SetupRuns.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

using namespace SetupTest;

namespace {

class TableOfInstalls : public Installer {
protected:
    // Windows put back without the product, for a table's next row.
    void PutBack()
    {
        TearDown();
        SetUp();
    }
};
class EarlierInstall : public TableOfInstalls { };
class SetupFolders : public TableOfInstalls { };

std::wstring EntryText(const wchar_t* name) { return ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, name, KEY_WOW64_32KEY); }

// What Setup gives a folder that holds the programs: Program Files' owner (the Administrators group) and permissions.
const wchar_t kProgramFilesSd[] = L"O:BAD:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";

// The access list of `path` as SDDL: Wine answers with one of its own, which follows the folder's Unix mode.
std::wstring AccessList(const std::wstring& path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                nullptr, &descriptor)
            != ERROR_SUCCESS)
        return L"<none>";
    wchar_t* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr);
    const std::wstring list = text ? text : L"<none>";
    LocalFree(text);
    LocalFree(descriptor);
    return list;
}

// Everyone may change the folder `path` (Wine makes its Unix mode 777).
bool OpenToEveryone(const std::wstring& path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
                L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted);
    const bool set = SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                             DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                             list, nullptr)
            == ERROR_SUCCESS;
    LocalFree(descriptor);
    return set;
}

// `replacement` renamed over `path` right after the Nth opening of `path` by anyone (swap-at-open.py watching from
// outside Wine, as another user racing Setup would), until the object goes. Both on drive C:.
class SwapAtOpen {
public:
    SwapAtOpen(const std::wstring& path, int nth, const std::wstring& replacement) : m_replacement(replacement)
    {
        const size_t slash = path.rfind(L'\\');
        DeleteFileW(m_ready.c_str());
        EXPECT_TRUE(StartUnix({"/usr/bin/python3", SwapAtOpenScript(), UnixPath(path.substr(0, slash)),
                Narrow(path.substr(slash + 1)), std::to_string(nth), UnixPath(replacement), UnixPath(m_ready)}));
        // The helper starts in a fraction of a second; it says so once it watches.
        for (int round = 0; round < 500 && !Exists(m_ready); ++round) Sleep(20);
        EXPECT_TRUE(Exists(m_ready)) << "the swapping helper did not start";
    }
    ~SwapAtOpen()
    {
        const std::string id = ReadWholeFile(m_ready);
        if (!id.empty()) RunUnix({"/bin/kill", id});
        DeleteFileW(m_ready.c_str());
        DeleteFileW(m_replacement.c_str());
    }
    SwapAtOpen(const SwapAtOpen&) = delete;
    SwapAtOpen& operator=(const SwapAtOpen&) = delete;
    bool Swapped() const { return !Exists(m_replacement); }

private:
    std::wstring m_replacement;
    std::wstring m_ready = L"C:\\swap-at-open.ready";
};

} // namespace

// The earlier install's uninstaller replaced by another program right after its Nth opening by anyone, between
// Setup's check and its start or later, for each opening there is (up to the first N that never comes): the
// program swapped in never runs. Setup goes on (0) when what it checked was the uninstaller, or refuses (3).
TEST_F(EarlierInstall, AnUninstallerSwappedAtAnyOpeningIsNeverRun)
{
    const std::wstring earlier = L"C:\\A", later = L"C:\\B", swapped = L"C:\\Swapped.exe";
    const std::wstring uninstaller = earlier + L"\\" + kUninstallerProgram;
    std::string genuine;
    bool swappedAll = true;
    for (int nth = 1; nth <= 8 && swappedAll; ++nth) {
        SCOPED_TRACE("swapped after opening " + std::to_string(nth));
        if (!Registered()) {
            PutBack();
            ASSERT_EQ(0, RunSetup(L"/D=" + earlier));
            genuine = ReadWholeFile(uninstaller);
        } else {
            // Refused before: the uninstaller as Setup put it again.
            DeleteFileW(uninstaller.c_str());
            ASSERT_TRUE(WriteFile(uninstaller, genuine));
        }
        PlantMarker(swapped);
        int code = -1;
        {
            SwapAtOpen swap(uninstaller, nth, swapped);
            code = RunSetup(L"/D=" + later);
            swappedAll = swap.Swapped();
        }
        EXPECT_EQ("", MarkerRuns()) << "the program swapped in ran";
        EXPECT_TRUE(code == 0 || code == 3) << code;
        if (code == 0) {
            ExpectInstalled(later, "en");
            EXPECT_FALSE(Exists(earlier + L"\\" + kPlayer));
        } else {
            EXPECT_EQ(earlier, EntryText(L"InstallLocation"));
            EXPECT_FALSE(Exists(later + L"\\" + kPlayer));
        }
    }
}

// A user who could change the earlier folder plants a program in place of its uninstaller: Setup never runs it. One
// that matches the record but removes nothing is not taken for an uninstall; one that ends with 10, as an earlier
// build's uninstaller does when it meets an uninstall of that install running, makes Setup say so (exit 10), not that
// the uninstaller could not remove it.
TEST_F(EarlierInstall, APlantedUninstallerIsNeverRunAndOneThatRemovedNothingOrMetAnUninstallIsNoUninstall)
{
    const std::wstring earlier = L"C:\\A", later = L"C:\\B";
    ASSERT_EQ(0, RunSetup(L"/D=" + earlier));
    const std::wstring uninstaller = earlier + L"\\" + kUninstallerProgram;
    PlantMarker(uninstaller);
    EXPECT_EQ(3, RunSetup(L"/D=" + later));
    EXPECT_EQ("", MarkerRuns()) << "the planted program ran";
    EXPECT_FALSE(Exists(later));
    EXPECT_EQ(earlier, EntryText(L"InstallLocation"));

    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kFilesKey, uninstaller.c_str(), Fingerprint(uninstaller), KEY_WOW64_32KEY));
    EXPECT_EQ(3, RunSetup(L"/D=" + later));
    EXPECT_NE("", MarkerRuns()) << "the recorded uninstaller ran";
    EXPECT_TRUE(Exists(earlier + L"\\" + kPlayer));
    EXPECT_FALSE(Exists(later + L"\\" + kPlayer)) << "taken as uninstalled with its files there";

    TakeSilentLogs();
    {
        const ScopedVariable refusing(kMarkerExitCode, L"10");
        EXPECT_EQ(10, RunSetup(L"/D=" + later));
    }
    const std::wstring said = TakeSilentLogs();
    EXPECT_NE(std::wstring::npos, said.find(L"its uninstall is running, and Setup changes nothing")) << Narrow(said);
    EXPECT_EQ(std::wstring::npos, said.find(L"could not remove")) << Narrow(said);
    EXPECT_TRUE(Exists(earlier + L"\\" + kPlayer));
    EXPECT_FALSE(Exists(later + L"\\" + kPlayer));
}

// The record of our own install damaged: Setup says so and changes nothing, here or elsewhere.
TEST_F(EarlierInstall, ADamagedRecordIsRefusedAndNeverTakenForAnotherProgram)
{
    const std::wstring folder = L"C:\\A", elsewhere = L"C:\\B";
    const struct {
        const char* damage;
        bool wholeKey;
    } cases[] = {{"the Files key deleted", true}, {"the player's value deleted", false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.damage);
        ASSERT_EQ(0, RunSetup(L"/D=" + folder));
        if (row.wholeKey) {
            HKEY uninstall = nullptr;
            ASSERT_EQ(ERROR_SUCCESS,
                    RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &uninstall));
            RegDeleteTreeW(uninstall, L"Files");
            RegCloseKey(uninstall);
        } else {
            ASSERT_TRUE(DeleteValue(HKEY_LOCAL_MACHINE, kFilesKey, (folder + L"\\" + kPlayer).c_str(), KEY_WOW64_32KEY));
        }
        const std::string leaves = ReadWholeFile(folder + L"\\Leaves.txt");
        EXPECT_EQ(3, RunSetup(L""));
        EXPECT_EQ(3, RunSetup(L"/D=" + elsewhere));
        EXPECT_FALSE(Exists(elsewhere));
        EXPECT_EQ(folder, EntryText(L"InstallLocation"));
        EXPECT_EQ(leaves, ReadWholeFile(folder + L"\\Leaves.txt"));
        PutBack();
    }
}

// A recorded file of the earlier install grown to a sparse 1 TiB since: Setup, installing elsewhere, judges it changed
// by its size and never reads it (its hash would take an hour). The file stays; the run ends within the bound.
TEST_F(EarlierInstall, ARecordedFileGrownHugeIsJudgedByItsSizeAndNeverRead)
{
    // Setup's whole run, unpacking included, on a loaded machine.
    constexpr DWORD kJudgedBySizeBound = 60000;
    const std::wstring earlier = L"C:\\A", later = L"C:\\B", leaves = earlier + L"\\Leaves.txt";
    const LONGLONG tebibyte = LONGLONG(1) << 40;
    ASSERT_EQ(0, RunSetup(L"/D=" + earlier));
    ASSERT_TRUE(GrowSparse(leaves, tebibyte));
    const Started setup = Start(SetupProgram() + L" /S /D=" + later);
    ASSERT_TRUE(setup.process);
    EXPECT_EQ(0, Finish(setup.process, kJudgedBySizeBound));
    ExpectInstalled(later, "en");
    EXPECT_EQ(tebibyte, FileSize(leaves));
}

// The log-on start of an install whose folder is gone follows the new install, or goes when it is chosen off.
TEST_F(EarlierInstall, TheLogOnStartOfAGoneInstallIsCarriedOrRemoved)
{
    const std::wstring gone = L"C:\\A", later = L"C:\\B";
    const struct {
        const wchar_t* switches;
        std::wstring logOnStart;
    } cases[] = {{L"", L"\"" + later + L"\\" + kPlayer + L"\" /w"}, {L"/AUTOSTART=0 ", L"<missing>"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(Narrow(row.switches));
        ASSERT_EQ(0, RunSetup(L"/AUTOSTART /D=" + gone));
        RemoveTree(gone);
        EXPECT_EQ(0, RunSetup(std::wstring(row.switches) + L"/D=" + later));
        EXPECT_EQ(row.logOnStart, LogOnStart());
        PutBack();
    }
}

// The install folder swapped since: a link to where it went, or another folder of its name. An upgrade touches
// nothing there.
TEST_F(EarlierInstall, AnUpgradeIntoASwappedFolderIsRefused)
{
    const std::wstring folder = L"C:\\A", moved = L"C:\\Moved";
    for (const bool linked : {true, false}) {
        SCOPED_TRACE(linked ? "a link to the moved folder" : "another folder");
        ASSERT_EQ(0, RunSetup(L"/D=" + folder));
        ASSERT_TRUE(MoveFileW(folder.c_str(), moved.c_str()));
        ASSERT_TRUE(WriteFile(moved + L"\\Leaves.txt", "mine"));
        std::unique_ptr<FolderLink> link;
        if (linked) {
            link = std::make_unique<FolderLink>(folder, moved);
        } else {
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
            for (const std::wstring& file : kInstalledFiles)
                ASSERT_TRUE(CopyFileW((moved + L"\\" + file).c_str(), (folder + L"\\" + file).c_str(), TRUE));
        }
        EXPECT_EQ(3, RunSetup(L""));
        EXPECT_EQ("mine", ReadWholeFile(moved + L"\\Leaves.txt"));
        EXPECT_EQ("mine", ReadWholeFile(folder + L"\\Leaves.txt"));
        link.reset();
        PutBack();
    }
}

// A power cut stands in: Setup ended from outside once a step of the install shows. Run again it finishes, and its
// uninstaller removes the whole install; a Setup run into another folder instead removes the half install.
TEST_F(EarlierInstall, ASetupKilledAtAnyStepFinishesWhenRunAgain)
{
    const std::wstring folder = L"C:\\A", elsewhere = L"C:\\B";
    const struct {
        const char* step;
        std::wstring shows;
        bool registry;
        const std::wstring& next;
    } cases[] = {
            {"the entry written", L"InstallLocation", true, folder},
            {"the player going in", folder + L"\\" + kPlayer, false, folder},
            {"the leaves going in", folder + L"\\Leaves.txt", false, folder},
            {"the uninstaller going in", folder + L"\\" + kUninstaller, false, folder},
            {"the player going in, then another folder", folder + L"\\" + kPlayer, false, elsewhere},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.step);
        const Started setup = Start(SetupProgram() + L" /S /D=" + folder);
        ASSERT_TRUE(setup.process);
        const auto shown = [&] {
            return row.registry ? EntryText(row.shows.c_str()) != L"<missing>" : Exists(row.shows);
        };
        // Paced by Setup's own end: a Setup that finished first was never cut, and the record says so.
        while (!shown() && WaitForSingleObject(setup.process, 1) == WAIT_TIMEOUT) { }
        TerminateProcess(setup.process, 99);
        EXPECT_NE(-1, Finish(setup.process, kSetupBound));
        EXPECT_EQ(L"installing", EntryText(L"State")) << "the kill landed after Setup finished";

        EXPECT_EQ(0, RunSetup(L"/D=" + row.next));
        ExpectInstalled(row.next, "en");
        EXPECT_EQ(L"installed", EntryText(L"State"));
        if (&row.next != &folder) {
            EXPECT_FALSE(Exists(folder)) << "the half install stays";
        }
        EXPECT_EQ(0, RunQuietUninstallString());
        EXPECT_FALSE(Registered());
        for (const std::wstring& file : kInstalledFiles)
            EXPECT_TRUE(GoneOrLeftToTheRestart(row.next + L"\\" + file)) << Narrow(file);
        PutBack();
    }
}

// A folder link to one of Windows' folders, any folder under a link, and the StartUp folder of another account.
TEST_F(SetupFolders, KnownFoldersAreRefusedThroughLinksAndInEveryProfile)
{
    const std::wstring startUp = SpecialFolder(CSIDL_COMMON_STARTUP), windows = SpecialFolder(CSIDL_WINDOWS);
    CreateDirectoryW(startUp.c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Real", nullptr));
    FolderLink toStartUp(L"C:\\AutoStart", startUp), toWindows(L"C:\\Win", windows), toReal(L"C:\\Linked", L"C:\\Real");
    const std::wstring profile = SpecialFolder(CSIDL_PROFILE);
    const std::wstring profiles = profile.substr(0, profile.rfind(L'\\'));
    const std::wstring otherStartUp = profiles + L"\\Other\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
    ASSERT_EQ(ERROR_SUCCESS, SHCreateDirectoryExW(nullptr, otherStartUp.c_str(), nullptr));
    const struct {
        std::wstring folder;
        std::wstring reached;
    } cases[] = {
            {L"C:\\AutoStart", startUp},
            {L"C:\\Win\\Velmora", windows + L"\\Velmora"},
            {L"C:\\Linked", L"C:\\Real"},
            {L"C:\\Linked\\Velmora", L"C:\\Real\\Velmora"},
            {otherStartUp, otherStartUp},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(Narrow(row.folder));
        EXPECT_EQ(3, RunSetup(L"\"/D=" + row.folder + L"\""));
        EXPECT_FALSE(Exists(row.reached + L"\\" + kPlayer));
        EXPECT_FALSE(Exists(row.reached + L"\\" + kUninstaller));
        EXPECT_FALSE(Registered());
        RemoveTree(row.reached + L"\\" + kPlayer);
        RemoveTree(row.reached + L"\\" + kUninstaller);
    }
    RemoveTree(profiles + L"\\Other");
}

// The record names the folder as it really is, its final path and identity (volume serial and file index, as
// the uninstaller compares them). An empty folder that was there is locked as a folder Setup makes, the
// Administrators group its owner; its own owner and permissions are recorded for the uninstaller to give back. Wine
// keeps no owners: what the record holds stands in for them. Locking is a step of the journal: a Setup stopped
// before a folder had its permissions ("pending") gives them when run again. The uninstaller gives a prior owner and
// list back only to a folder the record says was there.
TEST_F(SetupFolders, TheRecordNamesTheRealFolderAndThePermissionsOfAnEmptyOneThatWasThere)
{
    const auto given = [](bool there) {
        return there ? EntryText(L"Permissions")
                     : ReadText(HKEY_LOCAL_MACHINE, (std::wstring(kUninstallKey) + L"\\Folders").c_str(),
                               L"1.Permissions", KEY_WOW64_32KEY);
    };
    const auto stopBeforeLocking = [](bool there) {
        const std::wstring key = there ? kUninstallKey : std::wstring(kUninstallKey) + L"\\Folders";
        WriteText(HKEY_LOCAL_MACHINE, key.c_str(), there ? L"Permissions" : L"1.Permissions", L"pending", KEY_WOW64_32KEY);
        WriteText(HKEY_LOCAL_MACHINE, kUninstallKey, L"State", L"installing", KEY_WOW64_32KEY);
    };
    const struct {
        const char* what;
        std::wstring folder;
        bool there;
    } cases[] = {
            {"an empty folder that was there", L"C:\\Empty", true},
            {"a folder Setup makes", L"C:\\New", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        if (row.there) {
            ASSERT_TRUE(CreateDirectoryW(row.folder.c_str(), nullptr));
        }
        ASSERT_EQ(0, RunSetup(L"/D=" + row.folder));
        EXPECT_EQ(row.folder, EntryText(L"FinalPath"));
        HANDLE folder = CreateFileW(row.folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        BY_HANDLE_FILE_INFORMATION facts = {};
        ASSERT_TRUE(GetFileInformationByHandle(folder, &facts));
        CloseHandle(folder);
        wchar_t identity[32] = {};
        swprintf(identity, 32, L"%08lX-%08lX%08lX", facts.dwVolumeSerialNumber, facts.nFileIndexHigh,
                facts.nFileIndexLow);
        EXPECT_EQ(identity, EntryText(L"FolderIdentity"));
        const std::wstring prior = EntryText(L"PriorPermissions"), priorOwner = EntryText(L"PriorOwner");
        if (row.there) {
            EXPECT_EQ(L"D:", prior.substr(0, 2)) << Narrow(prior);
            EXPECT_EQ(L"O:", priorOwner.substr(0, 2)) << Narrow(priorOwner);
        } else {
            EXPECT_EQ(L"<missing>", prior);
            EXPECT_EQ(L"<missing>", priorOwner);
        }
        EXPECT_EQ(kProgramFilesSd, given(row.there));

        stopBeforeLocking(row.there);
        ASSERT_EQ(0, RunSetup(L"/D=" + row.folder));
        EXPECT_EQ(kProgramFilesSd, given(row.there)) << "run again, Setup gives the permissions it had not given";
        EXPECT_EQ(L"installed", EntryText(L"State"));
        EXPECT_EQ(prior, EntryText(L"PriorPermissions")) << "the folder's own, recorded once";
        if (!row.there) {
            // Planted for a folder Setup made, a prior owner and list are never given (a file of the user's keeps the
            // folder): this one would open it to everyone.
            ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kUninstallKey, L"PriorOwner", L"O:WD", KEY_WOW64_32KEY));
            ASSERT_TRUE(WriteText(
                    HKEY_LOCAL_MACHINE, kUninstallKey, L"PriorPermissions", L"D:(A;OICI;FA;;;WD)", KEY_WOW64_32KEY));
            ASSERT_TRUE(WriteFile(row.folder + L"\\Mine.txt", "mine"));
        }
        const std::wstring locked = AccessList(row.folder);
        EXPECT_EQ(0, RunQuietUninstallString());
        if (!row.there) {
            EXPECT_EQ("mine", ReadWholeFile(row.folder + L"\\Mine.txt"));
            EXPECT_EQ(locked, AccessList(row.folder)) << "the planted permissions were given";
        }
        PutBack();
    }
}

// Setup killed once the player goes into a user's empty folder (locked, its own permissions recorded), then run into
// another folder: the half install goes, and the folder it found gets its own permissions back. Wine keeps no
// owners, and its access list follows the folder's Unix mode, where only a list that opens the folder wider shows
// when given: the record holds the permissions of a folder open to everyone as the folder's own (an earlier Setup
// took such a folder; this one refuses it, since others may swap it).
TEST_F(SetupFolders, AHalfInstallRemovedFromElsewhereGivesTheFolderItsOwnPermissionsBack)
{
    const std::wstring work = L"C:\\Work", other = L"C:\\Other", open = L"C:\\Open";
    ASSERT_TRUE(CreateDirectoryW(work.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(open.c_str(), nullptr));
    ASSERT_TRUE(OpenToEveryone(open));
    const std::wstring own = AccessList(open);
    const Started setup = Start(SetupProgram() + L" /S /D=" + work);
    ASSERT_TRUE(setup.process);
    // Paced by Setup's own end: a Setup that finished first was never cut, and the record says so.
    while (!Exists(work + L"\\" + kPlayer) && WaitForSingleObject(setup.process, 1) == WAIT_TIMEOUT) { }
    TerminateProcess(setup.process, 99);
    EXPECT_NE(-1, Finish(setup.process, kSetupBound));
    EXPECT_EQ(L"installing", EntryText(L"State")) << "the kill landed after Setup finished";
    EXPECT_NE(own, AccessList(work)) << "not open before its list is given back";
    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kUninstallKey, L"PriorPermissions", own, KEY_WOW64_32KEY));

    EXPECT_EQ(0, RunSetup(L"/D=" + other));
    ExpectInstalled(other, "en");
    EXPECT_TRUE(Exists(work));
    EXPECT_EQ(own, AccessList(work)) << "the folder's own permissions came back";
    EXPECT_EQ(0, RunQuietUninstallString());
}

// Switches apart by a tab are switches; a second folder is a mistake, not the one taken, quoted after an unquoted one
// too (whose folder takes the rest of the line).
TEST_F(SetupFolders, AnyWhitespaceSeparatesSwitchesAndASecondFolderIsRefused)
{
    EXPECT_EQ(2, RunSetup(L"\"/D=C:\\A\" \"/D=C:\\B\""));
    EXPECT_EQ(2, RunSetup(L"/D=C:\\A \"/D=C:\\B\""));
    EXPECT_FALSE(Exists(L"C:\\A"));
    EXPECT_FALSE(Exists(L"C:\\B"));
    EXPECT_EQ(0, RunSetup(L"/SCREENSAVER=0\t/SETTINGS=0\t/D=C:\\A"));
    ExpectInstalled(L"C:\\A", "en");
    EXPECT_EQ(L"<missing>", Screensaver());
}

// NSIS takes /S for silent only between blanks and before an unquoted /D=; any whitespace, any place and the
// spellings deployment tools pass make a silent run all the same, Setup's and the uninstaller's, in place (_?=) or
// through its copy in the temporary folder: none waits at a page or a box. One that can't be honoured ends, and its
// log in the temporary folder says why (the switch quoted, as every language's text quotes it).
TEST_F(SetupFolders, EverySpellingOfASilentRunIsSilent)
{
    const std::wstring setup = SetupProgram();
    const auto uninstaller = [](const wchar_t* folder) { return L"\"" + std::wstring(folder) + L"\\" + kUninstaller + L"\""; };
    const auto expectRefused = [](const std::wstring& command, int code, const wchar_t* quoted) {
        SCOPED_TRACE(Narrow(command));
        TakeSilentLogs();
        EXPECT_EQ(code, RunUnattended(command)) << "a shown window is " << kShownWindow;
        const std::wstring log = TakeSilentLogs();
        EXPECT_NE(std::wstring::npos, log.find(std::wstring(L"\"") + quoted + L"\"")) << Narrow(log);
    };
    expectRefused(setup + L" /S\t/NoSuchSwitch", 2, L"/NoSuchSwitch");
    expectRefused(setup + L" /D=C:\\Q7 /S", 2, L"/D=C:\\Q7 /S");
    expectRefused(setup + L" /SILENT=maybe", 2, L"/SILENT=maybe");
    expectRefused(setup + L" /S=0 /D=C:\\Q7", 2, L"/S=0");
    // A line longer than can be read whole: silent and refused, whatever lies past what can be read (a silent switch,
    // a folder), never run without it.
    for (const std::wstring& line : {setup + L" /S" + std::wstring(1100, L' ') + L"/D=C:\\Q7",
                 setup + std::wstring(1100, L' ') + L"/S"}) {
        TakeSilentLogs();
        EXPECT_EQ(2, RunUnattended(line)) << "a shown window is " << kShownWindow;
        const std::wstring log = TakeSilentLogs();
        EXPECT_NE(std::wstring::npos, log.find(L"more than the 1023")) << Narrow(log);
    }
    EXPECT_FALSE(Exists(L"C:\\Q7"));
    EXPECT_FALSE(Registered());
    const struct {
        const wchar_t* folder;
        std::wstring install;
        std::wstring refusedUninstall;
        int refusedCode;
        const wchar_t* quoted;
        std::wstring uninstall;
    } cases[] = {
            // NSIS takes the slash out of the uninstaller's folder.
            {L"C:\\Q8", setup + L" /S\t/AUTOSTART /D=C:\\Q8", uninstaller(L"C:\\Q8") + L" _?=C:\\Q8 /S", 8, L"C:\\Q8 S",
                    uninstaller(L"C:\\Q8") + L" /S\t_?=C:\\Q8"},
            {L"C:\\Q9", setup + L"\t/S /D=C:\\Q9", L"", 0, L"", uninstaller(L"C:\\Q9") + L"\t/S\t/PURGE _?=C:\\Q9"},
            {L"C:\\Q10", setup + L" /s /D=C:\\Q10", uninstaller(L"C:\\Q10") + L" /S=0 _?=C:\\Q10", 2, L"/S=0",
                    uninstaller(L"C:\\Q10") + L" /S=1 _?=C:\\Q10"},
            {L"C:\\Q11", setup + L" /S=1\t/SILENT /D=C:\\Q11", L"", 0, L"", uninstaller(L"C:\\Q11") + L" /silent"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(Narrow(row.install + L" then " + row.uninstall));
        ASSERT_EQ(0, RunUnattended(row.install));
        ExpectInstalled(row.folder, "en");
        if (!row.refusedUninstall.empty()) {
            expectRefused(row.refusedUninstall, row.refusedCode, row.quoted);
            EXPECT_TRUE(Registered());
        }
        EXPECT_EQ(0, RunUnattended(row.uninstall));
        EXPECT_FALSE(Registered());
        EXPECT_FALSE(Exists(std::wstring(row.folder) + L"\\" + kPlayer));
    }
}

// Setup's message boxes speak the product's language, their title and buttons too, on a Windows of another.
TEST_F(SetupFolders, MessageBoxesSpeakTheProductsLanguage)
{
    if (LanguageOfTheLocale() != "en") GTEST_SKIP() << "on an English Windows";
    const struct {
        const wchar_t* language;
        const wchar_t* title;
        const wchar_t* button;
    } cases[] = {
            {L"ru", L"Установка Velmora 3D Screensaver", L"ОК"},
            {L"en", L"Velmora 3D Screensaver Setup", L"OK"},
    };
    // The message box waits for the user: the process is idle then.
    const auto boxOf = [](const Started& setup) {
        return WaitForInputIdle(setup.process, kSetupBound) == 0 ? VisibleDialogOf(setup.id) : nullptr;
    };
    const auto text = [](HWND window) {
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        std::wstring label = text;
        label.erase(std::remove(label.begin(), label.end(), L'&'), label.end());
        return label;
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(Narrow(row.language));
        const Started setup
                = Start(ShippedSetupProgram() + L" /LANG=" + row.language + L" /NoSuchSwitch");
        ASSERT_TRUE(setup.process);
        const HWND box = boxOf(setup);
        ASSERT_TRUE(box);
        EXPECT_EQ(row.title, text(box));
        EXPECT_EQ(row.button, text(GetDlgItem(box, IDOK)));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(2, Finish(setup.process, kSetupBound));
    }

    // A question: an older Setup over a newer install.
    ASSERT_EQ(0, RunSetup(L""));
    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion", L"99.0.0.0", KEY_WOW64_32KEY));
    const Started setup = Start(ShippedSetupProgram() + L" /LANG=ru");
    ASSERT_TRUE(setup.process);
    const HWND box = boxOf(setup);
    ASSERT_TRUE(box);
    EXPECT_EQ(L"Да", text(GetDlgItem(box, IDYES)));
    EXPECT_EQ(L"Нет", text(GetDlgItem(box, IDNO)));
    PostMessageW(box, WM_COMMAND, IDNO, 0);
    EXPECT_EQ(7, Finish(setup.process, kSetupBound));
    EXPECT_EQ(0, RunQuietUninstallString());

    // Cancel on a page asks first: No stays, Yes leaves.
    const Started pages = Start(ShippedSetupProgram() + L" /LANG=ru");
    ASSERT_TRUE(pages.process);
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil(pages.process, [&] { return (window = VisibleDialogOf(pages.id)) != nullptr; }));
    HWND question = nullptr;
    for (const int answer : {IDNO, IDYES}) {
        PostMessageW(window, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
        ASSERT_TRUE(
                WaitUntil(pages.process, [&] { return (question = VisibleDialogOf(pages.id, window)) != nullptr; }));
        EXPECT_EQ(L"Установка Velmora 3D Screensaver", text(question));
        EXPECT_EQ(L"Да", text(GetDlgItem(question, IDYES)));
        EXPECT_EQ(L"Нет", text(GetDlgItem(question, IDNO)));
        PostMessageW(question, WM_COMMAND, answer, 0);
        if (answer == IDNO) {
            EXPECT_TRUE(WaitUntil(pages.process, [&] { return !IsWindow(question); }));
            EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pages.process, 0)) << "No stays";
        }
    }
    EXPECT_EQ(1, Finish(pages.process, kSetupBound)) << "cancelled";
    EXPECT_FALSE(Registered());
}
