// The run's end guard on its own: past its bound its line, and every line before it, is in the log's file before the
// process is ended, with the exit code it was given.
#include "D3DApplication/d3dapp/RunEndGuard.h"
#include "SlowLogOutput.h"
#include "Utils/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

// The process the guard ends takes with it whatever its log's writer had not written yet: the guard waits (within a
// bound of its own, 1 s) until its line is in the file. Here the file is on storage that takes 300 ms a write.
TEST(RunEndGuard, ItsLineIsInTheLogsFileBeforeTheProcessIsEnded)
{
    const auto output = std::make_shared<TestSupport::SlowLogOutput>(300);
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
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ended, 60000)) << "the guard never ended the process";
    }
    MainLog.Close();
    CloseHandle(ended);
    EXPECT_TRUE(lineInTheFile) << "the process was ended before the guard's line reached the file\n" << output->Text();
    EXPECT_EQ(7u, exitCode.load());
}
