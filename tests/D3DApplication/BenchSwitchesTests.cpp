// The benchmark's switches in the environment variable VELMORA_BENCH.
#include "D3DApplication/BenchStats.h"

#include <gtest/gtest.h>

TEST(BenchSwitches, OffUnlessAskedAndTheCacheBypassOnlyByName)
{
    struct Case {
        const char* value;
        bool markFrames;
        bool passRedundantStates;
    };
    const Case cases[] = {
            {nullptr, false, false},
            {"", false, false},
            {"0", false, false},
            {"1", true, false},
            {"yes", true, false},
            {"nocache", true, true},
            {"NoCache", true, true},
            {"nocache2", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        const BenchSwitches switches = ParseBenchSwitches(c.value);
        EXPECT_EQ(switches.markFrames, c.markFrames);
        EXPECT_EQ(switches.passRedundantStates, c.passRedundantStates);
    }
}
