// The scene application on a real device with our woodland: scene loading runs its set-up steps in order, finds the
// main camera and the eight viewpoints, takes the light colours and a clamped graphics quality from the tuning values
// and settings, and a frame applies fog, ambient and mip-map bias and draws the scene.
#include "App/VelmoraApp.h"
#include "ScreensaverAppTestAccess.h"
#include "VelmoraAppTestAccess.h"

#include "AudioSink.h"
#include "LogCapture.h"
#include "RealDevice.h"
#include "RequiredDevices.h"
#include "SourceFolder.h"
#include "WoodlandAppOnDevice.h"

#include "Graphics/ResourceManager.h"
#include "Scene/Material/Material.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/Light.h"
#include "Scene/LightManager.h"
#include "Scene/Scene.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"

#include "Boids/Boids.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using TestSupport::LogCapture;
using TestSupport::RealDevice;

DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The application on a test device, as the framework would hand it over, with the player's values file and no
// audio; settings the test names replace the machine's defaults.
class WoodlandScene : public TestSupport::WoodlandAppTest {
protected:
    static const UINT kWidth = 320;
    static const UINT kHeight = 240;

    WoodlandScene() : WoodlandAppTest(kWidth, kHeight) { }

    // One frame as the shell draws it: clear to the background colour, then the scene; read back.
    void Frame()
    {
        app->FrameMove();
        DrawFrame();
    }

    // What the device holds once the states waiting for the next draw are given to it.
    DWORD RenderState(D3DRENDERSTATETYPE state)
    {
        CResourceManager::Instance()->ApplyStates();
        DWORD value = 0;
        device.Device()->GetRenderState(state, &value);
        return value;
    }
};

// One load at quality 3 (each load takes seconds of the software rasterizer) serves three checks in turn: the set-up
// steps run in order; the woodland is drawn from every viewpoint (the frames kept as artifacts to look at); and the
// shell's clean-up, which it runs right before it releases its device while the application still lives, leaves
// nothing of the application holding the device, not the font's page nor the splash target the loading made.
TEST_F(WoodlandScene, LoadingRunsTheSetUpStepsDrawsEveryViewpointAndTheCleanUpGivesBackTheDevice)
{
    LogCapture log;
    Load(3);
    const std::vector<std::string> steps = {"Loading scene...", "InitCameras", "InitZFill", "LinkLightSettings",
            "Init boids", "InitGlow", "Init grass", "Init leaves", "InitAmbientControl", "Init fog objects",
            "Init sounds", "Init leaf fall"};
    const std::vector<std::string> lines = log.Lines();
    size_t at = 0;
    for (const std::string& step : steps) {
        while (at < lines.size() && lines[at] != step) ++at;
        EXPECT_LT(at, lines.size()) << "missing or out of order: " << step;
    }
    EXPECT_EQ(CVelmoraAppTestAccess::GraphicsQuality(*app), 3u);
    EXPECT_TRUE(CVelmoraAppTestAccess::GlowEnabled(*app));
    EXPECT_EQ(CScreensaverAppTestAccess::FullSizeTextures(*app), 1);
    ASSERT_NE(CVelmoraAppTestAccess::UnitsScene(*app), nullptr);
    // The units scene shares the main scene's lights.
    EXPECT_EQ(CVelmoraAppTestAccess::UnitsScene(*app)->GetLightManager(),
            CScreensaverAppTestAccess::MainScene(*app)->GetLightManager());
    ASSERT_NE(nullptr, CScreensaverAppTestAccess::Font(*app).GetTexture());
    ASSERT_NE(nullptr, CD3DApplicationTestAccess::Splash(*app)) << "the loading keeps its last frame for the fade";

    // The frame from each viewpoint, the switcher set aside: the woodland covers a good part of the frame. Terrain
    // and sky dome close the view: almost no background shows.
    CVelmoraAppTestAccess::SetBackgroundColor(*app, 1.0f, 0.0f, 1.0f);
    for (int viewpoint = 1; viewpoint <= 8; ++viewpoint) {
        char name[32];
        std::snprintf(name, sizeof(name), "viewpoint %i", viewpoint);
        SCOPED_TRACE(name);
        ASSERT_TRUE(TestSupport::LookFromViewpoint(*app, viewpoint));
        Frame();
        int background = 0;
        for (UINT y = 0; y < kHeight; ++y)
            for (UINT x = 0; x < kWidth; ++x)
                if (TestSupport::Near(device.Pixel(x, y), TestSupport::Rgb {255, 0, 255}, 24)) ++background;
        EXPECT_LT(background, int(kWidth * kHeight / 50)) << "pixels left showing the background";
        // Not one flat colour either: the frame has light and shade.
        const TestSupport::Rgb top = device.Mean({0, 0, LONG(kWidth), LONG(kHeight / 4)});
        const TestSupport::Rgb bottom = device.Mean({0, LONG(kHeight * 3 / 4), LONG(kWidth), LONG(kHeight)});
        EXPECT_GT(std::abs(top.r - bottom.r) + std::abs(top.g - bottom.g) + std::abs(top.b - bottom.b), 12);
        std::snprintf(name, sizeof(name), "WoodlandViewpoint%02i.png", viewpoint);
        device.SaveFrame(name);
    }

    app->DeleteDeviceObjects();
    IDirect3DDevice9* d3d = device.Device();
    d3d->AddRef();
    EXPECT_EQ(1u, d3d->Release()) << "only the test's own reference is left";
    EXPECT_EQ(nullptr, CScreensaverAppTestAccess::Font(*app).GetTexture());
    EXPECT_EQ(nullptr, CD3DApplicationTestAccess::Splash(*app));
}

