// The missing-function guard: a stub's exception ends only the guarded call,
// the guard can be used again and nested, and a call that returns runs whole.
#include "Utils/MissingFunctionGuard.h"

#include <gtest/gtest.h>

namespace {

// What Wine's stub for an unimplemented function does: the library's and the function's names go with the
// exception, and Wine's dispatcher prints them (without them it read whatever lay on the stack).
void RaiseLikeAStub()
{
    const ULONG_PTR names[] = {reinterpret_cast<ULONG_PTR>("d3dx9_43.dll"),
            reinterpret_cast<ULONG_PTR>("D3DXOptimizeVertices")};
    RaiseException(MissingFunctionException, EXCEPTION_NONCONTINUABLE, 2, names);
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
