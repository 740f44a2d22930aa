// The folders Setup runs and loads programs from: the private folder of an earlier install's uninstaller (where it is,
// for administrators alone, the started uninstaller's temporary folder; never a program put in its place run, judged
// by the image it started; nothing left by a Setup ended half-way, judged by what it is behind a linked temporary
// folder) and NSIS's plug-in folder.
#include "InstallerPaths.h"
#include "SetupRuns.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <winternl.h>

#include <cstddef>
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

// The copies of an uninstaller in a "~nsu" folder of either temporary folder.
std::vector<std::wstring> CopiesLeft()
{
    std::vector<std::wstring> copies;
    for (const std::wstring& folder : CopyFolders())
        if (Exists(folder + L"\\" + kUninstaller)) copies.push_back(folder + L"\\" + kUninstaller);
    return copies;
}

std::wstring FolderOf(const std::wstring& path)
{
    return path.substr(0, path.rfind(L'\\'));
}

std::wstring Sddl(PSECURITY_DESCRIPTOR descriptor)
{
    LPWSTR text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr);
    const std::wstring sddl = text ? text : L"<none>";
    LocalFree(text);
    return sddl;
}

// Whether `folder` is for administrators alone, as far as Wine shows it: owned by the Administrators group, and no
// entry of its list letting anyone in but administrators, SYSTEM and its owner. Wine keeps neither: it answers every
// owner with the account's, and a list read from the folder's Unix mode, which it set from the list the folder was
// made with (one open to others reads as Everyone's).
::testing::AssertionResult ForAdministratorsAlone(const std::wstring& folder)
{
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                &owner, nullptr, &list, nullptr, &descriptor)
            != ERROR_SUCCESS)
        return ::testing::AssertionFailure() << "no security descriptor";
    const std::unique_ptr<void, decltype(&LocalFree)> held(descriptor, &LocalFree);
    BYTE administrators[SECURITY_MAX_SID_SIZE], system[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(administrators);
    CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size);
    size = sizeof(system);
    CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &size);
    BYTE account[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)] = {};
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    GetTokenInformation(token, TokenUser, account, sizeof(account), &size);
    CloseHandle(token);
    const PSID accountSid = reinterpret_cast<TOKEN_USER*>(account)->User.Sid;
    if (!EqualSid(owner, administrators) && !EqualSid(owner, accountSid))
        return ::testing::AssertionFailure() << "owned by another: " << Narrow(Sddl(descriptor));
    if (!list) return ::testing::AssertionFailure() << "no list: open to everyone";
    for (DWORD index = 0; index < list->AceCount; ++index) {
        ACE_HEADER* entry = nullptr;
        if (!GetAce(list, index, reinterpret_cast<void**>(&entry)) || entry->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        const PSID who = &reinterpret_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
        if (!EqualSid(who, administrators) && !EqualSid(who, system) && !EqualSid(who, owner))
            return ::testing::AssertionFailure() << "open to others: " << Narrow(Sddl(descriptor));
    }
    return ::testing::AssertionSuccess();
}

// The value of the environment variable `name` the process `id` was started with, read from its process parameters
// (there before any of its code runs), in lower case; "" when it has none or they can't be read.
std::wstring EnvironmentOf(DWORD id, const std::wstring& name)
{
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
    if (!process) return L"";
    using Query = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic = {};
    PEB peb = {};
    // The environment's address follows the command line in the process parameters.
    BYTE* environment = nullptr;
    std::wstring block;
    if (query && query(process, ProcessBasicInformation, &basic, sizeof(basic), nullptr) == 0
            && ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof(peb), nullptr)
            && ReadProcessMemory(process,
                    reinterpret_cast<BYTE*>(peb.ProcessParameters) + offsetof(RTL_USER_PROCESS_PARAMETERS, CommandLine)
                            + sizeof(UNICODE_STRING),
                    &environment, sizeof(environment), nullptr)) {
        // Read a page at a time (the block may end just before an unreadable page) up to its empty last string.
        for (SIZE_T offset = 0; offset < 256 * 1024 && block.find(std::wstring(2, L'\0')) == std::wstring::npos;) {
            wchar_t page[2048];
            const SIZE_T left = 4096 - (reinterpret_cast<ULONG_PTR>(environment + offset) % 4096);
            SIZE_T read = 0;
            if (!ReadProcessMemory(process, environment + offset, page, left, &read) || read == 0) break;
            block.append(page, read / sizeof(wchar_t));
            offset += read;
        }
    }
    CloseHandle(process);
    std::wstring value;
    for (size_t start = 0; start < block.size() && block[start];) {
        const std::wstring entry = block.c_str() + start;
        if (_wcsnicmp(entry.c_str(), (name + L"=").c_str(), name.size() + 1) == 0) value = entry.substr(name.size() + 1);
        start += entry.size() + 1;
    }
    CharLowerBuffW(&value[0], DWORD(value.size()));
    while (!value.empty() && value.back() == L'\\') value.pop_back();
    return value;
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

