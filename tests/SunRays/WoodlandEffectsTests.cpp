// The scene application's set-up of the woodland's effects on the small ray scene: the rays' quality switch and
// count values, objects drawn without fog in thick fog, the fountain water turning at its tuned speed, and the glow
// from the shipped lists shining round the sun billboard.
#include "RayScene.h"
#include "ScreensaverAppTestAccess.h"
#include "VelmoraAppTestAccess.h"

#include "App/VelmoraApp.h"

#include "LogCapture.h"

#include "Scene/Material/Material.h"
#include "Graphics/ResourceManager.h"
#include "Scene/GeomObject.h"
#include "Scene/RotationModifier.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using RayTest::RaySceneTest;
using TestSupport::LogCapture;
using TestSupport::Rgb;

class WoodlandEffects : public RaySceneTest {
protected:
    void SetUp() override
    {
        RaySceneTest::SetUp();
        if (IsSkipped()) return;
        Load(RayTest::RayScene());
        app = std::make_unique<CVelmoraApp>(std::string());
        CD3DApplicationTestAccess::Device(*app) = m_pDevice;
        CScreensaverAppTestAccess::MainScene(*app) = scene.get();
    }

    void TearDown() override
    {
        if (app) {
            // The scene belongs to the fixture; the glow's target goes with the application, before the device.
            CScreensaverAppTestAccess::MainScene(*app) = nullptr;
            CD3DApplicationTestAccess::Device(*app) = nullptr;
            app.reset();
        }
        RaySceneTest::TearDown();
    }

    float& Value(const std::string& name) { return *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr(name); }

    std::unique_ptr<CVelmoraApp> app;
};

TEST_F(WoodlandEffects, RaysAreSetUpAtEveryQualityAndTheShaftsOnlyFromQualityThree)
{
    CScreensaverAppTestAccess::TuningControl(*app).LoadFromResource();
    struct Case {
        uint32_t quality;
        bool enabled;
        int staticRays;
    };
    for (const Case c : {Case {2, false, 0}, Case {3, true, 2}}) {
        SCOPED_TRACE(c.quality);
        Load(RayTest::RayScene());
        app = std::make_unique<CVelmoraApp>(std::string());
        CScreensaverAppTestAccess::TuningControl(*app).LoadFromResource();
        CScreensaverAppTestAccess::MainScene(*app) = scene.get();
        CVelmoraAppTestAccess::GraphicsQuality(*app) = c.quality;
        CVelmoraAppTestAccess::InitRays(*app);
        EXPECT_EQ(CVelmoraAppTestAccess::SunRaysEnabled(*app), c.enabled);
        EXPECT_EQ(CVelmoraAppTestAccess::SunRays(*app).GetStaticRayCount(), c.staticRays);
        // Below quality 3 the shafts leave the scene; the billboards and the fan stay at every quality.
        EXPECT_EQ(scene->GetGeomObject("Ray01") != nullptr, c.enabled);
        EXPECT_EQ(CVelmoraAppTestAccess::SunRays(*app).GetFadingRayCount(), 4);
        EXPECT_EQ(CVelmoraAppTestAccess::SunRay(*app).GetPieceCount(), 3);
        // The shipped 26 to 27 rays at once are held to the four there are.
        EXPECT_EQ(CVelmoraAppTestAccess::SunRays(*app).GetMinRays(), 4);
        EXPECT_EQ(CVelmoraAppTestAccess::SunRays(*app).GetMaxRays(), 4);
        EXPECT_EQ(CVelmoraAppTestAccess::SunRays(*app).GetCurrentRays(), 4);
        EXPECT_EQ(scene->GetMaterial("LightShaft_White")->GetEffectPattern(), "LightShaft.*");
        EXPECT_EQ(scene->GetMaterial("Red")->GetEffectPattern(), "Basic.*");
        CScreensaverAppTestAccess::MainScene(*app) = nullptr;
    }
    CScreensaverAppTestAccess::MainScene(*app) = scene.get();
}

