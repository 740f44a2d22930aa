// Reads the benchmark's switches from the environment once per process.
#include "D3DApplication/BenchStats.h"

#include <cstring>

// Words are matched whole and without regard to case: in "nocache,glowx" the second has five
// letters, equals no known name and is ignored.
BenchSwitches ParseBenchSwitches(const char* value)
{
    BenchSwitches switches;
    if (!value || !*value || std::strcmp(value, "0") == 0) return switches;
    switches.markFrames = true;
    for (const char* word = value; *word;) {
        const size_t length = std::strcspn(word, ",");
        auto is = [&](const char* name) { return length == std::strlen(name) && _strnicmp(word, name, length) == 0; };
        switches.passRedundantStates |= is("nocache");
        switches.skipGlow |= is("noglow");
        switches.aimAtGlow |= is("glowview");
        // This stops on a comma or the terminator; only a comma is stepped over, so the loop can't
        // run past the end.
        word += length;
        if (*word) ++word;
    }
    return switches;
}

const BenchSwitches& GetBenchSwitches()
{
    static const BenchSwitches switches = [] {
        char value[32] = {};
        const DWORD length = GetEnvironmentVariableA("VELMORA_BENCH", value, sizeof(value));
        // A value over 31 characters makes the call return the size it needs, at least 33, so it
        // counts as unset.
        return ParseBenchSwitches(length > 0 && length < sizeof(value) ? value : nullptr);
    }();
    return switches;
}
