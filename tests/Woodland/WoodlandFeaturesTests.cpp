// The features' objects as the application holds them: one of each kind, the same object at every use, and gone in
// reverse order of making, as members go in reverse order of declaration.
#include "App/WoodlandFeatures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_Destroyed;

template <char name> struct StandInFeature {
    ~StandInFeature() { g_Destroyed += name; }
    int steps = 0;
};

TEST(WoodlandFeatures, EachKindIsMadeOnceAndTheyGoInReverseOrderOfMaking)
{
    g_Destroyed.clear();
    {
        WoodlandFeatures features;
        ++features.Get<StandInFeature<'b'>>().steps;
        ++features.Get<StandInFeature<'a'>>().steps;
        ++features.Get<StandInFeature<'c'>>().steps;
        ++features.Get<StandInFeature<'a'>>().steps;
        EXPECT_EQ(2, features.Get<StandInFeature<'a'>>().steps);
        EXPECT_EQ(1, features.Get<StandInFeature<'b'>>().steps);
        EXPECT_EQ(1, features.Get<StandInFeature<'c'>>().steps);
        EXPECT_EQ("", g_Destroyed);
    }
    EXPECT_EQ("cab", g_Destroyed);
}

} // namespace
