// The scene application's grass over our woodland with the player's values file: one layer per enabled pair at the
// graphics quality, the surface and tufts out of the scene's drawing, the drawing values handed to every layer
// (filled in when the file has none), the rebuild after a generation edit, the fog read once, and frames of the
// woodland with its grass swaying (kept as artifacts).
#include "App/VelmoraApp.h"
#include "ScreensaverAppTestAccess.h"
#include "VelmoraAppTestAccess.h"

#include "Grass/GrassArea.h"
#include "Grass/GrassAreaDesc.h"
#include "Grass/GrassController.h"
#include "LogCapture.h"
#include "PixelCompare.h"
#include "RealDevice.h"
#include "WoodlandAppOnDevice.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/Timer.h"
#include "Utils/TuningControl/TuningControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::LogCapture;

// The application on a test device as the framework would hand it over, with the player's values file, no audio.
class WoodlandGrassSetUp : public ::testing::Test {
protected:
    static const UINT kWidth = 320;
    static const UINT kHeight = 240;

    void SetUp() override
    {
        const ::testing::AssertionResult made = device.Create(kWidth, kHeight);
        if (!made) SKIP_OR_FAIL_WITHOUT_DEVICE() << made.message();
        // The grass tufts and the camera's rocking come from the process-wide generator: the same draws whichever
        // tests of this program ran before.
        std::srand(1);
        app = TestSupport::MakeWoodlandApp(device, kWidth, kHeight);
        GetGlobalTimer()->SetTime(0.0f);
    }

    void TearDown() override
    {
        TestSupport::DeleteWoodlandApp(app);
        device.Release();
    }

    void Load(int quality)
    {
        CScreensaverAppTestAccess::Settings(*app).Get("GraphicsQuality") = CSettingsValue(quality);
        ASSERT_EQ(S_OK, app->InitDeviceObjects());
        ASSERT_NE(CScreensaverAppTestAccess::MainScene(*app), nullptr);
        ASSERT_NE(CVelmoraAppTestAccess::GrassController(*app), nullptr);
    }

    float& Value(const std::string& name) { return *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr(name); }

    // A console edit: the new value stored, then the application's change handler.
    void Edit(const std::string& name, float value)
    {
        Value(name) = value;
        app->OnValueChanged(name, Value(name));
    }

    GrassArea* Area(int i) { return CVelmoraAppTestAccess::GrassController(*app)->GetArea(i); }

    // The main camera where viewpoint 4 stands, low in the grass, the switcher set aside.
    void LookFromTheGrass()
    {
        Camera* main = CScreensaverAppTestAccess::MainScene(*app)->GetCamera("MainCamera01");
        Camera* viewpoint = CScreensaverAppTestAccess::MainScene(*app)->GetCamera("Camera04_01");
        Object* target = CScreensaverAppTestAccess::MainScene(*app)->GetObject("Camera_dummy04_01", Object::Any);
        ASSERT_NE(main, nullptr);
        ASSERT_NE(viewpoint, nullptr);
        ASSERT_NE(target, nullptr);
        CVelmoraAppTestAccess::CameraSwitcher(*app).SetCamera(nullptr);
        CScreensaverAppTestAccess::MainScene(*app)->SetActiveCamera(main);
        const D3DXVECTOR3 eye = *viewpoint->GetPosition();
        const D3DXVECTOR3 at = *target->GetPosition();
        main->SetPosition(eye.x, eye.y, eye.z);
        main->SetTargetPoint(at.x, at.y, at.z);
    }

    void Frame()
    {
        app->FrameMove();
        device.BeginFrame(CScreensaverAppTestAccess::ClearColor(*app));
        app->RenderScene();
        device.EndFrame();
    }

    TestSupport::RealDevice device;
    std::unique_ptr<CVelmoraApp> app;
};

// Each load takes seconds of the software rasterizer: a load serves every check of its graphics quality, in an order
// where no edit reaches a later check.

