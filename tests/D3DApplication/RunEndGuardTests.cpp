// The run's end guard on its own: past its bound its line, and every line before it, is in the log's file before the
// process is ended, with the exit code it was given.
#include "D3DApplication/d3dapp/RunEndGuard.h"
#include "Utils/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace {

// A log's file on storage that answers each write only when the test lets it: what it took so far.
class GatedLogOutput : public LogFileOutput {
public:
    GatedLogOutput() = default;
    ~GatedLogOutput() override
    {
        CloseHandle(m_hGate);
        CloseHandle(m_hWriting);
    }
    GatedLogOutput(const GatedLogOutput&) = delete;
    GatedLogOutput& operator=(const GatedLogOutput&) = delete;

    bool Write(const std::string& text) override
    {
        SetEvent(m_hWriting);
        WaitForSingleObject(m_hGate, INFINITE);
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Text += text;
        return true;
    }
    // A write began within the bound (and waits to be let go).
    bool WaitForWrite(DWORD boundMs) { return WaitForSingleObject(m_hWriting, boundMs) == WAIT_OBJECT_0; }
    // Every write from now on goes through.
    void LetGo() { SetEvent(m_hGate); }
    std::string Text()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Text;
    }

private:
    HANDLE m_hGate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE m_hWriting = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::mutex m_Lock;
    std::string m_Text;
};

} // namespace

// The process the guard ends takes with it whatever its log's writer had not written yet: the guard waits (within a
// bound of its own) until its line is in the file. Here the file answers a moment after the write began, as slow
// storage does; the process's end must come after that.
TEST(RunEndGuard, ItsLineIsInTheLogsFileBeforeTheProcessIsEnded)
{
    const auto output = std::make_shared<GatedLogOutput>();
    MainLog.OpenOutput(output);
    const HANDLE ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<UINT> exitCode {~0u};
    std::atomic<bool> lineInTheFile {false};
    {
        CRunEndGuard guard;
        ASSERT_TRUE(guard.Start(10, 7, [&](UINT code) {
            exitCode = code;
            lineInTheFile = output->Text().find("The run had not ended") != std::string::npos;
            SetEvent(ended);
        }));
        ASSERT_TRUE(output->WaitForWrite(60000)) << "the guard wrote nothing";
        output->LetGo();
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ended, 60000)) << "the guard never ended the process";
    }
    MainLog.Close();
    CloseHandle(ended);
    EXPECT_TRUE(lineInTheFile) << "the process was ended before the guard's line reached the file\n" << output->Text();
    EXPECT_EQ(7u, exitCode.load());
}
