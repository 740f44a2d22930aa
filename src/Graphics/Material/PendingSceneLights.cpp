// The scene model's lights and camera as the materials see them, until the
// scene model's Light, LightManager and Camera join the Scene library: no
// lights and no camera. The file reading those classes replaces this one.
#include "Graphics/Material/SceneLights.h"

namespace {

class PendingSceneLights : public SceneLightSource {
public:
    int GetLightCount(LightManager*) override { return 0; }
    void GetLight(LightManager*, int, SceneLightValues& values) override { values = SceneLightValues(); }
    bool HasAppliedLights(LightManager*) override { return false; }
    bool GetEyePosition(D3DXVECTOR3&) override { return false; }
};

PendingSceneLights g_sceneLights;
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