// Quality 4 grows three layers on the surface, which leaves the scene's drawing with its tufts. Then the woodland
// from the viewpoint low in the grass, twice a second and a half apart: the grass greens the lower part of the frame
// and sways between the two (kept as artifacts to look at).
TEST_F(WoodlandGrassSetUp, ThreeLayersGrowOnTheSurfaceAndTheGrassSwaysInTheWoodland)
{
    // Every quality level's five values of each layer, hidden as a values file's "#" line hides a value no code reads.
    std::vector<std::string> qualityKeys;
    for (int q = 0; q <= 4; ++q)
        for (int layer = 1; layer <= 3; ++layer)
            for (const char* suffix : {".GrassPerCell", ".MinHeight", ".TotalScale", ".MaxScaleDelta", ".UseSoftGrass"})
                qualityKeys.push_back("Grass.Generation.Quality" + std::to_string(q) + ".Grass_Surface01_0"
                        + std::to_string(layer) + suffix);
    TuningControl& tuning = CScreensaverAppTestAccess::TuningControl(*app);
    for (const std::string& key : qualityKeys) {
        ASSERT_TRUE(tuning.Exists(key)) << key;
        tuning.GetLeaf(key)->Hide();
        ASSERT_FALSE(tuning.GetLeaf(key)->GetValue(0).IsBound()) << key << ": no code has read it yet";
    }
    LogCapture log;
    Load(4);
    EXPECT_FALSE(log.Contains("Error while generating grass")) << log.Messages();
    EXPECT_FALSE(log.Contains("lightmap")) << "the surface carries its light map";
    EXPECT_FALSE(log.Contains("Error loading grass surface")) << "the embedded grid is read";
    GrassController* controller = CVelmoraAppTestAccess::GrassController(*app);
    // Two of grass on the grass's picture, the third (the ferns) on its own.
    ASSERT_EQ(3, controller->GetAreaCount());
    const char* const pictures[] = {"Grass_Surface01_01.jpg", "Grass_Surface01_01.jpg", "Grass_Surface01_03.jpg"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ("Grass_Surface01", Area(i)->GetSurfaceName());
        EXPECT_EQ(pictures[i], Area(i)->GetDesc()->heightMapName) << "no picture of the second pair";
        const std::string layer = "Grass.Generation.Quality4.Grass_Surface01_0" + std::to_string(i + 1);
        EXPECT_EQ(Value(layer + ".UseSoftGrass") > 0.5f, Area(i)->GetSoftGrass());
    }
    // The clearing has room for every copy the highest quality wants.
    const int wanted = int(35.0f * Value("Grass.Generation.Quality4.Grass_Surface01_02.GrassPerCell") * 35.0f);
    EXPECT_EQ(wanted, Area(1)->GetVertexCount() / Area(1)->GetInstanceVertexCount());
    ASSERT_EQ(1u, CVelmoraAppTestAccess::GrassSurfaces(*app).size());
    ASSERT_EQ(3u, CVelmoraAppTestAccess::GrassSamples(*app).size());
    for (const char* name : {"Grass_Surface01", "Grass_Sample01", "Grass_Sample02", "Grass_Sample03"})
        EXPECT_EQ(nullptr, CScreensaverAppTestAccess::MainScene(*app)->GetGeomObject(name))
                << name << " is out of the scene's drawing";
    // Every quality level's keys stay in the tree, not only quality 4's: read by the set-up, so shown in the console
    // and written without "#" when the values file is saved.
    for (const std::string& key : qualityKeys) {
        EXPECT_FALSE(tuning.GetLeaf(key)->IsHidden()) << key;
        EXPECT_TRUE(tuning.GetLeaf(key)->GetValue(0).IsBound()) << key;
    }
    // The drawing values reached the layers.
    EXPECT_EQ(D3DXVECTOR4(Value("Grass.WaveSpeed.X"), Value("Grass.WaveSpeed.Y"), Value("Grass.WaveSpeed.Z"),
                      Value("Grass.WaveSpeed.W")),
            Area(0)->GetWaveSpeed());
    const float distort = Value("Grass.WaveDistort.X");
    EXPECT_EQ(D3DXVECTOR4(distort, distort, distort, distort), Area(1)->GetWaveDistortX());
    EXPECT_EQ(Value("Grass.MaxDrawDistance"), Area(0)->GetMaxDrawDistance());
    EXPECT_EQ(Value("Grass.UseFrustumCulling") > 0.0f, Area(0)->GetFrustumCulling());

    SCOPED_TRACE("the woodland from the grass with the grass swaying");
    LookFromTheGrass();
    const RECT lower = {0, LONG(kHeight * 2 / 3), LONG(kWidth), LONG(kHeight)};
    Frame();
    device.SaveFrame("WoodlandGrass01.png");
    const TestSupport::Rgb grassy = device.Mean(lower);
    std::vector<D3DCOLOR> first;
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x) first.push_back(device.Pixel(x, y));
    GetGlobalTimer()->SetTime(1.5f);
    Frame();
    device.SaveFrame("WoodlandGrass02.png");
    int moved = 0;
    size_t i = 0;
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x, ++i)
            moved += TestSupport::Near(first[i], TestSupport::ToRgb(device.Pixel(x, y)), 24) ? 0 : 1;
    EXPECT_GT(moved, int(kWidth * kHeight / 100)) << "the grass sways";

    // The same view without the grass: the mossy ground of the clearing is green too, so the grass shows as the clumps
    // that change a good part of the frame's lower third, and it is no less green than the ground.
    CVelmoraAppTestAccess::DeleteGrass(*app);
    Frame();
    const TestSupport::Rgb bare = device.Mean(lower);
    int changed = 0;
    for (UINT y = UINT(lower.top); y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x)
            changed += TestSupport::Near(first[size_t(y) * kWidth + x], TestSupport::ToRgb(device.Pixel(x, y)), 24) ? 0 : 1;
    EXPECT_GT(changed, int(kWidth * (kHeight - UINT(lower.top)) / 5))
            << changed << " pixels of the lower third the grass covers";
    EXPECT_GE(grassy.g - (grassy.r + grassy.b) / 2, bare.g - (bare.r + bare.b) / 2 - 3);
}

