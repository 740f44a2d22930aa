// Every reader takes its seeds and its committed corpus (the inputs that once
// failed or reached new code) without a fault, leak or heap damage, with every
// block ending at a no-access page. An input longer than the fuzzer guards runs
// whole on the counted heap and its first part under guarded memory: the
// woodland scene (25 MB) takes three times as long guarded.

#include "FuzzAllocator.h"
#include "FuzzCorpus.h"
#include "FuzzRunner.h"

#include "Utils/Log.h"

#include <gtest/gtest.h>

namespace {

class GuardedMemory {
public:
    GuardedMemory() { Fuzz::Allocator::SetMode(Fuzz::Allocator::Mode::GuardPages); }
    ~GuardedMemory() { Fuzz::Allocator::SetMode(Fuzz::Allocator::Mode::Heap); }
};

TEST(FuzzReplay, EveryReaderTakesItsSeedsAndCorpus)
{
    ASSERT_FALSE(Fuzz::Targets().empty());
    for (const Fuzz::Target& target : Fuzz::Targets()) {
        const std::vector<Fuzz::CorpusEntry> inputs = Fuzz::ReadSeeds(target);
        EXPECT_FALSE(inputs.empty()) << target.name << " has no seed";
        for (const Fuzz::CorpusEntry& input : inputs) {
            SCOPED_TRACE(target.name + ": " + input.name);
            EXPECT_FALSE(input.bytes.empty() && input.name.find("empty") == std::string::npos) << "unreadable seed";
            if (input.bytes.size() > Fuzz::kLongestGuarded) {
                const Fuzz::RunResult whole = Fuzz::RunInput(target, input.bytes, true);
                EXPECT_EQ(whole.verdict, Fuzz::Verdict::Passed) << "whole: " << whole.detail;
            }
            GuardedMemory guarded;
            const Fuzz::RunResult result
                    = Fuzz::RunInput(target, input.bytes.substr(0, Fuzz::kLongestGuarded), true);
            EXPECT_EQ(result.verdict, Fuzz::Verdict::Passed) << result.detail;
        }
    }
}

} // namespace