// The tests' pausing build of Setup (installer/TestPauses.nsh), run silently: once it has judged its copy of the earlier
// uninstaller, it waits until the case lets it start it (what a program racing Setup would do meanwhile, the case
// does); once the copy is started, it gives it 10 s to run before it judges it. The events are the build's own names.
class PausingSetup {
public:
    explicit PausingSetup(const std::wstring& arguments)
        : m_judged(CreateEventW(nullptr, TRUE, FALSE, L"Velmora test: the copy is judged")),
          m_start(CreateEventW(nullptr, TRUE, FALSE, L"Velmora test: start the copy")),
          m_run(Start(PausingSetupProgram() + L" /S " + arguments))
    {
    }
    ~PausingSetup()
    {
        CloseHandle(m_judged);
        CloseHandle(m_start);
        if (m_run.process) SetupTest::Finish(m_run.process, 0);
    }
    PausingSetup(const PausingSetup&) = delete;
    PausingSetup& operator=(const PausingSetup&) = delete;

    HANDLE Process() const { return m_run.process; }
    // Whether Setup has judged its copy; false when it ended first or the bound passed.
    bool WaitUntilJudged() const
    {
        const HANDLE both[] = {m_judged, m_run.process};
        return m_run.process && WaitForMultipleObjects(2, both, FALSE, kSetupBound) == WAIT_OBJECT_0;
    }
    void StartTheCopy() const { SetEvent(m_start); }
    // Setup's exit code (Finish); it is ended past the bound.
    int Finish()
    {
        const int code = SetupTest::Finish(m_run.process, kSetupBound);
        m_run.process = nullptr;
        return code;
    }

private:
    HANDLE m_judged;
    HANDLE m_start;
    Started m_run;
};

