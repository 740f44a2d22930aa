// The scene tests' entry: the global clock runs in fixed steps that the tests
// set, so animations are checked at exact times.
#include "Utils/Timer.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    SetTimerTestingMode();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
