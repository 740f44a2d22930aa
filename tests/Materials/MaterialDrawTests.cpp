// Materials drawn end to end: scene-file records with embedded images become
// materials, choose their effect from their maps and draw quads whose pixels
// show what each effect promises.
#include "MaterialFixture.h"

#include "EffectFiles.h"

#include "Graphics/Effect/EffectManager.h"
#include "Scene/Material/MapSlots.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/ActiveCameraView.h"
#include "Graphics/TexMap/MapKinds.h"
#include "Utils/Storage/MainStorage.h"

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
const D3DCOLOR kSpecular = D3DCOLOR_XRGB(40, 40, 40);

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

// Every effect file we ship, reached through the maps of a material (the
// projection and specular maps loaded straight into their slots, which a scene
// file cannot do; WaterDepth, whose condition names no slot, by its name): it
// loads, compiles with all its techniques and draws what its name promises.
// Lighting is off (white vertex colour); one light of a quarter grey (white
// highlights) is on for the per-light effects, over an ambient base of half grey.
TEST_F(MaterialDeviceTest, EveryShippedEffectFileDrawsItsMaps)
{
    struct Case {
        const char* effect;
        std::vector<MapSpec> maps;
        const char* metadata;
        Rgb expected;
        const char* pattern = nullptr; // the effect-name pattern, when not the default
        float specular = 0.0f; // the material's specular colour (grey), when it has one; seen from the light
    };
    const std::string multiply = "{\"diffuseMixMode\": \"MULTIPLY\"}";
    const MapSpec bump = {"Bump", {kFlatNormal}};
    const MapSpec diffuse = {"Diffuse", {kDiffuse}};
    const MapSpec environment = {"Environment", Cube(kEnvironment)};
    const MapSpec light = {"Light", {kLight}};
    const MapSpec projection = {"Projection", {kLight}};
    const MapSpec specular = {"Specular", Cube(kSpecular)};
    const MapSpec envAlpha = {"EnvAlpha", {kHalf}};
    // Diffuse D (200, 100, 50), light map L 0.5, environment E (0, 0, 255),
    // projected picture P 0.5, specular highlights S 40.
    const Case cases[] = {
            {"BasicEmpty", {}, nullptr, {255, 255, 255}},
            {"BasicDiffuse", {diffuse}, nullptr, {200, 100, 50}},
            {"BasicDiffuseAlpha", {diffuse, {"Alpha", {kWhite}}}, nullptr, {200, 100, 50}},
            {"BasicDiffuseLight", {diffuse, light}, nullptr, {100, 50, 25}},
            {"BasicDiffuseAlphaLight", {diffuse, light, {"Alpha", {kWhite}}}, nullptr, {100, 50, 25}},
            {"BasicEnvironment", {environment}, nullptr, {0, 0, 255}},
            {"BasicDiffuseEnvironment", {diffuse, environment}, nullptr, {150, 75, 101}},
            {"BasicDiffuseEnvironmentAlpha", {diffuse, environment, envAlpha}, nullptr, {100, 50, 153}},
            {"BasicDiffuseLightEnvironment", {diffuse, light, environment}, nullptr, {75, 37, 83}},
            {"BasicDiffuseLightEnvironmentAlpha", {diffuse, light, environment, envAlpha}, nullptr, {50, 25, 140}},
            // Outside the default pattern: the woodland scene names it.
            {"EnvironmentBump", {bump, environment}, nullptr, {0, 0, 255}, "Environment.*"},
            {"BasicDiffuseEnvironmentBump", {diffuse, bump, environment}, nullptr, {100, 50, 152}},
            // Facing the viewer the Fresnel term reflects next to nothing.
            {"BasicDiffuseEnvironmentBumpFrensel", {diffuse, bump, environment}, nullptr, {200, 100, 50},
                    "BasicDiffuseEnvironmentBumpFrensel"},
            {"BasicDiffuseLightEnvironmentBumpFrensel", {diffuse, bump, environment, light}, nullptr, {100, 50, 25}},
            // The per-light effects: the ambient base plus one light's diffuse.
            {"BasicDiffuseBumpOmni", {diffuse, bump}, nullptr, {150, 75, 37}},
            {"BasicDiffuseBumpLightmapOmni", {diffuse, bump, light}, nullptr, {75, 37, 18}},
            // Its highlight: seen from the light's place the half vector meets the flat normal everywhere; material
            // 0.5 x light 1 = half of white (128), under the half mask 64.
            {"BasicDiffuseBumpSpecularOmni", {diffuse, bump, envAlpha}, nullptr, {214, 139, 101}, nullptr, 0.5f},
            // Multiply with the material's diffuse (0.5, 1, 1).
            {"MatDiffMix_Diffuse", {diffuse}, multiply.c_str(), {100, 100, 50}},
            {"MatDiffMix_DiffuseLight", {diffuse, light}, multiply.c_str(), {50, 50, 25}},
            {"MatDiffMix_DiffuseAlphaLight", {diffuse, light, {"Alpha", {kWhite}}}, multiply.c_str(), {50, 50, 25}},
            {"MatDiffMix_TwoDiffuseAlphaLight", {diffuse, {"Diffuse2", {kDiffuse2}}, light, {"Alpha", {kHalf}}},
                    multiply.c_str(), {31, 75, 37}},
            // The projected picture (no projector: read at the camera-space
            // position) multiplies what lies under it.
            {"BasicProjection", {projection}, nullptr, {128, 128, 128}},
            {"BasicAlphaProjection", {{"Alpha", {kWhite}}, projection}, nullptr, {128, 128, 128}},
            {"BasicDiffuseProjection", {diffuse, projection}, nullptr, {100, 50, 25}},
            {"BasicDiffuseLightProjection", {diffuse, light, projection}, nullptr, {50, 25, 12}},
            {"BasicDiffuseBumpProjection", {diffuse, bump, projection}, nullptr, {100, 50, 25}},
            {"BasicDiffuseProjectionEnvironmentAlpha", {diffuse, environment, envAlpha, projection}, nullptr,
                    {50, 25, 76}},
            // The specular highlights add to what lies under them.
            {"BasicDiffuseEnvironmentSpecular", {diffuse, environment, specular}, nullptr, {190, 115, 141}},
            {"BasicDiffuseEnvironmentSpecularBump", {diffuse, bump, environment, specular}, nullptr, {140, 90, 192}},
            // Half reflected and half the highlights, under the half mask.
            {"BasicDiffuseEnvironmentSpecularBumpAlpha", {diffuse, bump, environment, envAlpha, specular}, nullptr,
                    {120, 70, 172}},
            // The reflection tinted by the diffuse map: E x D = (0, 0, 50).
            {"BasicDiffuseEnvironmentSpecularBumpAlphaMod", {diffuse, bump, environment, envAlpha, specular}, nullptr,
                    {120, 70, 70}, ".*Mod"},
            {"BasicDiffuseLightSpecularEnvironmentBumpFrensel", {diffuse, bump, environment, light, specular}, nullptr,
                    {140, 90, 65}},
            // The environment seen through the surface, tinted by D and P.
            {"BasicDiffuseRefractionBump", {diffuse, bump, environment, projection}, nullptr, {0, 0, 25}},
            {"BasicDiffuseSpecBump", {diffuse, bump, specular}, nullptr, {240, 140, 90}},
            // Half a unit from the eye the water's fog has hardly begun.
            {"WaterDepth", {}, nullptr, {252, 252, 252}, "WaterDepth"},
    };
    // One effect of each description of the folder but the sun rays' LIGHTSHAFT.XML.
    ASSERT_EQ(kEffectDescriptionCount - 1, sizeof(cases) / sizeof(cases[0]));
    const std::vector<std::string> first = {"First"}, simple = {"Simple"}, firstSecond = {"First", "Second"};
    const std::map<std::string, std::vector<std::string>> techniques = {{"BasicEmpty", simple},
            {"BasicDiffuse", simple}, {"BasicDiffuseAlpha", simple}, {"BasicDiffuseLight", first},
            {"BasicDiffuseAlphaLight", {"First", "Without lightmap"}}, {"BasicEnvironment", first},
            {"BasicDiffuseEnvironment", first}, {"BasicDiffuseEnvironmentAlpha", firstSecond},
            {"BasicDiffuseLightEnvironment", first}, {"BasicDiffuseLightEnvironmentAlpha", firstSecond},
            {"EnvironmentBump", first}, {"BasicDiffuseEnvironmentBump", {"ComplexTechnique"}},
            {"BasicDiffuseEnvironmentBumpFrensel", first}, {"BasicDiffuseLightEnvironmentBumpFrensel", first},
            {"BasicDiffuseBumpOmni", {"OmniPass", "Diffuse"}},
            {"BasicDiffuseBumpLightmapOmni", {"OmniPass", "DiffuseLightmap"}},
            {"BasicDiffuseBumpSpecularOmni", {"OmniPass", "Diffuse"}}, {"MatDiffMix_Diffuse", first},
            {"MatDiffMix_DiffuseLight", first}, {"MatDiffMix_DiffuseAlphaLight", first},
            {"MatDiffMix_TwoDiffuseAlphaLight", first}, {"BasicProjection", first}, {"BasicAlphaProjection", first},
            {"BasicDiffuseProjection", first}, {"BasicDiffuseLightProjection", firstSecond},
            {"BasicDiffuseBumpProjection", first}, {"BasicDiffuseProjectionEnvironmentAlpha", firstSecond},
            {"BasicDiffuseEnvironmentSpecular", first}, {"BasicDiffuseEnvironmentSpecularBump", first},
            {"BasicDiffuseEnvironmentSpecularBumpAlpha", {"ComplexTechnique"}},
            {"BasicDiffuseEnvironmentSpecularBumpAlphaMod", {"ComplexTechnique"}},
            {"BasicDiffuseLightSpecularEnvironmentBumpFrensel",
                    {"Pixel shader 1.4", "Pixel shader 1.1", "Without shaders"}},
            {"BasicDiffuseRefractionBump", {"Bump14", "Bump11", "NoBump", "NoCubeTex", "Wrecking"}},
            {"BasicDiffuseSpecBump", {"Bump14", "Bump11", "NoBump", "NoCubeTex"}}, {"WaterDepth", {"Depth"}}};
    auto techniqueNames = [](Effect& effect) {
        std::vector<std::string> names;
        for (int i = 0; i < effect.GetTechniqueCount(); ++i) names.push_back(effect.GetTechnique(i)->GetName());
        return names;
    };
    CResourceManager* cache = CResourceManager::Instance();
    D3DLIGHT9 pointLight = PointLight(0.25f, 0.25f, 0.25f, D3DXVECTOR3(0.0f, 0.0f, -10.0f));
    pointLight.Specular = {1.0f, 1.0f, 1.0f, 1.0f}; // seen only by a material with a specular colour
    cache->SetLight(0, &pointLight);
    cache->LightEnable(0, TRUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        LogCapture log;
        Effect* byName = nullptr;
        Material* material = nullptr;
        if (std::string(c.effect) == "WaterDepth") {
            byName = EffectManager::GetInstance(Storage::GetMainStorage())->FindEffectByName(c.effect);
            ASSERT_NE(nullptr, byName);
        } else {
            ScenePack::Material record = Record(c.effect, RecordMaps(c.maps));
            if (c.metadata) {
                record.set_metadata(c.metadata);
                record.mutable_diffuse()->set_r(0.5f);
            }
            record.mutable_specular()->set_r(c.specular);
            record.mutable_specular()->set_g(c.specular);
            record.mutable_specular()->set_b(c.specular);
            material = Make(record);
            LoadRefusedMaps(*material, c.maps);
            if (c.pattern) material->SetEffectPattern(c.pattern);
            ASSERT_GT(material->GetPassCount(), 0);
        }
        Effect& effect = byName ? *byName : material->GetMaterialEffect();
        EXPECT_EQ(c.effect, effect.GetName());
        EXPECT_EQ(techniques.at(c.effect), techniqueNames(effect));
        EXPECT_FALSE(log.Contains("Error")) << log.Text();
        EXPECT_FALSE(log.Contains("FAILED")) << log.Text();
        lights.hasCamera = c.specular > 0.0f;
        lights.eye = pointLight.Position;
        cache->PushStates();
        device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
        PlainStates();
        cache->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(128, 128, 128));
        if (byName)
            EXPECT_TRUE(DrawEffect(*byName, -0.25f, 0.25f, 0.25f, -0.25f));
        else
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

namespace {

// A camera that hands out a set view (the scene's cameras stand behind the
// same interface).
class FixedCamera : public ViewCamera {
public:
    void UpdateViewMatrix() override { }
    const D3DXMATRIX& GetViewMatrix() const override { return view; }
    D3DXMATRIX view = *D3DXMatrixIdentity(&view);
};

// A texture whose upper half is one colour and lower half another.
IDirect3DTexture9* TwoToneTexture(IDirect3DDevice9* device, D3DCOLOR upper, D3DCOLOR lower)
{
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
        for (int y = 0; y < 16; ++y) {
            D3DCOLOR* row = reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < 16; ++x) row[x] = y < 8 ? upper : lower;
        }
        texture->UnlockRect(0);
    }
    return texture;
}

} // namespace

