// The grass surface's cache file, so that the player reads the grid the grass is planted on instead of casting
// its rays at every start.
#pragma once

#include <string>

#include "Scene.pb.h"

namespace scenegen {

// The grid the grass set-up asks for (its "Subdivisions" values in VALUES.TXT): cells across and down.
constexpr int kGrassSurfaceColumns = 35;
constexpr int kGrassSurfaceRows = 35;

// Writes the cache of the geometry object `objectName` (one mesh, placed without rotation or scale) as the player's
// surface file: the marker and version, the hash folded from the mesh's positions, the grid over the mesh's box and
// one node record per grid point that a vertical ray finds on the mesh. False, with the reason, on failure.
bool WriteGrassSurfaceCache(
        const ScenePack::Scene& scene, const std::string& objectName, const std::string& path, std::string* problem);

} // namespace scenegen
