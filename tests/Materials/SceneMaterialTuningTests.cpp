// The tuning values of a scene's materials: each parameter of the chosen
// technique under the material's tuning name drives its component of the
// technique's variable, and the materials named Bump_<group>_... share one
// value per group under "BumpMaterials.".
#include "MaterialFixture.h"

#include "Scene/Scene.h"
#include "Utils/TuningControl/TuningControl.h"

#include <gtest/gtest.h>

using namespace MaterialTest;

TEST_F(MaterialDeviceTest, SceneMaterialValuesDriveTheirTechniquesAndBumpMaterialsShareOneValuePerGroup)
{
    // The scene unbinds its values from the tree as it goes: the tree outlives it.
    TuningControl tuning;
    Scene owner(m_pDevice);
    const char* const names[] = {"Bump_Rock_01", "Bump_Rock_02", "Moss Stone.a"};
    for (const char* name : names) {
        Material* material = new Material(Record(name, {}), images, scene.get());
        material->SetEffectPattern("TestTuning");
        owner.SetMaterial(name, material);
    }
    owner.RegisterTuningValues(&tuning, "Scene.");

    // The red and alpha components of each material's tint, in the order of the names.
    const struct {
        const char* edited;
        float value;
        float red[3], alpha[3];
    } edits[] = {
            {"Scene.Materials.Moss_Stone_a.TintRed", 0.25f, {0.0f, 0.0f, 0.25f}, {0.0f, 0.0f, 0.0f}},
            {"Scene.Materials.Moss_Stone_a.TintAlpha", 0.5f, {0.0f, 0.0f, 0.25f}, {0.0f, 0.0f, 0.5f}},
            {"BumpMaterials.Rock.TintRed", 0.75f, {0.75f, 0.75f, 0.25f}, {0.0f, 0.0f, 0.5f}},
            {"BumpMaterials.Rock.TintAlpha", 1.0f, {0.75f, 0.75f, 0.25f}, {1.0f, 1.0f, 0.5f}},
            // The material's own name for a shared value is bound to nothing any more.
            {"Scene.Materials.Bump_Rock_01.TintRed", 0.125f, {0.75f, 0.75f, 0.25f}, {1.0f, 1.0f, 0.5f}},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.edited);
        *tuning.GetValue(e.edited, 0.0f) = e.value;
        tuning.SetValue(e.edited, e.value);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(names[i]);
            Technique* technique = owner.GetMaterial(names[i])->GetTechnique();
            ASSERT_NE(nullptr, technique);
            const float* tint = technique->GetVariable("Tint")->GetVector();
            EXPECT_FLOAT_EQ(e.red[i], tint[0]);
            EXPECT_FLOAT_EQ(e.alpha[i], tint[3]);
        }
    }
}
