// What the restarted player sends after a crash: the crashed run's log where
// the placement rule put it (under the rule's second name when the restart
// names that), and the minidump its command line names only when that is a
// fresh crash dump of ours.
#include "ScreensaverTestApp.h"

#include "Utils/CrashFilters.h"
#include "SavedRegistryValue.h"
#include "ScreensaverAppTestAccess.h"
#include "ScratchFolder.h"
#include "Utils/ProductIdentity.h"
#include "Utils/SystemUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Dates the file's last write minutes before this process started.
bool DateBeforeStart(const std::string& path, int minutes)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return false;
    ULARGE_INTEGER when;
    when.LowPart = created.dwLowDateTime;
    when.HighPart = created.dwHighDateTime;
    when.QuadPart -= static_cast<ULONGLONG>(minutes) * 60 * 10000000;
    const FILETIME written = {when.LowPart, when.HighPart};
    const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool dated = SetFileTime(file, nullptr, nullptr, &written) != FALSE;
    CloseHandle(file);
    return dated;
}

} // namespace

TEST(CrashReportFiles, TheLogByThePlacementRuleAndOnlyAFreshDump)
{
    TestSupport::SavedRegistryValue logsRoot(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir");
    TestSupport::SavedRegistryValue disableLogging(HKEY_LOCAL_MACHINE, kMakerKey, "DisableLogging");
    TestSupport::ScratchFolder folder("crash-report-files");
    std::string root = folder.Path();
    root.pop_back(); // the rule adds the separator
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", root, true));
    CScreensaverTestApp app;
    CScreensaverAppTestAccess::ProductName(app) = "Velmora Crash Files";
    const std::string log = folder.File("Velmora Crash Files.log");
    const std::string second = folder.File("Velmora Crash Files-2.log");
    char temporary[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temporary);
    const std::string dump = std::string(temporary) + "minidump-1-2.dmp";
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dump.c_str())) << "left by someone else: " << dump;
    const std::string secret = folder.File("secret.txt"), elsewhere = folder.File("minidump-1-2.dmp");
    ASSERT_TRUE(folder.Write("secret.txt", "x") && folder.Write("minidump-1-2.dmp", "MDMP"));
    const std::string restart = "\"C:\\Velmora\\player.exe\" /SHOWEXCEPTION \"" + dump + "\"";

    const struct {
        const char* name;
        const char* disableLogging; // null: no value
        int dumpAgeMinutes;         // -1: no dump; 0: written now; else that long before this process started
        std::vector<std::string> expected;
        std::string commandLine; // empty: the restart's, naming the dump
    } cases[] = {
            {"no dump", nullptr, -1, {log}, ""},
            {"a dump of this crash", nullptr, 0, {log, dump}, ""},
            {"a dump a little older than the restart", nullptr, 2, {log, dump}, ""},
            {"a dump of an older crash", nullptr, 6, {log}, ""},
            {"logging off", "1", 0, {dump}, ""},
            {"logging off only by exactly 1", "yes", -1, {log}, ""},
            {"no dump named", nullptr, 0, {log}, "\"C:\\Velmora\\player.exe\" /SHOWEXCEPTION"},
            // The reporter mails what it attaches: a fresh file that is not a dump of ours is never sent.
            {"another file named", nullptr, 0, {log}, "/SHOWEXCEPTION \"" + secret + "\""},
            {"a dump's name in another folder", nullptr, 0, {log}, "/SHOWEXCEPTION \"" + elsewhere + "\""},
            // Beside another run the crashed one logged under the rule's second name, which its restart names.
            {"the run's log under a second name", nullptr, 0, {second, dump}, restart + " /LOG \"" + second + "\""},
            {"a log named outside the rule", nullptr, -1, {log}, "/SHOWEXCEPTION /LOG \"" + secret + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(dump.c_str());
        if (c.disableLogging)
            WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "DisableLogging", c.disableLogging, true);
        else
            DeleteRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, "DisableLogging", true);
        if (c.dumpAgeMinutes >= 0) {
            const HANDLE file = CreateFileA(dump.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, file);
            CloseHandle(file);
            if (c.dumpAgeMinutes > 0) {
                ASSERT_TRUE(DateBeforeStart(dump, c.dumpAgeMinutes));
            }
        }
        EXPECT_EQ(c.expected, app.PendingCrashReportFiles(c.commandLine.empty() ? restart : c.commandLine));
    }
    DeleteFileA(dump.c_str());
}
