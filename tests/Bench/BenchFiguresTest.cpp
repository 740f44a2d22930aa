// The benchmark's figures: nearest-rank percentiles and summaries.
#include <gtest/gtest.h>

#include "BenchFigures.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Holds each whole number from 1 to n once, so in sorted order the value at rank k is k itself and
// a case can name its expected rank directly. The shuffle makes a percentile that skips sorting
// fail, and the fixed seed keeps the order the same from run to run.
std::vector<double> OneTo(int n)
{
    std::vector<double> values(static_cast<size_t>(n));
    std::iota(values.begin(), values.end(), 1.0);
    std::shuffle(values.begin(), values.end(), std::mt19937(7));
    return values;
}

} // namespace

TEST(BenchFigures, NearestRankPercentile)
{
    struct Case {
        const char* what;
        std::vector<double> values;
        double fraction;
        double expected;
    };
    // The rank is the fraction times the count, rounded up: 0.95 of 20 is 19, 0.95 of 10 is 9.5
    // and so rank 10, and 0.5 of the four repeated values is rank 2.
    const Case cases[] = {
            {"no values", {}, 0.95, 0.0},
            {"one value", {4.5}, 0.95, 4.5},
            {"twenty: the 19th", OneTo(20), 0.95, 19.0},
            {"ten: rank rounds up to the last", OneTo(10), 0.95, 10.0},
            {"a hundred, shuffled", OneTo(100), 0.95, 95.0},
            {"fraction 0 is the smallest", OneTo(10), 0.0, 1.0},
            {"fraction 1 is the largest", OneTo(10), 1.0, 10.0},
            {"fractions past 1 are clamped", OneTo(10), 7.0, 10.0},
            {"repeated values", {2, 2, 2, 9}, 0.5, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(NearestRankPercentile(c.values, c.fraction), c.expected);
    }
}

TEST(BenchFigures, SummariseGivesCountMeanPercentileAndMaximum)
{
    // A run of 1 ms frames with a few slow ones: the slow ones pull the mean up,
    // and the 95th percentile sees them only when they are more than one in twenty.
    std::vector<double> frames(97, 1.0);
    // Of 100 frames, ranks 1 to 97 are 1 ms, so rank 95 misses the slow three.
    frames.insert(frames.end(), {7.0, 9.0, 8.0});
    const Distribution few = Summarise(frames);
    EXPECT_EQ(few.count, 100u);
    EXPECT_NEAR(few.mean, (97.0 + 24.0) / 100.0, 1e-12);
    EXPECT_DOUBLE_EQ(few.p95, 1.0);
    EXPECT_DOUBLE_EQ(few.max, 9.0);

    // Now 106 frames: the rank is 100.7 rounded up, 101, and the six 5 ms frames hold ranks 98 to
    // 103.
    frames.insert(frames.end(), 6, 5.0);
    EXPECT_DOUBLE_EQ(Summarise(frames).p95, 5.0);

    const Distribution none = Summarise({});
    EXPECT_EQ(none.count, 0u);
    EXPECT_EQ(none.mean, 0.0);
    EXPECT_EQ(none.max, 0.0);

    // A maximum that started from 0 would fail here.
    EXPECT_DOUBLE_EQ(Summarise({-3.0, -1.0}).max, -1.0) << "the maximum of negative values is no 0";
}

TEST(BenchFigures, LeastSquaresSlope)
{
    struct Case {
        const char* what;
        std::vector<double> x, y;
        double expected;
    };
    // Where no slope is defined (fewer than two points, or no spread in x) the answer is 0, not a
    // division by zero. In the uneven case 99 has no partner in y, so the three points left give
    // 1.
    const Case cases[] = {
            {"no points", {}, {}, 0.0},
            {"one point", {3}, {5}, 0.0},
            {"a line", {0, 1, 2, 3}, {1, 3, 5, 7}, 2.0},
            {"flat with noise", {0, 1, 2, 3}, {5, 6, 6, 5}, 0.0},
            {"falling", {0, 2, 4}, {9, 8, 7}, -0.5},
            {"every x the same", {2, 2, 2}, {1, 5, 9}, 0.0},
            {"uneven lengths use the shorter", {0, 1, 2, 99}, {0, 1, 2}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(LeastSquaresSlope(c.x, c.y), c.expected, 1e-12);
    }
}
