// Checks a generated scene before it is written, so the player never meets a
// bad record from us.
#pragma once

#include <string>
#include <vector>

#include "Scene.pb.h"

namespace scenegen {

// The problems found, one line each; empty when the scene is sound.
std::vector<std::string> ValidateScene(const ScenePack::Scene& scene);

} // namespace scenegen
