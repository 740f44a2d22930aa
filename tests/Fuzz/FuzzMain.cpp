// The fuzzing program: without arguments of its own it runs its tests (the
// replay of every target's corpus); with --fuzz it mutates inputs for one
// reader for a given time.
//
//   FuzzTests.exe --fuzz READER --seconds N --out FOLDER [--time-limit MS]
//                 [--guard-every K] [--guard-longest BYTES] [--seed S]
//   FuzzTests.exe --run READER FILE      (one input, with its verdict and time)
//   FuzzTests.exe --list

#include "FuzzAllocator.h"
#include "FuzzCorpus.h"
#include "FuzzCoverage.h"
#include "FuzzMutator.h"
#include "FuzzRunner.h"
#include "WholeFile.h"

#include "Utils/Log.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns the command line into one of four runs: listing the readers, running one file, mutating
// inputs for a set time, or the ordinary tests. Fuzzing first replays the seeds and the queue of
// earlier runs to fill the coverage map, then keeps picking corpus entries, mutating them and
// running the result. Failing inputs are saved as findings; passing ones with new coverage join
// both the queue folder and the corpus in memory. The allocator mode and the coverage counts are
// shared by the whole process, so inputs run one at a time.
struct Options {
    std::string target;
    double seconds = 60.0;
    std::string out = ".";
    unsigned timeLimitMs = 10000;
    // With 10, inputs 0, 10, 20 and so on run in guarded memory if they are short enough; 0 turns
    // guarding off.
    unsigned guardEvery = 10;
    std::size_t guardLongest = Fuzz::kLongestGuarded;
    unsigned heapCheckEvery = 8;
    // 0 asks for a seed made from the clock and the process id.
    unsigned long long seed = 0;
};

// Reads pairs of name and value, so --fuzz, which main found in argv[1], is parsed here like the
// rest and its value becomes the target. An unknown name, a name without a value or an empty
// target gives false, and main then prints the usage text.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (name == "--fuzz")
            options.target = value;
        else if (name == "--seconds")
            options.seconds = std::atof(value);
        else if (name == "--out")
            options.out = value;
        else if (name == "--time-limit")
            options.timeLimitMs = static_cast<unsigned>(std::atoi(value));
        else if (name == "--guard-every")
            options.guardEvery = static_cast<unsigned>(std::atoi(value));
        else if (name == "--guard-longest")
            options.guardLongest = static_cast<std::size_t>(std::strtoull(value, nullptr, 10));
        else if (name == "--heap-check-every")
            options.heapCheckEvery = static_cast<unsigned>(std::atoi(value));
        else if (name == "--seed")
            options.seed = std::strtoull(value, nullptr, 10);
        else
            return false;
    }
    return !options.target.empty();
}