// A projector throws its picture (upper half red, lower half green) over a
// white diffuse quad from its own view: 1 x 1 units of picture over the
// screen's -1..1. Moving the projector up half a unit moves the picture's
// seam up with it.
TEST_F(MaterialDeviceTest, AProjectorThrowsItsPictureOverTheDiffuseMap)
{
    IDirect3DTexture9* picture = TwoToneTexture(m_pDevice, D3DCOLOR_XRGB(255, 64, 64), D3DCOLOR_XRGB(64, 255, 64));
    ASSERT_NE(nullptr, picture);
    FixedCamera camera, projector;
    SetActiveViewCamera(&camera);
    ProjectionMap::SetProjectorCamera(&projector);
    {
        Material* material = Make(Record("Projected", {{"Diffuse", {kWhite}}}));
        ProjectionMap* map = material->GetMaterialEffect().GetProjectionMap();
        map->AddTexture(picture);
        map->SetAddressModes(D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
        map->SetProjectionSize(1.0f, 1.0f);
        material->SetMapEnabled(Map::Projection, true);
        ASSERT_EQ(1, material->GetPassCount());
        EXPECT_EQ("BasicDiffuseProjection", material->GetMaterialEffect().GetName());

        const Rgb red = {255, 64, 64}, green = {64, 255, 64};
        device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
        PlainStates();
        ASSERT_TRUE(Draw(*material, -1.0f, 1.0f, 1.0f, -1.0f));
        device.EndFrame();
        EXPECT_TRUE(device.RegionNear(Pixels(-0.8f, 0.8f, 0.8f, 0.1f), red, 12));
        EXPECT_TRUE(device.RegionNear(Pixels(-0.8f, -0.1f, 0.8f, -0.8f), green, 12));

        D3DXMatrixTranslation(&projector.view, 0.0f, -0.5f, 0.0f);
        device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
        PlainStates();
        ASSERT_TRUE(Draw(*material, -1.0f, 1.0f, 1.0f, -1.0f));
        device.EndFrame();
        device.SaveFrame("ProjectorMoved.png");
        EXPECT_TRUE(device.RegionNear(Pixels(-0.8f, 0.9f, 0.8f, 0.6f), red, 12));
        EXPECT_TRUE(device.RegionNear(Pixels(-0.8f, 0.4f, 0.8f, -0.8f), green, 12));
        materials.clear();
    }
    ProjectionMap::SetProjectorCamera(nullptr);
    SetActiveViewCamera(nullptr);
    // Maps hold no references: the device's bindings are the only others.
    for (DWORD stage = 0; stage < 8; ++stage) m_pDevice->SetTexture(stage, nullptr);
    EXPECT_EQ(0u, picture->Release());
}

// The specular map adds the highlights of its cube's face that the
// reflection meets (in the middle of the view: the -z face) to the quarter
// reflection of the same maps without it.
TEST_F(MaterialDeviceTest, TheSpecularMapAddsItsHighlights)
{
    std::vector<D3DCOLOR> highlights(6, D3DCOLOR_XRGB(0, 0, 0));
    highlights[D3DCUBEMAP_FACE_NEGATIVE_Z] = D3DCOLOR_XRGB(48, 48, 48);
    const std::vector<MapSpec> maps = {{"Diffuse", {kDiffuse}}, {"Environment", Cube(kEnvironment)}};
    Material* plain = Make(Record("Plain", maps));
    Material* shiny = Make(Record("Shiny", maps));
    LoadRefusedMaps(*shiny, {{"Specular", highlights}});
    ASSERT_EQ(1, plain->GetPassCount());
    ASSERT_EQ(1, shiny->GetPassCount());
    EXPECT_EQ("BasicDiffuseEnvironmentSpecular", shiny->GetMaterialEffect().GetName());
    EXPECT_EQ("BasicDiffuseEnvironment", plain->GetMaterialEffect().GetName());

    device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    PlainStates();
    ASSERT_TRUE(Draw(*plain, -0.9f, 0.5f, -0.1f, -0.5f));
    ASSERT_TRUE(Draw(*shiny, 0.1f, 0.5f, 0.9f, -0.5f));
    device.EndFrame();
    device.SaveFrame("SpecularHighlights.png");
    EXPECT_TRUE(device.RegionNear(Pixels(-0.6f, 0.1f, -0.4f, -0.1f), Rgb {150, 75, 101}, 8));
    // Right of x = 0.5 the reflection turns to the +x face, which adds nothing.
    EXPECT_TRUE(device.RegionNear(Pixels(0.2f, 0.1f, 0.4f, -0.1f), Rgb {198, 123, 149}, 8));
    EXPECT_TRUE(device.RegionNear(Pixels(0.6f, 0.1f, 0.8f, -0.1f), Rgb {150, 75, 101}, 8));
}

// Water seen through its depth: the same white water 2 and 30 units from the
// eye, the far one darker and turned toward the dark blue-green of deep water
// (linear fog to 40 units: 95 % and 25 % of the lit colour remain).
TEST_F(MaterialDeviceTest, WaterDarkensAndTintsWithItsDepth)
{
    Effect* water = EffectManager::GetInstance(Storage::GetMainStorage())->FindEffectByName("WaterDepth");
    ASSERT_NE(nullptr, water);
    CResourceManager* cache = CResourceManager::Instance();
    cache->PushStates();
    device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    PlainStates();
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1.0f, 1.0f, 100.0f);
    cache->SetTransform(D3DTS_PROJECTION, &projection);
    cache->SetRenderState(D3DRS_ZENABLE, FALSE);
    // Each quad lies in the plane z = 0.5 of its own space, moved to its
    // depth and spanning a third of the screen's width.
    const float depths[2] = {2.0f, 30.0f};
    const float centres[2] = {-0.5f, 0.5f};
    for (int i = 0; i < 2; ++i) {
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, centres[i] * depths[i], 0.0f, depths[i] - 0.5f);
        cache->SetTransform(D3DTS_WORLD, &world);
        const float half = depths[i] / 3.0f;
        ASSERT_TRUE(DrawEffect(*water, -half, half, half, -half));
    }
    device.EndFrame();
    cache->PopStates();
    device.SaveFrame("WaterDepth.png");
    EXPECT_TRUE(device.RegionNear(Pixels(-0.6f, 0.1f, -0.4f, -0.1f), Rgb {243, 245, 245}, 8));
    EXPECT_TRUE(device.RegionNear(Pixels(0.4f, 0.1f, 0.6f, -0.1f), Rgb {76, 106, 112}, 8));
}
