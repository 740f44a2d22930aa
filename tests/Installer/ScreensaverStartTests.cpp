// The module as Windows starts it after a real install, once a user swapped the install folder: a folder whose parent
// a user may rename can be moved aside with it and a new one of theirs made under its name. The module starts no
// program from there and says why in its log.
#include "InstallerPaths.h"
#include "ScratchFolder.h"
#include "SetupRuns.h"
#include "UnixCommand.h"
#include "Utils/SystemUtils.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace SetupTest {
namespace {

const wchar_t kParent[] = L"C:\\Velmora Swap";
const wchar_t kFolder[] = L"C:\\Velmora Swap\\V";

TEST_F(InstalledPrograms, TheScreensaverRunStartsNoPlayerFromASwappedInstallFolder)
{
    ASSERT_EQ(0, RunSetup(L"/D=" + std::wstring(kFolder)));
    TestSupport::ScratchFolder logs("swapped-folder-logs");
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, "Software\\Quorlin", "LogsRootDir", logs.Path(), true));

    // As the user does it: the parent moved aside on the Unix side (Wine would not refuse it either), a new
    // one made, the installed player copied in as the planted program.
    const std::wstring aside = std::wstring(kParent) + L".aside";
    ASSERT_TRUE(RunUnix({"/bin/mv", UnixPath(kParent), UnixPath(kParent) + ".aside"}));
    ASSERT_TRUE(CreateDirectoryW(kParent, nullptr));
    ASSERT_TRUE(CreateDirectoryW(kFolder, nullptr));
    const std::wstring planted = std::wstring(kFolder) + L"\\" + kPlayer;
    ASSERT_TRUE(CopyFileW((aside + L"\\V\\" + kPlayer).c_str(), planted.c_str(), TRUE));

    const Started module = Start(L"\"" + SystemModule() + L"\" /s");
    ASSERT_TRUE(module.process);
    std::wstring image;
    const HANDLE player = WaitForProcess(module.process, kPlayer, image);
    EXPECT_EQ(nullptr, player) << "started: " << Narrow(image);
    if (player) {
        TerminateProcess(player, 0);
        CloseHandle(player);
    }
    EXPECT_EQ(0, Finish(module.process, 30000));
    const std::string log = logs.Read("Velmora Settings.log");
    EXPECT_NE(std::string::npos, log.find(Narrow(planted) + " was not started: the folder is no longer the one Setup"))
            << log;
}

} // namespace
} // namespace SetupTest
