// Materials drawn end to end: scene-file records with embedded images become
// materials, choose their effect from their maps and draw quads whose pixels
// show what each effect promises.
#include "MaterialFixture.h"

#include "Graphics/ResourceManager.h"

#include <gtest/gtest.h>

using namespace MaterialTest;
using TestSupport::LogCapture;
using TestSupport::Rgb;

namespace {

const D3DCOLOR kDiffuse = D3DCOLOR_XRGB(200, 100, 50);
const D3DCOLOR kDiffuse2 = D3DCOLOR_XRGB(50, 200, 100);
const D3DCOLOR kLight = D3DCOLOR_XRGB(128, 128, 128);
const D3DCOLOR kEnvironment = D3DCOLOR_XRGB(0, 0, 255);
const D3DCOLOR kWhite = D3DCOLOR_XRGB(255, 255, 255);
// Half transparent: a mask that lets half through.
const D3DCOLOR kHalf = D3DCOLOR_ARGB(128, 128, 128, 128);
const D3DCOLOR kFlatNormal = D3DCOLOR_XRGB(128, 128, 255);

std::vector<D3DCOLOR> Cube(D3DCOLOR colour)
{
    return std::vector<D3DCOLOR>(6, colour);
}

} // namespace

TEST_F(MaterialDeviceTest, ATexturedQuadDrawsThroughThePlainDiffuseEffect)
{
    Material* material = Make(Record("Plain", {{"Diffuse", {kDiffuse}}}));
    ASSERT_EQ(1, material->GetPassCount());
    EXPECT_EQ("BasicDiffuse", material->GetMaterialEffect().GetName());
    device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    PlainStates();
    ASSERT_TRUE(Draw(*material, -0.5f, 0.5f, 0.5f, -0.5f));
    device.EndFrame();
    EXPECT_TRUE(device.RegionNear(Pixels(-0.45f, 0.45f, 0.45f, -0.45f), Rgb {200, 100, 50}));
    EXPECT_TRUE(device.RegionNear(Pixels(-1.0f, 1.0f, 1.0f, 0.55f), Rgb {0, 0, 0}));
}

TEST_F(MaterialDeviceTest, ALightMappedMaterialDarkensItsDiffuseMap)
{
    Material* material = Make(Record("Lit", {{"Diffuse", {kDiffuse}}, {"Light", {kLight}}}));
    ASSERT_EQ(1, material->GetPassCount());
    EXPECT_EQ("BasicDiffuseLight", material->GetMaterialEffect().GetName());
    device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    PlainStates();
    ASSERT_TRUE(Draw(*material, -1.0f, 1.0f, 1.0f, -1.0f));
    device.EndFrame();
    EXPECT_TRUE(device.RegionNear(Pixels(-0.9f, 0.9f, 0.9f, -0.9f), Rgb {100, 50, 25}));
}

TEST_F(MaterialDeviceTest, AnEnvironmentMappedMaterialReflectsAQuarterOfItsCube)
{
    Material* material = Make(Record("Shiny", {{"Diffuse", {kDiffuse}}, {"Environment", Cube(kEnvironment)}}));
    ASSERT_EQ(1, material->GetPassCount());
    EXPECT_EQ("BasicDiffuseEnvironment", material->GetMaterialEffect().GetName());
    ASSERT_NE(nullptr, material->GetMaterialEffect().GetEnvironmentMap()->GetCubeTexture());
    device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    PlainStates();
    ASSERT_TRUE(Draw(*material, -1.0f, 1.0f, 1.0f, -1.0f));
    device.EndFrame();
    EXPECT_TRUE(device.RegionNear(Pixels(-0.9f, 0.9f, 0.9f, -0.9f), Rgb {150, 75, 101}));
}

