// A screensaver run starts the player only from a folder it may trust: the folder Setup recorded, still the same
// folder (its final path and identity), held open so that it can't be renamed while the player starts and runs.
#include "HeldFolder.h"
#include "ModuleNames.h"
#include "PlayerFolderCheck.h"
#include "PlayerRun.h"

#include "RecordedInstall.h"
#include "ScratchFolder.h"
#include "Utils/WideText.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::ScratchFolder;

// The judgement works on plain facts, so no row needs a real folder. AppPath, an uninstall entry
// and the current folder need a matching record. The module's own folder and the program-files
// folder do without one, but a changed identity under the recorded path is refused even beside the
// module.
TEST(PlayerFolderCheck, EachPlaceIsJudgedByWhoMayChangeIt)
{
    const InstallFolderRecord Recorded = {"C:\\Games\\V", "0000ABCD-0000000100000002"};
    const InstallFolderRecord None;
    HeldFolderFacts Same;
    // The path and identity below differ from the record in case only, so the rows that start also
    // show that case is ignored in both.
    Same.bHeld = true;
    Same.strFinalPath = "c:\\games\\v";
    Same.strIdentity = "0000abcd-0000000100000002";
    // Same path, other identity: a different folder now has the recorded name.
    HeldFolderFacts Swapped = Same;
    Swapped.strIdentity = "0000ABCD-0000000100000099";
    // Only the final path changes here. For the program-files row it differs from the folder
    // named, which is how a link is noticed.
    HeldFolderFacts Elsewhere = Same;
    Elsewhere.strFinalPath = "C:\\Users\\Mallory\\V";
    HeldFolderFacts Gone;
    // This error's number is 32, the one the last row expects in the text.
    Gone.nOpenError = ERROR_SHARING_VIOLATION;
    const std::string kNamed = "C:\\Games\\V";
    struct Case {
        const char* szName;
        InstallPlace Place;
        HeldFolderFacts Held;
        InstallFolderRecord Record;
        bool bStart;
        const char* szWhy;
    } const Cases[] = {
            {"the recorded folder by AppPath", InstallPlace::AppPath, Same, Recorded, true, ""},
            {"the recorded folder by an uninstall entry", InstallPlace::UninstallEntry, Same, Recorded, true, ""},
            {"the recorded folder as the current folder", InstallPlace::CurrentFolder, Same, Recorded, true, ""},
            {"a folder put under the recorded name", InstallPlace::AppPath, Swapped, Recorded, false,
                    "no longer the one Setup installed into"},
            {"even beside the module", InstallPlace::ModuleFolder, Swapped, Recorded, false, "renamed or replaced"},
            {"AppPath leading elsewhere", InstallPlace::AppPath, Elsewhere, Recorded, false,
                    "Setup installed into C:\\Games\\V"},
            {"AppPath without a record", InstallPlace::AppPath, Same, None, false, "no install record"},
            {"an uninstall entry without a record", InstallPlace::UninstallEntry, Same, None, false,
                    "no install record"},
            {"the current folder without a record", InstallPlace::CurrentFolder, Same, None, false,
                    "no install record"},
            {"beside the module without a record", InstallPlace::ModuleFolder, Same, None, true, ""},
            {"beside the module, elsewhere than recorded", InstallPlace::ModuleFolder, Elsewhere, Recorded, true, ""},
            {"the program-files folder without a record", InstallPlace::ProgramFiles, Same, None, true, ""},
            {"the program-files folder behind a link", InstallPlace::ProgramFiles, Elsewhere, None, false,
                    "a link leads from there to C:\\Users\\Mallory\\V"},
            {"a folder that can't be held", InstallPlace::ModuleFolder, Gone, None, false,
                    "can't be opened (error 32)"},
    };
    for (const Case& Row : Cases) {
        SCOPED_TRACE(Row.szName);
        const PlayerFolderVerdict Verdict = JudgePlayerFolder(Row.Place, kNamed, Row.Held, Row.Record);
        EXPECT_EQ(Row.bStart, Verdict.bStart);
        // An empty szWhy is found in any text, so for the rows that start it is the next check
        // that demands an empty reason.
        EXPECT_NE(std::string::npos, Verdict.strWhy.find(Row.szWhy)) << Verdict.strWhy;
        EXPECT_EQ(Row.bStart, Verdict.strWhy.empty()) << Verdict.strWhy;
    }
}

