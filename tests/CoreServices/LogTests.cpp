#include "Utils/Log.h"
#include "Utils/LogLines.h"
#include "Utils/LogTimePrefix.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace {
const char TimePrefixPattern[] = "[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{4} - ";
// How long a call may take before the test takes it for held: far past anything that is not.
constexpr DWORD HangMs = 10000;

// A log file whose writes wait while the test holds them, as a log folder on a share that stopped answering.
class CHeldLogOutput : public LogFileOutput {
public:
    CHeldLogOutput() = default;
    ~CHeldLogOutput() override
    {
        CloseHandle(m_hGate);
        CloseHandle(m_hWriting);
    }
    CHeldLogOutput(const CHeldLogOutput&) = delete;
    CHeldLogOutput& operator=(const CHeldLogOutput&) = delete;

    bool Write(const std::string& text) override
    {
        SetEvent(m_hWriting);
        WaitForSingleObject(m_hGate, INFINITE);
        std::lock_guard<std::mutex> Guard(m_Lock);
        m_strText += text;
        return true;
    }
    // From now on every write goes through.
    void Release() { SetEvent(m_hGate); }
    // A write has begun (and waits, until released).
    bool Writing() { return WaitForSingleObject(m_hWriting, HangMs) == WAIT_OBJECT_0; }
    std::string Text()
    {
        std::lock_guard<std::mutex> Guard(m_Lock);
        return m_strText;
    }

private:
    HANDLE m_hGate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_hWriting = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::mutex m_Lock;
    std::string m_strText;
};

// Runs the call on a thread of its own: true when it returned while the file held its writes. A call the file holds
// is let go (the writes released) before this returns, so that a failing test still ends.
bool ReturnsWhileTheFileIsHeld(CHeldLogOutput& Output, const std::function<void()>& Call)
{
    std::future<void> Done = std::async(std::launch::async, Call);
    const bool bReturned = Done.wait_for(std::chrono::milliseconds(HangMs)) == std::future_status::ready;
    if (!bReturned) Output.Release();
    return bReturned;
}

size_t CountOf(const std::string& strText, const std::string& strPart)
{
    size_t nCount = 0;
    for (size_t nAt = strText.find(strPart); nAt != std::string::npos; nAt = strText.find(strPart, nAt + 1)) ++nCount;
    return nCount;
}

// A sink that keeps every text handed to Write.
class CCaptureLog : public CLog {
public:
    bool Write(const char* szText) override
    {
        Writes.emplace_back(szText);
        return true;
    }
    std::vector<std::string> Writes;
};

struct PrefixCase {
    const char* szMessage;
    bool bLineStart;
    const char* szExpected;
    bool bEndsWithNewline;
};

class LogInsertTimePrefixesTest : public testing::TestWithParam<PrefixCase> { };

// "P" in the expected texts stands for the prefix of 09:05:03.042.
TEST_P(LogInsertTimePrefixesTest, PrefixesEveryLineStart)
{
    const PrefixCase& Case = GetParam();
    SYSTEMTIME Time = {};
    Time.wHour = 9;
    Time.wMinute = 5;
    Time.wSecond = 3;
    Time.wMilliseconds = 42;

    std::string strExpected;
    for (const char* p = Case.szExpected; *p; ++p)
        strExpected += (*p == 'P') ? std::string("09:05:03:0042 - ") : std::string(1, *p);

    std::string strMessage = Case.szMessage;
    EXPECT_EQ(Case.bEndsWithNewline, LogInsertTimePrefixes(strMessage, Case.bLineStart, Time));
    EXPECT_EQ(strExpected, strMessage);
}

INSTANTIATE_TEST_SUITE_P(Messages, LogInsertTimePrefixesTest,
        testing::Values(PrefixCase {"a\nb\n", true, "Pa\nPb\n", true}, PrefixCase {"a\nb\n", false, "a\nPb\n", true},
                PrefixCase {"\n", true, "P\n", true}, PrefixCase {"", true, "P", false},
                PrefixCase {"", false, "", false}, PrefixCase {"abc", true, "Pabc", false},
                PrefixCase {"a\n\nb", false, "a\nP\nPb", false}, PrefixCase {"\n\n", false, "\nP\n", true}));

