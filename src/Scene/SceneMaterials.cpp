// The scene's materials: made from the file's records, deleted with the scene,
// and their effects' values registered for tuning.
#include "Scene/SceneMaterials.h"

#include "Scene/Material/Material.h"

Material* CreateSceneMaterial(
        const ScenePack::Material& record, const TextureImageMap& images, SceneTextureCache* textures)
{
    return new Material(record, images, textures);
}

void DeleteSceneMaterial(Material* material)
{
    delete material;
}

void RegisterSceneMaterialTuningValues(Material* material, TuningControl* tuning, const std::string& prefix)
{
    if (material) material->RegisterTuningValues(tuning, prefix);
}
