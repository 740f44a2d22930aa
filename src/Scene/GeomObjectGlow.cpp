// GeomObject: what the glow pass draws of it, its meshes into depth with the
// glow's occluder materials, and its screen rectangle.
#include "Scene/GeomObject.h"

#include <cmath>

#include "Scene/Material/Material.h"
#include "Scene/Camera.h"
#include "Scene/Mesh.h"

void GeomObject::RenderOccluderMesh(
        IDirect3DDevice9* device, unsigned meshIndex, Material* occluderMaterial, Material* alphaOccluderMaterial)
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
    if (source && alphaOccluderMaterial) {
        Map* target = alphaOccluderMaterial->GetMaterialEffect().GetDiffuseAlphaMap();
        target->ClearTextures();
        target->AddTexture(source->GetTextures()[0]);
        target->SetTexCoordIndex(uint16_t(source->GetTexCoordIndex()));
        alphaOccluderMaterial->SetAlphaRef(own->GetAlphaRef());
    }
    Material* occluder = source ? alphaOccluderMaterial : occluderMaterial;
    // A skinned mesh keeps its own material: only its effect blends the bones,
    // so any other would leave its depth in the bind pose.
    if (mesh->IsBoneMode() || !occluder) {
        RenderMesh(device, meshIndex);
        return;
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