// Two lights in device slots 1 and 4 each add their own colour, on the
// normal map, over the ambient base.
TEST_F(MaterialDeviceTest, AnOmniPassMaterialAddsEveryLightOverItsAmbientBase)
{
    CResourceManager* cache = CResourceManager::Instance();
    const D3DLIGHT9 red = PointLight(0.5f, 0.0f, 0.0f, D3DXVECTOR3(0.0f, 0.0f, -10.0f));
    const D3DLIGHT9 green = PointLight(0.0f, 0.5f, 0.0f, D3DXVECTOR3(0.0f, 0.0f, -10.0f));
    cache->SetLight(1, &red);
    cache->LightEnable(1, TRUE);
    cache->SetLight(4, &green);
    cache->LightEnable(4, TRUE);

    Material* material = Make(Record("Bumpy", {{"Diffuse", {D3DCOLOR_XRGB(128, 128, 128)}}, {"Bump", {kFlatNormal}}}));
    ASSERT_EQ(3, material->GetPassCount());
    EXPECT_TRUE(material->IsOmniPass());
    EXPECT_EQ("BasicDiffuseBumpOmni", material->GetMaterialEffect().GetName());
    ASSERT_NE(nullptr, material->GetMaterialEffect().GetAmbientEffect());
    EXPECT_EQ("BasicDiffuse", material->GetMaterialEffect().GetAmbientEffect()->GetName());

    device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    PlainStates();
    cache->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(32, 32, 32));
    ASSERT_TRUE(Draw(*material, -0.5f, 0.5f, 0.5f, -0.5f));
    device.EndFrame();
    // Ambient 128 x 32 / 255 = 16; each light adds 128 x 0.5 where it faces
    // the quad fully.
    EXPECT_TRUE(device.RegionNear(Pixels(-0.2f, 0.2f, 0.2f, -0.2f), Rgb {80, 80, 16}, 10));
    EXPECT_TRUE(device.RegionNear(Pixels(-1.0f, 1.0f, 1.0f, 0.55f), Rgb {0, 0, 0}));

    // With one light left only its colour is added.
    cache->LightEnable(4, FALSE);
    ASSERT_EQ(2, material->GetPassCount());
    device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    PlainStates();
    cache->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(32, 32, 32));
    ASSERT_TRUE(Draw(*material, -0.5f, 0.5f, 0.5f, -0.5f));
    device.EndFrame();
    EXPECT_TRUE(device.RegionNear(Pixels(-0.2f, 0.2f, 0.2f, -0.2f), Rgb {80, 16, 16}, 10));
}