// A name the woodland asks for reads as 0 when the values file lacks it (one of them misspelt), and a switch over a
// number (or a number over a switch) reads what the console does not show: the loading with every gate open and everything the player loads at start (its sounds and the music, the tuning console and the frame-rate
// text shown), a whole frame with its overlay, and a console edit under every apply row find each in the file.
TEST_F(WoodlandScene, EveryTuningNameTheWoodlandAsksForIsInTheValuesFile)
{
    if (!TestSupport::AudioSink::Install()) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no test home for the sound card's file";
    CScreensaverAppTestAccess::Settings(*app).Get("DisableSound") = CSettingsValue(0);
    CScreensaverAppTestAccess::Settings(*app).Get("DisableMusic") = CSettingsValue(0);
    TuningControl& tuning = CScreensaverAppTestAccess::TuningControl(*app);
    *tuning.GetValuePtr("EnableControl") = 1.0f;
    *tuning.GetValuePtr("Tuning.EnableDraw") = 1.0f;
    Load(3);
    if (!CScreensaverAppTestAccess::SoundsReady(*app)) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    ASSERT_TRUE(CScreensaverAppTestAccess::MusicReady(*app));
    CScreensaverAppTestAccess::ShowFps(*app) = 1;
    app->FrameMove();
    ASSERT_EQ(S_OK, app->Render());
    for (const auto& step : CVelmoraAppTestAccess::ApplySteps()) {
        float value = 0.0f;
        app->OnValueChanged(CVelmoraAppTestAccess::NameOfRow(step), value);
    }
    // The console's font scale is the one name the file leaves out on purpose: its code default, 1, is the value.
    const std::set<std::string> defaultOnly = {"Tuning.FontScale"};
    std::string names;
    for (const std::string& name : tuning.GetNamesMadeOnLookup())
        if (!defaultOnly.count(name)) names += " " + name;
    EXPECT_TRUE(names.empty()) << "asked for and missing from VALUES.TXT:" << names;
    std::string otherKind;
    for (const std::string& name : tuning.GetNamesOfAnotherKind()) otherKind += " " + name;
    EXPECT_TRUE(otherKind.empty()) << "declared as another kind than VALUES.TXT gives:" << otherKind;
}

// The shell releases its device right after the clean-up, while the application still lives: the glow's target must
// give its reference to the device back there (a full-screen run would give the display mode back late).
TEST_F(WoodlandScene, TheGlowsReleaseGivesBackItsReferenceToTheDevice)
{
    Load(3);
    ASSERT_TRUE(CVelmoraAppTestAccess::Glow(*app).IsCreated());
    Frame();
    IDirect3DDevice9* d3d = device.Device();
    d3d->AddRef();
    const ULONG before = d3d->Release();
    CVelmoraAppTestAccess::Glow(*app).Release();
    d3d->AddRef();
    const ULONG after = d3d->Release();
    EXPECT_LT(after, before) << "the target, its depth surface and the blur let go of the device";
    EXPECT_FALSE(CVelmoraAppTestAccess::Glow(*app).IsCreated());
    EXPECT_TRUE(CVelmoraAppTestAccess::Glow(*app).GetOccluders().empty())
            << "they belong to the scene, which goes next";
}

// A negative stored quality would otherwise compare as the highest of all.
TEST_F(WoodlandScene, NegativeQualityIsClampedToTheLowest)
{
    Load(-3);
    EXPECT_EQ(CVelmoraAppTestAccess::GraphicsQuality(*app), 0u);
    EXPECT_FALSE(CVelmoraAppTestAccess::LeafFallEnabled(*app));
    EXPECT_FALSE(CVelmoraAppTestAccess::GlowEnabled(*app));
    EXPECT_FALSE(CVelmoraAppTestAccess::SunRaysEnabled(*app));
    EXPECT_FALSE(CVelmoraAppTestAccess::AdvancedMaterials(*app));
    EXPECT_EQ(CScreensaverAppTestAccess::FullSizeTextures(*app), 0);
}

TEST_F(WoodlandScene, QualityAboveTheRangeIsClampedToTheHighest)
{
    Load(9);
    EXPECT_EQ(CVelmoraAppTestAccess::GraphicsQuality(*app), CVelmoraApp::kMaxGraphicsQuality);
    EXPECT_TRUE(CVelmoraAppTestAccess::LeafFallEnabled(*app));
    EXPECT_TRUE(CVelmoraAppTestAccess::GlowEnabled(*app));
    EXPECT_EQ(CScreensaverAppTestAccess::FullSizeTextures(*app), 1);
}

