// Map type names and the process-wide switches of map kinds.
#include "Scene/Material/MapSlots.h"

#include "Graphics/TexMap/Map.h"

#include <map>

namespace {

// Translates map type names to slot numbers and holds on/off switches shared by the whole process.
std::map<int, bool> g_mapKindSwitches;

} // namespace

int MapTypeFromName(const std::string& typeName)
{
    // A name's position is its slot number, so the order matters.
    static const char* const names[] = {"Diffuse", "Diffuse2", "Diffuse3", "Bump", "Environment", "Alpha", "Light",
            "DiffuseAlpha", "EnvAlpha", "Projection", "Specular"};
    for (int i = 0; i < MaterialMapSlotCount; ++i)
        if (typeName == names[i]) return i;
    return Map::Other;
}

bool IsMapKindEnabled(int kind)
{
    const auto found = g_mapKindSwitches.find(kind);
    // A kind never switched counts as enabled.
    return found == g_mapKindSwitches.end() || found->second;
}

void SetBumpMapsEnabled(bool enabled)
{
    g_mapKindSwitches[Map::Bump] = enabled;
}