// Every effect file we ship, reached through the maps of a material: it
// loads, compiles and draws what its name promises. Lighting is off (white
// vertex colour); one light of a quarter grey is on for the per-light
// effects, over an ambient base of half grey.
TEST_F(MaterialDeviceTest, EveryShippedEffectFileDrawsItsMaps)
{
    struct Case {
        const char* effect;
        std::vector<MapSpec> maps;
        const char* metadata;
        Rgb expected;
        const char* pattern = nullptr; // the effect-name pattern, when not the default
    };
    const std::string multiply = "{\"diffuseMixMode\": \"MULTIPLY\"}";
    // Diffuse D (200, 100, 50), light map L 0.5, environment E (0, 0, 255).
    const Case cases[] = {
            {"BasicEmpty", {}, nullptr, {255, 255, 255}},
            {"BasicDiffuse", {{"Diffuse", {kDiffuse}}}, nullptr, {200, 100, 50}},
            {"BasicDiffuseAlpha", {{"Diffuse", {kDiffuse}}, {"Alpha", {kWhite}}}, nullptr, {200, 100, 50}},
            {"BasicDiffuseLight", {{"Diffuse", {kDiffuse}}, {"Light", {kLight}}}, nullptr, {100, 50, 25}},
            {"BasicDiffuseAlphaLight", {{"Diffuse", {kDiffuse}}, {"Light", {kLight}}, {"Alpha", {kWhite}}}, nullptr,
                    {100, 50, 25}},
            {"BasicEnvironment", {{"Environment", Cube(kEnvironment)}}, nullptr, {0, 0, 255}},
            {"BasicDiffuseEnvironment", {{"Diffuse", {kDiffuse}}, {"Environment", Cube(kEnvironment)}}, nullptr,
                    {150, 75, 101}},
            {"BasicDiffuseEnvironmentAlpha",
                    {{"Diffuse", {kDiffuse}}, {"Environment", Cube(kEnvironment)}, {"EnvAlpha", {kHalf}}}, nullptr,
                    {100, 50, 153}},
            {"BasicDiffuseLightEnvironment",
                    {{"Diffuse", {kDiffuse}}, {"Light", {kLight}}, {"Environment", Cube(kEnvironment)}}, nullptr,
                    {75, 37, 83}},
            {"BasicDiffuseLightEnvironmentAlpha",
                    {{"Diffuse", {kDiffuse}}, {"Light", {kLight}}, {"Environment", Cube(kEnvironment)},
                            {"EnvAlpha", {kHalf}}},
                    nullptr, {50, 25, 140}},
            // Outside the default pattern: the woodland scene names it.
            {"EnvironmentBump", {{"Bump", {kFlatNormal}}, {"Environment", Cube(kEnvironment)}}, nullptr, {0, 0, 255},
                    "Environment.*"},
            {"BasicDiffuseEnvironmentBump",
                    {{"Diffuse", {kDiffuse}}, {"Bump", {kFlatNormal}}, {"Environment", Cube(kEnvironment)}}, nullptr,
                    {100, 50, 152}},
            // Facing the viewer the Fresnel term reflects next to nothing.
            {"BasicDiffuseEnvironmentBumpFrensel",
                    {{"Diffuse", {kDiffuse}}, {"Bump", {kFlatNormal}}, {"Environment", Cube(kEnvironment)}}, nullptr,
                    {200, 100, 50}, "BasicDiffuseEnvironmentBumpFrensel"},
            {"BasicDiffuseLightEnvironmentBumpFrensel",
                    {{"Diffuse", {kDiffuse}}, {"Bump", {kFlatNormal}}, {"Environment", Cube(kEnvironment)},
                            {"Light", {kLight}}},
                    nullptr, {100, 50, 25}},
            // The per-light effects: the ambient base plus one light's diffuse.
            {"BasicDiffuseBumpOmni", {{"Diffuse", {kDiffuse}}, {"Bump", {kFlatNormal}}}, nullptr, {150, 75, 37}},
            {"BasicDiffuseBumpLightmapOmni", {{"Diffuse", {kDiffuse}}, {"Bump", {kFlatNormal}}, {"Light", {kLight}}},
                    nullptr, {75, 37, 18}},
            {"BasicDiffuseBumpSpecularOmni", {{"Diffuse", {kDiffuse}}, {"Bump", {kFlatNormal}}, {"EnvAlpha", {kWhite}}},
                    nullptr, {150, 75, 37}},
            // Multiply with the material's diffuse (0.5, 1, 1).
            {"MatDiffMix_Diffuse", {{"Diffuse", {kDiffuse}}}, multiply.c_str(), {100, 100, 50}},
            {"MatDiffMix_DiffuseLight", {{"Diffuse", {kDiffuse}}, {"Light", {kLight}}}, multiply.c_str(), {50, 50, 25}},
            {"MatDiffMix_DiffuseAlphaLight", {{"Diffuse", {kDiffuse}}, {"Light", {kLight}}, {"Alpha", {kWhite}}},
                    multiply.c_str(), {50, 50, 25}},
            {"MatDiffMix_TwoDiffuseAlphaLight",
                    {{"Diffuse", {kDiffuse}}, {"Diffuse2", {kDiffuse2}}, {"Light", {kLight}}, {"Alpha", {kHalf}}},
                    multiply.c_str(), {31, 75, 37}},
    };
    CResourceManager* cache = CResourceManager::Instance();
    const D3DLIGHT9 light = PointLight(0.25f, 0.25f, 0.25f, D3DXVECTOR3(0.0f, 0.0f, -10.0f));
    cache->SetLight(0, &light);
    cache->LightEnable(0, TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        ScenePack::Material record = Record(c.effect, c.maps);
        if (c.metadata) {
            record.set_metadata(c.metadata);
            record.mutable_diffuse()->set_r(0.5f);
        }
        LogCapture log;
        Material* material = Make(record);
        if (c.pattern) material->SetEffectPattern(c.pattern);
        ASSERT_GT(material->GetPassCount(), 0);
        EXPECT_EQ(c.effect, material->GetMaterialEffect().GetName());
        EXPECT_FALSE(log.Contains("Error")) << log.Text();
        EXPECT_FALSE(log.Contains("FAILED")) << log.Text();
        cache->PushStates();
        device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
        PlainStates();
        cache->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(128, 128, 128));
        EXPECT_TRUE(Draw(*material, -0.25f, 0.25f, 0.25f, -0.25f));
        device.EndFrame();
        cache->PopStates();
        EXPECT_TRUE(device.RegionNear(Pixels(-0.1f, 0.1f, 0.1f, -0.1f), c.expected, 12)) << log.Text();
    }
}

// The mix modes of the diffuse-mix effects: the map (200, 100, 50) with the
// material's diffuse (0.5, 0.5, 1).
TEST_F(MaterialDeviceTest, TheDiffuseMixModesBlendTheMapWithTheMaterialColour)
{
    struct Case {
        const char* mode;
        Rgb expected;
    };
    const Case cases[] = {{"MULTIPLY", {100, 50, 50}}, {"OVERLAY", {200, 100, 100}}, {"ADD", {255, 227, 255}},
            {"COLOR", {110, 110, 238}}, {"NONE", {200, 100, 50}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ScenePack::Material record = Record(c.mode, {{"Diffuse", {kDiffuse}}});
        record.set_metadata(std::string("{\"diffuseMixMode\": \"") + c.mode + "\"}");
        record.mutable_diffuse()->set_r(0.5f);
        record.mutable_diffuse()->set_g(0.5f);
        Material* material = Make(record);
        ASSERT_EQ(1, material->GetPassCount());
        EXPECT_EQ("MatDiffMix_Diffuse", material->GetMaterialEffect().GetName());
        device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
        PlainStates();
        EXPECT_TRUE(Draw(*material, -0.5f, 0.5f, 0.5f, -0.5f));
        device.EndFrame();
        EXPECT_TRUE(device.RegionNear(Pixels(-0.4f, 0.4f, 0.4f, -0.4f), c.expected, 10));
    }
}
