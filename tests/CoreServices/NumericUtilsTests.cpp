/*
 * Pins the rounding and the edge values of the integer logarithm, the bit count and the float
 * conversions.
 */
#include "Utils/NumericUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {
TEST(NumericUtils, Log2RoundedDownAndBitsNeeded)
{
    struct Case {
        uint32_t nCount, nLog2Floor, nBits;
    };
    // Five values need the indices 0 to 4, so 3 bits, while the logarithm of 5 rounds down to 2.
    // Counts of 0 and 1 still give 1 bit.
    for (const Case& c : {Case {0, 0, 1}, Case {1, 0, 1}, Case {2, 1, 1}, Case {3, 1, 2}, Case {4, 2, 2},
                 Case {5, 2, 3}, Case {255, 7, 8}, Case {256, 8, 8}, Case {257, 8, 9}, Case {0x80000000u, 31, 31},
                 Case {0xFFFFFFFFu, 31, 32}}) {
        EXPECT_EQ(c.nLog2Floor, Log2Floor(c.nCount)) << c.nCount;
        EXPECT_EQ(c.nBits, BitsNeeded(c.nCount)) << c.nCount;
    }
}

TEST(NumericUtils, TruncatedIntHoldsAtIntsEnds)
{
    struct Case {
        float value;
        int expected;
    };
    // Floats beyond int, such as 3e9, end at the nearer limit, and NaN gives 0.
    for (const Case& c : {Case {2.9f, 2}, Case {-2.9f, -2}, Case {0.0f, 0}, Case {3e9f, INT_MAX}, Case {-3e9f, INT_MIN},
                 Case {INFINITY, INT_MAX}, Case {-INFINITY, INT_MIN}, Case {std::nanf(""), 0}})
        EXPECT_EQ(c.expected, TruncatedInt(c.value)) << c.value;
}

TEST(NumericUtils, CeilFloat)
{
    EXPECT_EQ(2.0f, CeilFloat(1.1f));
    EXPECT_EQ(2.0f, CeilFloat(2.0f));
    EXPECT_EQ(-1.0f, CeilFloat(-1.9f));
}
} // namespace
