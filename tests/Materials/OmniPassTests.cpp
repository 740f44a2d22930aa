// Per-light passes: numbering of ambient and light passes over the enabled
// device light slots, the depth states of later passes, the light values of
// each pass, a per-light technique without passes, and a generated ambient
// effect expanded with each material's coordinate sets.
#include "MaterialFixture.h"

#include "Graphics/ResourceManager.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

using namespace MaterialTest;
using TestSupport::LogCapture;

namespace {

const D3DCOLOR kOmniGrey = D3DCOLOR_XRGB(128, 128, 128);

class OmniPassTest : public MaterialDeviceTest {
protected:
    void EnableLights(std::initializer_list<DWORD> slots)
    {
        CResourceManager* cache = CResourceManager::Instance();
        for (DWORD slot : slots) {
            D3DLIGHT9 light = PointLight(0.1f * (slot + 1), 0.5f, 1.0f, D3DXVECTOR3((float)slot, 0.0f, 0.0f));
            light.Attenuation0 = 1.0f;
            light.Attenuation1 = 0.0f;
            cache->SetLight(slot, &light);
            cache->LightEnable(slot, TRUE);
        }
    }
    Material* OmniMaterial(const char* pattern)
    {
        Material* material = Make(Record(pattern, {{"Diffuse", {kOmniGrey}}}));
        material->SetEffectPattern(pattern);
        return material;
    }
};

} // namespace

// One ambient pass, two passes per light, lights in slots 0, 2 and 5.
TEST(MultipassDepthBias, StartsAtOneThousandth)
{
    EXPECT_FLOAT_EQ(0.001f, GetMultipassDepthBias());
    SetMultipassDepthBias(0.002f);
    EXPECT_FLOAT_EQ(0.002f, GetMultipassDepthBias());
    SetMultipassDepthBias(0.001f);
}

TEST_F(OmniPassTest, PassesRunAmbientFirstThenEveryLightsPassesInSlotOrder)
{
    EnableLights({0, 2, 5});
    Material* material = OmniMaterial("TestOmni");
    ASSERT_EQ(7, material->GetPassCount());
    ASSERT_TRUE(material->IsOmniPass());
    MaterialEffect& effect = material->GetMaterialEffect();
    const int slots[7] = {-1, 0, 0, 2, 2, 5, 5};
    const int inTechnique[7] = {-1, 0, 1, 0, 1, 0, 1};
    for (int pass = 1; pass < 7; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(slots[pass], effect.LightIndexForPass(pass));
        EXPECT_EQ(inTechnique[pass], effect.PassInTechnique(pass));
    }

    CResourceManager* cache = CResourceManager::Instance();
    EffectVariable& diffuse = *material->GetTechnique()->GetVariable("LightMaterialDiffuse");
    const float bias = 0.001f;
    DWORD biasBits;
    memcpy(&biasBits, &bias, sizeof(biasBits));
    for (int pass = 0; pass < 7; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(S_OK, material->BeginPass(m_pDevice, pass));
        EXPECT_EQ(pass == 0 ? (DWORD)TRUE : (DWORD)FALSE, cache->GetRenderState(D3DRS_ZWRITEENABLE));
        EXPECT_EQ(pass == 0 ? 0u : biasBits, cache->GetRenderState(D3DRS_DEPTHBIAS));
        // The record's diffuse is white: the light's own colour.
        if (pass > 0) {
            EXPECT_FLOAT_EQ(0.1f * (slots[pass] + 1), diffuse.GetVector()[0]);
        }
    }
    // Attenuations (1, 0, 0): the last range value is +infinity.
    const float* range = material->GetTechnique()->GetVariable("LightRangeValues")->GetVector();
    EXPECT_EQ(1.0f, range[0]);
    EXPECT_TRUE(std::isinf(range[3]) && range[3] > 0);
    const float* attenuations = material->GetTechnique()->GetVariable("LightAttenuations")->GetVector();
    EXPECT_EQ(0.0f, attenuations[3]);
}

TEST_F(OmniPassTest, WithoutLightsOnlyTheAmbientPassesDraw)
{
    Material* material = OmniMaterial("TestOmni");
    EXPECT_EQ(1, material->GetPassCount());
    EXPECT_EQ("Simple", material->GetAmbientTechnique()->GetName());
}

// A per-light technique without passes draws its ambient base and no light
// passes, whatever the lights.
TEST_F(OmniPassTest, APerLightTechniqueWithoutPassesDrawsNoLightPasses)
{
    EnableLights({1, 3});
    Material* material = OmniMaterial("TestOmniEmpty");
    ASSERT_EQ(1, material->GetPassCount());
    ASSERT_TRUE(material->IsOmniPass());
    EXPECT_EQ(-1, material->GetMaterialEffect().LightIndexForPass(1));
    EXPECT_EQ(-1, material->GetMaterialEffect().PassInTechnique(1));
    LogCapture log;
    EXPECT_EQ(S_OK, material->BeginPass(m_pDevice, 0));
    // A pass number past the count applies nothing and reports the missing light.
    EXPECT_EQ(S_OK, material->BeginPass(m_pDevice, 1));
    EXPECT_TRUE(log.Contains("can't find any light source for material TestOmniEmpty")) << log.Text();
}

TEST_F(OmniPassTest, AnAmbientPatternThatFindsNothingLeavesOnlyLightPasses)
{
    EnableLights({2});
    Material* material = OmniMaterial("TestOmni");
    material->SetAmbientEffectPattern("Nothing.*");
    LogCapture log;
    EXPECT_EQ(2, material->GetPassCount());
    EXPECT_TRUE(log.Contains("TestOmni: FAILED to find suitable ambient effect \"Nothing.*\" with maps: Diffuse"))
            << log.Text();
    EXPECT_EQ(2, material->GetMaterialEffect().LightIndexForPass(0));
}

// A generated ambient effect is expanded with the coordinate sets of the material's own bump, light and
// environment-alpha maps. The effect manager's copy is expanded again for the next material; the first one's ambient
// technique keeps its own values.
TEST_F(OmniPassTest, AGeneratedAmbientEffectTakesEachMaterialsCoordinateSets)
{
    const struct {
        const char* name;
        int bump, light, environmentAlpha;
    } cases[] = {{"Rock", 1, 2, 3}, {"Bark", 3, 0, 1}};
    std::vector<Material*> made;
    for (const auto& c : cases) {
        Material* material = Make(Record(c.name,
                {{"Light", {kOmniGrey}, 0, c.light}, {"Environment", std::vector<D3DCOLOR>(6, kOmniGrey)},
                        {"Bump", {kOmniGrey}, 0, c.bump}, {"EnvAlpha", {kOmniGrey}, 0, c.environmentAlpha}}));
        material->SetEffectPattern("TestMetaOmni");
        material->SetAmbientEffectPattern("TestMetaAmbient");
        ASSERT_EQ(1, material->GetPassCount()) << c.name << ": the ambient pass alone, without lights";
        made.push_back(material);
    }
    CResourceManager* cache = CResourceManager::Instance();
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(S_OK, made[i]->BeginPass(m_pDevice, 0));
        EXPECT_EQ(DWORD(cases[i].bump + 16 * cases[i].light + 256 * cases[i].environmentAlpha),
                cache->GetRenderState(D3DRS_STENCILREF));
    }
}
