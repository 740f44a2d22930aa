// What the materials read of the scene model: the light manager's lights in
// list order with their world positions and shader values, and whether it
// applied any device light.
#include "Scene/Material/SceneLights.h"

#include "Scene.pb/Scene.pb.h"
#include "Scene/Camera.h"
#include "Scene/Light.h"
#include "Scene/LightManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds point lights from serialized records, lists them in a LightManager and reads them back
// through a SceneLightSource, which is handed the manager on each light query. The test's
// unique_ptrs own the lights while the manager gets raw pointers. The eye position takes another
// path, from the active Camera, and is checked last with no camera, with one moved to a known
// place, and after that one is destroyed.
std::unique_ptr<Light> MakeLight(const char* name, float range, float attenuation1)
{
    ScenePack::Light record;
    record.mutable_object()->set_name(name);
    record.set_type(ScenePack::Light::POINT);
    for (ScenePack::Color* colour : {record.mutable_diffuse(), record.mutable_specular(), record.mutable_ambient()}) {
        colour->set_r(0.5f);
        colour->set_g(0.25f);
        colour->set_b(1.0f);
        colour->set_a(1.0f);
    }
    record.set_range(range);
    record.set_attenconst(1.0f);
    record.set_attenlinear(attenuation1);
    return std::make_unique<Light>(record);
}

} // namespace

TEST(SceneLights, TheScenesLightsAreReadInListOrder)
{
    // Drops any source set earlier. A usable source must still come back afterwards, since it is
    // called without a null check.
    SetSceneLightSource(nullptr);
    SceneLightSource* source = GetSceneLightSource();
    LightManager manager;
    EXPECT_EQ(0, source->GetLightCount(&manager));
    EXPECT_FALSE(source->HasAppliedLights(&manager));

    std::unique_ptr<Light> first = MakeLight("First", 50.0f, 0.25f);
    std::unique_ptr<Light> second = MakeLight("Second", 80.0f, 0.5f);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 1.0f, 2.0f, 3.0f);
    second->SetWorldMatrix(world);
    second->SetShaderAttenuationSmooth(4.0f);
    manager.AddLight(first.get());
    manager.AddLight(second.get());
    ASSERT_EQ(2, source->GetLightCount(&manager));

    SceneLightValues values;
    // Index 1 is read before index 0 into the same struct, so the later 50 also shows that the old
    // 80 was overwritten.
    source->GetLight(&manager, 1, values);
    EXPECT_EQ(80.0f, values.shaderRange);
    EXPECT_EQ(4.0f, values.shaderAttenuationSmooth);
    EXPECT_EQ(0.5f, values.light.Attenuation1);
    EXPECT_EQ(D3DXVECTOR4(1.0f, 2.0f, 3.0f, 1.0f), values.worldPosition);
    source->GetLight(&manager, 0, values);
    EXPECT_EQ(50.0f, values.shaderRange);

    manager.m_AppliedLights.push_back(first.get());
    EXPECT_TRUE(source->HasAppliedLights(&manager));
    // The lights are declared after the manager and destroyed before it, so its lists are emptied
    // here to leave it no dangling pointers.
    manager.m_AppliedLights.clear();
    manager.m_Lights.clear();

    D3DXVECTOR3 eye;
    // A camera left active by an earlier test would make the next check fail for the wrong reason.
    ASSERT_EQ(nullptr, Camera::GetActive());
    EXPECT_FALSE(source->GetEyePosition(eye));
    std::unique_ptr<Camera> camera = std::make_unique<Camera>("Eye");
    D3DXMatrixTranslation(&world, 4.0f, 5.0f, 6.0f);
    camera->SetWorldMatrix(world);
    camera->Activate();
    ASSERT_TRUE(source->GetEyePosition(eye));
    EXPECT_EQ(D3DXVECTOR3(4.0f, 5.0f, 6.0f), eye);
    camera.reset();
    EXPECT_FALSE(source->GetEyePosition(eye));
}