TEST(LogPrintf, OpenLineIsContinuedWithoutPrefix)
{
    CCaptureLog Log;
    LogPrintf(&Log, "Opening settings window: %s ... ", "x.scr");
    EXPECT_FALSE(Log.IsLineStart());
    LogPrintf(&Log, "succeeded\n");
    EXPECT_TRUE(Log.IsLineStart());
    LogPrintf(&Log, "%s", "");
    EXPECT_FALSE(Log.IsLineStart());

    ASSERT_EQ(3u, Log.Writes.size());
    EXPECT_TRUE(std::regex_match(
            Log.Writes[0], std::regex(std::string(TimePrefixPattern) + "Opening settings window: x\\.scr \\.\\.\\. ")));
    EXPECT_EQ("succeeded\n", Log.Writes[1]);
    EXPECT_TRUE(std::regex_match(Log.Writes[2], std::regex(TimePrefixPattern)));
}

TEST(LogPrintf, TwoLinesOfOneMessageShareOneTime)
{
    CCaptureLog Log;
    LogPrintf(&Log, "first %d\nsecond %d\n", 1, 2);
    ASSERT_EQ(1u, Log.Writes.size());
    std::smatch Match;
    ASSERT_TRUE(std::regex_match(Log.Writes[0], Match,
            std::regex("(" + std::string(TimePrefixPattern) + ")first 1\n(" + TimePrefixPattern + ")second 2\n")));
    EXPECT_EQ(Match[1].str(), Match[2].str());
}

TEST(LogPrintf, LongMessagesAreCutAtTheLimit)
{
    for (size_t nLength : {size_t(14996), size_t(14997), size_t(14998), size_t(20000)}) {
        CCaptureLog Log;
        Log.SetLineStart(false);
        const std::string strText(nLength, 'x');
        LogPrintf(&Log, "%s", strText.c_str());
        ASSERT_EQ(1u, Log.Writes.size());
        EXPECT_EQ(std::string(std::min(nLength, LogMessageLimit), 'x'), Log.Writes[0]) << nLength;
    }
}

TEST(LogPrintf, PrefixesAreAddedBeyondTheLimit)
{
    // Cut to the limit first, prefixed afterwards: the text handed on is longer.
    CCaptureLog Log;
    std::string strText;
    while (strText.size() < 20000) strText += "line\n";
    LogPrintf(&Log, "%s", strText.c_str());
    ASSERT_EQ(1u, Log.Writes.size());
    const size_t nLines = (LogMessageLimit + 4) / 5;
    EXPECT_EQ(LogMessageLimit + nLines * 16, Log.Writes[0].size());
}

TEST(LogPrintf, ConcurrentCallersNeitherMixNorLoseLines)
{
    CLogFile Log;
    const int nThreads = 4, nLines = 2000;
    std::atomic<bool> bGo(false);
    std::vector<std::thread> Threads;
    for (int t = 0; t < nThreads; ++t)
        Threads.emplace_back([&Log, &bGo, t] {
            while (!bGo) std::this_thread::yield();
            for (int i = 0; i < nLines; ++i)
                LogPrintf(&Log, "thread %d line %d of a message long enough to overlap\n", t, i);
        });
    bGo = true;
    for (std::thread& Thread : Threads) Thread.join();

    std::istringstream Text(Log.GetText());
    std::vector<std::vector<bool>> Seen(nThreads, std::vector<bool>(nLines, false));
    const std::regex LineRegex(
            std::string(TimePrefixPattern) + "thread ([0-9]+) line ([0-9]+) of a message long enough to overlap");
    std::string strLine;
    int nCount = 0;
    while (std::getline(Text, strLine)) {
        std::smatch Match;
        ASSERT_TRUE(std::regex_match(strLine, Match, LineRegex)) << strLine;
        Seen[std::stoi(Match[1])][std::stoi(Match[2])] = true;
        ++nCount;
    }
    EXPECT_EQ(nThreads * nLines, nCount);
    for (int t = 0; t < nThreads; ++t)
        for (int i = 0; i < nLines; ++i) EXPECT_TRUE(Seen[t][i]) << t << " " << i;
}

