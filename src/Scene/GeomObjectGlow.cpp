// GeomObject: what the glow pass draws of it, its meshes into depth with the
// default occluder materials, and its screen rectangle.
#include "Scene/GeomObject.h"

#include <cmath>

#include "Scene/Material/Material.h"
#include "Scene/Camera.h"
#include "Scene/Mesh.h"

namespace {

Material* g_pOccluderMaterial = nullptr;

// The default plain occluder material and the alpha-tested one whose
// diffuse-alpha map is filled with the drawn mesh's map; made on first use.
Material* DefaultOccluderMaterial()
{
    // Lives until the process ends, like the glow that uses it.
    static Material* material = CreateDefaultMaterial();
    return material;
}

Material* AlphaOccluderMaterial()
{
    static Material* material = [] {
        Material* made = CreateDefaultMaterial();
        made->SetMapEnabled(Map::DiffuseAlpha, true);
        return made;
    }();
    return material;
}

} // namespace

void GeomObject::SetOccluderMaterial(Material* material)
{
    g_pOccluderMaterial = material;
}

void GeomObject::RenderOccluderMesh(IDirect3DDevice9* device, unsigned meshIndex)
{
    Mesh* mesh = GetMesh(meshIndex);
    if (!mesh) return;
    Material* own = mesh->GetMaterial();
    Map* source = nullptr;
    if (own) {
        MaterialEffect& effect = own->GetMaterialEffect();
        if (effect.GetDiffuseAlphaMap()->GetTextureCount() > 0)
            source = effect.GetDiffuseAlphaMap();
        else if (effect.GetAlphaMap()->GetTextureCount() > 0)
            source = effect.GetAlphaMap();
    }
    Material* occluder = g_pOccluderMaterial ? g_pOccluderMaterial : DefaultOccluderMaterial();
    if (source) {
        occluder = AlphaOccluderMaterial();
        Map* target = occluder->GetMaterialEffect().GetDiffuseAlphaMap();
        target->ClearTextures();
        target->AddTexture(source->GetTextures()[0]);
        target->SetTexCoordIndex(uint16_t(source->GetTexCoordIndex()));
        occluder->SetAlphaRef(own->GetAlphaRef());
    }
    // The mesh's transparency follows the occluder material while it draws and its own afterwards.
    const bool transparent = mesh->IsTransparent();
    mesh->SetMaterial(occluder);
    RenderMesh(device, meshIndex);
    mesh->SetMaterial(own);
    mesh->SetTransparent(transparent);
}

void GeomObject::GetScreenExtent(float& minX, float& minY, float& maxX, float& maxY) const
{
    float lowX, lowY, highX, highY;
    GetScreenExtent(Camera::GetActive(), &lowX, &lowY, &highX, &highY);
    if (lowX > highX || lowY > highY) return;
    minX = std::fmin(minX, lowX);
    minY = std::fmin(minY, lowY);
    maxX = std::fmax(maxX, highX);
    maxY = std::fmax(maxY, highY);
}
