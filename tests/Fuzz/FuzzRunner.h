#pragma once

// Runs one input through a reader and judges what happened; names and saves
// findings; guards a fuzzing run against crashes and hangs.

#include "FuzzTarget.h"

#include <cstddef>
#include <string>

namespace Fuzz {

// Guarded memory makes every allocation a few system calls: inputs up to this
// length run guarded, longer ones would take minutes.
constexpr std::size_t kLongestGuarded = 16 * 1024;

enum class Verdict { Passed, Leak, HeapDamage, Exception, HugeAllocation };

struct RunResult {
    Verdict verdict = Verdict::Passed;
    std::string detail;
};

const char* VerdictName(Verdict verdict);

// Runs the input in the allocator's current mode. Blocks left alive count as
// a leak only when repeated runs leave the same number again (lazy statics
// and the log's short queue do not); the process heaps are validated after
// the run when asked.
RunResult RunInput(const Target& target, const std::string& input, bool checkHeaps);

// "folder\TARGET-WHAT-HASH.bin"; returns the path written.
std::string SaveFinding(
        const std::string& folder, const std::string& target, const std::string& what, const std::string& input);

// A thread of its own that saves the input running when the reader faults
// (access violation, stack overflow ...) or takes longer than the time limit,
// then ends the process with a non-zero code.
class Watchdog {
public:
    Watchdog(const std::string& findingsFolder, unsigned timeLimitMs);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Guarded memory makes every allocation a few system calls, a hundred
    // times the cost of the heap: such inputs get ten times the limit.
    void Begin(const Target& target, const std::string& input, bool guarded);
    void End();
};

} // namespace Fuzz
