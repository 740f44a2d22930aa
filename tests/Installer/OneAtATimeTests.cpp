// One Setup or uninstall at a time, whatever other programs do: the lock the two share is a file of Program Files that
// only administrators can take (Wine lets any program, which stands in for an administrator's other programs here), so
// no object another program made under the names they once used keeps either out or lets them run together, a program
// holding the lock's file is named as such, and an uninstaller refused for want of rights holds nothing while its box
// waits.
#include "SetupRuns.h"

#include <sddl.h>
#include <shlobj.h>

#include <functional>
#include <utility>
#include <vector>

using namespace SetupTest;

namespace {

// The lock's file, as Setup and the uninstaller name it.
std::wstring LockFile()
{
    return SpecialFolder(CSIDL_PROGRAM_FILES) + L"\\Quorlin Velmora 3D Screensaver.lock";
}

// The names Setup and the uninstaller made their mutexes under before the lock: any program may make an object there.
const wchar_t kSetupName[] = L"Global\\Quorlin Velmora 3D Screensaver Setup";
const wchar_t kUninstallName[] = L"Global\\Quorlin Velmora 3D Screensaver Uninstall";

// Handles closed as the object goes.
class Handles {
public:
    Handles() = default;
    ~Handles()
    {
        for (HANDLE handle : m_handles) CloseHandle(handle);
    }
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    // `handle`, kept; false when there is none.
    bool Keep(HANDLE handle)
    {
        if (!handle || handle == INVALID_HANDLE_VALUE) return false;
        m_handles.push_back(handle);
        return true;
    }

private:
    std::vector<HANDLE> m_handles;
};

// A mutex named `name` whose list lets everyone in but the administrators.
HANDLE MutexDenyingAdministrators(const wchar_t* name)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
                L"D:(D;;GA;;;BA)(A;;GA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor, FALSE};
    const HANDLE mutex = CreateMutexW(&attributes, FALSE, name);
    LocalFree(descriptor);
    return mutex;
}

// Started with the Administrators group for denying only, as a standard account's programs run (and an
// administrator's unelevated ones, whose token Windows filters so); Wine's own filtered token keeps the group, which
// the programs' rights check reads.
Started StartWithoutAdministrators(std::wstring commandLine)
{
    HANDLE own = nullptr, token = nullptr;
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(administrators);
    SID_AND_ATTRIBUTES denyOnly = {administrators, 0};
    const bool made = OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &own)
            && CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size)
            && CreateRestrictedToken(own, 0, 1, &denyOnly, 0, nullptr, 0, nullptr, &token);
    if (own) CloseHandle(own);
    if (!made) {
        ADD_FAILURE() << "no token without the Administrators group: error " << GetLastError();
        return {};
    }
    // Asked of an impersonation token, as CheckTokenMembership wants one.
    HANDLE asked = nullptr;
    BOOL member = TRUE;
    EXPECT_TRUE(DuplicateToken(token, SecurityIdentification, &asked)
            && CheckTokenMembership(asked, administrators, &member) && !member)
            << "an administrator's token after all";
    if (asked) CloseHandle(asked);
    return StartWithToken(token, std::move(commandLine));
}

// The uninstaller in place, waiting on its first page as a user leaves it: it holds the lock.
Started UninstallerOnItsPage(const std::wstring& folder)
{
    const Started uninstaller = Start(L"\"" + folder + L"\\" + kUninstallerProgram + L"\" _?=" + folder);
    EXPECT_TRUE(uninstaller.process);
    if (!uninstaller.process) return uninstaller;
    HWND window = nullptr;
    EXPECT_TRUE(WaitUntil(uninstaller.process, [&] {
        return (window = VisibleDialogOf(uninstaller.id)) && FindWindowExW(window, nullptr, L"#32770", nullptr);
    })) << "the uninstaller's page";
    return uninstaller;
}

bool Says(const std::wstring& said, const std::wstring& words)
{
    return said.find(words) != std::wstring::npos;
}

} // namespace

