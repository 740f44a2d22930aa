// The trace-pc callback of instrumented readers and the map of edges seen.

#include "FuzzCoverage.h"

#include <cstdint>
#include <cstring>

namespace {

const unsigned kMapSize = 1u << 16;
std::uint8_t g_counts[kMapSize];
std::uint8_t g_seen[kMapSize];
std::uintptr_t g_previous = 0;
int g_edgesSeen = 0;

// Hit counts fold into buckets (1, 2, 3, 4-7, 8-15, 16-31, 32-127, 128+),
// each one bit, so a loop that runs a little longer is not news.
std::uint8_t Bucket(std::uint8_t count)
{
    if (count == 0) return 0;
    if (count <= 3) return static_cast<std::uint8_t>(1u << (count - 1));
    if (count <= 7) return 8;
    if (count <= 15) return 16;
    if (count <= 31) return 32;
    if (count <= 127) return 64;
    return 128;
}

} // namespace

// Called by every instrumented basic block; the fuzzing runs one reader on one
// thread, so no locking.
extern "C" void __sanitizer_cov_trace_pc()
{
    const std::uintptr_t pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    std::uint8_t& count = g_counts[(pc ^ g_previous) & (kMapSize - 1)];
    if (count != 255) ++count;
    g_previous = pc >> 1;
}

namespace Fuzz {
namespace Coverage {

void Clear()
{
    std::memset(g_counts, 0, sizeof(g_counts));
    g_previous = 0;
}

bool Merge()
{
    bool news = false;
    for (unsigned i = 0; i < kMapSize; ++i) {
        if (!g_counts[i]) continue;
        const std::uint8_t bucket = Bucket(g_counts[i]);
        if ((g_seen[i] & bucket) == bucket) continue;
        if (!g_seen[i]) ++g_edgesSeen;
        g_seen[i] |= bucket;
        news = true;
    }
    return news;
}

int EdgesSeen()
{
    return g_edgesSeen;
}

} // namespace Coverage
} // namespace Fuzz
