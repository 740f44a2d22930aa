// The log on a file that never takes a write (a share that stopped answering), through the real writer and a real
// file: a named pipe the test creates and reads only when it chooses. Also the log's life at the process's end: a
// thread nobody joined that logs after main returned.
#include "ChildProcess.h"
#include "TestFiles.h"

#include "Utils/Log.h"
#include "Utils/OurThread.h"
#include "Utils/StartupGlobals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

namespace {

const char HeldTimePrefix[] = "[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{4} - ";
// How long a read of what the log wrote may take before the test takes it for missing: far past anything that is not.
constexpr DWORD kHeldReadMs = 10000;
// What a process whose log file is held may take past the log's bound to end (its test program's own end under Wine
// on a loaded machine): the bound is the point, not this.
constexpr DWORD kExitSlackMs = 6000;
// How long a child is given before it counts as held for good.
constexpr DWORD kChildLimitMs = 60000;
// The child's variable that names the held log file.
const char HeldLogVariable[] = "VELMORA_HELD_LOG_FILE";

// A named pipe as the log's file: nothing reads it until the test does, so a write waits as on a share that stopped
// answering.
class CLogPipe {
public:
    explicit CLogPipe(const char* szName)
        : m_strPath(std::string("\\\\.\\pipe\\velmora-test-") + szName + "-" + std::to_string(GetCurrentProcessId()))
    {
        // Both ways and no buffer: a log may open its file for reading too, and no write is taken before a read.
        m_hPipe = CreateNamedPipeA(m_strPath.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    }
    ~CLogPipe()
    {
        if (m_hPipe != INVALID_HANDLE_VALUE) CloseHandle(m_hPipe);
        CloseHandle(m_hEvent);
    }
    CLogPipe(const CLogPipe&) = delete;
    CLogPipe& operator=(const CLogPipe&) = delete;

    bool IsMade() const { return m_hPipe != INVALID_HANDLE_VALUE; }
    const std::string& Path() const { return m_strPath; }

    // Reads what the log wrote until the text holds `strUntil`, at most kHeldReadMs; what was read.
    std::string ReadUntil(const std::string& strUntil)
    {
        const DWORD dwStart = GetTickCount();
        std::string strText;
        std::string Buffer(1 << 16, '\0');
        while (strText.find(strUntil) == std::string::npos) {
            const DWORD dwWaited = GetTickCount() - dwStart;
            if (dwWaited >= kHeldReadMs) break;
            OVERLAPPED Overlapped = {};
            Overlapped.hEvent = m_hEvent;
            DWORD dwRead = 0;
            if (!ReadFile(m_hPipe, &Buffer[0], DWORD(Buffer.size()), &dwRead, &Overlapped)) {
                if (GetLastError() != ERROR_IO_PENDING) break;
                if (WaitForSingleObject(m_hEvent, kHeldReadMs - dwWaited) != WAIT_OBJECT_0) CancelIo(m_hPipe);
                if (!GetOverlappedResult(m_hPipe, &Overlapped, &dwRead, TRUE)) break;
            }
            strText.append(Buffer, 0, dwRead);
        }
        return strText;
    }

private:
    std::string m_strPath;
    HANDLE m_hPipe = INVALID_HANDLE_VALUE;
    HANDLE m_hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
};

// Every message either reaches the file or is counted there: with the file held, far more than the queue holds is
// logged; once the file takes writes again, what came through and the counts of what did not add up, and the file's
// lines end as before (a carriage return and a line feed). A count stands where its messages went missing: a writer
// that took its first batch late (a busy machine) counts a first loss before the messages queued after it.
TEST(HeldLogFile, MessagesTheHeldFileCouldNotTakeAreCountedInIt)
{
    CLogPipe Pipe("lost");
    ASSERT_TRUE(Pipe.IsMade());
    CLogFile Log;
    ASSERT_TRUE(Log.OpenFile(Pipe.Path().c_str()));
    // Three times the queue: the writer holds one batch, the queue one more, the rest is dropped.
    const std::string strMessage = std::string(999, 'x') + "\n";
    const size_t nLogged = 3 * kLogQueueLimitBytes / strMessage.size();
    for (size_t i = 0; i < nLogged; ++i) Log.Write(strMessage.c_str());
    // Room is left for it: the queue's limit is no multiple of the message.
    Log.Write("after\n");

    const std::string strFile = Pipe.ReadUntil("after\r\n");
    const std::string strLine = std::string(999, 'x') + "\r\n";
    const std::regex CountLine(std::string(HeldTimePrefix)
            + "WARNING: ([0-9]+) log messages were dropped: the log file did not take them in time\r\n");
    size_t nCame = 0, nCounted = 0, nCounts = 0, nAt = 0;
    for (;;) {
        if (strFile.compare(nAt, strLine.size(), strLine) == 0) {
            ++nCame;
            nAt += strLine.size();
            continue;
        }
        const size_t nEnd = strFile.find("\r\n", nAt);
        std::smatch Match;
        const std::string strNext = strFile.substr(nAt, nEnd == std::string::npos ? nEnd : nEnd + 2 - nAt);
        if (!std::regex_match(strNext, Match, CountLine)) break;
        nCounted += std::stoul(Match[1]);
        ++nCounts;
        nAt += strNext.size();
    }
    EXPECT_TRUE(strFile.compare(nAt, std::string::npos, "after\r\n") == 0)
            << "after " << nCame << " messages and " << nCounts << " counts: " << strFile.substr(nAt, 300);
    EXPECT_GT(nCounts, 0u) << "the held file lost messages and said so";
    EXPECT_EQ(nLogged, nCame + nCounted) << nCame << " came through, " << nCounted << " counted in " << nCounts
                                         << " lines";
    Log.Close();
}

// The child: opens the main log on the held file, logs, and returns from main. The exit closes the log within its
// bound, and nothing flushes the file again after that.
TEST(HeldLogFileChild, DISABLED_LogsToAFileThatNeverTakesAWriteAndEnds)
{
    const char* szFile = std::getenv(HeldLogVariable);
    ASSERT_NE(nullptr, szFile);
    ASSERT_TRUE(OpenMainLogFile(szFile));
    const int nLines = 3;
    for (int i = 0; i < nLines; ++i) LogPrintf(&MainLog, "a line the file never takes, %d of %d\n", i + 1, nLines);
    WriteWholeFile(ChildOutputPath() + ".tmp", std::to_string(GetTickCount()) + " " + std::to_string(nLines));
    MoveFileA((ChildOutputPath() + ".tmp").c_str(), ChildOutputPath().c_str());
}

// A process whose log file never takes a write ends within the log's bound after main returns, and the file's next
// open says how many messages the last run could not write.
TEST(HeldLogFile, AProcessWhoseLogFileNeverTakesAWriteEndsWithinTheBoundAndSaysSoAtTheNextOpen)
{
    const std::string strOutput = TempFilePath("velmora-held-log-child.txt");
    DeleteFileA(strOutput.c_str());
    std::string strPipePath;
    {
        CLogPipe Pipe("exit");
        ASSERT_TRUE(Pipe.IsMade());
        strPipePath = Pipe.Path();
        SetEnvironmentVariableA(HeldLogVariable, strPipePath.c_str());
        const int nExitCode = RunChildTest(
                "HeldLogFileChild.DISABLED_LogsToAFileThatNeverTakesAWriteAndEnds", strOutput, L"", kChildLimitMs);
        const DWORD dwEnded = GetTickCount();
        SetEnvironmentVariableA(HeldLogVariable, nullptr);
        ASSERT_EQ(0, nExitCode) << "the child ended on its own";
        const std::string strResult = ReadWholeFile(strOutput);
        DeleteFileA(strOutput.c_str());
        const DWORD dwReturned = std::stoul(strResult);
        EXPECT_LE(dwEnded - dwReturned, kLogDrainBoundMs + kExitSlackMs) << "from main's return to the process's end";
    }

    CLogPipe Pipe("exit");
    ASSERT_EQ(strPipePath, Pipe.Path());
    CLogFile Log;
    ASSERT_TRUE(Log.OpenFile(Pipe.Path().c_str()));
    const std::string strFile = Pipe.ReadUntil("its file\r\n");
    EXPECT_TRUE(std::regex_match(strFile,
            std::regex(std::string(HeldTimePrefix)
                    + "WARNING: this log's last run ended unfinished: 3 log messages did not reach its file\r\n")))
            << strFile;
    Log.Close();
}

// Destroyed after the core's objects (it is built before them): lets the child's job's read return then, as a read
// of slow storage may, and notes whether its log line landed in the log.
struct CLateJobRelease {
    ~CLateJobRelease()
    {
        if (!hWrite) return;
        DWORD dwWritten = 0;
        WriteFile(hWrite, "x", 1, &dwWritten, nullptr);
        const bool bDone = WaitForSingleObject(hDone, kHeldReadMs) == WAIT_OBJECT_0;
        const std::string strText = MainLog.GetText();
        const std::string strLine = "a late job's line, after main returned\n";
        const bool bLogged = strText.size() >= strLine.size()
                && strText.compare(strText.size() - strLine.size(), strLine.size(), strLine) == 0
                && strText.compare(0, strBefore.size(), strBefore) == 0;
        WriteWholeFile(ChildOutputPath(), bDone && bLogged ? "logged" : "not logged");
    }
    HANDLE hWrite = nullptr;
    HANDLE hDone = nullptr;
    std::string strBefore;
};
CLateJobRelease g_LateJobRelease __attribute__((init_priority(kStartupOrderCore - 50)));

// The child: a job on a thread of its own waits in a read when main returns, as an abandoned song opening or start
// job does, and logs once the read returns. The log holds enough text to live in memory of its own, which a
// destroyed log would have given back.
TEST(LateJobChild, DISABLED_AJobWhoseReadReturnsAfterMainLogs)
{
    const std::string strFiller(1000, 'f');
    for (int i = 0; i < 1200; ++i) LogPrintf(&MainLog, "%s\n", strFiller.c_str());
    HANDLE hRead = nullptr, hWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&hRead, &hWrite, nullptr, 0));
    const HANDLE hDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(StartOurDetachedThread([hRead, hDone] {
        char c = 0;
        DWORD dwRead = 0;
        ReadFile(hRead, &c, 1, &dwRead, nullptr);
        LogPrintf(&MainLog, "a late job's line, after main returned\n");
        SetEvent(hDone);
    }));
    g_LateJobRelease.strBefore = MainLog.GetText();
    g_LateJobRelease.hDone = hDone;
    g_LateJobRelease.hWrite = hWrite;
}

TEST(LateJob, AJobWhoseReadReturnsAfterMainReturnedLogsIntoALiveLog)
{
    const std::string strOutput = TempFilePath("velmora-late-job-child.txt");
    DeleteFileA(strOutput.c_str());
    EXPECT_EQ(0, RunChildTest("LateJobChild.DISABLED_AJobWhoseReadReturnsAfterMainLogs", strOutput, L"", kChildLimitMs));
    EXPECT_EQ("logged", ReadWholeFile(strOutput));
    DeleteFileA(strOutput.c_str());
}

} // namespace