// Swaps two folders' names (three renames: what a racing program does at once, here while Setup waits).
bool Exchange(const std::wstring& first, const std::wstring& second)
{
    const std::wstring aside = first + L".aside";
    return MoveFileW(first.c_str(), aside.c_str()) && MoveFileW(second.c_str(), first.c_str())
            && MoveFileW(aside.c_str(), second.c_str());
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
        EXPECT_EQ("", MarkerRuns()) << "the program put in the copy's place ran";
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

// The folder of Setup's copy exchanged with one holding another program under the copy's name once the copy is judged,
// and back once that program has started, as a user's program racing Setup would (the tests' pausing build gives the
// case those moments): the program started is the other one, while the copy's path names the copy again by the time
// Setup looks. Setup judges the image the started process mapped, not what the path names: it ends that program
// before any of its code runs (the pausing build gives it 10 s to run and end on its own, were it let) and stops (3).
TEST_F(PrivateFolders, AProgramStartedInPlaceOfTheCopyIsEndedBeforeAnyOfItsCodeRuns)
{
    const std::wstring earlier = L"C:\\A", later = L"C:\\B", planted = L"C:\\Planted";
    ASSERT_EQ(0, RunSetup(L"/D=" + earlier));
    ASSERT_TRUE(CreateDirectoryW(planted.c_str(), nullptr));
    PlantMarker(planted + L"\\" + kUninstaller);
    PausingSetup setup(L"/D=" + later);
    ASSERT_TRUE(setup.WaitUntilJudged()) << "Setup judged no copy";
    std::vector<std::wstring> copyFolders;
    for (const std::wstring& folder : CopyFolders())
        if (Exists(folder + L"\\" + kUninstaller)) copyFolders.push_back(folder);
    ASSERT_EQ(1u, copyFolders.size());
    ASSERT_TRUE(Exchange(copyFolders[0], planted));
    setup.StartTheCopy();
    std::wstring image;
    const HANDLE started = WaitForProcess(setup.Process(), kUninstaller, image);
    EXPECT_TRUE(started) << "Setup started no uninstaller";
    EXPECT_TRUE(Exchange(copyFolders[0], planted)) << "the copy's folder back";
    EXPECT_EQ(3, setup.Finish());
    DWORD startedCode = 0;
    if (started) {
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(started, kSetupBound)) << "the started program still runs";
        GetExitCodeProcess(started, &startedCode);
        CloseHandle(started);
    }
    // Ended by Setup with its refusal's code: a program that ran ends with its own (the marker's 0).
    EXPECT_EQ(3u, startedCode) << "the program started in the copy's place ran";
    EXPECT_EQ("", MarkerRuns()) << "the program started in the copy's place ran";
    EXPECT_TRUE(Exists(earlier + L"\\" + kPlayer));
    EXPECT_FALSE(Exists(later + L"\\" + kPlayer));
}

// Setup's copy of the earlier uninstaller runs from a folder of its own in the Windows folder's Temp, for
// administrators alone, which is the temporary folder it runs with too (where an earlier uninstaller unpacks its
// plug-ins). Setup holds it from its start until it is judged (the tests' pausing build makes that 10 s): Setup ended
// from outside then (a power cut), the held copy ends with it, and the next run removes what is left.
TEST_F(PrivateFolders, TheCopyRunsFromAFolderForAdministratorsAloneAndEndsWithASetupEndedWhileHoldingIt)
{
    const std::wstring earlier = L"C:\\A", later = L"C:\\B";
    ASSERT_EQ(0, RunSetup(L"/D=" + earlier));
    PausingSetup setup(L"/D=" + later);
    ASSERT_TRUE(setup.WaitUntilJudged()) << "Setup judged no copy";
    setup.StartTheCopy();
    std::wstring copy;
    const HANDLE started = WaitForProcess(setup.Process(), kUninstaller, copy);
    ASSERT_TRUE(started) << "Setup started no uninstaller";
    const std::wstring copyFolder = FolderOf(copy), privateFolder = FolderOf(copyFolder);
    for (const wchar_t* variable : {L"TMP", L"TEMP"})
        EXPECT_EQ(FinalPath(privateFolder), EnvironmentOf(GetProcessId(started), variable)) << Narrow(variable);
    TerminateProcess(setup.Process(), 99);
    EXPECT_NE(-1, setup.Finish());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(started, kSetupBound)) << "the copy Setup held outlived it";
    CloseHandle(started);

    EXPECT_EQ(FinalPath(WindowsTemporaryFolder()), FinalPath(FolderOf(privateFolder))) << Narrow(copy);
    const std::wstring name = privateFolder.substr(privateFolder.rfind(L'\\') + 1);
    EXPECT_EQ(0, _wcsnicmp(name.c_str(), L"~nsu-Velmora 3D Screensaver-", 28)) << Narrow(name);
    for (const std::wstring& folder : {privateFolder, copyFolder})
        EXPECT_TRUE(ForAdministratorsAlone(folder)) << Narrow(folder);
    EXPECT_TRUE(Exists(earlier + L"\\" + kPlayer)) << "the held uninstaller ran";

    EXPECT_EQ(0, RunSetup(L"/D=" + later));
    ExpectInstalled(later, "en");
    EXPECT_FALSE(Exists(privateFolder));
    for (const std::wstring& left : CopiesLeft()) ADD_FAILURE() << "left: " << Narrow(left);
    EXPECT_FALSE(AnyStartsWith(RemovedAtRestart(), privateFolder));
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

    // A refusal here is rare (seen beside a busy build): what the refusing run, and any copy that ran, wrote says why.
    EXPECT_EQ(0, RunSetup(L"/D=" + later)) << Narrow(TakeSilentLogs());
    ExpectInstalled(later, "en");
    for (const std::wstring& copy : CopiesLeft()) ADD_FAILURE() << "left: " << Narrow(copy);
    const std::vector<std::wstring> removed = RemovedAtRestart();
    EXPECT_FALSE(AnyStartsWith(removed, WindowsTemporaryFolder() + L"\\~nsu"));
    EXPECT_FALSE(AnyStartsWith(removed, TemporaryFolder() + L"\\~nsu"));
    for (const std::wstring& folder : plugIns) EXPECT_FALSE(Exists(folder)) << "left: " << Narrow(folder);
}

