// The main scene's woodland: terrain, grass, pond, trees, rocks, sky and sun, the viewpoints with their targets, the
// markers the player's set-up looks for, and the lights, from the meshes of tools/scenegen/woodland.
#pragma once

#include <string>

#include "Scene.pb.h"

namespace scenegen {

// Builds the woodland; the texture images its materials use are read from `textureFolder` (ending in a slash) and
// embedded. A missing image is reported in `problem` and leaves the scene without it.
ScenePack::Scene WoodlandScene(const std::string& textureFolder, std::string* problem);

} // namespace scenegen