int RunFuzzer(const Options& options)
{
    using namespace Fuzz;
    const Target* target = FindTarget(options.target);
    if (!target) {
        std::fprintf(stderr, "fuzz: no reader named \"%s\" (--list shows them)\n", options.target.c_str());
        return 2;
    }
    const std::string queueFolder = options.out + "\\queue-" + target->name;
    const std::string findingsFolder = options.out + "\\findings";
    // The outer folder comes first because CreateDirectoryA makes only the last level of a path;
    // folders left by an earlier run stay as they are.
    CreateDirectoryA(options.out.c_str(), nullptr);
    CreateDirectoryA(queueFolder.c_str(), nullptr);
    CreateDirectoryA(findingsFolder.c_str(), nullptr);

    // The log keeps its last few lines only: hours of refusals must not fill
    // memory. Its queue is filled first, or its growth would look like leaks.
    MainLog.SetMaxLines(0);
    for (int i = 0; i < 32; ++i) LogPrintf(&MainLog, "fuzz: the log holds its last lines only from here on\n");

    std::vector<CorpusEntry> corpus = ReadSeeds(*target);
    // Inputs queued by an earlier run with the same output folder carry its progress over.
    for (CorpusEntry& entry : ReadFolder(queueFolder)) corpus.push_back(std::move(entry));
    // The loop below draws entries by index, so the corpus needs at least one.
    if (corpus.empty()) corpus.push_back({"empty", std::string()});
    // The seeds run under the watchdog too: a committed input may fault again.
    Watchdog watchdog(findingsFolder, options.timeLimitMs);
    for (const CorpusEntry& entry : corpus) {
        // Marks the edges of the starting corpus as seen; otherwise mutated inputs would count as
        // new for reaching what the seeds already reach.
        Coverage::Clear();
        watchdog.Begin(*target, entry.bytes, false);
        RunInput(*target, entry.bytes, false);
        watchdog.End();
        Coverage::Merge();
    }

    const unsigned long long seed = options.seed ? options.seed : GetTickCount64() ^ GetCurrentProcessId();
    Mutator mutator(seed, *target);
    const ULONGLONG start = GetTickCount64();
    ULONGLONG nextStatus = start + 10000;
    unsigned long long inputs = 0, findings = 0;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        // Checked between inputs only: 1.5 seconds becomes 1500 ms, and 0 ends the run before the
        // first mutation.
        if (now - start >= static_cast<ULONGLONG>(options.seconds * 1000.0)) break;
        if (now >= nextStatus) {
            std::fprintf(stderr, "fuzz %s: %llu inputs, %.0f s, corpus %zu, edges %d, findings %llu\n",
                    target->name.c_str(), inputs, (now - start) / 1000.0, corpus.size(), Coverage::EdgesSeen(),
                    findings);
            nextStatus = now + 10000;
        }
        // Both references hold only until the push_back below, which may move the entries; input
        // is a string of its own and does not depend on them.
        const CorpusEntry& base = corpus[mutator.Below(corpus.size())];
        const CorpusEntry& other = corpus[mutator.Below(corpus.size())];
        const std::string input = mutator.Mutate(base.bytes, other.bytes);

        // Guarded memory is for over-reads, which short inputs show as well
        // as long ones; long ones would take minutes (unless asked for).
        const bool guarded
                = options.guardEvery && inputs % options.guardEvery == 0 && input.size() <= options.guardLongest;
        const bool checkHeaps = options.heapCheckEvery && inputs % options.heapCheckEvery == 0;
        Coverage::Clear();
        watchdog.Begin(*target, input, guarded);
        // Guarding is on for the run alone, so the corpus and the messages stay on the heap. The
        // detail text of result may be allocated while it is on and freed after, which works
        // because the header before each block records its kind.
        if (guarded) Allocator::SetMode(Allocator::Mode::GuardPages);
        const RunResult result = RunInput(*target, input, checkHeaps);
        Allocator::SetMode(Allocator::Mode::Heap);
        watchdog.End();
        ++inputs;

        if (result.verdict != Verdict::Passed) {
            ++findings;
            const std::string path = SaveFinding(findingsFolder, target->name, VerdictName(result.verdict), input);
            std::fprintf(stderr, "fuzz %s: %s (%s), input saved as %s\n", target->name.c_str(),
                    VerdictName(result.verdict), result.detail.c_str(), path.c_str());
            // Leaves out Merge, so a failing input does not become a base for mutation and its
            // edges are not marked as seen.
            continue;
        }
        if (Coverage::Merge()) {
            const std::string path = SaveFinding(queueFolder, target->name, "input", input);
            corpus.push_back({path, input});
        }
    }
    const double seconds = (GetTickCount64() - start) / 1000.0;
    std::printf("fuzz %s: %llu inputs in %.0f s, corpus %zu, edges %d, findings %llu\n", target->name.c_str(), inputs,
            seconds, corpus.size(), Coverage::EdgesSeen(), findings);
    return findings ? 1 : 0;
}

// Runs the file on the heap and then with guard pages, whatever its length, and returns 0 only if
// both pass. No watchdog is started, so the time limit of fuzzing does not apply.
int RunOne(const char* targetName, const char* fileName)
{
    const Fuzz::Target* target = Fuzz::FindTarget(targetName);
    if (!target) {
        std::fprintf(stderr, "fuzz: no reader named \"%s\"\n", targetName);
        return 2;
    }
    const std::string input = TestSupport::ReadWholeFile(fileName);
    bool passed = true;
    for (Fuzz::Allocator::Mode mode : {Fuzz::Allocator::Mode::Heap, Fuzz::Allocator::Mode::GuardPages}) {
        Fuzz::Allocator::SetMode(mode);
        const ULONGLONG start = GetTickCount64();
        const Fuzz::RunResult result = Fuzz::RunInput(*target, input, true);
        Fuzz::Allocator::SetMode(Fuzz::Allocator::Mode::Heap);
        std::printf("%s (%s): %s %s in %llu ms\n", fileName,
                mode == Fuzz::Allocator::Mode::Heap ? "heap" : "guard pages", Fuzz::VerdictName(result.verdict),
                result.detail.c_str(), static_cast<unsigned long long>(GetTickCount64() - start));
        passed = passed && result.verdict == Fuzz::Verdict::Passed;
    }
    return passed ? 0 : 1;
}

} // namespace

// Arguments that fit none of the three modes go on to GoogleTest, as does --run without exactly a
// reader and a file. The --run and --fuzz modes return 0 for no findings, 1 for findings and 2 for
// an unknown reader; bad --fuzz options also give 2.
int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Fuzz::Target& target : Fuzz::Targets()) std::printf("%s\n", target.name.c_str());
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0) return RunOne(argv[2], argv[3]);
    if (argc >= 2 && std::strcmp(argv[1], "--fuzz") == 0) {
        Options options;
        if (!ParseOptions(argc, argv, options)) {
            std::fprintf(stderr,
                    "usage: %s --fuzz READER [--seconds N] [--out FOLDER] [--time-limit MS]"
                    " [--guard-every K] [--guard-longest BYTES] [--heap-check-every K] [--seed S]\n",
                    argv[0]);
            return 2;
        }
        return RunFuzzer(options);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
