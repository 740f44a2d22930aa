// The benchmark's switches in the environment variable VELMORA_BENCH.
#include "D3DApplication/BenchStats.h"

#include <gtest/gtest.h>

TEST(BenchSwitches, OffUnlessAskedAndTheCacheBypassAndTheGlowsAbsenceOnlyByName)
{
    struct Case {
        const char* value;
        bool markFrames;
        bool passRedundantStates;
        bool skipGlow;
    };
    const Case cases[] = {
            {nullptr, false, false, false},
            {"", false, false, false},
            {"0", false, false, false},
            {"1", true, false, false},
            {"yes", true, false, false},
            {"nocache", true, true, false},
            {"NoCache", true, true, false},
            {"nocache2", true, false, false},
            {"noglow", true, false, true},
            {"NOGLOW", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        const BenchSwitches switches = ParseBenchSwitches(c.value);
        EXPECT_EQ(switches.markFrames, c.markFrames);
        EXPECT_EQ(switches.passRedundantStates, c.passRedundantStates);
        EXPECT_EQ(switches.skipGlow, c.skipGlow);
    }
}
