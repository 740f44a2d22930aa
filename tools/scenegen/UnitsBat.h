// The bat template of the units scene, which the player clones into its flock.
#pragma once

#include <string>

#include "Scene.pb.h"

namespace scenegen {

// Adds "Segir01" to the units scene: the woodland's bat with its wings beating over five mesh frames from 0 to
// 1000 ms, its material and image copied from the woodland scene. A problem (missing material or a bad mesh) is
// written to `problem` and nothing is added.
void AddBatTemplate(ScenePack::Scene* units, const ScenePack::Scene& woodland, std::string* problem);

} // namespace scenegen
