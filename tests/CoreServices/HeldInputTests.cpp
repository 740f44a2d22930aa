// The keys a run's start held, as the module hands them to the player through the environment.
#include "Utils/HeldInput.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

CHeldInput Keys(std::initializer_list<unsigned> keys)
{
    CHeldInput held;
    for (unsigned key : keys) held.Add(key);
    return held;
}

} // namespace

// What the module hands on arrives whole, once: the player takes it out of its environment, so that no program it
// starts later (the settings after its S key) takes a hold of long ago for its own.
TEST(HeldInput, WhatTheModuleHandsOnReachesThePlayerOnce)
{
    Keys({VK_RETURN, VK_LBUTTON}).HandOn();
    const CHeldInput taken = CHeldInput::TakeHandedOn();
    EXPECT_EQ("01 0D", taken.Text());
    EXPECT_TRUE(taken.Has(VK_RETURN));
    EXPECT_TRUE(CHeldInput::TakeHandedOn().IsEmpty()) << "taken twice";
    CHeldInput().HandOn();
    EXPECT_TRUE(CHeldInput::TakeHandedOn().IsEmpty()) << "nothing held hands nothing on";
}

// A damaged or foreign value names what keys it can and no more.
TEST(HeldInput, ATextKeepsOnlyTheKeyCodesItNames)
{
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {
            {"01 0D", "01 0D"},
            {"  0d\t01  ", "01 0D"},
            {"0D x 1 123 G1 -1 FF", "0D FF"},
            {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.kept, CHeldInput::FromText(c.text).Text());
    }
    EXPECT_TRUE(Keys({VK_RETURN}).AnyDown([](unsigned key) { return key == VK_RETURN; }));
    EXPECT_FALSE(Keys({VK_RETURN}).AnyDown([](unsigned key) { return key == VK_LBUTTON; }));
}
