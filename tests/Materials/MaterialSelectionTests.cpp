// Map slots from a record's texture maps, the effect and technique choice,
// meta effects expanded with a material's static variables and shared through
// the compiled cache, copies under a new name.
#include "MaterialFixture.h"

#include "Graphics/Effect/EffectManager.h"
#include "Graphics/ResourceManager.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/TuningControl/TuningControl.h"

#include <gtest/gtest.h>

using namespace MaterialTest;
using TestSupport::LogCapture;

namespace {

const D3DCOLOR kGrey = D3DCOLOR_XRGB(128, 128, 128);

std::vector<std::string> SlotNames(Material& material)
{
    std::vector<std::string> names;
    for (const MapSlot& slot : material.GetMaterialEffect().GetSlots())
        if (slot.enabled) names.push_back(slot.name);
    return names;
}

// The literal of the first render state of the chosen technique's first pass.
DWORD FirstStateValue(Material& material)
{
    Technique* technique = material.GetTechnique();
    if (!technique || technique->GetPassCount() == 0) return 0xDEADBEEF;
    const auto& states = technique->GetPass(0).GetRenderStates();
    return states.empty() ? 0xDEADBEEF : states[0].variable->GetDWORD();
}

} // namespace

TEST_F(MaterialDeviceTest, TheRecordsMapsEnableTheirSlots)
{
    struct Case {
        const char* name;
        std::vector<MapSpec> maps;
        uint32_t mask;
        std::vector<std::string> names;
    };
    const Case cases[] = {
            {"DiffuseBump", {{"Diffuse", {kGrey}}, {"Bump", {kGrey}}}, 0x9, {"Diffuse", "Bump"}},
            // A diffuse map asking for it (address-mode bit 1) takes the alpha map in.
            {"Combined", {{"Diffuse", {kGrey}, 2}, {"Alpha", {kGrey}}}, 0x80, {"Diffuse"}},
            {"Apart", {{"Diffuse", {kGrey}}, {"Alpha", {kGrey}}}, 0x21, {"Diffuse", "Alpha"}},
            {"AlphaFirst", {{"Alpha", {kGrey}}, {"Diffuse", {kGrey}, 2}}, 0x21, {"Diffuse", "Alpha"}},
            {"OwnAlpha", {{"DiffuseAlpha", {kGrey}}}, 0x80, {"Diffuse"}},
            {"EnvAlpha", {{"EnvAlpha", {kGrey}}, {"Light", {kGrey}}}, 0x140, {"Light", "EnvironmentAlpha"}},
            {"Nothing", {{"Diffuse", {}}}, 0x0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Material* material = Make(Record(c.name, c.maps));
        EXPECT_EQ(c.mask, material->GetEnabledMapMask().first);
        EXPECT_EQ(c.names, SlotNames(*material));
    }
    LogCapture log;
    Material* unknown = Make(Record("Strange", {{"Specular", {kGrey}}, {"Projection", {kGrey}}, {"Gloss", {kGrey}}}));
    EXPECT_EQ(0u, unknown->GetEnabledMapMask().first);
    EXPECT_EQ(std::vector<std::string>({"ERROR: material Strange, unknown map id Specular",
                      "ERROR: material Strange, unknown map id Projection",
                      "ERROR: material Strange, unknown map id Gloss"}),
            log.Lines());
}

TEST_F(MaterialDeviceTest, AFailedReselectionKeepsTheEarlierEffect)
{
    Material* material = Make(Record("Kept", {{"Diffuse", {kGrey}}}));
    ASSERT_EQ(1, material->GetPassCount());
    material->SetEffectPattern("Nothing.*");
    LogCapture log;
    EXPECT_EQ(1, material->GetPassCount());
    EXPECT_TRUE(log.Contains("Kept: FAILED to find suitable effect \"Nothing.*\" with maps: Diffuse"));
    EXPECT_EQ("BasicDiffuse", material->GetMaterialEffect().GetName());
    ASSERT_NE(nullptr, material->GetTechnique());
    EXPECT_EQ("Simple", material->GetTechnique()->GetName());
}

// "TestStatic" reads MatDiffMixType and DiffuseTexCoordIndex and writes
// MatDiffMixType + 16 x DiffuseTexCoordIndex as a literal state.
TEST_F(MaterialDeviceTest, MetaEffectsExpandWithTheMaterialsValuesAndShareCompilations)
{
    Material* first = Make(Record("First", {{"Diffuse", {kGrey}}}));
    first->SetEffectPattern("TestStatic");
    ASSERT_EQ(1, first->GetPassCount());
    EXPECT_EQ(0u, FirstStateValue(*first)); // read before anything set it: 0
    const auto& statics = first->GetStaticVariables();
    ASSERT_EQ(1u, statics.count("MatDiffMixType"));
    EXPECT_TRUE(statics.at("MatDiffMixType").accessed);

    first->SetMixType(3);
    EXPECT_TRUE(first->IsDirty());
    ASSERT_EQ(1, first->GetPassCount());
    EXPECT_EQ(3u, FirstStateValue(*first));
    EffectManager* manager = EffectManager::GetInstance(Storage::GetMainStorage());
    EXPECT_NE(nullptr,
            manager->FindCompiledEffect("TESTSTATIC.XML", {{"DiffuseTexCoordIndex", 0}, {"MatDiffMixType", 3}}));

    // The same file and values: the second material takes the cached copy,
    // whose literal records it shares.
    Material* second = Make(Record("Second", {{"Diffuse", {kGrey}}}));
    second->SetEffectPattern("TestStatic");
    ASSERT_EQ(1, second->GetPassCount());
    second->SetMixType(3);
    ASSERT_EQ(1, second->GetPassCount());
    EXPECT_EQ(3u, FirstStateValue(*second));
    EXPECT_EQ(first->GetTechnique()->GetPass(0).GetRenderStates()[0].variable,
            second->GetTechnique()->GetPass(0).GetRenderStates()[0].variable);

    // A changed coordinate set: the next pass still draws the old expansion,
    // the query after it expands again.
    first->GetMaterialEffect().GetDiffuseMap()->SetTexCoordIndex(1);
    ASSERT_EQ(S_OK, first->BeginPass(m_pDevice, 0));
    EXPECT_TRUE(first->IsDirty());
    ASSERT_EQ(1, first->GetPassCount());
    EXPECT_EQ(19u, FirstStateValue(*first));
}

TEST_F(MaterialDeviceTest, ACopyUnderANewNameChoosesItsOwnTechnique)
{
    Material* source = Make(Record("Source", {{"Diffuse", {kGrey}}, {"Light", {kGrey}}}));
    ASSERT_EQ(1, source->GetPassCount());
    materials.push_back(std::make_unique<Material>(*source, "Clone"));
    Material* copy = materials.back().get();
    EXPECT_EQ("Clone", copy->GetName());
    EXPECT_EQ(source->GetEnabledMapMask(), copy->GetEnabledMapMask());
    ASSERT_EQ(1, copy->GetPassCount());
    EXPECT_EQ("BasicDiffuseLight", copy->GetMaterialEffect().GetName());
    EXPECT_NE(source->GetTechnique(), copy->GetTechnique());
    // The copy's maps are its own members.
    EXPECT_EQ(copy->GetMaterialEffect().GetLightMap(), copy->GetMaterialEffect().GetSlots()[6].map);
    EXPECT_TRUE(copy->SelectTechniqueByName("First"));
    EXPECT_FALSE(copy->SelectTechniqueByName("First"));
    EXPECT_FALSE(copy->SelectTechniqueByName("Missing"));
}

// Tuning values reach the technique the material uses when they change, also
// after the material chose its effect again.
TEST_F(MaterialDeviceTest, TuningValuesSetComponentsOfTheMaterialsTechnique)
{
    Material* material = Make(Record("Tuned", {}));
    material->SetEffectPattern("TestTuning");
    TuningControl tuning;
    tuning.GetValue("Materials.Tuned.TintAlpha", 0.5f);
    material->RegisterTuningValues(&tuning, "Materials.Tuned.");
    ASSERT_NE(nullptr, material->GetTechnique());
    const float* tint = material->GetTechnique()->GetVariable("Tint")->GetVector();
    EXPECT_EQ(0.0f, tint[0]);
    EXPECT_EQ(0.5f, tint[3]);
    tuning.SetValue("Materials.Tuned.TintRed", 0.75f);
    EXPECT_EQ(0.75f, material->GetTechnique()->GetVariable("Tint")->GetVector()[0]);

    material->SetEffectPattern("Test.*ing");
    tuning.SetValue("Materials.Tuned.TintRed", 0.25f);
    EXPECT_FALSE(material->IsDirty());
    EXPECT_EQ(0.25f, material->GetTechnique()->GetVariable("Tint")->GetVector()[0]);
    // A name the technique's passes do not use changes nothing.
    SetMaterialVariableComponent(material, "Missing", 0, 1.0f);
    EXPECT_EQ(0u, material->GetTechnique()->GetVariables().count("Missing"));
}