// The lowest quality grows fewer tufts. And a values file without the 24 wave values (all of them exactly 0) gets the
// grass controller's own filled in, into the tree and onto the layers; one value of them not 0 (the shipped file's
// distortion W of -1) keeps the others as they stand.
TEST_F(WoodlandGrassSetUp, TheLowestQualityGrowsFewerTuftsAndWaveValuesAllZeroAreFilledIn)
{
    Load(0);
    ASSERT_EQ(3, CVelmoraAppTestAccess::GrassController(*app)->GetAreaCount());
    const int lowest = Area(1)->GetVertexCount() / Area(1)->GetInstanceVertexCount();
    EXPECT_EQ(int(35.0f * Value("Grass.Generation.Quality0.Grass_Surface01_02.GrassPerCell") * 35.0f), lowest);
    EXPECT_LT(lowest * 3, int(35.0f * Value("Grass.Generation.Quality4.Grass_Surface01_02.GrassPerCell") * 35.0f));
    ASSERT_NE(0.0f, Value("Grass.WaveDistort.W")) << "the shipped file is never filled in";

    const char* const vectors[] = {"Grass.WaveDistort", "Grass.WaveDirX", "Grass.WaveDirY", "Grass.WaveSpeed",
            "Grass.LightingWaveScale", "Grass.LightingScaleBias"};
    auto zeroAll = [&] {
        for (const char* vector : vectors)
            for (const char* component : {".X", ".Y", ".Z", ".W"}) Value(std::string(vector) + component) = 0.0f;
    };
    {
        SCOPED_TRACE("one of the 24 not 0: the others stay 0");
        zeroAll();
        Value("Grass.WaveDistort.W") = -1.0f;
        CVelmoraAppTestAccess::ApplyGrassRenderSettings(*app);
        EXPECT_FLOAT_EQ(0.0f, Value("Grass.WaveSpeed.X"));
        EXPECT_FLOAT_EQ(-1.0f, Value("Grass.WaveDistort.W"));
        EXPECT_EQ(D3DXVECTOR4(0, 0, 0, 0), Area(0)->GetLightingScaleBias());
        EXPECT_EQ(D3DXVECTOR4(0, 0, 0, 0), Area(0)->GetWaveDistortZ());
    }
    SCOPED_TRACE("all 24 exactly 0: the fill-in, written and used");
    zeroAll();
    CVelmoraAppTestAccess::ApplyGrassRenderSettings(*app);
    const struct {
        const char* name;
        float value;
    } written[] = {{"Grass.WaveDistort.X", 1.0f}, {"Grass.WaveDistort.W", 1.0f}, {"Grass.WaveDirX.X", -0.004f},
            {"Grass.WaveDirX.W", 0.008f}, {"Grass.WaveDirY.W", -0.002f}, {"Grass.WaveSpeed.X", 0.3f},
            {"Grass.LightingWaveScale.Z", 0.1f}, {"Grass.LightingScaleBias.Y", 0.9f}};
    for (const auto& w : written) EXPECT_FLOAT_EQ(w.value, Value(w.name)) << w.name;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(D3DXVECTOR4(1, 1, 1, 1), Area(i)->GetWaveDistortZ());
        EXPECT_EQ(D3DXVECTOR4(0.3f, 0.3f, 0.3f, 0.3f), Area(i)->GetWaveSpeed());
        EXPECT_EQ(D3DXVECTOR4(0.004f, 0.001f, 0.005f, -0.002f), Area(i)->GetWaveDirY());
        EXPECT_EQ(D3DXVECTOR4(0.5f, 0.9f, 0.4f, 0.4f), Area(i)->GetLightingScaleBias());
    }
}