// One load at quality 2 serves the checks that read the loaded woodland or edit only what they then check, in an
// order where no edit reaches a later check: the cameras and lights with their tuning values, the first frame's
// camera, a frame's fog, ambient and mip-map bias, the warm-up draw of a hidden object, the stripped materials, and
// last a console edit of a light's colour.
TEST_F(WoodlandScene, CamerasLightsFogHiddenObjectsAndStrippedMaterialsOfOneLoad)
{
    Load(2);
    TuningControl& tuning = CScreensaverAppTestAccess::TuningControl(*app);
    Camera* main = CScreensaverAppTestAccess::MainScene(*app)->GetCamera("MainCamera01");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(CVelmoraAppTestAccess::CameraSwitcher(*app).GetCamera(), main);
    EXPECT_EQ(CVelmoraAppTestAccess::CameraSwitcher(*app).GetViewpointCount(), 8);
    EXPECT_EQ(main->GetModifierCount(), 2);
    EXPECT_FLOAT_EQ(CVelmoraAppTestAccess::CameraSwitcher(*app).GetPositionInterpolator().GetDuration(),
            *tuning.GetValuePtr("Camera.InterpolationTime"));

    // Every light takes its colour lines from the values file, and its specular colour equals its diffuse one.
    LightManager* lights = CScreensaverAppTestAccess::MainScene(*app)->GetLightManager();
    ASSERT_GE(lights->GetLightCount(), 3);
    for (Light* light : lights->m_Lights) {
        SCOPED_TRACE(light->GetName());
        const std::string prefix = "Light." + light->GetName() + ".Color.";
        ASSERT_TRUE(tuning.Exists(prefix + "r"));
        EXPECT_FLOAT_EQ(light->m_Light.Diffuse.r, *tuning.GetValuePtr(prefix + "r"));
        EXPECT_FLOAT_EQ(light->m_Light.Diffuse.b, *tuning.GetValuePtr(prefix + "b"));
        EXPECT_FLOAT_EQ(light->m_Light.Specular.g, light->m_Light.Diffuse.g);
        EXPECT_FLOAT_EQ(light->m_Light.Diffuse.a, 1.0f);
    }

    {
        SCOPED_TRACE("the camera travels between viewpoints frame by frame");
        Frame();
        // The first frame puts the camera on a viewpoint, which becomes the scene's camera.
        const CameraSwitcher::Viewpoint from = CVelmoraAppTestAccess::CameraSwitcher(*app).GetFrom();
        ASSERT_NE(from.first, nullptr);
        EXPECT_EQ(CScreensaverAppTestAccess::MainScene(*app)->GetActiveCamera(), main);
        EXPECT_FLOAT_EQ(main->GetNearPlane(), *tuning.GetValuePtr("ControlledCamera.NearPlane"));
        EXPECT_FLOAT_EQ(main->GetFarPlane(), *tuning.GetValuePtr("ControlledCamera.FarPlane"));
        EXPECT_EQ(main->GetTargetObject(), nullptr);
    }

    {
        SCOPED_TRACE("a frame applies fog, ambient and mip-map bias");
        *tuning.GetValuePtr("Fog.ColorR") = 1.0f;
        *tuning.GetValuePtr("Fog.ColorG") = 0.5f;
        *tuning.GetValuePtr("Fog.ColorB") = 0.2f;
        *tuning.GetValuePtr("Fog.Mode") = 2.9f;
        *tuning.GetValuePtr("Fog.Density") = 0.004f;
        tuning.SetValue("MipMapLODBias", *tuning.GetValuePtr("MipMapLODBias") = -0.5f);
        Frame();
        EXPECT_EQ(RenderState(D3DRS_FOGENABLE), DWORD(TRUE));
        EXPECT_EQ(RenderState(D3DRS_FOGCOLOR), 0xFFFF7F33u);
        EXPECT_EQ(RenderState(D3DRS_FOGVERTEXMODE), DWORD(D3DFOG_EXP2)); // 2.9 truncates to 2
        EXPECT_EQ(RenderState(D3DRS_FOGDENSITY), FloatBits(0.004f));
        EXPECT_EQ(RenderState(D3DRS_AMBIENT), CVelmoraAppTestAccess::AmbientColor(*app));
        DWORD bias = 0;
        CResourceManager::Instance()->ApplyStates();
        device.Device()->GetSamplerState(3, D3DSAMP_MIPMAPLODBIAS, &bias);
        EXPECT_EQ(bias, FloatBits(-0.5f));

        // The next frame follows an edit at once; linear fog takes its distances.
        *tuning.GetValuePtr("Fog.Mode") = 3.0f;
        *tuning.GetValuePtr("Fog.LinearStart") = 20.0f;
        *tuning.GetValuePtr("Fog.LinearEnd") = 400.0f;
        *tuning.GetValuePtr("Fog.ColorB") = 1.0f;
        Frame();
        EXPECT_EQ(RenderState(D3DRS_FOGVERTEXMODE), DWORD(D3DFOG_LINEAR));
        EXPECT_EQ(RenderState(D3DRS_FOGSTART), FloatBits(20.0f));
        EXPECT_EQ(RenderState(D3DRS_FOGEND), FloatBits(400.0f));
        EXPECT_EQ(RenderState(D3DRS_FOGCOLOR), 0xFFFF7FFFu);
    }

    {
        SCOPED_TRACE("the warm-up draw keeps hidden objects hidden");
        GeomObject* rock = CScreensaverAppTestAccess::MainScene(*app)->GetGeomObject("Rock01");
        ASSERT_NE(rock, nullptr);
        ASSERT_GT(rock->GetMeshCount(), 0u);
        rock->SetVisible(false, false);
        CVelmoraAppTestAccess::WarmUpRender(*app, {CScreensaverAppTestAccess::MainScene(*app)});
        EXPECT_FALSE(rock->IsVisible());
        EXPECT_TRUE(rock->GetMesh(0)->GetCulling());
    }

    {
        SCOPED_TRACE("stripped materials come back as they were");
        ASSERT_FALSE(CVelmoraAppTestAccess::AdvancedMaterials(*app));
        std::map<Material*, std::string> patterns;
        for (int i = 0; i < CScreensaverAppTestAccess::MainScene(*app)->GetMaterialCount(); ++i) {
            Material* material = CScreensaverAppTestAccess::MainScene(*app)->GetMaterialByIndex(i);
            patterns[material] = material->GetEffectPattern();
        }
        ASSERT_FALSE(patterns.empty());
        // Turning them on when they were never stripped leaves every material as it is.
        CVelmoraAppTestAccess::ToggleAdvancedMaterials(*app);
        for (const auto& entry : patterns) EXPECT_EQ(entry.first->GetEffectPattern(), entry.second);
        CVelmoraAppTestAccess::ToggleAdvancedMaterials(*app);
        EXPECT_FALSE(CVelmoraAppTestAccess::AdvancedMaterials(*app));
        EXPECT_FALSE(CVelmoraAppTestAccess::MaterialBackups(*app).empty());
        for (const auto& entry : CVelmoraAppTestAccess::MaterialBackups(*app))
            EXPECT_EQ(entry.first->GetEffectPattern(), "Basic.*");
        CVelmoraAppTestAccess::ToggleAdvancedMaterials(*app);
        for (const auto& entry : patterns) EXPECT_EQ(entry.first->GetEffectPattern(), entry.second);
    }

    // A console edit of a light colour changes diffuse and specular together.
    Light* sun = CScreensaverAppTestAccess::MainScene(*app)->GetLight("D01");
    ASSERT_NE(sun, nullptr);
    *tuning.GetValuePtr("Light.D01.Color.g") = 0.25f;
    tuning.SetValue("Light.D01.Color.g", 0.25f);
    EXPECT_FLOAT_EQ(sun->m_Light.Diffuse.g, 0.25f);
    EXPECT_FLOAT_EQ(sun->m_Light.Specular.g, 0.25f);
}

