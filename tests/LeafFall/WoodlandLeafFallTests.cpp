// Both leaf falls of the scene application over our woodland on a real device: set up from the ten leaf shapes and the
// two dummies with clones of their own, run five seconds ahead, advanced by the application clock, re-read after a
// tuning edit, off at the lowest quality, and leaves drawn where they fall (frames kept as artifacts).
#include "App/VelmoraApp.h"
#include "ScreensaverAppTestAccess.h"
#include "VelmoraAppTestAccess.h"

#include "LogCapture.h"
#include "PlayersValuesFile.h"
#include "RealDevice.h"
#include "WoodlandAppOnDevice.h"

#include "LeafFall/LeafFall.h"
#include "LeafFall/LeafFallValues.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/RenderQueueObjectPart.h"
#include "Scene/Scene.h"
#include "Utils/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using TestSupport::LogCapture;
using TestSupport::RealDevice;

class WoodlandLeafFall : public TestSupport::WoodlandAppTest {
protected:
    static const UINT kWidth = 480;
    static const UINT kHeight = 360;

    WoodlandLeafFall() : WoodlandAppTest(kWidth, kHeight) { }

    void BeforeTheApp() override
    {
        std::srand(7);
        GetGlobalTimer()->SetTime(0.0f);
    }

    void SetUp() override
    {
        WoodlandAppTest::SetUp();
        // As the shell's create step does: console edits reach the application's handler.
        if (app) CScreensaverAppTestAccess::TuningControl(*app).SetChangeHandler(app.get());
    }

    // One frame at a given time of the global clock, the application clock's frame time being `dt`.
    void Frame(float time, float dt)
    {
        Tick(time, dt);
        DrawFrame();
    }

    // What a frame moves of both falls, without drawing it: with the glow on, each drawn frame takes seconds on the
    // software rasterizer.
    void Advance(float time, float dt)
    {
        Tick(time, dt);
        CVelmoraAppTestAccess::UpdateLeafFall(*app);
    }

    void Tick(float time, float dt)
    {
        GetGlobalTimer()->SetTime(time);
        GetGlobalTimer()->SetFrameTime(dt);
        app->FrameMove();
    }

    // The main camera, the switcher set aside, from the eye towards the point.
    void Look(const D3DXVECTOR3& eye, const D3DXVECTOR3& at)
    {
        Camera* main = CScreensaverAppTestAccess::MainScene(*app)->GetCamera("MainCamera01");
        ASSERT_NE(main, nullptr);
        CVelmoraAppTestAccess::CameraSwitcher(*app).SetCamera(nullptr);
        CScreensaverAppTestAccess::MainScene(*app)->SetActiveCamera(main);
        main->SetPosition(eye.x, eye.y, eye.z);
        main->SetTargetPoint(at.x, at.y, at.z);
    }

    static std::vector<FallingLeaf*> ActiveLeaves(const LeafFall& fall)
    {
        std::vector<FallingLeaf*> active;
        for (int i = 0; i < fall.GetLeafCount(); ++i)
            if (fall.GetLeaf(i)->IsActive()) active.push_back(fall.GetLeaf(i));
        return active;
    }

    std::vector<D3DCOLOR> Pixels() const
    {
        std::vector<D3DCOLOR> pixels;
        for (UINT y = 0; y < kHeight; ++y)
            for (UINT x = 0; x < kWidth; ++x) pixels.push_back(device.Pixel(x, y));
        return pixels;
    }

    float Value(const std::string& name) { return *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr(name); }

    void Edit(const std::string& name, float value)
    {
        *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr(name) = value;
        CScreensaverAppTestAccess::TuningControl(*app).SetValue(name, value);
    }
};