// At quality 2, the first frame: the grass fog is read once on it, and the grass is as hazy as the ground under it.
// The grass programs fog by 1 / 2^((distance x density)^2), the device's squared exponential haze by
// 1 / e^((distance x density)^2): with the shipped values the grass takes the haze of the ground it stands on, near
// and far, and doesn't glow unfogged in the distance. Then console edits reach the layers and a generation edit
// rebuilds them; counts that are no number or far beyond int reach the grass held in range: the layer is refused with
// its message (no cells) instead of an undefined conversion, and nothing is allocated for a huge count.
TEST_F(WoodlandGrassSetUp, TheFogOfTheFirstFrameEditsAndCountsOutsideIntsRange)
{
    Load(2);
    Frame();
    const FogParameters& grass = CVelmoraAppTestAccess::GrassController(*app)->GetFog();
    ASSERT_EQ(D3DFOG_EXP2, D3DFOGMODE(int(Value("Fog.Mode")))) << "the shipped haze is squared exponential";
    ASSERT_EQ(D3DFOG_EXP2, grass.mode);
    const float scene = Value("Fog.Density");
    for (const float metres : {15.0f, 60.0f, 120.0f}) {
        SCOPED_TRACE(metres);
        const float ground = std::exp(-(metres * scene) * (metres * scene));
        const float blades = std::exp2(-(metres * grass.density) * (metres * grass.density));
        EXPECT_NEAR(ground, blades, 0.01f);
    }

    {
        SCOPED_TRACE("the grass fog is read once on the first frame");
        const FogParameters first = CVelmoraAppTestAccess::GrassController(*app)->GetFog();
        EXPECT_EQ(D3DFOGMODE(int(Value("Fog.Mode"))), first.mode);
        EXPECT_FLOAT_EQ(Value("Fog.GrassDensity"), first.density);
        EXPECT_EQ(0xFFFFFFFFu, first.color);
        Edit("Fog.GrassDensity", 0.5f);
        Frame();
        EXPECT_FLOAT_EQ(first.density, CVelmoraAppTestAccess::GrassController(*app)->GetFog().density);
    }

    SCOPED_TRACE("edits reach the layers and a generation edit rebuilds them");
    Edit("Grass.WaveDirX.W", 0.5f);
    EXPECT_FLOAT_EQ(0.5f, Area(0)->GetWaveDirX().w);
    // Culling and shadows are on at any value above 0; double-pass drawing is a level, on above 1.5.
    struct Switch {
        const char* name;
        float value;
        bool on;
        bool (GrassArea::*flag)() const;
    };
    const Switch switches[] = {
            {"Grass.UseFrustumCulling", 0.0f, false, &GrassArea::GetFrustumCulling},
            {"Grass.UseFrustumCulling", 0.75f, true, &GrassArea::GetFrustumCulling},
            {"Grass.UseFrustumCulling", 0.25f, true, &GrassArea::GetFrustumCulling},
            {"Grass.UseFrustumCulling", -1.0f, false, &GrassArea::GetFrustumCulling},
            {"Grass.UseProjectionShadows", 0.0f, false, &GrassArea::GetUseProjectionShadows},
            {"Grass.UseProjectionShadows", 0.25f, true, &GrassArea::GetUseProjectionShadows},
            {"Grass.UseDoublePassRendering", 1.0f, false, &GrassArea::GetDoublePass},
            {"Grass.UseDoublePassRendering", 1.5f, false, &GrassArea::GetDoublePass},
            {"Grass.UseDoublePassRendering", 1.75f, true, &GrassArea::GetDoublePass},
            {"Grass.UseDoublePassRendering", 2.0f, true, &GrassArea::GetDoublePass},
    };
    for (const Switch& row : switches) {
        SCOPED_TRACE(std::string(row.name) + " = " + std::to_string(row.value));
        Edit(row.name, row.value);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(row.on, (Area(i)->*row.flag)()) << "layer " << i;
    }

    const size_t before = CVelmoraAppTestAccess::GrassSurfaces(*app).size();
    Edit("Grass.Generation.ForceDebugRecreate", 1.0f);
    EXPECT_EQ(0.0f, Value("Grass.Generation.ForceDebugRecreate")) << "the button snaps back";
    ASSERT_NE(nullptr, CVelmoraAppTestAccess::GrassController(*app));
    EXPECT_EQ(3, CVelmoraAppTestAccess::GrassController(*app)->GetAreaCount());
    EXPECT_EQ(before, CVelmoraAppTestAccess::GrassSurfaces(*app).size()) << "the scan ran once";
    EXPECT_FLOAT_EQ(0.5f, Area(0)->GetWaveDirX().w) << "the rebuilt layers got the values";
    EXPECT_TRUE(Area(1)->GetDoublePass());

    // Switching the second pair off leaves the grass's first and the ferns.
    Edit("Grass.Generation.Grass_Surface01.Grass_Sample02", 0.0f);
    EXPECT_EQ(2, CVelmoraAppTestAccess::GrassController(*app)->GetAreaCount());

    {
        SCOPED_TRACE("counts outside int's range are held before the grass sees them");
        const std::string subdivisions = "Grass.Generation.Grass_Surface01.Subdivisions.";
        Value(subdivisions + "WidthCells") = std::numeric_limits<float>::quiet_NaN();
        Value(subdivisions + "HeightSubAreas") = 1e30f;
        LogCapture log;
        CVelmoraAppTestAccess::RecreateGrass(*app);
        EXPECT_TRUE(log.Contains("Error while generating grass. Surface width cells must be > 0.")) << log.Messages();
        EXPECT_EQ(0, CVelmoraAppTestAccess::GrassController(*app)->GetAreaCount());
    }

    // With the grass gone an edit reaches nothing, and nothing breaks.
    CVelmoraAppTestAccess::DeleteGrass(*app);
    Edit("Grass.WaveDirX.W", 0.25f);
    Edit("Grass.UseDoublePassRendering", 0.0f);
    EXPECT_EQ(nullptr, CVelmoraAppTestAccess::GrassController(*app));
}