// Leaves drawn by the scene itself, objects named "Tree_leaves...", which the woodland lacks (the player never sets
// them up): each draws without blending under an alpha reference its value "Leaves.AlphaRef" holds, which a values
// file without it starts where the material has it, and a console edit moves.
// The depth pre-pass the player never draws: over the woodland's objects it writes no colour (the frame stays the
// clear colour where every object lies in view), gives every mesh its material back, leaves every listed object with
// meshes drawing without depth writes after it, and undoes its states.
TEST_F(WoodlandScene, TheDepthPrePassWritesNoColourAndLeavesTheObjectsWithoutDepthWrites)
{
    Load(0);
    Frame(); // the main camera active at its first viewpoint
    const std::vector<GeomObject*>& listed = CVelmoraAppTestAccess::ZFillObjects(*app);
    ASSERT_GT(listed.size(), 100u);
    const D3DCOLOR clear = D3DCOLOR_XRGB(255, 0, 255);
    const DWORD colourWrites = RenderState(D3DRS_COLORWRITEENABLE);
    device.BeginFrame(clear);
    CVelmoraAppTestAccess::RenderZFill(*app);
    device.EndFrame();
    int drawn = 0;
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x) drawn += (device.Pixel(x, y) & 0xFFFFFF) != (clear & 0xFFFFFF) ? 1 : 0;
    EXPECT_EQ(drawn, 0) << "pixels coloured by the depth pre-pass";
    size_t meshes = 0;
    for (GeomObject* object : listed) {
        SCOPED_TRACE(object->GetName());
        if (object->GetMeshCount() > 0) {
            EXPECT_EQ(object->GetZWriteEnable(), 0u);
        }
        for (unsigned mesh = 0; mesh < object->GetMeshCount(); ++mesh, ++meshes)
            EXPECT_TRUE(object->GetMesh(mesh)->GetUseMaterial());
    }
    EXPECT_GT(meshes, 100u);
    EXPECT_EQ(RenderState(D3DRS_COLORWRITEENABLE), colourWrites);
}

