// The process-wide cube cache.
#include "Graphics/TexMap/CubeTextureCache.h"

#include <unordered_map>

namespace {
// Keeps the cubes in one map, created on the first call here and used by the find, add and clear
// functions alike.
std::unordered_map<std::string, IDirect3DCubeTexture9*>& Cubes()
{
    static std::unordered_map<std::string, IDirect3DCubeTexture9*> cubes;
    return cubes;
}
} // namespace

IDirect3DCubeTexture9* FindCubeTexture(const std::string& name)
{
    const auto found = Cubes().find(name);
    return found == Cubes().end() ? nullptr : found->second;
}

void AddCubeTexture(const std::string& name, IDirect3DCubeTexture9* cube)
{
    if (!cube) return;
    // emplace reports false for a name already present, so a reference is taken just for a stored
    // cube, matching the one Release per entry when clearing.
    if (Cubes().emplace(name, cube).second) cube->AddRef();
}

void ClearCubeTextureCache()
{
    for (auto& entry : Cubes()) entry.second->Release();
    Cubes().clear();
}
