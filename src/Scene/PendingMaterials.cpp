// The scene's material calls while materials are not part of the build: no
// material is made, so meshes find none by name and nothing is registered.
// The materials work replaces this file with the real bodies.
#include "Scene/SceneMaterials.h"

Material* CreateSceneMaterial(const ScenePack::Material&, const TextureImageMap&, SceneTextureCache*)
{
    return nullptr;
}

void DeleteSceneMaterial(Material*) { }

void RegisterSceneMaterialTuningValues(Material*, TuningControl*, const std::string&) { }
