// The missing-function guard: a stub's exception ends only the guarded call,
// the guard can be used again and nested, and a call that returns runs whole.
#include "Utils/MissingFunctionGuard.h"

#include <gtest/gtest.h>

namespace {

// What Wine's stub for an unimplemented function does.
void RaiseLikeAStub()
{
    RaiseException(MissingFunctionException, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}

} // namespace

TEST(MissingFunctionGuard, AReturningCallRunsWholeAndReportsSuccess)
{
    int steps = 0;
    EXPECT_TRUE(CallUnlessMissing([&] {
        ++steps;
        ++steps;
    }));
    EXPECT_EQ(2, steps);
}

TEST(MissingFunctionGuard, AStubEndsTheCallWhereItStoodAndTheProgramRunsOn)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int before = 0, after = 0;
        EXPECT_FALSE(CallUnlessMissing([&] {
            ++before;
            RaiseLikeAStub();
            ++after;
        }));
        EXPECT_EQ(1, before);
        EXPECT_EQ(0, after) << "nothing after the stub runs";
    }
    EXPECT_TRUE(CallUnlessMissing([] {})) << "the guard is ready again";
}

TEST(MissingFunctionGuard, NestedGuardsEachCatchTheirOwnStub)
{
    bool innerReturned = true;
    int outerSteps = 0;
    EXPECT_FALSE(CallUnlessMissing([&] {
        innerReturned = CallUnlessMissing(RaiseLikeAStub);
        ++outerSteps;
        RaiseLikeAStub();
        ++outerSteps;
    }));
    EXPECT_FALSE(innerReturned);
    EXPECT_EQ(1, outerSteps);
}