// The application's own names of two steps of the grass's set-up, which the scene's set-up runs in the feature: one
// keeps a layer's five keys at every quality level in the tree, the other plants one pair at a quality (none above
// the highest).
TEST_F(WoodlandGrassSetUp, TheApplicationsLayerStepsKeepEveryLevelsKeysAndPlantOnePair)
{
    Load(0);
    TuningControl& tuning = CScreensaverAppTestAccess::TuningControl(*app);
    const char* const suffixes[] = {".GrassPerCell", ".MinHeight", ".TotalScale", ".MaxScaleDelta", ".UseSoftGrass"};
    auto key = [](int quality, const char* suffix) {
        return "Grass.Generation.Quality" + std::to_string(quality) + ".Grass_Surface01_09" + suffix;
    };
    ASSERT_FALSE(tuning.Exists(key(2, ".MinHeight")));
    CVelmoraAppTestAccess::RegisterGrassQualityKeys(*app, "Grass_Surface01_09");
    for (int quality = 0; quality <= 4; ++quality)
        for (const char* suffix : suffixes) EXPECT_TRUE(tuning.Exists(key(quality, suffix))) << key(quality, suffix);

    GrassController* controller = CVelmoraAppTestAccess::GrassController(*app);
    GeomObject* surface = CVelmoraAppTestAccess::GrassSurfaces(*app).at(0);
    GeomObject* sample = CVelmoraAppTestAccess::GrassSamples(*app).at(1);
    const int areas = controller->GetAreaCount();
    CVelmoraAppTestAccess::CreateGrassLayer(*app, surface, sample, 2, "Grass_Surface01_01.jpg", 5);
    EXPECT_EQ(areas, controller->GetAreaCount()) << "a quality above the highest plants nothing";
    CVelmoraAppTestAccess::CreateGrassLayer(*app, surface, sample, 2, "Grass_Surface01_01.jpg", 4);
    ASSERT_EQ(areas + 1, controller->GetAreaCount());
    GrassArea* planted = Area(areas);
    EXPECT_EQ("Grass_Surface01", planted->GetSurfaceName());
    EXPECT_EQ(Value("Grass.Generation.Quality4.Grass_Surface01_02.UseSoftGrass") > 0.5f, planted->GetSoftGrass());
    const int wanted = int(35.0f * Value("Grass.Generation.Quality4.Grass_Surface01_02.GrassPerCell") * 35.0f);
    EXPECT_EQ(wanted, planted->GetVertexCount() / planted->GetInstanceVertexCount()) << "planted at quality 4";
}

} // namespace