TEST_F(WoodlandScene, TreeLeavesDrawUnblendedUnderTheirAlphaReference)
{
    Load(0);
    Scene* main = CScreensaverAppTestAccess::MainScene(*app);
    TuningControl& tuning = CScreensaverAppTestAccess::TuningControl(*app);
    ASSERT_FALSE(tuning.Exists("Leaves.AlphaRef")) << "the values file gives it: the start is not seen";
    GeomObject* model = nullptr;
    for (GeomObject* object : main->GetGeomObjectsMatching(".*"))
        if (!model && object->GetMeshCount() > 0 && object->GetMesh(0)->GetMaterial()) model = object;
    ASSERT_NE(model, nullptr);
    GeomObject* leaves = model->Clone("Copy", main, main->GetRoot(), true, true, false, false);
    ASSERT_NE(leaves, nullptr);
    leaves->SetName("Tree_leaves01");
    main->AddObject(leaves);
    Material* material = leaves->GetMesh(0)->GetMaterial();
    material->SetAlphaRef(77);

    CVelmoraAppTestAccess::SetupTreeLeaves(*app);
    EXPECT_FLOAT_EQ(*tuning.GetValuePtr("Leaves.AlphaRef"), 77.0f);
    EXPECT_EQ(material->GetAlphaRef(), 77u);
    CResourceManager* cache = CResourceManager::Instance();
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    leaves->ApplyRenderStates(cache);
    EXPECT_EQ(cache->GetRenderState(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
    EXPECT_TRUE(model->GetMesh(0)->GetMaterial() != material) << "the copy draws under a material of its own";

    tuning.SetValue("Leaves.AlphaRef", *tuning.GetValuePtr("Leaves.AlphaRef") = 120.0f);
    EXPECT_EQ(material->GetAlphaRef(), 120u);
}

// The woodland with the units scene beside it, as an installation that ships "units.SSS" provides it: the bat
// template the flock clones.
class WoodlandWithUnits : public WoodlandScene {
protected:
    void SetUp() override
    {
        WoodlandScene::SetUp();
        // Console edits reach the application as the shell's creation would wire them.
        if (app) CScreensaverAppTestAccess::TuningControl(*app).SetChangeHandler(app.get());
        units.SetRoot((std::string(TestSupport::SourceFolder()) + "/Velmora 3D/Resources/Scene").c_str());
        Storage::GetMainStorage()->AddStorage(&units, false);
    }

    void TearDown() override
    {
        Storage::GetMainStorage()->RemoveStorage(&units);
        WoodlandScene::TearDown();
    }

    // The loaded flock: the bats cloned from the template, each flying on meshes of its own at the shipped values.
    void ExpectTheFlockClonedFromTheTemplate(int bats)
    {
        ASSERT_NE(CVelmoraAppTestAccess::Boids(*app), nullptr);
        EXPECT_EQ(CVelmoraAppTestAccess::Boids(*app)->GetBoidCount(), bats);
        GeomObject* bat = CVelmoraAppTestAccess::UnitsScene(*app)->GetGeomObject("Segir01");
        ASSERT_NE(bat, nullptr);
        ASSERT_GE(bat->GetKeyFrameCount(), 2u) << "the template beats its wings over mesh frames";
        EXPECT_FALSE(bat->IsVisible()) << "the template itself never flies";
        const float lowest = *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr("Boids.WingWaveSpeed.Min");
        const float highest = *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr("Boids.WingWaveSpeed.Max");
        for (int i = 0; i < bats; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "Segir01Segir%02i", i + 2);
            SCOPED_TRACE(name);
            GeomObject* clone = CVelmoraAppTestAccess::UnitsScene(*app)->GetGeomObject(name);
            ASSERT_NE(clone, nullptr);
            const Boid* boid = CVelmoraAppTestAccess::Boids(*app)->GetBoid(i);
            EXPECT_EQ(boid->GetGeomObject(), clone);
            EXPECT_TRUE(clone->IsVisible());
            EXPECT_TRUE(clone->IsMeshAnimationPlaying());
            EXPECT_NE(clone->GetMesh(0), bat->GetMesh(0)) << "each bat beats its wings on meshes of its own";
            const float speed = float(clone->GetMeshAnimation().GetTimer().GetSpeed());
            EXPECT_GE(speed, lowest);
            EXPECT_LE(speed, highest);
            EXPECT_NEAR(D3DXVec3Length(&boid->GetHeading()), 1.0f, 1e-5f);
            EXPECT_FLOAT_EQ(boid->GetSpeed(),
                    *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr("Boids.SetToAll.Speed"));
            EXPECT_FLOAT_EQ(boid->GetScale(),
                    *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr("Boids.SetToAll.Scale"));
        }
    }

    static bool IsFinite(const D3DXVECTOR3& v)
    {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }

    Storage::CDiskStorage units;
};

// A stored quality above the five levels (scene loading draws it as 4) selects no count: no bats. Quality 4's ten
// bats are checked on the load the flight below starts from.
TEST_F(WoodlandWithUnits, TheFlockClonesTheBatTemplateByQuality)
{
    for (const int quality : {0, 7}) {
        SCOPED_TRACE(quality);
        if (quality != 0) {
            TearDown();
            SetUp();
        }
        Load(quality);
        ExpectTheFlockClonedFromTheTemplate(0);
    }
}

TEST_F(WoodlandScene, WithoutTheUnitsSceneTheFlockIsEmptyAndTheErrorLogged)
{
    LogCapture log;
    CScreensaverAppTestAccess::TuningControl(*app).SetChangeHandler(app.get());
    Load(4);
    ASSERT_NE(CVelmoraAppTestAccess::Boids(*app), nullptr);
    EXPECT_EQ(CVelmoraAppTestAccess::Boids(*app)->GetBoidCount(), 0);
    EXPECT_TRUE(log.Contains("Error while generating boids. no bat instance with name Segir01.")) << log.Messages();
    // The empty flock still takes its frame and its settings.
    CVelmoraAppTestAccess::UpdateBoids(*app);
    CScreensaverAppTestAccess::TuningControl(*app).SetValue("Boids.SetToAll.Speed", 7.0f);
}

// Twenty seconds of flight from the flock loaded at quality 4 (its ten clones checked first): every bat moves, stays
// finite (two bats put on the very same spot included) and keeps near its area; a console edit reaches every bat.
TEST_F(WoodlandWithUnits, TheFlockFliesAndFollowsTuningEdits)
{
    // The draws that place the bats are the same whatever ran before.
    std::srand(20);
    Load(4);
    {
        SCOPED_TRACE("the flock clones the bat template at quality 4");
        ExpectTheFlockClonedFromTheTemplate(10);
    }
    Boids& flock = *CVelmoraAppTestAccess::Boids(*app);
    ASSERT_EQ(flock.GetBoidCount(), 10);
    flock.GetBoid(1)->SetPosition(flock.GetBoid(0)->GetPosition());
    flock.GetBoid(1)->SetHeading(flock.GetBoid(0)->GetHeading());
    std::vector<float> travelled(size_t(flock.GetBoidCount()), 0.0f);

    const D3DXVECTOR3 centre = flock.GetAreaPosition(), size = flock.GetAreaDimension();
    for (int step = 0; step < 400; ++step) {
        std::vector<D3DXVECTOR3> before;
        for (int i = 0; i < flock.GetBoidCount(); ++i) before.push_back(flock.GetBoid(i)->GetPosition());
        flock.Update(0.05f);
        for (int i = 0; i < flock.GetBoidCount(); ++i) {
            const D3DXVECTOR3& p = flock.GetBoid(i)->GetPosition();
            const D3DXVECTOR3 step = p - before[size_t(i)];
            travelled[size_t(i)] += D3DXVec3Length(&step);
            ASSERT_TRUE(IsFinite(p)) << "bat " << i << " at step " << step;
            ASSERT_TRUE(IsFinite(flock.GetBoid(i)->GetHeading())) << "bat " << i << " at step " << step;
            // Outside the box a bat turns back: it overshoots by a few turns' length at most.
            for (int axis = 0; axis < 3; ++axis)
                ASSERT_LT(std::fabs(p[axis] - centre[axis]), size[axis] / 2 + 25.0f) << "bat " << i << " axis " << axis;
        }
    }
    // Every bat flies at its speed the whole time.
    const float speed = *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr("Boids.SetToAll.Speed");
    for (int i = 0; i < flock.GetBoidCount(); ++i) EXPECT_NEAR(travelled[size_t(i)], speed * 20.0f, 0.01f * speed) << i;
    // The bat's transform reaches its scene object, which the units scene draws.
    Frame();
    const D3DXVECTOR3* drawn = flock.GetBoid(0)->GetGeomObject()->GetPosition();
    EXPECT_NEAR(drawn->x, flock.GetBoid(0)->GetPosition().x, 1e-3f);

    TuningControl& tuning = CScreensaverAppTestAccess::TuningControl(*app);
    tuning.SetValue("Boids.SetToAll.Speed", *tuning.GetValuePtr("Boids.SetToAll.Speed") = 9.5f);
    tuning.SetValue("Boids.MaxUpdates", *tuning.GetValuePtr("Boids.MaxUpdates") = -2.0f);
    tuning.SetValue("Boids.AreaPosition.z", *tuning.GetValuePtr("Boids.AreaPosition.z") = 14.0f);
    for (int i = 0; i < flock.GetBoidCount(); ++i) EXPECT_FLOAT_EQ(flock.GetBoid(i)->GetSpeed(), 9.5f);
    EXPECT_EQ(flock.GetMaxUpdates(), 1);
    EXPECT_FLOAT_EQ(flock.GetAreaPosition().z, 14.0f);
    EXPECT_TRUE(flock.IsMeasurePending()) << "an edit measures the step's cost again";
    CVelmoraAppTestAccess::UpdateBoids(*app);
    EXPECT_FALSE(flock.IsMeasurePending());
}

// A trunk in the flock's way: with a firm correction the bats spend less time inside it than the same flight without
// it, started from the same places.
TEST_F(WoodlandWithUnits, TheFlockSteersAroundAnObstacle)
{
    std::srand(21);
    Load(4);
    Boids& flock = *CVelmoraAppTestAccess::Boids(*app);
    ASSERT_EQ(flock.GetBoidCount(), 10);
    TuningControl& tuning = CScreensaverAppTestAccess::TuningControl(*app);
    tuning.SetValue("Boids.SetToAll.ObstacleCorrectionFactor",
            *tuning.GetValuePtr("Boids.SetToAll.ObstacleCorrectionFactor") = 30.0f);
    tuning.SetValue(
            "Boids.SetToAll.ObstacleCheckDistance", *tuning.GetValuePtr("Boids.SetToAll.ObstacleCheckDistance") = 3.0f);
    ASSERT_FLOAT_EQ(flock.GetBoid(0)->GetObstacleCorrectionFactor(), 30.0f);

    GeomObject* trunk = new GeomObject(std::string("TestTrunk"));
    D3DXMATRIX at;
    D3DXMatrixTranslation(&at, flock.GetAreaPosition().x, flock.GetAreaPosition().y, 0.0f);
    trunk->SetLocalMatrix(at);
    CVelmoraAppTestAccess::UnitsScene(*app)->AddObject(trunk);
    trunk->UpdateHierarchy();
    const float radius = 4.0f;
    std::vector<D3DXVECTOR3> positions, headings;
    for (int i = 0; i < flock.GetBoidCount(); ++i) {
        positions.push_back(flock.GetBoid(i)->GetPosition());
        headings.push_back(flock.GetBoid(i)->GetHeading());
    }
    auto samplesInside = [&](IObstacle* probe) {
        for (int i = 0; i < flock.GetBoidCount(); ++i) {
            flock.GetBoid(i)->SetPosition(positions[size_t(i)]);
            flock.GetBoid(i)->SetHeading(headings[size_t(i)]);
        }
        int inside = 0;
        for (int step = 0; step < 600; ++step) {
            flock.Update(0.05f);
            for (int i = 0; i < flock.GetBoidCount(); ++i)
                if (probe->Contains(flock.GetBoid(i)->GetPosition())) ++inside;
        }
        return inside;
    };
    CylinderObstacle probe(trunk, 100.0f, radius);
    const int without = samplesInside(&probe);
    flock.AddObstacle(std::make_unique<CylinderObstacle>(trunk, 100.0f, radius));
    const int with = samplesInside(&probe);
    EXPECT_GT(without, 0) << "the trunk stands in the flock's way";
    EXPECT_LT(with, without / 2) << "samples inside: " << with << " with the obstacle, " << without << " without";
}

// The flock drawn apart from the units scene: the first drawing takes the bats out of the scene they fly in (whose
// queue then draws none of them, so that no bat is drawn twice) under the first bat's material, and draws them
// itself; a drawing without a flock takes nothing, and a bat handed over again is held once (the release deletes
// what is held).
TEST_F(WoodlandWithUnits, TheBatsDrawnApartLeaveTheUnitsSceneAndAreDrawnOnce)
{
    CVelmoraAppTestAccess::DrawBatObjects(*app);
    EXPECT_TRUE(CVelmoraAppTestAccess::BatObjects(*app).empty()) << "without a flock nothing is taken";

    std::srand(22);
    Load(4);
    Boids& flock = *CVelmoraAppTestAccess::Boids(*app);
    ASSERT_EQ(flock.GetBoidCount(), 10);
    Scene* units = CVelmoraAppTestAccess::UnitsScene(*app);
    Scene* main = CScreensaverAppTestAccess::MainScene(*app);
    GeomObject* first = flock.GetBoid(0)->GetGeomObject();
    ASSERT_GT(first->GetMeshCount(), 0u);
    Material* firstMaterial = first->GetMesh(0)->GetMaterial();
    ASSERT_NE(firstMaterial, nullptr);

    // Only the bats in the frames below: the units scene's other objects hidden.
    for (const auto& entry : units->GetObjects()) {
        if (entry.second->GetType() != Object::GeomObjectType) continue;
        bool bat = false;
        for (int i = 0; i < flock.GetBoidCount(); ++i) bat = bat || entry.second == flock.GetBoid(i)->GetGeomObject();
        if (!bat) static_cast<GeomObject*>(entry.second)->SetVisible(false, false);
    }
    // The main camera held still, a little off the first bat, looking at it.
    Camera* camera = main->GetCamera("MainCamera01");
    ASSERT_NE(camera, nullptr);
    CVelmoraAppTestAccess::CameraSwitcher(*app).SetCamera(nullptr);
    CVelmoraAppTestAccess::CameraTranslationNoise(*app).SetStrength(0.0f, 0.0f, 0.0f);
    CVelmoraAppTestAccess::CameraRotationNoise(*app).SetStrength(0.0f, 0.0f, 0.0f);
    main->SetActiveCamera(camera);
    units->GetRoot()->UpdateHierarchy();
    D3DXVECTOR3 low, high;
    first->GetWorldBoundsMin(&low, true);
    first->GetWorldBoundsMax(&high, true);
    const D3DXVECTOR3 centre = (low + high) / 2.0f, extent = high - low;
    const float away = 3.0f * std::max(D3DXVec3Length(&extent), 1.0f);
    camera->SetPosition(centre.x - away, centre.y - away, centre.z + away / 2.0f);
    camera->SetTargetPoint(centre.x, centre.y, centre.z);

    const D3DCOLOR clear = D3DCOLOR_XRGB(255, 0, 255);
    // Pixels other than the clear colour in a frame that draws the units scene, then the bats drawn apart if asked.
    auto drawnPixels = [&](bool apart) {
        device.BeginFrame(clear);
        main->GetRoot()->UpdateHierarchy();
        Object::SetCurrentCamera(camera);
        camera->Activate();
        units->Update();
        if (apart) CVelmoraAppTestAccess::DrawBatObjects(*app);
        device.EndFrame();
        int drawn = 0;
        for (UINT y = 0; y < kHeight; ++y)
            for (UINT x = 0; x < kWidth; ++x) drawn += (device.Pixel(x, y) & 0xFFFFFF) != (clear & 0xFFFFFF) ? 1 : 0;
        return drawn;
    };
    ASSERT_GT(drawnPixels(false), 0) << "the units scene draws the bat in view";

    CResourceManager* cache = CResourceManager::Instance();
    const DWORD blendBefore = cache->GetRenderState(D3DRS_ALPHABLENDENABLE);
    EXPECT_GT(drawnPixels(true), 0) << "the bats drawn apart";
    EXPECT_EQ(cache->GetRenderState(D3DRS_ALPHABLENDENABLE), blendBefore) << "the drawing's states are undone";

    const std::vector<GeomObject*>& taken = CVelmoraAppTestAccess::BatObjects(*app);
    ASSERT_EQ(taken.size(), 10u);
    for (int i = 0; i < flock.GetBoidCount(); ++i) {
        SCOPED_TRACE(i);
        GeomObject* bat = flock.GetBoid(i)->GetGeomObject();
        EXPECT_EQ(taken[size_t(i)], bat);
        EXPECT_EQ(units->GetGeomObject(bat->GetName()), nullptr) << "the scene the bat flies in holds it no more";
        for (unsigned mesh = 0; mesh < bat->GetMeshCount(); ++mesh) EXPECT_FALSE(bat->GetMesh(mesh)->GetUseMaterial());
    }
    EXPECT_EQ(CVelmoraAppTestAccess::BatMaterial(*app), firstMaterial);
    EXPECT_TRUE(units->GetGeomObject("Segir01")->GetMesh(0)->GetUseMaterial()) << "the template is not a bat";
    EXPECT_EQ(drawnPixels(false), 0) << "the units scene draws none of the bats it gave up";

    // Later drawings and a second handing over take nothing more.
    EXPECT_GT(drawnPixels(true), 0);
    std::vector<Boid*> bats;
    for (int i = 0; i < flock.GetBoidCount(); ++i) bats.push_back(flock.GetBoid(i));
    CVelmoraAppTestAccess::TakeBatObjects(*app, bats);
    EXPECT_EQ(taken.size(), 10u);
    EXPECT_EQ(CVelmoraAppTestAccess::BatMaterial(*app), firstMaterial);

    // After the last frame the bats go, out of the units scene's tree too, which still walks it.
    CVelmoraAppTestAccess::ReleaseBatObjects(*app);
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(CVelmoraAppTestAccess::BatMaterial(*app), nullptr);
    for (const Object* child : units->GetRoot()->GetChildren())
        EXPECT_EQ(child->GetName().find("Segir01Segir"), std::string::npos) << child->GetName();
    units->GetRoot()->UpdateHierarchy();
}

// The player's run leaves the drawing apart alone: through the set-up and frames as the player runs them, every bat
// stays in the units scene it flies in, on its own material, and nothing is taken (a step that drew the bats apart
// would take them on its first call).
TEST_F(WoodlandWithUnits, ThePlayersFramesNeverDrawTheBatsApart)
{
    std::srand(22);
    Load(4);
    const Boids& flock = *CVelmoraAppTestAccess::Boids(*app);
    ASSERT_EQ(flock.GetBoidCount(), 10);
    for (int frame = 0; frame < 3; ++frame) {
        app->FrameMove();
        DrawFrame();
    }
    EXPECT_TRUE(CVelmoraAppTestAccess::BatObjects(*app).empty()) << "the frames took the bats to draw them apart";
    EXPECT_EQ(CVelmoraAppTestAccess::BatMaterial(*app), nullptr);
    Scene* units = CVelmoraAppTestAccess::UnitsScene(*app);
    for (int i = 0; i < flock.GetBoidCount(); ++i) {
        SCOPED_TRACE(i);
        GeomObject* bat = flock.GetBoid(i)->GetGeomObject();
        EXPECT_EQ(units->GetGeomObject(bat->GetName()), bat) << "the units scene no longer draws the bat";
        for (unsigned mesh = 0; mesh < bat->GetMeshCount(); ++mesh) EXPECT_TRUE(bat->GetMesh(mesh)->GetUseMaterial());
    }
}

// Scene files and sounds together fill the loading bar exactly: the shell logs any difference before its last frame.
TEST_F(WoodlandScene, TheLoadingBarReachesItsTotalWithTheSounds)
{
    if (!TestSupport::AudioSink::Install()) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no test home for the sound card's file";
    CScreensaverAppTestAccess::Settings(*app).Get("DisableSound") = CSettingsValue(0);
    LogCapture log;
    Load(2);
    if (!CScreensaverAppTestAccess::SoundsReady(*app)) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no DirectSound device";
    EXPECT_TRUE(log.Contains("Loading sound ambient01.ogg"));
    EXPECT_FALSE(log.Contains("Loading index:")) << log.Messages();
}

} // namespace
