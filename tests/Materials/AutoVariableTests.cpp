// Automatic shader variables: which a technique binds and in what order, the
// values of the transforms, fog, clip plane, camera and lights, the array
// forms over the scene's light list, and the normalization cube map.
#include "MaterialFixture.h"

#include "Scene/Material/NormalizationCubeMap.h"
#include "Graphics/ResourceManager.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

using namespace MaterialTest;
using TestSupport::LogCapture;

namespace {

DWORD Bits(float value)
{
    DWORD bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void ExpectVector(const float* actual, float x, float y, float z, float w)
{
    const float expected[4] = {x, y, z, w};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(expected[i], actual[i], 1e-5f * (1.0f + std::fabs(expected[i]))) << i;
}

SceneLightValues SceneLight(float x, float range, float smooth, float attenuation1)
{
    SceneLightValues values = {};
    values.light.Attenuation0 = 1.0f;
    values.light.Attenuation1 = attenuation1;
    values.worldPosition = D3DXVECTOR4(x, 2.0f, 3.0f, 1.0f);
    values.shaderRange = range;
    values.shaderAttenuationSmooth = smooth;
    return values;
}

class AutoVariableTest : public MaterialDeviceTest {
protected:
    void SetUp() override
    {
        MaterialDeviceTest::SetUp();
        if (IsSkipped()) return;
        material = Make(Record("Auto", {}));
        material->SetEffectPattern("TestAuto");
    }
    void TearDown() override
    {
        CResourceManager::Instance()->SetActiveLightManager(nullptr);
        MaterialDeviceTest::TearDown();
    }
    EffectVariable& Variable(const char* name) { return *material->GetTechnique()->GetVariable(name); }

    Material* material = nullptr;
    // Any address: the fake light source never reads it.
    int m_managerStandIn = 0;
    LightManager* manager = reinterpret_cast<LightManager*>(&m_managerStandIn);
};

} // namespace

TEST_F(AutoVariableTest, TheTechniquesAutomaticNamesAreBoundInNameOrder)
{
    ASSERT_EQ(1, material->GetPassCount());
    std::vector<std::string> names;
    std::vector<int32_t> ids;
    for (const AutoVariableBinding& binding : material->GetMaterialEffect().GetAutoVariables()) {
        names.push_back(binding.variable->GetName());
        ids.push_back(binding.id);
    }
    EXPECT_EQ(std::vector<std::string>({"ClipPlane", "EyePosition", "FogColor", "FogLinearParameters",
                      "InverseTransposeWorldMatrix", "LightMaterialDiffuse", "LightPosition", "LightRangeValues",
                      "NormalizationCubeMap", "ShaderLightParameters", "TextureFactor", "WorldViewProjectionMatrix"}),
            names);
    EXPECT_EQ(std::vector<int32_t>({32, 5, 20, 22, 7, 12, 9, 10, 8, 27, 6, 0}), ids);
}

TEST_F(AutoVariableTest, ValuesComeFromTheCacheTheCameraAndTheMaterial)
{
    ASSERT_EQ(1, material->GetPassCount());
    CResourceManager* cache = CResourceManager::Instance();
    D3DXMATRIX identity, scale, projection;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixScaling(&scale, 2.0f, 2.0f, 2.0f);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.0f, 1.0f, 100.0f);
    cache->SetTransform(D3DTS_WORLD, &identity);
    cache->SetTransform(D3DTS_VIEW, &identity);
    cache->SetTransform(D3DTS_PROJECTION, &projection);
    cache->SetRenderState(D3DRS_FOGCOLOR, D3DCOLOR_ARGB(255, 128, 64, 32));
    cache->SetRenderState(D3DRS_FOGSTART, Bits(100.0f));
    cache->SetRenderState(D3DRS_FOGEND, Bits(300.0f));
    cache->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    lights.hasCamera = true;
    lights.eye = D3DXVECTOR3(4.0f, 5.0f, 6.0f);
    D3DMATERIAL9 colours = {};
    colours.Diffuse = {0.5f, 1.0f, 0.25f, 1.0f};
    m_pDevice->SetMaterial(&colours);
    const D3DLIGHT9 light = PointLight(0.5f, 0.5f, 1.0f, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    cache->SetLight(3, &light);
    cache->LightEnable(3, TRUE);

    material->GetMaterialEffect().UpdateAutoVariables(0);
    D3DXMATRIX expected;
    D3DXMatrixTranspose(&expected, &projection);
    EXPECT_EQ(0, memcmp(&expected, Variable("WorldViewProjectionMatrix").GetMatrix(), sizeof(expected)));
    ExpectVector(Variable("FogColor").GetVector(), 0.50196f, 0.25098f, 0.12549f, 1.0f);
    ExpectVector(Variable("FogLinearParameters").GetVector(), 0.005f, 300.0f, 0.0f, 0.0f);
    ExpectVector(Variable("ClipPlane").GetVector(), 0.0f, 0.0f, 0.0f, 1.0f);
    ExpectVector(Variable("EyePosition").GetVector(), 4.0f, 5.0f, 6.0f, 0.0f);
    ExpectVector(Variable("LightMaterialDiffuse").GetVector(), 0.25f, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(0xFF000000u, Variable("TextureFactor").GetDWORD());
    EXPECT_EQ(EffectVariable::TVTexture, Variable("NormalizationCubeMap").GetType());
    EXPECT_EQ(GetNormalizationCubeMap(), Variable("NormalizationCubeMap").GetTexture());

    // A uniform scale by 2 gives an inverse scale by 0.5.
    cache->SetTransform(D3DTS_WORLD, &scale);
    lights.hasCamera = false;
    material->GetMaterialEffect().UpdateAutoVariables(0);
    const float* inverse = Variable("InverseTransposeWorldMatrix").GetMatrix();
    EXPECT_FLOAT_EQ(0.5f, inverse[0]);
    EXPECT_FLOAT_EQ(0.5f, inverse[5]);
    EXPECT_FLOAT_EQ(0.5f, inverse[10]);
    EXPECT_FLOAT_EQ(1.0f, inverse[15]);
    ExpectVector(Variable("EyePosition").GetVector(), 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST_F(AutoVariableTest, LightValuesFollowTheScenesLightList)
{
    ASSERT_EQ(1, material->GetPassCount());
    CResourceManager* cache = CResourceManager::Instance();
    cache->SetActiveLightManager(manager);
    lights.lights = {SceneLight(1.0f, 800.0f, 0.0f, 0.5f), SceneLight(2.0f, 10.0f, 5.0f, 0.5f),
            SceneLight(3.0f, 10.0f, 5.0f, 0.5f)};
    material->GetMaterialEffect().UpdateAutoVariables(0);

    // Range 800 and smoothness 0, by plain IEEE division.
    const float* parameters = Variable("ShaderLightParameters").GetVector();
    EXPECT_FLOAT_EQ(-0.00125f, parameters[0]);
    EXPECT_TRUE(std::isinf(parameters[1]) && parameters[1] < 0);
    EXPECT_TRUE(std::isinf(parameters[2]) && parameters[2] > 0);
    EXPECT_EQ(0.0f, parameters[3]);
    material->GetMaterialEffect().UpdateAutoVariables(1);
    ExpectVector(Variable("ShaderLightParameters").GetVector(), -0.1f, -0.2f, 3.0f, 1.0f / 3.0f);

    // Three positions, then the largest float in x, y and z.
    EffectVariable& positions = Variable("LightPosition");
    ASSERT_EQ(4u, positions.GetVectorArrayCount());
    for (int i = 0; i < 3; ++i) ExpectVector(positions.GetVectorArray() + 4 * i, i + 1.0f, 2.0f, 3.0f, 1.0f);
    ExpectVector(positions.GetVectorArray() + 12, FLT_MAX, FLT_MAX, FLT_MAX, 0.0f);
    ASSERT_EQ(3u, Variable("LightRangeValues").GetVectorArrayCount());
    ExpectVector(Variable("LightRangeValues").GetVectorArray(), 1.0f, 0.5f, 0.0f, 0.08f);

    // Six lights: four positions quietly, four range values with a message.
    for (int i = 3; i < 6; ++i) lights.lights.push_back(SceneLight(i + 1.0f, 10.0f, 5.0f, 0.5f));
    LogCapture log;
    material->GetMaterialEffect().UpdateAutoVariables(0);
    EXPECT_EQ(4u, positions.GetVectorArrayCount());
    ExpectVector(positions.GetVectorArray() + 12, 4.0f, 2.0f, 3.0f, 1.0f);
    EXPECT_EQ(4u, Variable("LightRangeValues").GetVectorArrayCount());
    EXPECT_EQ(1u, log.Lines().size()) << log.Text();
}

TEST_F(AutoVariableTest, TheNormalizationCubeMapHoldsUnitDirections)
{
    ASSERT_EQ(1, material->GetPassCount());
    IDirect3DCubeTexture9* cube = GetNormalizationCubeMap();
    ASSERT_NE(nullptr, cube);
    struct Case {
        D3DCUBEMAP_FACES face;
        UINT x, y;
        D3DCOLOR expected;
    };
    const Case cases[] = {{D3DCUBEMAP_FACE_POSITIVE_X, 128, 128, D3DCOLOR_XRGB(255, 128, 128)},
            {D3DCUBEMAP_FACE_POSITIVE_Y, 128, 128, D3DCOLOR_XRGB(128, 255, 128)},
            {D3DCUBEMAP_FACE_POSITIVE_Z, 128, 128, D3DCOLOR_XRGB(128, 128, 255)},
            {D3DCUBEMAP_FACE_NEGATIVE_Z, 128, 128, D3DCOLOR_XRGB(128, 128, 0)},
            {D3DCUBEMAP_FACE_POSITIVE_X, 0, 0, D3DCOLOR_XRGB(201, 201, 201)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(D3D_OK, cube->LockRect(c.face, 0, &locked, nullptr, D3DLOCK_READONLY));
        const DWORD texel = reinterpret_cast<const DWORD*>(
                static_cast<const BYTE*>(locked.pBits) + (size_t)c.y * locked.Pitch)[c.x];
        cube->UnlockRect(c.face, 0);
        EXPECT_EQ(c.expected & 0xFFFFFF, texel & 0xFFFFFF);
    }
}
