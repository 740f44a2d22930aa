// The random selector: least-used first, never the previous choice twice in a row, the null item, and what an Add
// does to the previous choice.
#include "Woodland/RandomSelector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

namespace {

TEST(RandomSelector, EmptySelectorReturnsTheNullItem)
{
    RandomSelector<int*> s;
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_EQ(s.GetNext(), nullptr);
    EXPECT_EQ(s.ChooseIndex(), 0); // a fresh selector's last choice
}

TEST(RandomSelector, NullItemStaysEmptyWhenACallerWritesToIt)
{
    int a = 1, b = 2;
    RandomSelector<std::pair<int*, int*>> s;
    auto& null = s.GetNext();
    null = {&a, &b};
    EXPECT_EQ(s.GetNext(), (std::pair<int*, int*> {nullptr, nullptr}));
}

TEST(RandomSelector, OneItemIsChosenEveryTime)
{
    int a = 0;
    RandomSelector<int*> s;
    s.Add(&a);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.GetNext(), &a);
    EXPECT_EQ(s.GetUseCount(0), 5);
}

TEST(RandomSelector, EveryItemOnceBeforeAnyTwiceAndNeverTwiceInARow)
{
    for (int count : {2, 3, 10}) {
        for (unsigned seed : {1u, 7u, 12345u}) {
            SCOPED_TRACE(testing::Message() << count << " items, seed " << seed);
            std::srand(seed);
            std::vector<int> values(static_cast<size_t>(count));
            RandomSelector<int*> s;
            for (int& v : values) s.Add(&v);
            int* previous = nullptr;
            for (int round = 0; round < 5; ++round) {
                std::set<int*> seen;
                for (int i = 0; i < count; ++i) {
                    int* next = s.GetNext();
                    ASSERT_NE(next, nullptr);
                    EXPECT_NE(next, previous);
                    seen.insert(next);
                    previous = next;
                }
                EXPECT_EQ(int(seen.size()), count);
            }
            for (int i = 0; i < count; ++i) EXPECT_EQ(s.GetUseCount(i), 5);
        }
    }
}

TEST(RandomSelector, AddForgetsThePreviousChoice)
{
    int a = 0, b = 0, c = 0;
    RandomSelector<int*> s;
    s.Add(&a);
    s.Add(&b);
    const int chosen = s.ChooseIndex(); // chooses without counting
    EXPECT_EQ(s.GetUseCount(chosen), 0);
    EXPECT_EQ(s.GetCandidates(), (std::vector<int> {1 - chosen}));
    s.Add(&c);
    EXPECT_EQ(s.GetLastChoice(), -1);
    EXPECT_EQ(s.GetCandidates(), (std::vector<int> {0, 1, 2}));
}

TEST(RandomSelector, CandidatesAreTheLeastUsedBesideTheLastChoice)
{
    int v[3] = {};
    RandomSelector<int*> s;
    for (int& x : v) s.Add(&x);
    // Three draws use every item once; the next search offers the two that were not drawn last.
    s.GetNext();
    s.GetNext();
    s.GetNext();
    const int last = s.GetLastChoice();
    const auto& candidates = s.GetCandidates();
    EXPECT_EQ(candidates.size(), 2u);
    for (int i : candidates) EXPECT_NE(i, last);
}

} // namespace
