// The log on a full disk, through the real writer and a real file: a small tmpfs the test mounts as the log's folder
// and fills. Lost lines are said by the next write the disk takes, or, when it never takes one, in the event log at the
// log's close and in the file at the next start; the unfinished note's count is bounded and kept until a run said it.
#include "ChildProcess.h"
#include "TestFiles.h"
#include "UnixCommand.h"

#include "Utils/Log.h"
#include "Utils/LogLossReport.h"
#include "Utils/LogUnfinishedMark.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

const char kFullDiskTimePrefix[] = "[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{4} - ";
const char kFullLogVariable[] = "VELMORA_FULL_DISK_LOG";
constexpr DWORD kFullDiskWriteMs = 10000;
constexpr int kChildLines = 3;


std::string DosPath(const std::string& unixPath)
{
    using ToDos = wchar_t*(__cdecl*)(const char*);
    const auto toDos = reinterpret_cast<ToDos>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    wchar_t* name = toDos ? toDos(unixPath.c_str()) : nullptr;
    if (!name) return std::string();
    char narrow[MAX_PATH] = {};
    WideCharToMultiByte(CP_ACP, 0, name, -1, narrow, MAX_PATH, nullptr, nullptr);
    HeapFree(GetProcessHeap(), 0, name);
    return narrow;
}

// A 64 KiB tmpfs, filled to its last byte by a file the test deletes to free the disk.
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        unixFolder = "/tmp/velmora-full-disk-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(RunUnix({"mkdir", "-p", unixFolder}));
        ASSERT_TRUE(RunUnix({"mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", unixFolder}))
                << "a small tmpfs as the log's folder: mounting it takes root, as scripts/test runs";
        mounted = true;
        folder = DosPath(unixFolder);
        ASSERT_FALSE(folder.empty());
        Fill();
    }
    void TearDown() override
    {
        if (mounted) RunUnix({"umount", unixFolder});
        RunUnix({"rmdir", unixFolder});
    }

    void Fill()
    {
        const HANDLE file = CreateFileA(Filler().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        const std::string block(4096, 'f');
        DWORD written = 0;
        while (WriteFile(file, block.data(), DWORD(block.size()), &written, nullptr) && written == block.size()) { }
        // The last bytes a block does not fill.
        while (WriteFile(file, block.data(), 1, &written, nullptr) && written == 1) { }
        CloseHandle(file);
    }
    void Free() { ASSERT_TRUE(DeleteFileA(Filler().c_str())); }
    // Gives the disk back that many bytes of the filler's end (whole pages: tmpfs counts them).
    void FreeSome(LONGLONG bytes)
    {
        const HANDLE file = CreateFileA(Filler().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        LARGE_INTEGER size = {};
        GetFileSizeEx(file, &size);
        size.QuadPart -= bytes;
        EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        CloseHandle(file);
    }
    // Frees the disk and logs a line: the file then holds the count of the messages lost, and that line.
    void ExpectTheLossSaidOnceTheDiskFrees(CLogFile& log, int lost)
    {
        Free();
        LogPrintf(&log, "after\n");
        EXPECT_TRUE(log.Flush(kFullDiskWriteMs));
        log.Close();
        const std::string file = ReadWholeFile(Log());
        EXPECT_TRUE(std::regex_match(file,
                std::regex(std::string(kFullDiskTimePrefix) + "WARNING: " + std::to_string(lost)
                        + " log messages were lost: the log file's storage refused them\r\n" + kFullDiskTimePrefix
                        + "after\r\n")))
                << file.substr(0, 300);
    }
    std::string Filler() const { return folder + "\\filler"; }
    std::string Log() const { return folder + "\\Velmora.log"; }

    std::string unixFolder, folder;
    bool mounted = false;
};

// The lines the disk refused are counted, and the first write it takes again says how many before its own text; no
// part of a refused line stays in the file.
TEST_F(FullDisk, TheLossIsSaidWhenTheDiskFrees)
{
    CLogFile log;
    ASSERT_TRUE(log.OpenFile(Log().c_str()));
    for (int i = 1; i <= 3; ++i) LogPrintf(&log, "a line the full disk refuses, %d of 3\n", i);
    EXPECT_FALSE(log.Flush(kFullDiskWriteMs)) << "nothing reached the file";
    ExpectTheLossSaidOnceTheDiskFrees(log, 3);
}

// A disk that takes part of a write (a page left, a message of a page and a half): what it took is cut off again, so
// that no torn line stands in the file, and the message is counted lost like one the disk refused whole.
TEST_F(FullDisk, AWriteTheDiskTookPartOfLeavesNoTornLine)
{
    CLogFile log;
    ASSERT_TRUE(log.OpenFile(Log().c_str()));
    FreeSome(4096);
    std::string message;
    for (int i = 1; i <= 40; ++i)
        message += "a line of a message the disk takes part of, " + std::string(100, 'x') + "\n";
    LogPrintf(&log, "%s", message.c_str());
    EXPECT_FALSE(log.Flush(kFullDiskWriteMs)) << "the disk took the whole message";
    EXPECT_EQ("", ReadWholeFile(Log())) << "a part of the message stands in the file";
    ExpectTheLossSaidOnceTheDiskFrees(log, 1);
}

// A disk that never frees before the log closes: the file can't say what it lost, so the event log says it, once,
// naming the file, the count and the storage's error.
TEST_F(FullDisk, WhatTheDiskStillRefusesAtTheCloseIsSaidInTheEventLog)
{
    std::vector<std::string> reported;
    SetLogLossReporter([&reported](const std::string& text) { reported.push_back(text); });
    {
        CLogFile log;
        ASSERT_TRUE(log.OpenFile(Log().c_str()));
        for (int i = 1; i <= 3; ++i) LogPrintf(&log, "a line the full disk refuses, %d of 3\n", i);
        EXPECT_FALSE(log.Flush(kFullDiskWriteMs)) << "something reached the file";
        log.Close();
    }
    SetLogLossReporter(nullptr);
    RemoveLogUnfinishedMark(Log());
    ASSERT_EQ(1u, reported.size());
    EXPECT_EQ("This run's log " + Log()
                    + " did not take the run's last 3 log messages: its storage refused them (error 112) up to the "
                      "log's close.\n",
            reported[0]);
}

// A run: opens the main log on the full disk, logs and returns from main.
TEST(FullDiskChild, DISABLED_LogsToAFullDiskAndEnds)
{
    const char* file = std::getenv(kFullLogVariable);
    ASSERT_NE(nullptr, file);
    ASSERT_TRUE(OpenMainLogFile(file));
    MainLog.SetLineStart(true);
    for (int i = 1; i <= kChildLines; ++i) LogPrintf(&MainLog, "a line the full disk refuses, %d\n", i);
    WriteWholeFile(ChildOutputPath(), "ran");
}

// Two runs in a row on a disk that never frees: each leaves its loss in the note, the second adds to the first's (it
// said nothing in the file, so the note stays), and the next start on a freed disk says both, then takes the note
// away.
TEST_F(FullDisk, TheLossOfRunsWhoseDiskNeverFreedIsSaidAtTheNextStart)
{
    const std::string output = TempFilePath("velmora-full-disk-child.txt");
    SetEnvironmentVariableA(kFullLogVariable, Log().c_str());
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        DeleteFileA(output.c_str());
        EXPECT_EQ(0, RunChildTest("FullDiskChild.DISABLED_LogsToAFullDiskAndEnds", output, L"", 60000));
        EXPECT_EQ("ran", ReadWholeFile(output));
    }
    SetEnvironmentVariableA(kFullLogVariable, nullptr);
    DeleteFileA(output.c_str());
    EXPECT_EQ(unsigned(2 * kChildLines), ReadLogUnfinishedMark(Log()));

    Free();
    CLogFile next;
    ASSERT_TRUE(next.OpenFile(Log().c_str()));
    LogPrintf(&next, "next start\n");
    EXPECT_TRUE(next.Flush(kFullDiskWriteMs));
    next.Close();
    const std::string file = ReadWholeFile(Log());
    EXPECT_TRUE(std::regex_match(file,
            std::regex(std::string(kFullDiskTimePrefix)
                    + "WARNING: this log's last run ended unfinished: 6 log messages did not reach its file\r\n"
                    + kFullDiskTimePrefix + "next start\r\n")))
            << file;
    EXPECT_EQ(0u, ReadLogUnfinishedMark(Log())) << "said, so taken away";
}

