// Who besides the administrators could swap an install folder: the judgment of security descriptors as Windows has
// them (written as SDDL: Wine makes every file its one user's, with a list from the Unix mode), the walk from the
// drive's root, and the reader on Wine's own folders.
#include "Utils/FolderSwapRights.h"

#include "UnixCommand.h"

#include <gtest/gtest.h>

#include <sddl.h>
#include <shlobj.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// The administrator running Setup, and another account of the machine.
constexpr wchar_t kSetupAccount[] = L"S-1-5-21-1-2-3-1001";
// Differs from the Setup account just in the last number, so accounts have to be compared by the
// whole SID.
constexpr wchar_t kUser[] = L"S-1-5-21-1-2-3-1002";
constexpr wchar_t kTrustedInstaller[] = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// The Windows conversion functions below allocate with LocalAlloc, so their results go back
// through LocalFree. unique_ptr skips the deleter for null, which covers a failed conversion.
struct LocalDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalDeleter>;

// Turns SDDL into a self-relative descriptor, one block with owner, group and list inside, which
// is why the fake reader further down can copy it as bytes. Bad SDDL fails the test and returns
// null. The result owns the memory, so it must outlive any pointer taken from it.
LocalMemory Descriptor(const std::wstring& sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_TRUE(
            ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
            << "SDDL: " << std::string(sddl.begin(), sddl.end());
    return LocalMemory(descriptor);
}

// Takes a full SID as well as a two-letter SDDL alias such as BA.
LocalMemory Sid(const wchar_t* text)
{
    PSID sid = nullptr;
    EXPECT_TRUE(ConvertStringSidToSidW(text, &sid));
    return LocalMemory(sid);
}

// Cuts each character to one byte, which is enough for the ASCII SIDs and paths used here and lets
// a failed comparison print as readable text.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Each row feeds one descriptor to JudgeFolderSecurity and names the right and the account it must
// report. The masks decide most rows: 0x1200a9 is read and execute, and 0x1301bf adds writing and
// DELETE (0x10000) but not FILE_DELETE_CHILD (0x40). An entry that grants several of these rights
// is reported as Delete where the folder can be renamed, as the full control rows show.
TEST(FolderSwapRights, EachRightOfAnotherAccountAndOnlyThoseRefuseAFolder)
{
    const std::wstring user = kUser, setup = kSetupAccount, ti = kTrustedInstaller;
    const struct {
        const char* what;
        std::wstring sddl;
        // False for a drive's root, which cannot be renamed itself: DELETE on it is ignored there,
        // while FILE_DELETE_CHILD still counts, because it lets an account rename the folders
        // inside.
        bool renamable;
        SwapRight right;
        // The SID in text form of the account that holds the right; empty for None and for
        // Unreadable, where there is nobody to name.
        std::wstring account;
    } cases[] = {
            {"Program Files as Windows 10 has it",
                    L"O:" + ti + L"G:" + ti + L"D:PAI(A;;FA;;;" + ti + L")(A;CIIO;GA;;;" + ti
                            + L")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)"
                              L"(A;;0x1200a9;;;BU)(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)(A;;0x1200a9;;;AC)",
                    true, SwapRight::None, L""},
            {"the list Setup gives a folder it makes",
                    L"O:BAD:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)", true, SwapRight::None, L""},
            {"the drive's root as Windows has it (users make folders, and Modify only below)",
                    L"O:SYG:SYD:AI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGXGWGR;;;AU)"
                    L"(A;;0x4;;;AU)(A;OICIIO;GA;;;CO)",
                    false, SwapRight::None, L""},
            {"a folder a user made on C:\\ (its owner)",
                    L"O:" + user + L"D:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;0x1301bf;;;AU)(A;ID;FA;;;" + user + L")",
                    true, SwapRight::Owner, user},
            {"a folder an administrator made on C:\\ (Authenticated Users: Modify, inherited)",
                    L"O:BAD:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)", true,
                    SwapRight::Delete, L"S-1-5-11"},
            {"a user's folder locked to administrators, still the user's",
                    L"O:" + user + L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)", true, SwapRight::Owner, user},
            {"the drive's root: DELETE on it counts for nothing", L"O:SYD:(A;;SD;;;AU)", false, SwapRight::None, L""},
            {"the drive's root: renaming what it holds", L"O:SYD:(A;;0x40;;;AU)", false, SwapRight::DeleteChild,
                    L"S-1-5-11"},
            {"renaming what the folder holds", L"O:BAD:(A;;0x40;;;WD)", true, SwapRight::DeleteChild, L"S-1-1-0"},
            {"changing its list", L"O:BAD:(A;;WD;;;BU)", true, SwapRight::ChangeRights, L"S-1-5-32-545"},
            {"taking it over", L"O:BAD:(A;;WO;;;BU)", true, SwapRight::ChangeRights, L"S-1-5-32-545"},
            {"full control given generically", L"O:BAD:(A;;GA;;;BU)", true, SwapRight::Delete, L"S-1-5-32-545"},
            {"generic write renames nothing", L"O:BAD:(A;;GWGRGX;;;BU)", true, SwapRight::None, L""},
            {"an inherit-only entry gives nothing on the folder itself", L"O:BAD:(A;OICIIO;GA;;;WD)", true,
                    SwapRight::None, L""},
            {"CREATOR OWNER stands for an administrator owner", L"O:BAD:(A;;FA;;;CO)(A;;FA;;;OW)", true,
                    SwapRight::None, L""},
            {"CREATOR GROUP stands for the real group", L"O:BAG:" + user + L"D:(A;;FA;;;CG)", true, SwapRight::Delete,
                    user},
            {"CREATOR GROUP of an administrators' group", L"O:BAG:BAD:(A;;FA;;;CG)", true, SwapRight::None, L""},
            {"an empty list: nobody but the owner", L"O:BAD:", true, SwapRight::None, L""},
            {"a deny entry is not weighed", L"O:BAD:(D;;SD;;;WD)(A;;SD;;;WD)", true, SwapRight::Delete, L"S-1-1-0"},
            {"no owner to judge", L"D:(A;;FA;;;BA)", true, SwapRight::Unreadable, L""},
            {"the administrator running Setup owns it and has full control",
                    L"O:" + setup + L"D:(A;;FA;;;" + setup + L")(A;;FA;;;SY)", true, SwapRight::None, L""},
            {"TrustedInstaller and SYSTEM own and change it", L"O:SYD:(A;;FA;;;SY)(A;;FA;;;" + ti + L")", true,
                    SwapRight::None, L""},
    };
    // The one ordinary account that may own and change a folder in these rows; the same rights
    // held by kUser are refused.
    const LocalMemory setupSid = Sid(kSetupAccount);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const LocalMemory descriptor = Descriptor(row.sddl);
        ASSERT_TRUE(descriptor);
        const SwapJudgement judgement = JudgeFolderSecurity(descriptor.get(), row.renamable, setupSid.get());
        // Compared as int so that a failure prints plain numbers for the enum.
        EXPECT_EQ(int(row.right), int(judgement.right));
        EXPECT_EQ(Narrow(row.account), Narrow(judgement.account));
    }

    // No list at all (SDDL's "NO_ACCESS_CONTROL", which Wine reads as an empty one): everyone may do everything.
    SECURITY_DESCRIPTOR open;
    // Built by hand, in absolute form, because the SDDL route cannot deliver a missing list under
    // Wine.
    ASSERT_TRUE(InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION));
    // Held in a variable because an absolute descriptor stores just a pointer to its owner, which
    // has to stay valid until the judgement is made.
    const LocalMemory administrators = Sid(L"BA");
    ASSERT_TRUE(SetSecurityDescriptorOwner(&open, administrators.get(), FALSE));
    // Present but null means no restriction at all, unlike the empty list in the table, which
    // grants nothing. The verdict is therefore Delete for Everyone, S-1-1-0.
    ASSERT_TRUE(SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE));
    const SwapJudgement judgement = JudgeFolderSecurity(&open, true, setupSid.get());
    EXPECT_EQ(int(SwapRight::Delete), int(judgement.right)) << "no list";
    EXPECT_EQ("S-1-1-0", Narrow(judgement.account));
}