TEST_F(WoodlandLeafFall, BothFallsRunAheadWithClonesOfTheirOwnInTheScene)
{
    LogCapture log;
    Load(2);
    EXPECT_FALSE(log.Contains("Error at LeafFall")) << log.Messages();
    EXPECT_FALSE(log.Contains("already exists")) << log.Messages();
    Scene* scene = CScreensaverAppTestAccess::MainScene(*app);
    const std::vector<RenderQueueObjectPart*>& queue = scene->GetRenderQueue();
    std::set<std::string> names;
    for (LeafFall* fall : {&CVelmoraAppTestAccess::LeafFall(*app), &CVelmoraAppTestAccess::LeafFallNear(*app)}) {
        EXPECT_EQ(scene, fall->GetScene());
        EXPECT_EQ(10, fall->GetLeafInstanceCount());
        EXPECT_NE(nullptr, fall->GetLeafDummy());
        EXPECT_NEAR(5.0f, fall->GetElapsedTime(), 1e-4f) << "fifty steps of 0.1 s";
        for (int i = 0; i < fall->GetLeafCount(); ++i) {
            GeomObject* clone = fall->GetLeaf(i)->GetObject();
            names.insert(clone->GetName());
            ASSERT_EQ(clone, scene->GetGeomObject(clone->GetName()));
            ASSERT_GT(clone->GetPartCount(), 0u);
            // Every clone's parts are in the scene's render queue: the scene draws it while it is awake.
            EXPECT_NE(queue.end(), std::find(queue.begin(), queue.end(), clone->GetPart(0))) << clone->GetName();
        }
    }
    EXPECT_EQ(100, CVelmoraAppTestAccess::LeafFall(*app).GetLeafCount());
    EXPECT_EQ(20, CVelmoraAppTestAccess::LeafFallNear(*app).GetLeafCount());
    EXPECT_EQ(120u, names.size());

    // The far leaves take up to about six seconds to come down: after five, many are in the air, shown, above ground.
    const std::vector<FallingLeaf*> airborne = ActiveLeaves(CVelmoraAppTestAccess::LeafFall(*app));
    EXPECT_GE(airborne.size(), 5u);
    for (FallingLeaf* leaf : airborne) {
        EXPECT_TRUE(leaf->GetObject()->IsVisible());
        EXPECT_GE(leaf->GetPosition().z, 0.0f);
        EXPECT_LE(leaf->GetPosition().z, 18.0f + 20.0f);
    }
    for (int i = 0; i < CVelmoraAppTestAccess::LeafFall(*app).GetLeafCount(); ++i) {
        const FallingLeaf* leaf = CVelmoraAppTestAccess::LeafFall(*app).GetLeaf(i);
        EXPECT_EQ(leaf->IsActive(), leaf->GetObject()->IsVisible());
    }
    // The shipped values, as read.
    EXPECT_EQ(100u, CVelmoraAppTestAccess::LeafFall(*app).GetMaxPreset().nNumLeafs);
    EXPECT_EQ(3u, CVelmoraAppTestAccess::LeafFallNear(*app).GetMedPreset().nNumLeafs);
    EXPECT_FLOAT_EQ(34.0f, CVelmoraAppTestAccess::LeafFallNear(*app).GetMedPreset().fLeavesTime);
    EXPECT_FLOAT_EQ(1.0f, CVelmoraAppTestAccess::LeafFall(*app).GetScale());
    EXPECT_FLOAT_EQ(2.0f, CVelmoraAppTestAccess::LeafFallNear(*app).GetMaxSpeed());
    EXPECT_NEAR(-0.9285f, CVelmoraAppTestAccess::LeafFall(*app).GetBaseFallDirection().z, 1e-4f);
}

TEST_F(WoodlandLeafFall, EveryFrameAdvancesBothFallsByTheApplicationClock)
{
    Load(1);
    Frame(10.0f, 0.25f);
    EXPECT_NEAR(5.25f, CVelmoraAppTestAccess::LeafFall(*app).GetElapsedTime(), 1e-4f);
    EXPECT_NEAR(5.25f, CVelmoraAppTestAccess::LeafFallNear(*app).GetElapsedTime(), 1e-4f);
    CScreensaverAppTestAccess::LocalTimer(*app).SetSpeed(2.0f);
    Frame(10.25f, 0.25f);
    EXPECT_NEAR(5.75f, CVelmoraAppTestAccess::LeafFall(*app).GetElapsedTime(), 1e-4f);
}

