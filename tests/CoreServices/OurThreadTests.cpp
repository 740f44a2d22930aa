// Threads of ours keep back the crash handling's stack before their work runs, whichever way they are started.
#include "Utils/OurThread.h"

#include <gtest/gtest.h>

namespace {

// The calling thread's kept-back stack: asking with 0 changes nothing and answers the guarantee in force.
ULONG KeptBackStack()
{
    ULONG bytes = 0;
    return SetThreadStackGuarantee(&bytes) ? bytes : 0;
}

DWORD WINAPI ReportKeptBackStack(void* parameter)
{
    *static_cast<ULONG*>(parameter) = KeptBackStack();
    return 0;
}

TEST(OurThread, EveryWayOfStartingOneKeepsBackTheCrashStack)
{
    ULONG routine = 0, work = 0;
    const HANDLE first = StartOurThread(ReportKeptBackStack, &routine);
    const HANDLE second = StartOurThread([&work] { work = KeptBackStack(); });
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first, 10000));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(second, 10000));
    CloseHandle(first);
    CloseHandle(second);
    EXPECT_GE(routine, 64u * 1024) << "a routine with its parameter";
    EXPECT_GE(work, 64u * 1024) << "a callable";
}

} // namespace