// Under Wine every file is its one user's, with a list from the Unix mode: the user running Setup passes, and a
// folder writable for everyone on the Unix side reads as Everyone's to rename.
TEST(FolderSwapRights, WinesMadeUpListsJudgedForItsOneUser)
{
    // Passed as the account running Setup, which is what lets the owner in the descriptors below
    // through.
    const LocalMemory wineUser = Sid(L"S-1-5-21-0-0-0-1000");
    const std::wstring head
            = L"O:S-1-5-21-0-0-0-1000G:S-1-5-21-0-0-0-513D:(A;OICI;FA;;;SY)(A;OICI;FA;;;S-1-5-21-0-0-0-1000)";
    // The temporary descriptor lives until the end of the full expression, so the pointer from
    // get() is good for the whole call.
    EXPECT_EQ(int(SwapRight::None),
            int(JudgeFolderSecurity(Descriptor(head + L"(A;OICI;0x1200a9;;;WD)").get(), true, wineUser.get()).right));
    // Against 0x1200a9, the mask 0x1301ff adds writing, DELETE and FILE_DELETE_CHILD; as the
    // folder counts as renamable, Delete is the right reported.
    const SwapJudgement writable
            = JudgeFolderSecurity(Descriptor(head + L"(A;OICI;0x1301ff;;;WD)").get(), true, wineUser.get());
    EXPECT_EQ(int(SwapRight::Delete), int(writable.right));
    EXPECT_EQ("S-1-1-0", Narrow(writable.account));
    // The same list that passed above is refused once no Setup account is given: the owner is then
    // just another user, and ownership alone is enough.
    EXPECT_EQ(int(SwapRight::Owner),
            int(JudgeFolderSecurity(Descriptor(head + L"(A;OICI;0x1200a9;;;WD)").get(), true, nullptr).right))
            << "no one's account but the administrators' without Setup's";
}

