// Two runs that log at once (a screensaver run started while the wallpaper runs, a second wallpaper whose take-over
// failed): each keeps a whole log of its own, the first run's file is never emptied under it.
#include "ChildProcess.h"
#include "TestFiles.h"

#include "Utils/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>

namespace {

const char kRunLogVariable[] = "VELMORA_RUN_LOG_FILE";
const char kRunTimePrefix[] = "[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{4} - ";
constexpr size_t kRunTimePrefixLength = 16;
constexpr int kLinesEach = 40;
constexpr DWORD kRunLogWriteMs = 10000;

// The file's lines: each one whole, with its time prefix, and all of them `what` numbered from 1 in order.
void ExpectOnlyTheseLines(const std::string& file, const std::string& what, int count)
{
    SCOPED_TRACE(what);
    std::string expected;
    for (int i = 1; i <= count; ++i) expected += kRunTimePrefix + what + " line " + std::to_string(i) + "\r\n";
    EXPECT_TRUE(std::regex_match(file, std::regex(expected))) << file.substr(0, 600);
}

TEST(NumberedLogPath, TheNumberGoesBeforeTheExtension)
{
    const struct {
        const char* path;
        unsigned n;
        const char* numbered;
    } cases[] = {
            {"C:\\Logs\\Velmora.log", 1, "C:\\Logs\\Velmora.log"},
            {"C:\\Logs\\Velmora.log", 2, "C:\\Logs\\Velmora-2.log"},
            {"C:\\Windows\\system32\\Velmora Settings.log", 9, "C:\\Windows\\system32\\Velmora Settings-9.log"},
            {"C:\\Logs.old\\Velmora", 3, "C:\\Logs.old\\Velmora-3"},
    };
    for (const auto& row : cases) EXPECT_EQ(row.numbered, NumberedLogPath(row.path, row.n)) << row.path;
}

// The second run: opens the main log where the first one's is, as a run does, logs and returns.
TEST(SecondRunChild, DISABLED_LogsBesideARunningOne)
{
    const char* file = std::getenv(kRunLogVariable);
    ASSERT_NE(nullptr, file);
    ASSERT_TRUE(OpenMainLogFile(file));
    MainLog.SetLineStart(true);
    for (int i = 1; i <= kLinesEach; ++i) LogPrintf(&MainLog, "second run line %d\n", i);
    ASSERT_TRUE(MainLog.Flush(kRunLogWriteMs));
    WriteWholeFile(ChildOutputPath(), MainLog.GetFileName());
}

// The running one logs before and after the second run's start; neither loses a line or finds the other's in its
// file, and a lone run's name stays the running one's.
TEST(TwoRunsAtOnce, EachKeepsAWholeLogOfItsOwn)
{
    const std::string folder = TempFilePath("velmora-two-runs");
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string path = folder + "\\Velmora.log", second = folder + "\\Velmora-2.log";
    DeleteFileA(path.c_str());
    DeleteFileA(second.c_str());
    const std::string output = TempFilePath("velmora-two-runs-child.txt");
    {
        CLogFile running;
        ASSERT_TRUE(running.OpenFile(path.c_str()));
        for (int i = 1; i <= kLinesEach / 2; ++i) LogPrintf(&running, "running line %d\n", i);
        ASSERT_TRUE(running.Flush(kRunLogWriteMs));

        SetEnvironmentVariableA(kRunLogVariable, path.c_str());
        EXPECT_EQ(0, RunChildTest("SecondRunChild.DISABLED_LogsBesideARunningOne", output, L"", 60000));
        SetEnvironmentVariableA(kRunLogVariable, nullptr);
        EXPECT_EQ(second, ReadWholeFile(output)) << "the second run's log";

        for (int i = kLinesEach / 2 + 1; i <= kLinesEach; ++i) LogPrintf(&running, "running line %d\n", i);
        running.Close();
    }
    ExpectOnlyTheseLines(ReadWholeFile(path), "running", kLinesEach);
    // The second file says first why it is not the first.
    const std::string secondFile = ReadWholeFile(second);
    const std::string passedBy = "WARNING: the log's name " + path
            + " was not used: another program holds it open (another run's log, as a rule)\r\n";
    const size_t end = secondFile.find("\r\n");
    const std::string firstLine = secondFile.substr(0, end == std::string::npos ? 0 : end + 2);
    EXPECT_TRUE(std::regex_match(firstLine.substr(0, kRunTimePrefixLength), std::regex(kRunTimePrefix))
            && firstLine.substr(std::min(firstLine.size(), kRunTimePrefixLength)) == passedBy)
            << secondFile.substr(0, 300);
    ExpectOnlyTheseLines(secondFile.substr(firstLine.size()), "second run", kLinesEach);

    // Alone again, a run takes the first name, and keeps it when it opens its own file again.
    CLogFile alone;
    for (int open = 1; open <= 2; ++open) {
        ASSERT_TRUE(alone.OpenFile(path.c_str()));
        EXPECT_EQ(path, alone.GetFileName()) << "open " << open;
    }
    alone.Close();
    for (const std::string& file : {path, second, output}) DeleteFileA(file.c_str());
    RemoveDirectoryA(folder.c_str());
}

} // namespace
