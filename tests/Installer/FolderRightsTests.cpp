// Setup installs only where administrators alone may change the folder and those above it, an upgrade's earlier
// folder too. Wine makes a folder's owner and list up from its Unix owner and mode (every file its one user's, who
// runs Setup), so a folder made writable for everyone on the Unix side stands in for a parent another account may
// change; owners, CREATOR OWNER and inherited entries are judged on lists handed over (tests/CoreServices).
#include "SetupRuns.h"

#include <shlobj.h>

namespace SetupTest {
namespace {

std::wstring PublicFolder()
{
    wchar_t* path = nullptr;
    std::wstring folder;
    if (SHGetKnownFolderPath(FOLDERID_Public, 0, nullptr, &path) == S_OK) folder = path;
    CoTaskMemFree(path);
    return folder;
}

TEST_F(SilentInstall, OnlyAFolderAdministratorsAloneMayChangeFromItsParentsUpTakesThePrograms)
{
    const std::wstring shared = L"C:\\Shared";
    ASSERT_TRUE(CreateDirectoryW(shared.c_str(), nullptr));
    const std::wstring profile = SpecialFolder(CSIDL_PROFILE), publicFolder = PublicFolder();
    ASSERT_FALSE(publicFolder.empty());
    const std::wstring profiles = profile.substr(0, profile.rfind(L'\\'));
    const struct {
        const char* what;
        std::wstring folder;
        std::wstring why;
    } refused[] = {
            {"a parent writable for everyone", shared + L"\\Velmora", L"Everyone may rename \"" + shared + L"\"."},
            {"a folder in the user's profile", profile + L"\\Games\\Velmora",
                    L"\"" + profiles + L"\" holds the accounts' own folders"},
            {"the Public folder", publicFolder + L"\\Velmora",
                    L"\"" + profiles + L"\" holds the accounts' own folders"},
    };
    {
        WritableForEveryone writable(shared);
        for (const auto& row : refused) {
            SCOPED_TRACE(row.what);
            EXPECT_EQ(3, RunSetup(L"\"/D=" + row.folder + L"\""));
            EXPECT_FALSE(Registered());
            EXPECT_FALSE(Exists(row.folder));
            const std::wstring said = TakeSilentLogs();
            EXPECT_NE(std::wstring::npos, said.find(L"Setup can't install into \"" + row.folder + L"\"."))
                    << Narrow(said);
            EXPECT_NE(std::wstring::npos, said.find(row.why)) << Narrow(said);
        }
    }

    // Program Files takes the programs; once another account may rename what it holds, the upgrade there is refused
    // and the install stays as it was.
    ASSERT_EQ(0, RunSetup(L""));
    ExpectInstalled(DefaultFolder(), "en");
    const std::wstring programFiles = SpecialFolder(CSIDL_PROGRAM_FILES);
    {
        WritableForEveryone writable(programFiles);
        EXPECT_EQ(3, RunSetup(L""));
        const std::wstring said = TakeSilentLogs();
        EXPECT_NE(std::wstring::npos, said.find(L"Everyone may rename \"" + programFiles + L"\".")) << Narrow(said);
        ExpectInstalled(DefaultFolder(), "en");
    }
}

// "C:" alone names the folder of drive C that the environment keeps as that drive's current one ("=C:"): a new folder
// at the root is judged by the root itself, wherever Setup was started (here a link to the user's profile).
TEST_F(SilentInstall, ANewFolderAtADrivesRootIsJudgedByTheRootWhereverSetupWasStarted)
{
    FolderLink startedHere(L"C:\\Started here", SpecialFolder(CSIDL_PROFILE));
    ASSERT_TRUE(SetEnvironmentVariableW(L"=C:", L"C:\\Started here"));
    const int code = RunSetup(L"/D=C:\\Velmora");
    SetEnvironmentVariableW(L"=C:", nullptr);
    EXPECT_EQ(0, code) << Narrow(TakeSilentLogs());
    ExpectInstalled(L"C:\\Velmora", "en");
}

} // namespace
} // namespace SetupTest
