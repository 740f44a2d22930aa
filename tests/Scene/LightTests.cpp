// Lights from their file records, their place in the tree, and the light
// manager's indices and hand-over to the device.
#include "Scene/Light.h"
#include "Scene/LightManager.h"
#include "SceneRecords.h"

#include "RealDevice.h"
#include "Graphics/ResourceManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace SceneRecords;

namespace {

// Builds lights from hand-filled records and checks what ends up in their Direct3D structures, in
// the manager's numbering and on the device. The tests on a single light need no manager; the
// others add lights to one by plain pointer while a vector in the test owns them. A light starts
// disabled, so it has to be enabled before its world matrix is updated or it counts for an index.
// Indices are then refreshed before the lights are applied. The resource manager is one shared
// instance that remembers which manager applied last, so that state can outlast a test.
D3DXMATRIX LightIdentity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// The light comes back disabled, so callers that need it numbered or moved must enable it
// themselves.
std::unique_ptr<Light> MakeLight(const std::string& name, ScenePack::Light::Type type, const D3DXMATRIX& m)
{
    ScenePack::Light record;
    FillLight(&record, name, type, m);
    return std::unique_ptr<Light>(new Light(record));
}

TEST(Light, RecordsBecomeDirect3DLightsByType)
{
    struct Case {
        ScenePack::Light::Type type;
        D3DLIGHTTYPE expected;
        float range, theta;
    };
    // Range and falloff belong to lights with a position, so the directional case expects zero for
    // both; only the spot has an inner cone angle.
    const Case cases[] = {
            {ScenePack::Light::POINT, D3DLIGHT_POINT, 250.0f, 0.0f},
            {ScenePack::Light::SPOT, D3DLIGHT_SPOT, 250.0f, 0.5f},
            {ScenePack::Light::DIRECTIONAL, D3DLIGHT_DIRECTIONAL, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        std::unique_ptr<Light> light = MakeLight("Omni01", c.type, LightIdentity());
        EXPECT_EQ(c.expected, light->m_Light.Type);
        EXPECT_FLOAT_EQ(c.range, light->m_Light.Range);
        EXPECT_FLOAT_EQ(c.range, light->GetEffectiveRange());
        EXPECT_FLOAT_EQ(c.theta, light->m_Light.Theta);
        EXPECT_FLOAT_EQ(c.type == ScenePack::Light::DIRECTIONAL ? 0.0f : 0.01f, light->m_Light.Attenuation1);
        EXPECT_FLOAT_EQ(0.5f, light->m_Light.Diffuse.g);
        EXPECT_FALSE(light->IsEnabled());
        EXPECT_EQ(1, light->GetType());
    }
}

TEST(Light, ShinesAlongItsNegativeZAxisAndFreezesWhileDisabled)
{
    D3DXMATRIX turned;
    // A quarter turn about Y carries the local Z axis (0, 0, 1) to (1, 0, 0), so the light,
    // shining along negative Z, points to (-1, 0, 0).
    D3DXMatrixRotationY(&turned, D3DX_PI / 2.0f);
    turned._41 = 5.0f;
    std::unique_ptr<Light> light = MakeLight("Direct02", ScenePack::Light::DIRECTIONAL, turned);
    light->Enable();
    light->UpdateWorldMatrix(LightIdentity());
    EXPECT_NEAR(-1.0f, light->GetDirection().x, 1e-6f);
    EXPECT_NEAR(0.0f, light->GetDirection().z, 1e-6f);
    EXPECT_FLOAT_EQ(5.0f, light->m_Light.Position.x);

    D3DXMATRIX parent;
    D3DXMatrixTranslation(&parent, 100.0f, 0.0f, 0.0f);
    light->Disable();
    // Were the light still enabled, the parent's shift would put it at 100 + 5 = 105.
    light->UpdateWorldMatrix(parent);
    EXPECT_FLOAT_EQ(5.0f, light->m_Light.Position.x) << "a disabled light keeps its last place";
    EXPECT_FLOAT_EQ(5.0f, light->GetPosition()->x);
}

TEST(Light, ExclusionIsAnExactComparison)
{
    ScenePack::Light record;
    FillLight(&record, "Omni01", ScenePack::Light::POINT, LightIdentity());
    record.add_excludedobject("Ground01");
    Light light(record);
    EXPECT_TRUE(light.IsExcluded("Ground01"));
    // Neither a difference in case nor a mere prefix of the excluded name counts as a match.
    EXPECT_FALSE(light.IsExcluded("ground01"));
    EXPECT_FALSE(light.IsExcluded("Ground0"));
}

TEST(LightManager, IndicesCountOnlyEnabledLights)
{
    std::vector<std::unique_ptr<Light>> lights;
    // Declared after the vector, so the manager is destroyed first and its pointers never outlive
    // the lights.
    LightManager manager;
    for (int i = 0; i < 3; ++i) {
        lights.push_back(MakeLight("L" + std::to_string(i), ScenePack::Light::POINT, LightIdentity()));
        lights.back()->Enable();
        manager.AddLight(lights.back().get());
    }
    // With the middle light off, the indices become 0, -1, 1: the numbering closes the gap instead
    // of following list position.
    lights[1]->Disable();
    manager.UpdateLightIndices();
    EXPECT_EQ(0, lights[0]->GetLightIndex());
    EXPECT_EQ(-1, lights[1]->GetLightIndex());
    EXPECT_EQ(1, lights[2]->GetLightIndex());
    EXPECT_EQ(nullptr, manager.GetLight(3));
    manager.RemoveLight(lights[0].get());
    // The count still includes the disabled light: three added, one removed.
    EXPECT_EQ(2, manager.GetLightCount());
}

TEST(LightManager, TheCacheForgetsAManagerThatGoes)
{
    // The cache names the manager that applied its lights last; materials read the lights through it.
    CResourceManager* cache = CResourceManager::Instance();
    auto manager = std::make_unique<LightManager>();
    manager->ApplyLights();
    ASSERT_EQ(manager.get(), cache->GetActiveLightManager());
    LightManager other;
    // Destroying the manager must clear the cache's pointer, or materials would read lights
    // through freed memory. The second manager already exists here but has applied nothing, so the
    // cache must hold null.
    manager.reset();
    EXPECT_EQ(nullptr, cache->GetActiveLightManager());
    other.ApplyLights();
    EXPECT_EQ(&other, cache->GetActiveLightManager());
}

class LightManagerDevice : public TestSupport::RealDeviceTest { };

TEST_F(LightManagerDevice, TheFirstEightEnabledLightsReachTheDevice)
{
    CResourceManager* cache = CResourceManager::Instance();
    std::vector<std::unique_ptr<Light>> lights;
    LightManager manager;
    for (int i = 0; i < 10; ++i) {
        D3DXMATRIX m;
        D3DXMatrixTranslation(&m, float(i), 0.0f, 0.0f);
        lights.push_back(MakeLight("L" + std::to_string(i), ScenePack::Light::POINT, m));
        lights.back()->Enable();
        // This must follow Enable, since a disabled light ignores the update. Each light's x
        // equals its number, which later tells which light sits in a device slot.
        lights.back()->UpdateWorldMatrix(LightIdentity());
        manager.AddLight(lights.back().get());
    }
    manager.UpdateLightIndices();
    manager.ApplyLights();
    EXPECT_EQ(&manager, cache->GetActiveLightManager());
    EXPECT_EQ(8u, manager.m_AppliedLights.size());
    EXPECT_EQ(8, cache->GetEnabledLightCount());
    // Numbering runs on past the eight applied lights, so an index of 8 or more has no device
    // slot.
    EXPECT_EQ(8, lights[8]->GetLightIndex());
    EXPECT_EQ(9, lights[9]->GetLightIndex());
    D3DLIGHT9 onDevice = {};
    ASSERT_EQ(S_OK, m_pDevice->GetLight(7, &onDevice));
    EXPECT_FLOAT_EQ(7.0f, onDevice.Position.x);

    // Next frame only two lights are left: slots 2 to 7 are switched off.
    for (int i = 1; i < 10; ++i)
        if (i != 4) lights[size_t(i)]->Disable();
    // Lights 0 and 4 remain, so light 4 moves from index 4 to 1 and slot 1 must now hold x = 4.
    manager.UpdateLightIndices();
    manager.ApplyLights();
    EXPECT_EQ(2, cache->GetEnabledLightCount());
    EXPECT_EQ(1, lights[4]->GetLightIndex());
    // Preset to TRUE so that the check passes only if the device really reports the slot as off.
    BOOL enabled = TRUE;
    m_pDevice->GetLightEnable(2, &enabled);
    EXPECT_FALSE(enabled);
    ASSERT_EQ(S_OK, m_pDevice->GetLight(1, &onDevice));
    EXPECT_FLOAT_EQ(4.0f, onDevice.Position.x);
    // The cache outlives this test, so the slots and the active manager are reset for whichever
    // test runs next.
    for (DWORD i = 0; i < 8; ++i) cache->LightEnable(i, FALSE);
    cache->SetActiveLightManager(nullptr);
}

} // namespace
