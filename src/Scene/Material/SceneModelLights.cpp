// The scene model's lights and camera as the materials read them: the light
// manager's list in order, each light's Direct3D light, world position and
// shader values, and the active camera's position.
#include "Scene/Material/SceneLights.h"

#include "Scene/Camera.h"
#include "Scene/Light.h"
#include "Scene/LightManager.h"

namespace {

class SceneModelLights : public SceneLightSource {
public:
    int GetLightCount(LightManager* manager) override { return manager ? (int)manager->m_Lights.size() : 0; }
    void GetLight(LightManager* manager, int index, SceneLightValues& values) override
    {
        const Light* light = manager->m_Lights[index];
        const D3DXMATRIX& world = light->GetWorldMatrix();
        values.light = light->m_Light;
        values.worldPosition = D3DXVECTOR4(world._41, world._42, world._43, world._44);
        values.shaderRange = light->GetEffectiveRange();
        values.shaderAttenuationSmooth = light->GetShaderAttenuationSmooth();
    }
    bool HasAppliedLights(LightManager* manager) override { return manager && !manager->m_AppliedLights.empty(); }
    bool GetEyePosition(D3DXVECTOR3& position) override
    {
        const Camera* camera = Camera::GetActive();
        if (!camera) return false;
        position = *camera->GetPosition();
        return true;
    }
};

SceneModelLights g_sceneLights;
SceneLightSource* g_pSource = nullptr;

} // namespace

SceneLightSource* GetSceneLightSource()
{
    return g_pSource ? g_pSource : &g_sceneLights;
}

void SetSceneLightSource(SceneLightSource* source)
{
    g_pSource = source;
}