// Objects other programs made first: under the names Setup and the uninstaller once took (a mutex, one whose list keeps
// administrators out, events), none keeps either out, nor lets Setup run beside an uninstall; a program that holds the
// lock's file, or made a folder of its name, is named as such (exit 11), never taken for another uninstall or Setup,
// and nothing changes.
TEST_F(SilentInstall, NoOtherProgramsObjectKeepsSetupOrTheUninstallerOutOrLetsThemRunAtOnce)
{
    const std::wstring folder = DefaultFolder();
    ASSERT_EQ(0, RunSetup(L""));
    const struct {
        const char* what;
        std::function<bool(Handles&)> make;
    } lockSquatters[] = {
            {"the lock's file held open, sharing nothing",
                    [](Handles& made) {
                        return made.Keep(CreateFileW(LockFile().c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
                    }},
            // What it reads there names the Setup that installed, gone since.
            {"the lock's file held open, others let read",
                    [](Handles& made) {
                        return made.Keep(CreateFileW(LockFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
                    }},
            {"a folder under the lock's name",
                    [](Handles&) {
                        RemoveTree(LockFile());
                        return CreateDirectoryW(LockFile().c_str(), nullptr) != FALSE;
                    }},
    };
    for (const auto& squatter : lockSquatters) {
        SCOPED_TRACE(squatter.what);
        Handles made;
        ASSERT_TRUE(squatter.make(made));
        TakeSilentLogs();
        EXPECT_EQ(11, RunShippedSetup(L""));
        EXPECT_EQ(11, RunQuietUninstallString());
        const std::wstring said = TakeSilentLogs();
        EXPECT_TRUE(Says(said, L"Another program holds \"" + LockFile() + L"\"")) << Narrow(said);
        EXPECT_FALSE(Says(said, L"another uninstall") || Says(said, L"Setup is running")) << Narrow(said);
        for (const std::wstring& file : kInstalledFiles) EXPECT_TRUE(Exists(folder + L"\\" + file)) << Narrow(file);
        EXPECT_TRUE(Registered());
        EXPECT_EQ(L"", ReadUninstallLog(folder));
    }
    RemoveTree(LockFile());

    const struct {
        const char* what;
        std::function<bool(Handles&)> make;
    } nameSquatters[] = {
            {"a mutex under the uninstaller's name",
                    [](Handles& made) { return made.Keep(CreateMutexW(nullptr, FALSE, kUninstallName)); }},
            {"a mutex under Setup's name that keeps administrators out",
                    [](Handles& made) { return made.Keep(MutexDenyingAdministrators(kSetupName)); }},
            {"events under both names",
                    [](Handles& made) {
                        return made.Keep(CreateEventW(nullptr, TRUE, FALSE, kSetupName))
                                && made.Keep(CreateEventW(nullptr, TRUE, FALSE, kUninstallName));
                    }},
    };
    for (const auto& squatter : nameSquatters) {
        SCOPED_TRACE(squatter.what);
        Handles made;
        ASSERT_TRUE(squatter.make(made));
        // Guarded: while an uninstall waits on its page, Setup and a second uninstall are kept out, in their words.
        const Started first = UninstallerOnItsPage(folder);
        ASSERT_TRUE(first.process);
        TakeSilentLogs();
        EXPECT_EQ(10, RunShippedSetup(L""));
        EXPECT_TRUE(Says(TakeSilentLogs(), L"its uninstall is running"));
        EXPECT_EQ(10, RunQuietUninstallString());
        EXPECT_TRUE(Says(TakeSilentLogs(), L"another uninstall is running"));
        TerminateProcess(first.process, 0);
        Finish(first.process, 10000);
        // Not kept out: an administrator's uninstall, then Setup.
        EXPECT_EQ(0, RunQuietUninstallString());
        EXPECT_FALSE(Registered());
        EXPECT_EQ(0, RunSetup(L""));
        EXPECT_TRUE(Registered());
    }
}

// A refused run's box holds no lock: the uninstaller in place started without administrator rights, which says so
// before it takes the lock, and Setup refusing a switch, which lets the lock go as its box shows. An administrator's
// uninstall meanwhile removes the install (0); Setup meanwhile, which would put the running uninstaller's file, says
// that the uninstaller runs and changes nothing (4).
TEST_F(Upgrade, RefusedRunsWaitingOnTheirBoxesHoldNoLockAndKeepNoAdministratorOut)
{
    ASSERT_EQ(0, RunSetup(L""));
    const std::wstring folder = DefaultFolder();
    const std::string leaves = ReadWholeFile(folder + L"\\Leaves.txt");
    ASSERT_TRUE(WriteFile(folder + L"\\Leaves.txt", "an older release's groups"));
    const Started box = StartWithoutAdministrators(L"\"" + folder + L"\\" + kUninstallerProgram + L"\" _?=" + folder);
    ASSERT_TRUE(box.process);
    ASSERT_TRUE(WaitUntil(box.process, [&] { return VisibleDialogOf(box.id) != nullptr; })) << "its box";
    const Started refusing = Start(ShippedSetupProgram() + L" /BOGUS");
    ASSERT_TRUE(refusing.process);
    ASSERT_TRUE(WaitUntil(refusing.process, [&] { return VisibleDialogOf(refusing.id) != nullptr; })) << "its box";

    TakeSilentLogs();
    EXPECT_EQ(4, RunShippedSetup(L""));
    const std::wstring said = TakeSilentLogs();
    EXPECT_TRUE(Says(said, L"The uninstaller of Velmora 3D Screensaver is running")) << Narrow(said);
    EXPECT_EQ("an older release's groups", ReadWholeFile(folder + L"\\Leaves.txt")) << "no file put";

    ASSERT_TRUE(WriteFile(folder + L"\\Leaves.txt", leaves));
    EXPECT_EQ(0, RunQuietUninstallString()) << Narrow(TakeSilentLogs());
    EXPECT_FALSE(Registered());
    for (const std::wstring& file : kInstalledFiles)
        EXPECT_TRUE(GoneOrLeftToTheRestart(folder + L"\\" + file)) << Narrow(file);
    for (const Started& waiting : {box, refusing}) {
        EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(waiting.process, 0)) << "its box waits all along";
        TerminateProcess(waiting.process, 0);
        Finish(waiting.process, 10000);
    }
}
