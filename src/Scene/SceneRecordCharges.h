// What each record of a scene file costs once it is built, charged against the file's loading budget before it is
// built: a record refused here is never made. Sizes are estimates on the high side of what the objects, their
// meshes, materials, maps, key tracks and names take in memory (measured figures in docs/fuzzing.md).
#pragma once

#include "Utils/LoadBudget.h"

namespace ScenePack {
class Camera;
class GeomObject;
class Light;
class Material;
class TextureImage;
} // namespace ScenePack

bool ChargeRecord(CLoadBudget& budget, const ScenePack::TextureImage& record);
bool ChargeRecord(CLoadBudget& budget, const ScenePack::Material& record);
bool ChargeRecord(CLoadBudget& budget, const ScenePack::Light& record);
// The object, its key tracks, and each mesh with a material of its own (a mesh whose material the scene lacks gets
// one).
bool ChargeRecord(CLoadBudget& budget, const ScenePack::GeomObject& record);
bool ChargeRecord(CLoadBudget& budget, const ScenePack::Camera& record);