// Private folders a Setup ended half-way left, as the next Setup finds them in the Windows folder's Temp, some with a
// link where the copy or a folder of it was (a Unix link under Wine, which shows no reparse mark for a file, and whose
// deletion by name deletes its target): what is plainly ours goes, and nothing a link leads to.
TEST_F(PrivateFolders, LeftPrivateFoldersGoButNothingALinkInThemLeadsTo)
{
    const std::wstring docs = L"C:\\Docs", userFile = docs + L"\\Uninstall.exe", userFolder = docs + L"\\Folder";
    ASSERT_TRUE(CreateDirectoryW(docs.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(userFolder.c_str(), nullptr));
    ASSERT_TRUE(WriteFile(userFile, "mine"));
    ASSERT_TRUE(WriteFile(userFolder + L"\\" + kUninstaller, "mine too"));
    const std::wstring left = WindowsTemporaryFolder() + L"\\~nsu-Velmora 3D Screensaver-";
    const std::wstring plain = left + L"0.tmp", linkInside = left + L"1.tmp", copyLink = left + L"2.tmp",
                       folderLink = left + L"3.tmp", copyFolderLink = left + L"4.tmp";
    // The copy in its folder, and the plug-ins and the log an earlier uninstaller left in its Temp: all plain in one,
    // a plug-in a link in the next.
    for (const std::wstring& folder : {plain, linkInside}) {
        for (const std::wstring& made : {folder, folder + L"\\~nsu.tmp", folder + L"\\nsA1B2.tmp"})
            ASSERT_TRUE(CreateDirectoryW(made.c_str(), nullptr)) << Narrow(made);
        ASSERT_TRUE(WriteFile(folder + L"\\~nsu.tmp\\" + kUninstaller, "a copy"));
        ASSERT_TRUE(WriteFile(folder + L"\\Velmora 3D Screensaver Uninstall 2026-12-17 #1.log", "a refusal"));
    }
    ASSERT_TRUE(WriteFile(plain + L"\\nsA1B2.tmp\\System.dll", "a plug-in"));
    for (const std::wstring& folder : {copyLink, copyLink + L"\\~nsu.tmp", copyFolderLink})
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << Narrow(folder);
    std::vector<std::string> links;
    const auto link = [&](const std::wstring& target, const std::wstring& at) {
        links.push_back(UnixPath(at));
        EXPECT_TRUE(RunUnix({"/bin/ln", "-s", UnixPath(target), links.back()})) << Narrow(at);
    };
    link(userFile, linkInside + L"\\nsA1B2.tmp\\System.dll");
    link(userFile, copyLink + L"\\~nsu.tmp\\" + kUninstaller);
    link(userFolder, folderLink);
    link(userFolder, copyFolderLink + L"\\~nsu.tmp");

    EXPECT_EQ(0, RunSetup(L""));
    EXPECT_FALSE(Exists(plain));
    EXPECT_FALSE(Exists(linkInside + L"\\~nsu.tmp")) << "what is plainly ours beside a link";
    EXPECT_EQ("mine", ReadWholeFile(userFile));
    EXPECT_EQ("mine too", ReadWholeFile(userFolder + L"\\" + kUninstaller));
    for (const std::string& made : links) RunUnix({"/bin/rm", "-f", made});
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
