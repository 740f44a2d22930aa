// The benchmark's switches in the environment variable VELMORA_BENCH.
#include "D3DApplication/BenchStats.h"

#include <gtest/gtest.h>

// Runs ParseBenchSwitches over a table of values and compares all four flags per row, so a word
// that also turns on another switch fails too.
TEST(BenchSwitches, OffUnlessAskedAndEachOtherSwitchOnlyByItsWord)
{
    // Rows fill these members by position, so reordering the bools would silently change what each
    // row expects.
    struct Case {
        const char* value;
        bool markFrames;
        bool passRedundantStates;
        bool skipGlow;
        bool aimAtGlow;
    };
    // Words match whole, in either case, between commas: "glowview,noglow" sets both switches,
    // while "glow,view" and "nocache2" set only markFrames, which any value but null, "" and "0"
    // turns on.
    const Case cases[] = {
            {nullptr, false, false, false, false},
            {"", false, false, false, false},
            {"0", false, false, false, false},
            {"1", true, false, false, false},
            {"yes", true, false, false, false},
            {"nocache", true, true, false, false},
            {"NoCache", true, true, false, false},
            {"nocache2", true, false, false, false},
            {"noglow", true, false, true, false},
            {"NOGLOW", true, false, true, false},
            {"glowview", true, false, false, true},
            {"glowview,noglow", true, false, true, true},
            {"noglow,GlowView", true, false, true, true},
            {"glowview,", true, false, false, true},
            {"glow,view", true, false, false, false},
            {"noglowview", true, false, false, false},
    };
    // The null row needs its own label for the trace.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        const BenchSwitches switches = ParseBenchSwitches(c.value);
        EXPECT_EQ(switches.markFrames, c.markFrames);
        EXPECT_EQ(switches.passRedundantStates, c.passRedundantStates);
        EXPECT_EQ(switches.skipGlow, c.skipGlow);
        EXPECT_EQ(switches.aimAtGlow, c.aimAtGlow);
    }
}
