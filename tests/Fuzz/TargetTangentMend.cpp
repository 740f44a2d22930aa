// Tangent cache mend files: counts, vertex mapping and triangle indices.

#include "FuzzTarget.h"

#include "Scene/TangentCache.h"

namespace TargetTangentMend {

void Run(const std::string& input)
{
    MendData data;
    if (!ParseMendData(input.data(), input.size(), 64, "fuzz input", data)) return;
    // What a mesh would do next: every index must address a mapped vertex.
    for (uint32_t index : data.indices)
        if (index >= data.mapping.size()) __builtin_trap();
}

const Fuzz::Registration Registered({"tangent-mend", Fuzz::Format::Binary, {}, Run, {}, 64 * 1024});

} // namespace TargetTangentMend