TEST_F(WoodlandLeafFall, AtTheLowestQualityNoLeafFalls)
{
    LogCapture log;
    Load(0);
    EXPECT_EQ(0, CVelmoraAppTestAccess::LeafFall(*app).GetLeafCount());
    EXPECT_EQ(0, CVelmoraAppTestAccess::LeafFall(*app).GetLeafInstanceCount());
    EXPECT_EQ(nullptr, CVelmoraAppTestAccess::LeafFallNear(*app).GetScene());
    EXPECT_EQ(nullptr, CScreensaverAppTestAccess::MainScene(*app)->GetGeomObject("Falling010"));
    Edit("LeafFall.Max.NumLeafs", 30.0f);
    Frame(1.0f, 0.5f);
    EXPECT_EQ(0, CVelmoraAppTestAccess::LeafFall(*app).GetLeafCount());
    EXPECT_EQ(0.0f, CVelmoraAppTestAccess::LeafFall(*app).GetElapsedTime());
    EXPECT_FALSE(log.Contains("LeafFall::"));
}

TEST_F(WoodlandLeafFall, ATuningEditAppliesTheValuesAgain)
{
    Load(1);
    Edit("LeafFall.Max.NumLeafs", 120.0f);
    EXPECT_EQ(120, CVelmoraAppTestAccess::LeafFall(*app).GetLeafCount())
            << "raising the Max number adds clones at once";
    Edit("LeafFall.Max.NumLeafs", 50.0f);
    EXPECT_EQ(120, CVelmoraAppTestAccess::LeafFall(*app).GetLeafCount()) << "lowering it keeps them";
    EXPECT_EQ(50u, CVelmoraAppTestAccess::LeafFall(*app).GetMaxPreset().nNumLeafs);
    // The Min and Med numbers are checked against the new Max number.
    EXPECT_EQ(25u, CVelmoraAppTestAccess::LeafFall(*app).GetMinPreset().nNumLeafs);
    EXPECT_EQ(25u, CVelmoraAppTestAccess::LeafFall(*app).GetMedPreset().nNumLeafs) << "60 is above the Max number";
    Edit("LeafFall.Min.NumLeafs", 150.0f);
    EXPECT_EQ(0u, CVelmoraAppTestAccess::LeafFall(*app).GetMinPreset().nNumLeafs);
    Edit("LeafFall.Max.NumLeafs", -5.0f);
    EXPECT_EQ(0u, CVelmoraAppTestAccess::LeafFall(*app).GetMaxPreset().nNumLeafs);
    EXPECT_EQ(120, CVelmoraAppTestAccess::LeafFall(*app).GetLeafCount());
    Edit("LeafFall.BaseFallDirection.x", 0.0f);
    EXPECT_FLOAT_EQ(-1.0f, CVelmoraAppTestAccess::LeafFall(*app).GetBaseFallDirection().z);
    // The near fall's prefix also begins with "LeafFall".
    Edit("LeafFallNear.Scale", 2.0f);
    EXPECT_FLOAT_EQ(2.0f, CVelmoraAppTestAccess::LeafFallNear(*app).GetScale());
    Edit("LeafFallNear.MinSpeed", 12.5f);
    EXPECT_FLOAT_EQ(12.5f, CVelmoraAppTestAccess::LeafFallNear(*app).GetMinSpeed());
    EXPECT_EQ(20, CVelmoraAppTestAccess::LeafFallNear(*app).GetLeafCount());
    // The noise values reach every leaf of their own fall.
    Edit("LeafFallNear.Noise.Rotation.Strength.z", 0.5f);
    D3DXVECTOR3 strength;
    CVelmoraAppTestAccess::LeafFallNear(*app).GetLeaf(7)->GetRotation().GetStrength(&strength);
    EXPECT_FLOAT_EQ(0.5f, strength.z);
    CVelmoraAppTestAccess::LeafFall(*app).GetLeaf(7)->GetRotation().GetStrength(&strength);
    EXPECT_FLOAT_EQ(Value("LeafFall.Noise.Rotation.Strength.z"), strength.z);
}

