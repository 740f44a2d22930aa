// How the scene makes and deletes the materials of its files, and registers
// their tuning values; the materials work provides the bodies.
#pragma once

#include <string>

#include "Graphics/TexMap/TextureSources.h"

namespace ScenePack {
class Material;
}

class Material;
class SceneTextureCache;
class TuningControl;

// Null when no material could be made from the record.
Material* CreateSceneMaterial(
        const ScenePack::Material& record, const TextureImageMap& images, SceneTextureCache* textures);
void DeleteSceneMaterial(Material* material);
// Resolves the material's effect when needed and lets its technique register
// its values under the prefix.
void RegisterSceneMaterialTuningValues(Material* material, TuningControl* tuning, const std::string& prefix);