TEST(CLogFile, LineBudgetSuspendsAndKeepsTheLastTenMessages)
{
    CLogFile Log;
    Log.SetMaxLines(2);
    for (int i = 0; i < 17; ++i) Log.Write(("m" + std::to_string(i) + "\n").c_str());

    const std::string strWarning = "WARNING! Maximum lines count was reached. Logging was suspended.\n";
    EXPECT_EQ("m0\nm1\n" + strWarning, Log.GetText());

    Log.SetMaxLines(-1);
    std::string strExpected = "m0\nm1\n" + strWarning;
    for (int i = 7; i < 17; ++i) strExpected += "m" + std::to_string(i) + "\n";
    EXPECT_EQ(strExpected, Log.GetText());

    Log.Write("after\n");
    EXPECT_EQ(strExpected + "after\n", Log.GetText());
}

TEST(CLogFile, ZeroBudgetSuspendsSilentlyUntilLifted)
{
    CLogFile Log;
    Log.Write("a\n");
    Log.SetMaxLines(0);
    Log.Write("b\n");
    Log.Write("c\n");
    EXPECT_EQ("a\n", Log.GetText());

    // Only -1 writes the held-back messages out.
    Log.SetMaxLines(5);
    EXPECT_EQ("a\n", Log.GetText());
    Log.Write("d\n");
    Log.SetMaxLines(-1);
    EXPECT_EQ("a\nd\nb\nc\n", Log.GetText());
}

TEST(CLogFile, FileHoldsWhatCameAfterOpeningWithCarriageReturns)
{
    const std::string strPath = TempFilePath("velmora-core-log-file.log");
    {
        std::ofstream Old(strPath);
        Old << "old content that must go\n";
    }
    CLogFile Log;
    LogPrintf(&Log, "before\n");
    ASSERT_TRUE(Log.OpenFile(strPath.c_str()));
    EXPECT_TRUE(Log.IsFileOpen());
    LogPrintf(&Log, "one\ntwo\n");

    // Every message reaches the file as soon as the writer takes it, without waiting for a close.
    ASSERT_TRUE(Log.Flush(HangMs));
    const std::string strFile = ReadWholeFile(strPath);
    EXPECT_TRUE(std::regex_match(
            strFile, std::regex(std::string(TimePrefixPattern) + "one\r\n" + TimePrefixPattern + "two\r\n")))
            << strFile;
    EXPECT_TRUE(std::regex_match(Log.GetText(),
            std::regex(std::string(TimePrefixPattern) + "before\n" + TimePrefixPattern + "one\n" + TimePrefixPattern
                    + "two\n")));

    EXPECT_TRUE(Log.Close());
    EXPECT_FALSE(Log.IsFileOpen());
    LogPrintf(&Log, "three\n");
    EXPECT_EQ(strFile, ReadWholeFile(strPath));
    EXPECT_EQ(strPath, Log.GetFileName());
    DeleteFileA(strPath.c_str());
}

// A log file that stops taking writes holds no caller: the writes wait on the writer's thread, and a close (as before
// a restart) gives the file everything once it answers again.
TEST(CLogFile, ALogCallReturnsWhileTheFileHoldsItsWrite)
{
    const auto pOutput = std::make_shared<CHeldLogOutput>();
    CLogFile Log;
    Log.OpenOutput(pOutput);
    EXPECT_TRUE(ReturnsWhileTheFileIsHeld(*pOutput, [&Log] { LogPrintf(&Log, "first\n"); }));
    ASSERT_TRUE(pOutput->Writing());
    EXPECT_TRUE(ReturnsWhileTheFileIsHeld(*pOutput, [&Log] { LogPrintf(&Log, "second\n"); }));
    EXPECT_FALSE(Log.Flush(0)) << "the file took nothing yet";
    EXPECT_EQ(2u, CountOf(Log.GetText(), "\n")) << "the text in memory is whole at once";

    pOutput->Release();
    Log.Close();
    EXPECT_FALSE(Log.IsFileOpen());
    EXPECT_TRUE(std::regex_match(pOutput->Text(),
            std::regex(std::string(TimePrefixPattern) + "first\n" + TimePrefixPattern + "second\n")))
            << pOutput->Text();
}

