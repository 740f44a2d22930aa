// One line a second of a kind a storm repeats (the system's wake), the others counted and the count said once the
// second is over, on a clock the test sets.
#include "D3DApplication/d3dapp/RepeatLineBudget.h"

#include <gtest/gtest.h>

TEST(RepeatLineBudget, AStormWritesOneLineASecondAndCountsTheRest)
{
    CRepeatLineBudget budget(1.0);
    EXPECT_TRUE(budget.Take(10.0)) << "the first line";
    EXPECT_FALSE(budget.HasUnlogged());
    for (int wake = 0; wake < 499; ++wake) EXPECT_FALSE(budget.Take(10.0 + wake * 0.001));
    EXPECT_TRUE(budget.HasUnlogged());
    EXPECT_EQ(0u, budget.TakeUnlogged(10.9)) << "said only once the second is over";
    EXPECT_EQ(499u, budget.TakeUnlogged(11.0));
    EXPECT_EQ(0u, budget.TakeUnlogged(12.0)) << "said once";
    EXPECT_FALSE(budget.HasUnlogged());

    EXPECT_TRUE(budget.Take(11.5)) << "a line a second after the last one logged";
    EXPECT_FALSE(budget.Take(12.4));
    EXPECT_FALSE(budget.Take(12.49));
    EXPECT_EQ(2u, budget.TakeAllUnlogged()) << "the end says what is left, whatever the time";
    EXPECT_EQ(0u, budget.TakeAllUnlogged());
}

// The run's real clock is set anew at its first frame: a clock that went back is no storm.
TEST(RepeatLineBudget, AClockSetBackCountsAsTheIntervalOver)
{
    CRepeatLineBudget budget(1.0);
    EXPECT_TRUE(budget.Take(100.0));
    EXPECT_FALSE(budget.Take(100.2));
    EXPECT_EQ(1u, budget.TakeUnlogged(0.1));
    EXPECT_TRUE(budget.Take(0.2));
}
