// The falling leaves' assets of the woodland: the leaf shapes "Falling01" to "Falling10" that the leaf falls clone, and
// the dummies "Dummy_falling01" (the far fall over the whole wood) and "Dummy_falling02" (the near fall around the
// viewpoints) at the centres of their falls' start boxes.
#pragma once

#include <functional>
#include <string>

#include "Scene.pb.h"

namespace scenegen {

// Adds a two-sided, alpha-tested card material of one image, the image embedded once (the woodland's own maker).
using CardMaterialMaker = std::function<void(const std::string& name, const std::string& image)>;

// A faulty mesh is reported in `problem` (when it holds nothing yet).
void AddFallingLeaves(ScenePack::Scene* scene, const CardMaterialMaker& addCardMaterial, std::string* problem);

} // namespace scenegen