// Past the queue's limit a message is dropped and counted: the count reaches the file on a line of its own where
// the messages are missing, and what came before and after is whole. The text in memory keeps every message.
TEST(CLogFile, MessagesPastTheQueuesLimitAreDroppedAndCounted)
{
    const auto pOutput = std::make_shared<CHeldLogOutput>();
    CLogFile Log;
    Log.OpenOutput(pOutput);
    const std::string strMessage = std::string(1023, 'x') + "\n";
    const size_t nFits = kLogQueueLimitBytes / strMessage.size();
    ASSERT_TRUE(ReturnsWhileTheFileIsHeld(*pOutput, [&Log] { Log.Write("first\n"); }));
    ASSERT_TRUE(pOutput->Writing()) << "the writer holds the first message";
    ASSERT_TRUE(ReturnsWhileTheFileIsHeld(*pOutput, [&Log, &strMessage, nFits] {
        for (size_t i = 0; i < nFits + 5; ++i) Log.Write(strMessage.c_str());
    }));
    pOutput->Release();
    ASSERT_TRUE(Log.Flush(HangMs));
    Log.Write("after\n");
    ASSERT_TRUE(Log.Flush(HangMs));

    const std::string strFile = pOutput->Text();
    std::string strKept = "first\n";
    for (size_t i = 0; i < nFits; ++i) strKept += strMessage;
    ASSERT_EQ(strKept, strFile.substr(0, strKept.size())) << "the messages that fitted, in order";
    const std::string strRest = strFile.substr(strKept.size());
    EXPECT_TRUE(std::regex_match(strRest,
            std::regex(std::string(TimePrefixPattern)
                    + "WARNING: 5 log messages were dropped: the log file did not take them in time\nafter\n")))
            << strRest.substr(0, 300);
    EXPECT_EQ(nFits + 5, CountOf(Log.GetText(), strMessage));
}

// At the process's exit the log is destroyed: a file that never answers again holds that within the writer's bound.
TEST(CLogFile, DestroyingALogWhoseFileHoldsItsWriteEnds)
{
    const auto pOutput = std::make_shared<CHeldLogOutput>();
    auto pLog = std::make_unique<CLogFile>();
    pLog->OpenOutput(pOutput);
    ASSERT_TRUE(ReturnsWhileTheFileIsHeld(*pOutput, [&pLog] { pLog->Write("held\n"); }));
    ASSERT_TRUE(pOutput->Writing());
    EXPECT_TRUE(ReturnsWhileTheFileIsHeld(*pOutput, [&pLog] { pLog.reset(); }));
    // The writer left behind ends once the file answers.
    pOutput->Release();
}

TEST(CLogFile, FileNameIsTheFullPath)
{
    char szCurrent[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, szCurrent);
    std::string strExpected = szCurrent;
    if (strExpected.back() != '\\') strExpected += '\\';
    strExpected += "velmora-relative.log";

    CLogFile Log;
    EXPECT_EQ("", Log.GetFileName());
    ASSERT_TRUE(Log.OpenFile("velmora-relative.log"));
    EXPECT_EQ(strExpected, Log.GetFileName());
    Log.Close();
    DeleteFileA(strExpected.c_str());
}

TEST(CLogFile, UnopenableFileKeepsLoggingInMemory)
{
    CLogFile Log;
    EXPECT_FALSE(Log.OpenFile(TempFilePath("no-such-folder\\sub\\x.log").c_str()));
    EXPECT_FALSE(Log.IsFileOpen());
    EXPECT_EQ("", Log.GetFileName());
    Log.Write("kept\n");
    EXPECT_EQ("kept\n", Log.GetText());
}

TEST(LogLines, FailureLinesKeepTheirWording)
{
    MainLog.SetLineStart(true);
    LogErrorLine("src/Graphics/TexMap", 482);
    LogFailure("m_pSoundBuffer->Play", E_FAIL);
    const std::string strText = MainLog.GetText();
    EXPECT_NE(std::string::npos, strText.find(" - Error in src/Graphics/TexMap, line 482\n"));
    EXPECT_NE(std::string::npos, strText.find(" - m_pSoundBuffer->Play FAILED: 80004005\n"));
}

// Any static initialiser may log: the main log is built before all of them.
struct CLogsDuringStaticInit {
    CLogsDuringStaticInit() { LogPrintf(&MainLog, "logged during static initialisation\n"); }
} LogsDuringStaticInit;

TEST(MainLog, TakesMessagesFromStaticInitialisers)
{
    EXPECT_NE(std::string::npos, MainLog.GetText().find(" - logged during static initialisation\n"));
}
} // namespace
