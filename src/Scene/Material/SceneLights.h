// What the materials read of the scene model's lights and camera: the active
// light manager's lights in list order and the active camera's position. One
// narrow interface, so the materials stay apart from the scene model's classes
// and tests can stand in for a lit scene.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

class LightManager;

struct SceneLightValues {
    D3DLIGHT9 light;
    // The fourth row of the light's world matrix (w = 1 for rigid transforms).
    D3DXVECTOR4 worldPosition;
    float shaderRange;
    float shaderAttenuationSmooth;
};

class SceneLightSource {
public:
    virtual ~SceneLightSource() = default;
    // Lights in the manager's list.
    virtual int GetLightCount(LightManager* manager) = 0;
    // Light i of the manager's list, 0 <= i < GetLightCount.
    virtual void GetLight(LightManager* manager, int index, SceneLightValues& values) = 0;
    // Whether the manager set any device light slot this frame.
    virtual bool HasAppliedLights(LightManager* manager) = 0;
    // The active camera's world position; false before any camera was activated.
    virtual bool GetEyePosition(D3DXVECTOR3& position) = 0;
};

// The source the materials read; the scene model's own unless a test set one.
SceneLightSource* GetSceneLightSource();
// Null restores the scene model's source.
void SetSceneLightSource(SceneLightSource* source);
