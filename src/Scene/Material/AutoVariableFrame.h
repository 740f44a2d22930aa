// The automatic variables' ids and what one refresh of them reads, shared by
// the files that fill them by kind: transforms and camera, device states,
// lights, and the effect's own values (in MaterialEffect).
#pragma once

#include "Scene/Material/MaterialEffect.h"
#include "Scene/Material/SceneLights.h"

#include <d3d9.h>
#include <d3dx9math.h>

namespace AutoVariables {

enum Id {
    IdWorldViewProjection = 0,
    IdViewProjection = 1,
    IdWorldView = 2,
    IdWorld = 3,
    IdInverseWorld = 4,
    IdEyePosition = 5,
    IdTextureFactor = 6,
    IdInverseTransposeWorld = 7,
    IdNormalizationCubeMap = 8,
    IdLightPosition = 9,
    IdLightRangeValues = 10,
    IdLightMaterialAmbient = 11,
    IdLightMaterialDiffuse = 12,
    IdLightMaterialSpecular = 13,
    IdMaterialDiffuse = 14,
    IdEnvironmentType = 15,
    IdInverseTransposeWorldView = 16,
    IdSpecularType = 17,
    IdInverseTransposeView = 18,
    IdFogColor = 20,
    IdFogDensity = 21,
    IdFogLinearParameters = 22,
    IdAmbient = 23,
    IdAmbientColor = 24,
    IdLightRange = 25,
    IdLightDirection = 26,
    IdShaderLightParameters = 27,
    IdTime = 28,
    IdProjection = 29,
    IdView = 30,
    IdDepthBias = 31,
    IdClipPlane = 32,
};

// The render-state cache's and the scene's values of one refresh, read once for every variable.
class Frame {
public:
    Frame(CResourceManager* cache, IDirect3DDevice9* device, int lightIndex);

    // The device's current material, read on first use only.
    const D3DMATERIAL9& Material();

    CResourceManager* cache;
    IDirect3DDevice9* device;
    const D3DXMATRIX& world;
    const D3DXMATRIX& view;
    const D3DXMATRIX& projection;
    D3DCOLORVALUE ambient;
    // The first enabled device light slot, for the single light values; black when none is.
    D3DLIGHT9 slotLight = {};
    bool slotFound = false;
    LightManager* manager;
    SceneLightSource* lights;
    int lightCount;
    // The scene light of the pass, for the per-light single values.
    SceneLightValues indexed = {};
    bool indexedFound;

private:
    D3DMATERIAL9 m_material = {};
    bool m_materialRead = false;
};

// A render-state colour as a float colour (blue in the low byte, alpha in the high one).
D3DCOLORVALUE ColorFromState(DWORD value);

// Each sets the variable when the id is of its kind and says whether it was.
bool UpdateTransform(EffectVariable& variable, int id, const Frame& frame);
bool UpdateDeviceState(EffectVariable& variable, int id, Frame& frame);

bool IsLightId(int id);
// The light values, in their array form (every scene light) or their single form (the device slot's light,
// left to the per-light passes themselves in an omni pass, or the pass's scene light).
void UpdateLight(AutoVariableBinding& binding, Frame& frame, bool omniPass);

} // namespace AutoVariables