// The walk judges each folder on the way that is there, from the root down, as a fake reader hands them over.
TEST(FolderSwapRights, TheWayFromTheRootIsJudgedAsFarAsItIsThere)
{
    // Users get read and execute only, so a folder with this list passes and the walk goes on
    // below it.
    const std::wstring locked = L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
    // Authenticated Users may make subfolders here (0x4), and their wider entry is inherit-only,
    // so it does not act on the root itself and the root passes.
    const std::wstring root = L"O:SYD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICIIO;SDGXGWGR;;;AU)(A;;0x4;;;AU)";
    // Modify for Authenticated Users includes DELETE, so the walk stops at a folder with this
    // list.
    const std::wstring inherited = L"O:BAD:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;0x1301bf;;;AU)";
    const std::wstring usersOwn = L"O:" + std::wstring(kUser) + L"D:P(A;OICI;FA;;;BA)";
    // Markers instead of SDDL; the fake reader below turns them into a state without a descriptor.
    const std::wstring missing = L"missing", file = L"file", unreadable = L"unreadable";
    const struct {
        const char* what;
        std::wstring path;
        // What the fake reader knows, from folder to SDDL or marker. The keys must match the
        // walk's spelling: a root ends in a backslash, the folders below it do not.
        std::map<std::wstring, std::wstring> folders;
        std::vector<std::wstring> asked;
        SwapRight right;
        // The folder that caused the refusal; empty when the whole way passes.
        std::wstring folder;
        std::wstring account;
    } cases[] = {
            {"a new folder on C:\\, which Setup makes and locks", L"C:\\Velmora", {{L"C:\\", root}},
                    {L"C:\\", L"C:\\Velmora"}, SwapRight::None, L"", L""},
            {"a new folder in a folder made on C:\\", L"C:\\Games\\Velmora",
                    {{L"C:\\", root}, {L"C:\\Games", inherited}}, {L"C:\\", L"C:\\Games"}, SwapRight::Delete,
                    L"C:\\Games", L"S-1-5-11"},
            {"below locked folders, an existing folder a user owns", L"C:\\Apps\\Tools\\Velmora",
                    {{L"C:\\", root}, {L"C:\\Apps", locked}, {L"C:\\Apps\\Tools", locked},
                            {L"C:\\Apps\\Tools\\Velmora", usersOwn}},
                    {L"C:\\", L"C:\\Apps", L"C:\\Apps\\Tools", L"C:\\Apps\\Tools\\Velmora"}, SwapRight::Owner,
                    L"C:\\Apps\\Tools\\Velmora", kUser},
            {"all locked, as \\\\?\\ spells it", L"\\\\?\\C:\\Apps\\Velmora",
                    {{L"C:\\", root}, {L"C:\\Apps", locked}, {L"C:\\Apps\\Velmora", locked}},
                    {L"C:\\", L"C:\\Apps", L"C:\\Apps\\Velmora"}, SwapRight::None, L"", L""},
            {"a root whose entries users may rename", L"D:\\Velmora", {{L"D:\\", L"O:BAD:(A;;0x1301ff;;;BU)"}},
                    {L"D:\\"}, SwapRight::DeleteChild, L"D:\\", L"S-1-5-32-545"},
            {"a file in the way ends the walk", L"C:\\Games\\Velmora", {{L"C:\\", root}, {L"C:\\Games", file}},
                    {L"C:\\", L"C:\\Games"}, SwapRight::None, L"", L""},
            {"a folder whose list can't be read", L"C:\\Games\\Velmora", {{L"C:\\", root}, {L"C:\\Games", unreadable}},
                    {L"C:\\", L"C:\\Games"}, SwapRight::Unreadable, L"C:\\Games", L""},
            {"a share", L"\\\\server\\share\\Apps\\Velmora",
                    {{L"\\\\server\\share\\", root}, {L"\\\\server\\share\\Apps", inherited}},
                    {L"\\\\server\\share\\", L"\\\\server\\share\\Apps"}, SwapRight::Delete, L"\\\\server\\share\\Apps",
                    L"S-1-5-11"},
    };
    const LocalMemory setupSid = Sid(kSetupAccount);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        std::vector<std::wstring> asked;
        const FolderSwapVerdict verdict = JudgeFolderChain(row.path, setupSid.get(), [&](const std::wstring& folder) {
            // Noted before any answer is chosen, so folders that turn out to be missing or files
            // are recorded too.
            asked.push_back(folder);
            FolderSecurity security;
            const auto found = row.folders.find(folder);
            // A folder that is not there is answered with the state FolderSecurity starts with;
            // the walk then ends without a refusal.
            if (found == row.folders.end() || found->second == missing) return security;
            if (found->second == file) {
                security.state = FolderSecurity::State::NotAFolder;
            } else if (found->second == unreadable) {
                security.state = FolderSecurity::State::Unreadable;
            } else {
                const LocalMemory descriptor = Descriptor(found->second);
                const BYTE* bytes = static_cast<const BYTE*>(descriptor.get());
                // The bytes are copied because the converted descriptor is freed at the end of
                // this block, while the answer goes on to the walk.
                security.descriptor.assign(bytes, bytes + GetSecurityDescriptorLength(descriptor.get()));
                security.state = FolderSecurity::State::Read;
            }
            return security;
        });
        EXPECT_EQ(int(row.right), int(verdict.right));
        EXPECT_EQ(Narrow(row.folder), Narrow(verdict.folder));
        EXPECT_EQ(Narrow(row.account), Narrow(verdict.account));
        // Joining the paths checks their order and number in one comparison, for example
        // "C:\|C:\Games|", and prints both walks in full when they differ.
        std::string said;
        for (const std::wstring& folder : asked) said += Narrow(folder) + "|";
        std::string expected;
        for (const std::wstring& folder : row.asked) expected += Narrow(folder) + "|";
        EXPECT_EQ(expected, said);
    }
}

