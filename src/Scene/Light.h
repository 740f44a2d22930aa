// Light: a scene object carrying one fixed-function Direct3D light whose
// position and direction follow the object's world matrix.
#pragma once

#include <d3d9.h>

#include <string>
#include <unordered_set>

#include "Scene/Object.h"

namespace ScenePack {
class Light;
}

class CResourceManager;

class Light : public Object {
public:
    explicit Light(const ScenePack::Light& record);

    int GetType() const override { return LightType; }
    // A disabled light keeps the position and direction of its last enabled frame.
    void UpdateWorldMatrix(const D3DXMATRIX& parentWorld) override;

    void Enable() { m_bEnabled = true; }
    void Disable() { m_bEnabled = false; }
    bool IsEnabled() const { return m_bEnabled; }
    int GetLightIndex() const { return m_nLightIndex; }
    void SetLightIndex(int index) { m_nLightIndex = index; }
    void EnableDeviceLight(bool enable);

    void SetDiffuse(const D3DCOLORVALUE& color) { m_Light.Diffuse = color; }
    void SetSpecular(const D3DCOLORVALUE& color) { m_Light.Specular = color; }
    void SetDiffuseRGB(float r, float g, float b) { m_Light.Diffuse = D3DCOLORVALUE {r, g, b, 1.0f}; }
    void SetSpecularRGB(float r, float g, float b) { m_Light.Specular = D3DCOLORVALUE {r, g, b, 1.0f}; }
    void SetAttenuation(float constant, float linear, float quadratic);
    void SetRange(float range) { m_Light.Range = range; }
    void SetEffectiveRange(float range) { m_fEffectiveRange = range; }
    float GetEffectiveRange() const { return m_fEffectiveRange; }
    void SetShaderAttenuationSmooth(float smooth) { m_fShaderAttenuationSmooth = smooth; }
    float GetShaderAttenuationSmooth() const { return m_fShaderAttenuationSmooth; }
    // A hash look-up: the scene asks once per light for every object of a file.
    bool IsExcluded(const std::string& name) const { return m_ExcludedObjects.count(name) != 0; }
    size_t GetExcludedCount() const { return m_ExcludedObjects.size(); }
    const D3DVECTOR& GetDirection() const { return m_Light.Direction; }
    // The scene passes its device; the light reaches the device through the
    // render-state cache, so it only remembers it.
    void SetDevice(IDirect3DDevice9* device) { m_pDevice = device; }

    D3DLIGHT9 m_Light;

private:
    bool m_bEnabled = false;
    int m_nLightIndex = 0;
    std::unordered_set<std::string> m_ExcludedObjects;
    CResourceManager* m_pResourceManager;
    float m_fShaderAttenuationSmooth = 0.0f;
    float m_fEffectiveRange = 0.0f;
    IDirect3DDevice9* m_pDevice = nullptr;
};