TEST_F(WoodlandEffects, RaysEditsApplyTheValuesAgain)
{
    CScreensaverAppTestAccess::TuningControl(*app).LoadFromResource();
    CVelmoraAppTestAccess::InitRays(*app);
    // The values file's: 1 degree to start to disappear, 26 to 27 rays (held to 4).
    EXPECT_FLOAT_EQ(CVelmoraAppTestAccess::SunRays(*app).GetStartDisappearAngle(), 1.0f * 3.14159274f / 180.0f);
    EXPECT_EQ(CVelmoraAppTestAccess::SunRays(*app).GetMaxRays(), 4);
    Value("Rays.NumSimultaneousRays.Max") = 1.0f;
    Value("Rays.NumSimultaneousRays.Min") = 3.0f;
    Value("Rays.StardDisappearAngle") = 60.0f;
    float edited = 1.0f;
    app->OnValueChanged("Rays.NumSimultaneousRays.Max", edited);
    EXPECT_EQ(CVelmoraAppTestAccess::SunRays(*app).GetMinRays(), 1);
    EXPECT_EQ(CVelmoraAppTestAccess::SunRays(*app).GetMaxRays(), 1);
    EXPECT_FLOAT_EQ(CVelmoraAppTestAccess::SunRays(*app).GetStartDisappearAngle(), 60.0f * 3.14159274f / 180.0f);
    // A value far outside the int range is held inside it, not undefined.
    Value("Rays.NumSimultaneousRays.Max") = 1e20f;
    Value("Rays.NumSimultaneousRays.Min") = std::nanf("");
    CVelmoraAppTestAccess::ApplyRaysSettings(*app);
    EXPECT_EQ(CVelmoraAppTestAccess::SunRays(*app).GetMaxRays(), 4);
    EXPECT_EQ(CVelmoraAppTestAccess::SunRays(*app).GetMinRays(), 0);
}

TEST_F(WoodlandEffects, FogObjectsKeepTheirColourInThickFog)
{
    LogCapture log;
    CVelmoraAppTestAccess::InitFogObjects(*app);
    // "bb_Sun02" and "Sky01" are missing here: skipped without a word.
    EXPECT_EQ(log.Messages(), "");
    CResourceManager* cache = CResourceManager::Instance();
    PlaceCamera(D3DXVECTOR3(2.5f, 200.0f, 20.0f), D3DXVECTOR3(2.5f, 200.01f, 0.0f));
    device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    cache->SetRenderState(D3DRS_FOGENABLE, TRUE);
    cache->SetRenderState(D3DRS_FOGCOLOR, D3DCOLOR_XRGB(0, 0, 255));
    cache->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
    const float density = 1.0f;
    DWORD densityBits;
    std::memcpy(&densityBits, &density, sizeof(densityBits));
    cache->SetRenderState(D3DRS_FOGDENSITY, densityBits);
    scene->Update();
    device.EndFrame();
    cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device.SaveFrame("SunRaysFogObjects.png");
    // Twenty units away in fog of density 1: the plain quad is all fog, the sun billboard its own red.
    const D3DXVECTOR3 sun = *scene->GetGeomObject("bb_Sun01")->GetPosition();
    const D3DXVECTOR3 plain = *scene->GetGeomObject("Plain01")->GetPosition();
    const LONG half = 128, step = LONG(128.0f * 2.5f / 20.0f);
    (void)sun;
    (void)plain;
    const RECT left = {half - step - 4, half - 4, half - step + 4, half + 4};
    const RECT right = {half + step - 4, half - 4, half + step + 4, half + 4};
    const Rgb a = device.Mean(left), b = device.Mean(right);
    // Which side each quad lands on depends on the view's handedness: one is red, the other fog blue.
    const bool sunLeft = a.r > 200;
    EXPECT_TRUE(device.RegionNear(sunLeft ? left : right, Rgb {255, 0, 0}, 12));
    EXPECT_TRUE(device.RegionNear(sunLeft ? right : left, Rgb {0, 0, 255}, 12));
    EXPECT_TRUE(b.r > 200 || sunLeft);
}

// The angle of an object's world X axis about world Z, in degrees.
float Heading(GeomObject* object)
{
    const D3DXMATRIX& m = object->GetWorldMatrix();
    return D3DXToDegree(std::atan2(m._12, m._11));
}

float Turned(float from, float to)
{
    float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
    return d;
}

