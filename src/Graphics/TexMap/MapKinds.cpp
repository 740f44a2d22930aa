// How each 2-D map kind creates its textures, and the projection map's
// transform.
#include "Graphics/TexMap/MapKinds.h"

#include "Graphics/TexMap/ActiveCameraView.h"
#include "Graphics/TexMap/ChannelLayout.h"
#include "Graphics/TexMap/TextureFormatChoice.h"
#include "Graphics/TexMap/TextureLoading.h"

namespace {
// PNG and TGA carry their own alpha channel; DDS keeps its own format.
bool CarriesAlpha(const std::string& name)
{
    return HasExtension(name, ".png") || HasExtension(name, ".tga");
}

// A texture whose alpha is a mask: DDS keeps its own format, PNG and TGA
// their own alpha, and any other image gives its brightness as alpha.
IDirect3DBaseTexture9* LoadMask(IDirect3DDevice9* device, const ImageBlob& image, const TextureLoadInfo& info,
        UINT mipLevels, D3DFORMAT (*chooseFormat)(IDirect3DDevice9*), bool threshold)
{
    const bool dds = HasExtension(info.name, ".dds");
    const D3DFORMAT format = dds ? D3DFMT_UNKNOWN : chooseFormat(device);
    IDirect3DBaseTexture9* texture = LoadTextureFromMemory(image, info, mipLevels, format);
    if (texture && !dds && !CarriesAlpha(info.name))
        LuminanceToAlpha(static_cast<IDirect3DTexture9*>(texture), threshold);
    return texture;
}

ViewCamera* Projector = nullptr;
} // namespace

IDirect3DBaseTexture9* DiffuseMap::LoadTexture(
        IDirect3DDevice9* device, const ImageBlob& image, const TextureLoadInfo& info)
{
    D3DFORMAT format = D3DFMT_UNKNOWN;
    if (!HasExtension(info.name, ".dds"))
        format = CarriesAlpha(info.name) ? ChooseAlphaTextureFormat(device) : ChooseOpaqueTextureFormat(device);
    return LoadTextureFromMemory(image, info, DiffuseMapMipLevels, format);
}

IDirect3DBaseTexture9* DiffuseAlphaMap::LoadTexture(
        IDirect3DDevice9* device, const ImageBlob& image, const TextureLoadInfo& info)
{
    return LoadMask(
            device, image, info, DiffuseAlphaMapMipLevels, ChooseDiffuseAlphaTextureFormat, (m_addressModes & 1) != 0);
}

IDirect3DBaseTexture9* LightMap::LoadTexture(
        IDirect3DDevice9* device, const ImageBlob& image, const TextureLoadInfo& info)
{
    const D3DFORMAT format = HasExtension(info.name, ".dds") ? D3DFMT_UNKNOWN : ChooseLightMapTextureFormat(device);
    return LoadTextureFromMemory(image, info, LightMapMipLevels, format);
}

IDirect3DBaseTexture9* AlphaMap::LoadTexture(
        IDirect3DDevice9* device, const ImageBlob& image, const TextureLoadInfo& info)
{
    return LoadMask(device, image, info, AlphaMapMipLevels, ChooseAlphaTextureFormat, false);
}

ProjectionMap::ProjectionMap()
{
    D3DXMatrixIdentity(&m_transform);
}

void ProjectionMap::SetProjectionSize(float width, float height)
{
    m_projectionWidth = width;
    m_projectionHeight = height;
}

void ProjectionMap::SetProjectorCamera(ViewCamera* projector)
{
    Projector = projector;
}

ViewCamera* ProjectionMap::GetProjectorCamera()
{
    return Projector;
}

void ProjectionMap::UpdateTransform()
{
    ViewCamera* camera = GetActiveViewCamera();
    // Start from the map's own transform (its animation, or the identity), not
    // from the last projection, which would otherwise shift the next one.
    if (Projector && camera) D3DXMatrixIdentity(&m_transform);
    Map::UpdateTransform();
    if (!Projector || !camera) return;
    // Both may have moved since their views were last computed.
    Projector->UpdateViewMatrix();
    camera->UpdateViewMatrix();
    // Projector space to the picture, keeping the scroll of the map's own animation.
    const D3DXMATRIX toTexture(0.5f / m_projectionWidth, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f / m_projectionHeight, 0.0f, 0.0f,
            0.0f, 0.0f, 1.0f, 0.0f, m_transform._31 + 0.5f, m_transform._32 + 0.5f, 0.0f, 1.0f);
    D3DXMATRIX cameraToWorld;
    if (!D3DXMatrixInverse(&cameraToWorld, nullptr, &camera->GetViewMatrix())) return;
    m_transform = cameraToWorld * Projector->GetViewMatrix() * toTexture;
    m_bChanged = true;
}
