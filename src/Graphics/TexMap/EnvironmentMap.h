// EnvironmentMap: a cube texture built from six face images (shared between
// maps through the cube cache), with a flat picture as its fall-back frame.
// Without a cube it maps camera-space normals onto its flat picture.
#pragma once

#include "Graphics/TexMap/Map.h"

class EnvironmentMap : public Map {
public:
    EnvironmentMap() = default;
    EnvironmentMap(const EnvironmentMap& other);
    EnvironmentMap& operator=(const EnvironmentMap& other);
    ~EnvironmentMap() override;

    void UpdateTransform() override;
    IDirect3DBaseTexture9* LoadTexture(
            IDirect3DDevice9* device, const ImageBlob& image, const TextureLoadInfo& info) override;
    int GetType() override { return Environment; }
    DWORD GetTexCoordIndex() override;
    DWORD GetTransformFlags() override;
    IDirect3DBaseTexture9* GetCurrentTexture() override;

    IDirect3DCubeTexture9* GetCubeTexture() const { return m_pCube; }
    // Takes a reference on the cube and marks the cube complete.
    void SetCubeTexture(IDirect3DCubeTexture9* cube);
    bool IsCubeComplete() const { return m_bCubeComplete; }

private:
    void ReleaseCube();

    IDirect3DCubeTexture9* m_pCube = nullptr;
    bool m_bCubeComplete = false;
    // This map created the cube, so its reference is the one on the counters.
    bool m_bCreatedCube = false;
};