TEST_F(WoodlandEffects, FountainWaterTurnsAtItsTunedSpeed)
{
    Value("RotationObjects.Fontan_flat_water01.speed") = 45.0f;
    Value("RotationObjects.Fontan_flat_water03.speed") = -30.0f;
    CVelmoraAppTestAccess::InitRotationObjects(*app);
    // "Fontan_flat_water02" and "04" are not in this scene.
    ASSERT_EQ(CVelmoraAppTestAccess::RotationObjects(*app).size(), 2u);
    GeomObject* first = scene->GetGeomObject("Fontan_flat_water01");
    GeomObject* third = scene->GetGeomObject("Fontan_flat_water03");
    EXPECT_EQ(CVelmoraAppTestAccess::RotationObjects(*app)[0].first, first);
    Clock(10.0f);
    scene->GetRoot()->UpdateHierarchy();
    const float a0 = Heading(first), c0 = Heading(third);
    Clock(11.0f);
    scene->GetRoot()->UpdateHierarchy();
    EXPECT_NEAR(Turned(a0, Heading(first)), 45.0f, 0.01f);
    EXPECT_NEAR(Turned(c0, Heading(third)), -30.0f, 0.01f);
    // The turn is about the object's own axis: it stays where it stands.
    EXPECT_NEAR(first->GetWorldMatrix()._41, 0.0f, 1e-4f);
    EXPECT_NEAR(first->GetWorldMatrix()._42, -200.0f, 1e-4f);

    // An edit of 0 stops the water.
    Value("RotationObjects.Fontan_flat_water01.speed") = 0.0f;
    float edited = 0.0f;
    app->OnValueChanged("RotationObjects.Fontan_flat_water01.speed", edited);
    EXPECT_TRUE(CVelmoraAppTestAccess::RotationObjects(*app)[0].second->IsStopped());
    Clock(12.0f);
    scene->GetRoot()->UpdateHierarchy();
    const float a2 = Heading(first);
    Clock(13.0f);
    scene->GetRoot()->UpdateHierarchy();
    EXPECT_NEAR(Turned(a2, Heading(first)), 0.0f, 0.01f);
}

TEST_F(WoodlandEffects, TheGlowFromTheShippedListsShinesRoundTheSun)
{
    // The shipped list names the sun billboard.
    const std::vector<GeomObject*> sources
            = CVelmoraAppTestAccess::GetListedGeomObjects(*app, "glow_objects.txt", scene.get());
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0]->GetName(), "bb_Sun01");

    // Not straight above the billboard, which would turn it edge-on.
    PlaceCamera(D3DXVECTOR3(0.5f, 200.0f, 20.0f), D3DXVECTOR3(0.5f, 200.01f, 0.0f));
    // Beside the red quad (at most 19 pixels from the middle however the billboard turns), above and below it.
    const RECT besideAbove = {112, 98, 144, 106};
    const RECT besideBelow = {112, 150, 144, 158};
    device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    scene->Update();
    device.EndFrame();
    const Rgb plainAbove = device.Mean(besideAbove), plainBelow = device.Mean(besideBelow);

    CScreensaverAppTestAccess::TuningControl(*app).LoadFromResource();
    CVelmoraAppTestAccess::InitGlow(*app);
    ASSERT_TRUE(CVelmoraAppTestAccess::Glow(*app).IsCreated());
    device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    scene->Update();
    CVelmoraAppTestAccess::Glow(*app).Render();
    device.EndFrame();
    device.SaveFrame("SunRaysGlow.png");
    const Rgb glowAbove = device.Mean(besideAbove), glowBelow = device.Mean(besideBelow);
    EXPECT_GT(glowAbove.r, plainAbove.r + 10);
    EXPECT_GT(glowBelow.r, plainBelow.r + 10);
    // The halo is the sun's colour: no green or blue creeps in.
    EXPECT_LT(glowAbove.g, 10);
    // The rectangle the pass worked on (which the benchmark's twin copies) lies round the sun in the middle.
    const float* drawn = CVelmoraAppTestAccess::Glow(*app).GetDrawnRectangle();
    EXPECT_LT(drawn[0], 0.5f);
    EXPECT_LT(drawn[1], 0.5f);
    EXPECT_GT(drawn[2], 0.5f);
    EXPECT_GT(drawn[3], 0.5f);
}

TEST_F(WoodlandEffects, AGlowSizeBelowOnePixelLeavesTheSceneWithoutGlow)
{
    Value("Glow.Width") = 0.0f;
    CVelmoraAppTestAccess::InitGlow(*app);
    EXPECT_FALSE(CVelmoraAppTestAccess::Glow(*app).IsCreated());
}

} // namespace