// The note's count stays within its bound however it was planted or grown, and is said as a bound.
TEST(LogUnfinishedMark, TheCountIsBoundedAndNeverWraps)
{
    const std::string path = TempFilePath("velmora-bounded-note.log");
    const unsigned long long kMax = ~0ULL;
    const struct {
        unsigned long long planted, added, read;
    } cases[] = {
            {0, 3, 3},
            {kMax, 0, kLogLossCountLimit},
            {kLogLossCountLimit - 1, 5, kLogLossCountLimit},
            {3, kMax, kLogLossCountLimit},
            {kMax, kMax, kLogLossCountLimit},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.planted) + " + " + std::to_string(row.added));
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                RegCreateKeyExA(
                        HKEY_CURRENT_USER, kUnfinishedLogsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
        RegSetValueExA(
                key, path.c_str(), 0, REG_QWORD, reinterpret_cast<const BYTE*>(&row.planted), sizeof(row.planted));
        RegCloseKey(key);
        if (row.added) MarkLogUnfinished(path, row.added);
        EXPECT_EQ(row.read, ReadLogUnfinishedMark(path));
        RemoveLogUnfinishedMark(path);
    }
    EXPECT_EQ("3", LogLossCountText(3));
    EXPECT_EQ("at least 1000000000", LogLossCountText(kLogLossCountLimit));
}

} // namespace
