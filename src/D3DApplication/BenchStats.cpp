// Reads the benchmark's switches from the environment once per process.
#include "D3DApplication/BenchStats.h"

#include <cstring>

BenchSwitches ParseBenchSwitches(const char* value)
{
    BenchSwitches switches;
    if (!value || !*value || std::strcmp(value, "0") == 0) return switches;
    switches.markFrames = true;
    switches.passRedundantStates = _stricmp(value, "nocache") == 0;
    switches.skipGlow = _stricmp(value, "noglow") == 0;
    return switches;
}

const BenchSwitches& GetBenchSwitches()
{
    static const BenchSwitches switches = [] {
        char value[32] = {};
        const DWORD length = GetEnvironmentVariableA("VELMORA_BENCH", value, sizeof(value));
        return ParseBenchSwitches(length > 0 && length < sizeof(value) ? value : nullptr);
    }();
    return switches;
}