// A fall takes the values under the key prefix it is given, whichever fall it is: a fall of its own, without shapes
// to clone, gets the near fall's numbers, with the prefix's dot or without it.
TEST_F(WoodlandLeafFall, AFallTakesTheValuesUnderTheKeyPrefixItIsGiven)
{
    Load(1);
    Edit("LeafFallNear.Scale", 2.5f);
    Edit("LeafFallNear.MinSpeed", 12.5f);
    for (const char* prefix : {"LeafFallNear.", "LeafFallNear"}) {
        SCOPED_TRACE(prefix);
        ::LeafFall fall;
        CVelmoraAppTestAccess::ApplyLeafFallValues(*app, fall, prefix);
        EXPECT_FLOAT_EQ(2.5f, fall.GetScale());
        EXPECT_FLOAT_EQ(12.5f, fall.GetMinSpeed());
        EXPECT_EQ(uint32_t(Value("LeafFallNear.Max.NumLeafs")), fall.GetMaxPreset().nNumLeafs);
        EXPECT_FLOAT_EQ(Value("LeafFallNear.Med.LeavesTime"), fall.GetMedPreset().fLeavesTime);
        EXPECT_EQ(0, fall.GetLeafCount());
    }
    EXPECT_FLOAT_EQ(Value("LeafFall.Scale"), CVelmoraAppTestAccess::LeafFall(*app).GetScale())
            << "the far fall keeps its own";
}

// The ten shapes where they wait under the clearing, the ground taken away: ten warm autumn colours, not one alike.
TEST_F(WoodlandLeafFall, TheTenLeafShapesWearAutumnColours)
{
    Load(2);
    // The grass set-up takes the grass surface out of the drawing unless it is to be shown.
    for (const char* ground : {"Ground01", "Grass_Surface01", "Pond01"})
        if (GeomObject* object = CScreensaverAppTestAccess::MainScene(*app)->GetGeomObject(ground))
            object->SetVisible(false, false);
    CVelmoraAppTestAccess::SetBackgroundColor(*app, 0.2f, 0.3f, 0.5f);
    Look(D3DXVECTOR3(0.0f, -5.0f, -10.0f), D3DXVECTOR3(0.0f, 0.0f, -20.0f));
    Frame(5.0f, 0.0f);
    device.SaveFrame("FallingLeafShapes.png");
    // Along the row's middle line each leaf shows as a run of warm pixels (more red than blue).
    Camera* camera = CScreensaverAppTestAccess::MainScene(*app)->GetActiveCamera();
    std::vector<TestSupport::Rgb> colours;
    for (int i = 1; i <= 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "Falling%02i", i);
        SCOPED_TRACE(name);
        GeomObject* shape = CScreensaverAppTestAccess::MainScene(*app)->GetGeomObject(name);
        ASSERT_NE(nullptr, shape);
        D3DXVECTOR3 screen;
        D3DXMATRIX viewProjection = camera->GetViewMatrix() * camera->GetProjectionMatrix();
        D3DXVec3TransformCoord(&screen, shape->GetPosition(), &viewProjection);
        const LONG x = LONG((screen.x + 1.0f) * 0.5f * kWidth), y = LONG((1.0f - screen.y) * 0.5f * kHeight);
        ASSERT_TRUE(x > 2 && x < LONG(kWidth) - 2 && y > 2 && y < LONG(kHeight) - 2);
        const TestSupport::Rgb colour = device.Mean({x - 2, y - 2, x + 3, y + 3});
        EXPECT_GT(colour.r, colour.b + 30) << "warm: " << colour.r << "," << colour.g << "," << colour.b;
        colours.push_back(colour);
    }
    // Gold and lemon differ only in blue, which the yellow leaf picture hardly has: on screen they lie three levels
    // apart, so two leaves count as alike only within two.
    for (size_t a = 0; a < colours.size(); ++a)
        for (size_t b = a + 1; b < colours.size(); ++b)
            EXPECT_FALSE(TestSupport::Near(colours[a], colours[b], 2))
                    << "leaves " << a + 1 << " and " << b + 1 << ": " << colours[a].r << "," << colours[a].g << ","
                    << colours[a].b << " and " << colours[b].r << "," << colours[b].g << "," << colours[b].b;
}

