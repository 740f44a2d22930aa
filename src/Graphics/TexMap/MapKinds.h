// The 2-D map classes: each loads its textures in the format its role needs.
#pragma once

#include "Graphics/TexMap/Map.h"

// Colour; an 8-bit alpha value rides along for the scene's own use.
class DiffuseMap : public Map {
public:
    DiffuseMap() = default;
    IDirect3DBaseTexture9* LoadTexture(
            IDirect3DDevice9* device, const ImageBlob& image, const TextureLoadInfo& info) override;
    int GetType() override { return Diffuse; }
    virtual void SetAlpha(uint8_t alpha) { m_alpha = alpha; }
    virtual uint8_t GetAlpha() { return m_alpha; }

protected:
    uint8_t m_alpha = 255;
};

// Colour and transparency in one texture; an image without its own alpha
// channel gives its brightness as alpha.
class DiffuseAlphaMap : public DiffuseMap {
public:
    IDirect3DBaseTexture9* LoadTexture(
            IDirect3DDevice9* device, const ImageBlob& image, const TextureLoadInfo& info) override;
    int GetType() override { return DiffuseAlpha; }
};

class LightMap : public Map {
public:
    IDirect3DBaseTexture9* LoadTexture(
            IDirect3DDevice9* device, const ImageBlob& image, const TextureLoadInfo& info) override;
    int GetType() override { return Light; }
};

// Transparency only; an image without its own alpha channel gives its
// brightness as alpha.
class AlphaMap : public Map {
public:
    IDirect3DBaseTexture9* LoadTexture(
            IDirect3DDevice9* device, const ImageBlob& image, const TextureLoadInfo& info) override;
    int GetType() override { return m_id; }

private:
    int32_t m_id = Alpha;
};

class ViewCamera;

// A diffuse map thrown from a projector camera: with a projector and an active
// camera its transform takes camera-space positions to the projector's
// picture, projectionWidth by projectionHeight units wide. The player sets no
// projector, so there it draws as a diffuse map.
class ProjectionMap : public DiffuseMap {
public:
    ProjectionMap();
    void UpdateTransform() override;
    int GetType() override { return Projection; }
    void SetProjectionSize(float width, float height);

    // The process-wide projector camera; null (the default) switches
    // projection off. Not owned: it must live until replaced or cleared.
    static void SetProjectorCamera(ViewCamera* projector);
    static ViewCamera* GetProjectorCamera();

private:
    float m_projectionWidth = 1024.0f;
    float m_projectionHeight = 768.0f;
};
