// The tuning values of a scene's lights: names, defaults from the light,
// setters, and no setter left bound once the scene is gone.
#include "SceneFixture.h"

#include "Scene/Light.h"
#include "Utils/TuningControl/TuningControl.h"

using namespace SceneRecords;

namespace {

class SceneTuningTest : public SceneFileTest {
protected:
    // Writes a scene file holding a single point light with an identity transform, then loads it,
    // so the light's values come through the real loading path.
    void LoadLight(const std::string& name)
    {
        ScenePack::Scene s;
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        FillLight(s.add_light(), name, ScenePack::Light::POINT, m);
        WriteScene("lights.SSS", s);
        scene->LoadScene("lights.SSS", nullptr);
    }
    void Edit(const std::string& name, float value)
    {
        *tuning.GetValuePtr(name) = value;
        // The value is already stored through the pointer; the tests count on the bound setter
        // having run once this call returns.
        tuning.SetValue(name, value);
    }
    TuningControl tuning;
};

TEST_F(SceneTuningTest, LightValuesStartFromTheLightAndDriveIt)
{
    LoadLight("Omni 01.a");
    Light* light = scene->GetLight("Omni 01.a");
    ASSERT_NE(nullptr, light);
    *tuning.GetValue("Scene.Omni_01_a.ShaderAttenuationSmooth", 0.0f) = 0.25f; // as from the values file
    // The value set beforehand must survive registration and reach the light, while the other
    // values start from the light. The space and the dot in "Omni 01.a" become underscores in the
    // tuning name.
    scene->RegisterTuningValues(&tuning, "Scene.");
    EXPECT_FLOAT_EQ(250.0f, *tuning.GetValuePtr("Scene.Omni_01_a.Range"));
    EXPECT_FLOAT_EQ(0.01f, *tuning.GetValuePtr("Scene.Omni_01_a.AttenuationLinear"));
    EXPECT_FLOAT_EQ(0.25f, light->GetShaderAttenuationSmooth());
    EXPECT_FLOAT_EQ(1.0f, light->m_Light.Diffuse.r);
    EXPECT_FLOAT_EQ(1.0f, light->m_Light.Specular.r) << "specular follows the colour setter";

    Edit("Scene.Omni_01_a.Range", 80.0f);
    // The tuned range is held apart from the loaded one: after the edit the light reports 80 here
    // while its Direct3D structure still says 250.
    EXPECT_FLOAT_EQ(80.0f, light->GetEffectiveRange());
    EXPECT_FLOAT_EQ(250.0f, light->m_Light.Range) << "the Direct3D range stays as loaded";
    Edit("Scene.Omni_01_a.Color.g", 0.75f);
    EXPECT_FLOAT_EQ(0.75f, light->m_Light.Diffuse.g);
    EXPECT_FLOAT_EQ(0.75f, light->m_Light.Specular.g);
    EXPECT_FLOAT_EQ(1.0f, light->m_Light.Specular.a);
    // Enable is a float read as a switch: exactly 0.5 counts as off and 0.51 as on.
    Edit("Scene.Omni_01_a.Enable", 0.5f);
    EXPECT_FALSE(light->IsEnabled());
    Edit("Scene.Omni_01_a.Enable", 0.51f);
    EXPECT_TRUE(light->IsEnabled());
    Edit("Scene.Omni_01_a.AttenuationQuadratic", 0.5f);
    EXPECT_FLOAT_EQ(0.5f, light->m_Light.Attenuation2);
}

TEST_F(SceneTuningTest, NoSetterOutlivesTheScene)
{
    LoadLight("Omni01");
    scene->RegisterTuningValues(&tuning, "Units.");
    // The tuning control outlives the scene here, so destroying the scene has to unbind what
    // registration bound.
    scene.reset();
    // Each edit would reach a deleted light if its setter were still bound.
    Edit("Units.Omni01.Range", 10.0f);
    Edit("Units.Omni01.Color.r", 0.5f);
    Edit("Units.Omni01.Enable", 0.0f);
    // The edits touch just three of the light's values; this call is there to reach setters left
    // on the others too.
    tuning.NotifyAll();
    EXPECT_FLOAT_EQ(10.0f, *tuning.GetValuePtr("Units.Omni01.Range")) << "the values themselves stay";
}

} // namespace