// A falling leaf seen from close by: the frame with it differs from the frame with it hidden where it hangs. Then
// the falls from two viewpoints, kept to look at.
TEST_F(WoodlandLeafFall, LeavesAreDrawnWhereTheyFall)
{
    Load(3);
    Frame(5.0f, 0.0f);
    std::vector<FallingLeaf*> airborne = ActiveLeaves(CVelmoraAppTestAccess::LeafFall(*app));
    ASSERT_FALSE(airborne.empty());
    // The highest leaf: nothing but sky behind it, well clear of the ground.
    FallingLeaf* leaf = *std::max_element(airborne.begin(), airborne.end(),
            [](FallingLeaf* a, FallingLeaf* b) { return a->GetPosition().z < b->GetPosition().z; });
    GeomObject* clone = leaf->GetObject();
    const D3DXVECTOR3 at = *clone->GetPosition();
    Look(at + D3DXVECTOR3(1.2f, 0.9f, -0.5f), at);
    Frame(5.0f, 0.0f);
    ASSERT_FLOAT_EQ(at.z, clone->GetPosition()->z) << "the same frame time keeps the leaf in place";
    device.SaveFrame("LeafFallCloseUp.png");
    const std::vector<D3DCOLOR> with = Pixels();
    for (FallingLeaf* other : airborne) other->GetObject()->SetVisible(false, false);
    clone->SetVisible(false, false);
    Frame(5.0f, 0.0f);
    const std::vector<D3DCOLOR> without = Pixels();
    ASSERT_EQ(with.size(), without.size());
    int changed = 0, changedAtCentre = 0;
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + x;
            if (TestSupport::Near(with[i], TestSupport::ToRgb(without[i]), 20)) continue;
            ++changed;
            if (x > kWidth / 3 && x < kWidth * 2 / 3 && y > kHeight / 3 && y < kHeight * 2 / 3) ++changedAtCentre;
        }
    EXPECT_GT(changedAtCentre, 400) << "the leaf fills a good part of the middle of the frame";
    EXPECT_GT(changedAtCentre * 2, changed) << "most of the change is the leaf in the middle";
    for (FallingLeaf* other : airborne) other->SetActive(true);

    // A few seconds of falling from two viewpoints, a frame every 40 ms, the last one drawn.
    for (int viewpoint : {1, 6}) {
        ASSERT_TRUE(TestSupport::LookFromViewpoint(*app, viewpoint));
        float t = 5.0f;
        for (int frame = 1; frame < 50; ++frame, t += 0.04f) Advance(t, 0.04f);
        Frame(t, 0.04f);
        char name[48];
        std::snprintf(name, sizeof(name), "LeafFallViewpoint%02i.png", viewpoint);
        device.SaveFrame(name);
    }
    EXPECT_GT(CVelmoraAppTestAccess::LeafFall(*app).GetActiveLeafCount(), 0);

    // The far fall tuned dense and slow over the clearing, from the first viewpoint: many leaves in the frame.
    for (const char* level : {"Max.", "Min.", "Med."}) {
        Edit(std::string("LeafFall.") + level + "NumLeafs", 100.0f);
        Edit(std::string("LeafFall.") + level + "MinInterval", 0.05f);
        Edit(std::string("LeafFall.") + level + "MaxInterval", 0.1f);
    }
    Edit("LeafFall.AreaSize.x", 24.0f);
    Edit("LeafFall.AreaSize.y", 24.0f);
    Edit("LeafFall.AreaSize.z", 36.0f);
    Edit("LeafFall.MinSpeed", 1.0f);
    Edit("LeafFall.MaxSpeed", 1.5f);
    CVelmoraAppTestAccess::LeafFall(*app).ChangeIntensity();
    for (int step = 0; step < 200; ++step) CVelmoraAppTestAccess::LeafFall(*app).Update(0.1f);
    EXPECT_GT(CVelmoraAppTestAccess::LeafFall(*app).GetActiveLeafCount(), 60);
    ASSERT_TRUE(TestSupport::LookFromViewpoint(*app, 1));
    Frame(25.0f, 0.04f);
    device.SaveFrame("LeafFallDense01.png");
}

// Each name the leaf falls declare is in the player's values file, of the kind the falls read it as.
TEST(LeafFallValues, EveryDeclaredNameIsInThePlayersValuesFile)
{
    EXPECT_TRUE((TestSupport::DeclaredInPlayersValues<LeafFallValues, LeafFallNoiseValues>()));
}

} // namespace