TEST(HeldFolder, ReadsThePathAndIdentitySetupRecords)
{
    ScratchFolder Folder("held");
    const std::string strFolder = Folder.Path().substr(0, Folder.Path().size() - 1);
    // The path is given with its trailing backslash, while the identity and final path are
    // compared with those of the folder written without it.
    const CHeldFolder Held(Folder.Path());
    ASSERT_TRUE(Held.IsHeld());
    EXPECT_EQ(TestSupport::FolderIdentityOf(strFolder), Held.Identity());
    EXPECT_EQ(0, _stricmp(strFolder.c_str(), Held.FinalPath().c_str())) << Held.FinalPath();
    // Both the "\\?\" prefix and the trailing backslash are removed.
    EXPECT_EQ(strFolder, NormalFolderPath("\\\\?\\" + strFolder + "\\"));
}

class RecordedFolderStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so no test judges a folder
        // that was not recorded.
        ASSERT_TRUE(Install.Recorded());
        ASSERT_TRUE(Install.Folder().Write(PlayerFileName, "MZ"));
    }

    // Must stay declared before strFolder, which is initialised from it: members are constructed
    // in the order of their declaration.
    TestSupport::RecordedInstall Install;
    const std::string strFolder = Install.Path();
};

// The callback stands in for launching the player and runs while the folder is held, so a rename
// tried inside it meets what a rename would meet during a real run.
TEST_F(RecordedFolderStart, ThePlayerStartsWithItsFolderHeldUntilItEnds)
{
    bool bStarted = false;
    DWORD nRenameError = 0;
    const PlayerRunResult Result
            = StartInstalledPlayer([&](const std::wstring& strCommand, const std::wstring& strWorking, DWORD&) {
                  // The checks inside the callback prove nothing if it isn't called, so the test
                  // looks at this flag afterwards.
                  bStarted = true;
                  EXPECT_EQ(L"\"" + WideFromUtf8(Install.Folder().File(PlayerFileName)) + L"\"", strCommand);
                  EXPECT_EQ(WideFromUtf8(strFolder), strWorking);
                  // What a rename of the folder (or of one above it) meets while the player starts and runs.
                  const std::string strAside = strFolder + ".moved";
                  // If the rename succeeds, it is undone so that the folder is back under its own
                  // name. The error then stays 0 and the check for a sharing violation fails.
                  if (MoveFileA(strFolder.c_str(), strAside.c_str()))
                      MoveFileA(strAside.c_str(), strFolder.c_str());
                  else
                      nRenameError = GetLastError();
                  return true;
              });
    EXPECT_EQ(PlayerRunResult::Ran, Result.eOutcome) << Result.strWhy;
    EXPECT_TRUE(bStarted);
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), nRenameError);
}

// The path stays the same and only the folder behind it changes, so the refusal must come from the
// identity.
TEST_F(RecordedFolderStart, ASwappedFolderStartsNothingAndSaysWhy)
{
    ASSERT_TRUE(Install.Swap());
    // With a player file in the new folder, a missing file can't be the reason that nothing
    // starts.
    ASSERT_TRUE(Install.Folder().Write(PlayerFileName, "MZ planted"));
    bool bStarted = false;
    const PlayerRunResult Result = StartInstalledPlayer([&](const std::wstring&, const std::wstring&, DWORD&) {
        bStarted = true;
        return true;
    });
    EXPECT_FALSE(bStarted);
    EXPECT_EQ(PlayerRunResult::Refused, Result.eOutcome);
    // A refused run still reports the full path of the player it would have started.
    EXPECT_EQ(Install.Folder().File(PlayerFileName), Result.strPath);
    EXPECT_NE(std::string::npos, Result.strWhy.find("no longer the one Setup installed into")) << Result.strWhy;
}

} // namespace