// Windows' (here Wine's) own answers through the reader: Program Files passes for the user running the test, a
// folder made writable for everyone on the Unix side is refused by name.
TEST(FolderSwapRights, TheReaderTakesTheListsWindowsHas)
{
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    // Room for the TOKEN_USER header and the SID stored behind it, which takes at most 68 bytes.
    BYTE user[256];
    DWORD size = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user, sizeof user, &size));
    CloseHandle(token);
    // Points into the user buffer, not to a copy, so the buffer must last as long as own is used.
    // The token can be closed before that, since the data has already been copied out.
    const PSID own = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;

    wchar_t programFiles[MAX_PATH];
    ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, programFiles));
    // The reader and the walk work together on real folders here: each one down to Program Files
    // must pass for the current user, whether or not a Velmora folder exists in it.
    EXPECT_EQ(int(SwapRight::None),
            int(JudgeFolderChain(std::wstring(programFiles) + L"\\Velmora", own, ReadFolderSecurity).right));

    const std::wstring shared = L"C:\\Shared by all";
    // A folder left by an earlier run that stopped halfway is accepted, so the test can be
    // repeated.
    ASSERT_TRUE(CreateDirectoryW(shared.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    // Write permission for others on the Unix side is what Wine shows as an Everyone entry with
    // DELETE, the case judged from SDDL in the test above.
    ASSERT_TRUE(RunUnix({"/bin/chmod", "o+w", UnixPath(shared)}));
    // The Velmora folder below is not created, so the refusal has to name the shared folder above
    // it.
    const FolderSwapVerdict verdict = JudgeFolderChain(shared + L"\\Velmora", own, ReadFolderSecurity);
    EXPECT_EQ(int(SwapRight::Delete), int(verdict.right));
    EXPECT_EQ(Narrow(shared), Narrow(verdict.folder));
    EXPECT_EQ("S-1-1-0", Narrow(verdict.account));
    EXPECT_EQ(int(FolderSecurity::State::Missing), int(ReadFolderSecurity(shared + L"\\Velmora").state));
    RemoveDirectoryW(shared.c_str());
}

} // namespace
