// The swaying leaves on our woodland: scene loading reads the shipped "Leaves.txt", turns every tree's crown into
// leaves with the shipped wave values, a group without values gets the defaults, and frames a moment apart differ
// where the crowns are (kept as artifacts to look at).
#include "App/VelmoraApp.h"
#include "ScreensaverAppTestAccess.h"
#include "VelmoraAppTestAccess.h"

#include "Leaves/LeafController.h"
#include "Leaves/LeavesValues.h"

#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/Timer.h"
#include "WoodlandAppOnDevice.h"

#include <LogCapture.h>
#include <PlayersValuesFile.h>
#include <RealDevice.h>
#include <SourceFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <memory>
#include <string>

using TestSupport::LogCapture;
using TestSupport::RealDevice;

namespace {

// The application on a test device with the player's values file, no audio, and the shipped groups file and leaf
// programs from the source tree where the player has them beside itself and among its resources.
class WoodlandLeaves : public TestSupport::WoodlandAppTest {
protected:
    static const UINT kWidth = 320;
    static const UINT kHeight = 240;

    WoodlandLeaves() : WoodlandAppTest(kWidth, kHeight) { }

    void BeforeTheApp() override
    {
        const std::string resources = std::string(TestSupport::SourceFolder()) + "/Velmora 3D/Resources";
        groups.SetRoot(resources.c_str());
        shaders.SetRoot((resources + "/Shaders").c_str());
        Storage::GetMainStorage()->AddStorage(&groups, false);
        Storage::GetMainStorage()->AddStorage(&shaders, false);
        storagesAdded = true;
    }

    void SetUp() override
    {
        WoodlandAppTest::SetUp();
        if (app) CScreensaverAppTestAccess::Settings(*app).Get("GraphicsQuality") = CSettingsValue(2);
    }

    void TearDown() override
    {
        WoodlandAppTest::TearDown();
        if (!storagesAdded) return;
        Storage::GetMainStorage()->RemoveStorage(&groups);
        Storage::GetMainStorage()->RemoveStorage(&shaders);
    }

    std::vector<D3DCOLOR> Frame(float seconds)
    {
        GetGlobalTimer()->SetTime(seconds);
        app->FrameMove();
        DrawFrame();
        std::vector<D3DCOLOR> pixels;
        for (UINT y = 0; y < kHeight; ++y)
            for (UINT x = 0; x < kWidth; ++x) pixels.push_back(device.Pixel(x, y));
        return pixels;
    }

    Storage::CDiskStorage groups;
    Storage::CDiskStorage shaders;
    bool storagesAdded = false;
};

int DifferentPixels(const std::vector<D3DCOLOR>& a, const std::vector<D3DCOLOR>& b)
{
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int d = 0;
        for (int shift : {0, 8, 16}) d += std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF));
        if (d > 24) ++count;
    }
    return count;
}

// Each name a group's values declare is in the player's values file (for the shipped group, "Leaves"), of the kind
// the leaves read it as. "Leaves.AlphaRef" is left out: the file has no value for a set-up the player never runs.
TEST(LeavesValues, EveryDeclaredNameIsInThePlayersValuesFile)
{
    EXPECT_TRUE(TestSupport::DeclaredInPlayersValues<LeavesGroupValues>());
}

} // namespace

TEST_F(WoodlandLeaves, EveryCrownSwaysWithTheShippedValues)
{
    LogCapture log;
    ASSERT_EQ(S_OK, app->InitDeviceObjects());
    ASSERT_NE(nullptr, CVelmoraAppTestAccess::LeafController(*app));
    EXPECT_FALSE(log.Contains("Error while adding leaves")) << log.Messages();
    EXPECT_FALSE(log.Contains("Failed to open strings file name \"Leaves.txt\""));
    ASSERT_EQ(1u, CVelmoraAppTestAccess::LeavesGroups(*app).size());
    EXPECT_EQ("Leaves", CVelmoraAppTestAccess::LeavesGroups(*app)[0].name);

    // One crown per tree, each taken out of the scene's own drawing.
    const size_t trees = CScreensaverAppTestAccess::MainScene(*app)->GetGeomObjectsMatching("(Pine|Birch)\\d+").size();
    ASSERT_GT(trees, 10u);
    EXPECT_EQ(trees, CVelmoraAppTestAccess::LeafController(*app)->GetLeavesCount());
    EXPECT_TRUE(CScreensaverAppTestAccess::MainScene(*app)->GetGeomObjectsMatching(".*_Leaves").empty());
    Leaves* crown = CVelmoraAppTestAccess::LeafController(*app)->FindLeaves("Birch01_Leaves");
    ASSERT_NE(nullptr, crown);
    EXPECT_EQ(D3DXVECTOR4(0.1f, 0.1f, 0.1f, 0.1f), crown->GetWaveDistortX());

    // The same moment of the scene twice, the crowns' wave clocks a second and a half on the second time, seen from
    // the backlit birches: only the crowns have moved.
    ASSERT_TRUE(TestSupport::LookFromViewpoint(*app, 7));
    const std::vector<D3DCOLOR> first = Frame(10.0f);
    device.SaveFrame("WoodlandLeaves01.png");
    ASSERT_NE(nullptr, crown->GetVertexShader()) << log.Messages();
    for (size_t i = 0; i < CVelmoraAppTestAccess::LeafController(*app)->GetLeavesCount(); ++i) {
        CLocalTimer& clock = CVelmoraAppTestAccess::LeafController(*app)->GetLeaves(i)->GetWaveClock();
        clock.SetTime(float(clock.GetTime() + 1.5));
    }
    const std::vector<D3DCOLOR> second = Frame(10.0f);
    device.SaveFrame("WoodlandLeaves02.png");
    EXPECT_GT(DifferentPixels(first, second), int(kWidth * kHeight / 100));
    EXPECT_FALSE(log.Contains("Error while initializing leafs")) << log.Messages();

    // The same moment again draws the same frame: the sway is the clocks', nothing else's.
    const std::vector<D3DCOLOR> again = Frame(10.0f);
    EXPECT_LT(DifferentPixels(second, again), int(kWidth * kHeight / 1000));

    // High over the clearing: crowns near and far, in the fog.
    ASSERT_TRUE(TestSupport::LookFromViewpoint(*app, 6));
    Frame(20.0f);
    device.SaveFrame("WoodlandLeaves03.png");
}

TEST_F(WoodlandLeaves, AGroupWithoutValuesGetsTheDefaultsAndEditsReachTheLeaves)
{
    ASSERT_EQ(S_OK, app->InitDeviceObjects());
    ASSERT_NE(nullptr, CVelmoraAppTestAccess::LeafController(*app));
    Leaves* crown = CVelmoraAppTestAccess::LeafController(*app)->FindLeaves("Pine01_Leaves");
    ASSERT_NE(nullptr, crown);
    // A second group over the same crowns, its values all unset: they are written with the defaults.
    CVelmoraAppTestAccess::LeavesGroups(*app).push_back(LeavesGroup {"Spare", {crown->GetObject()}});
    CVelmoraAppTestAccess::LinkLeavesSettings(*app);
    EXPECT_FLOAT_EQ(-0.119f, *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr("Leaves.Spare.WaveDirY.Y"));
    EXPECT_FLOAT_EQ(1.0f, *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr("Leaves.Spare.WaveDistort.Z"));
    EXPECT_EQ(D3DXVECTOR4(1, 1, 1, 1), crown->GetWaveDistortX());
    CVelmoraAppTestAccess::LeavesGroups(*app).pop_back();

    // An edit in the console runs the leaves' step again.
    float value = 0.3f;
    *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr("Leaves.Leaves.WaveDistort.X") = value;
    app->OnValueChanged("Leaves.Leaves.WaveDistort.X", value);
    EXPECT_EQ(D3DXVECTOR4(0.3f, 0.3f, 0.3f, 0.3f), crown->GetWaveDistortX());
}

// One crown takes a group's wave values through the controller that draws it: a controller without that crown
// changes nothing and writes no values.
TEST_F(WoodlandLeaves, OneCrownTakesAGroupsValuesThroughTheControllerThatDrawsIt)
{
    ASSERT_EQ(S_OK, app->InitDeviceObjects());
    LeafController* drawing = CVelmoraAppTestAccess::LeafController(*app);
    ASSERT_NE(nullptr, drawing);
    Leaves* crown = drawing->FindLeaves("Pine01_Leaves");
    ASSERT_NE(nullptr, crown);
    const D3DXVECTOR4 before = crown->GetWaveDistortX();
    ASSERT_NE(D3DXVECTOR4(1, 1, 1, 1), before);
    TuningControl& tuning = CScreensaverAppTestAccess::TuningControl(*app);

    LeafController other(CScreensaverAppTestAccess::MainScene(*app));
    CVelmoraAppTestAccess::SetupLeavesTuning(*app, &other, "Pine01_Leaves", "Spare");
    EXPECT_EQ(before, crown->GetWaveDistortX());
    EXPECT_FALSE(tuning.Exists("Leaves.Spare.WaveDistort.X"));

    CVelmoraAppTestAccess::SetupLeavesTuning(*app, drawing, "Pine01_Leaves", "Spare");
    EXPECT_FLOAT_EQ(1.0f, *tuning.GetValuePtr("Leaves.Spare.WaveDistort.X"));
    EXPECT_EQ(D3DXVECTOR4(1, 1, 1, 1), crown->GetWaveDistortX());
}

TEST_F(WoodlandLeaves, TheGlowsOccluderPassDrawsTheLeavesOnceTheyExist)
{
    ASSERT_EQ(S_OK, app->InitDeviceObjects());
    ASSERT_NE(nullptr, CVelmoraAppTestAccess::LeafController(*app));
    ASSERT_TRUE(TestSupport::LookFromViewpoint(*app, 1));
    // The glow was set up before the leaves; with a glow in use they join its occluder pass afterwards.
    CVelmoraAppTestAccess::GlowEnabled(*app) = true;
    ASSERT_EQ(S_OK, CVelmoraAppTestAccess::Glow(*app).Create(device.Device(), 128, 128, 4));
    CVelmoraAppTestAccess::RegisterLeavesWithGlow(*app);
    Leaves* crown = CVelmoraAppTestAccess::LeafController(*app)->FindLeaves("Birch01_Leaves");
    ASSERT_NE(nullptr, crown);
    ASSERT_EQ(FLT_MAX, crown->GetDistance()) << "not drawn yet";
    device.BeginFrame(0);
    CVelmoraAppTestAccess::Glow(*app).DrawObjects();
    device.EndFrame();
    EXPECT_LT(crown->GetDistance(), 0.0f) << "sorted and drawn by the occluder pass";
}

// The glow's list file makes every "Pine.*" and "Birch.*" object an occluder, the crowns among them; once the swaying
// crowns draw in the occluder pass, the still ones leave the list, so that no crown is drawn twice there.
TEST_F(WoodlandLeaves, TheSwayingCrownsReplaceTheStillOnesAmongTheGlowOccluders)
{
    ASSERT_EQ(S_OK, app->InitDeviceObjects());
    ASSERT_NE(nullptr, CVelmoraAppTestAccess::LeafController(*app));
    ASSERT_FALSE(CVelmoraAppTestAccess::Glow(*app).IsCreated()) << "no glow at this quality";
    // The set-up's order at a quality with glow: the glow and its occluders first, the leaves after.
    CVelmoraAppTestAccess::GlowEnabled(*app) = true;
    CVelmoraAppTestAccess::InitGlow(*app);
    ASSERT_TRUE(CVelmoraAppTestAccess::Glow(*app).IsCreated());
    const std::vector<GlowGeometry*>& occluders = CVelmoraAppTestAccess::Glow(*app).GetOccluders();
    auto listed = [&occluders](GeomObject* object) {
        return std::find(occluders.begin(), occluders.end(), object) != occluders.end();
    };
    // At load the glow comes first and its list file takes the crowns too, before the leaves take them out of the
    // scene: as it found them then.
    for (size_t i = 0; i < CVelmoraAppTestAccess::LeafController(*app)->GetLeavesCount(); ++i)
        CVelmoraAppTestAccess::Glow(*app).AddOccluder(
                CVelmoraAppTestAccess::LeafController(*app)->GetLeaves(i)->GetObject());
    Leaves* crown = CVelmoraAppTestAccess::LeafController(*app)->FindLeaves("Birch01_Leaves");
    ASSERT_NE(nullptr, crown);
    ASSERT_TRUE(listed(crown->GetObject()));

    CVelmoraAppTestAccess::RegisterLeavesWithGlow(*app);
    for (size_t i = 0; i < CVelmoraAppTestAccess::LeafController(*app)->GetLeavesCount(); ++i) {
        GeomObject* still = CVelmoraAppTestAccess::LeafController(*app)->GetLeaves(i)->GetObject();
        SCOPED_TRACE(still->GetName());
        EXPECT_FALSE(listed(still));
    }
    GeomObject* trunk = CScreensaverAppTestAccess::MainScene(*app)->GetGeomObject("Birch01");
    ASSERT_NE(nullptr, trunk);
    EXPECT_TRUE(listed(trunk)) << "the trunks still cut the halo";
}

// The leaves' fog is read from the "Fog" values on their first frame (an edit before it counts) and kept: an edit
// after it changes neither the fog the leaves draw with nor their programs.
TEST_F(WoodlandLeaves, TheLeavesFogIsReadOnTheFirstFrameAndKept)
{
    ASSERT_EQ(S_OK, app->InitDeviceObjects());
    ASSERT_NE(nullptr, CVelmoraAppTestAccess::LeafController(*app));
    ASSERT_TRUE(TestSupport::LookFromViewpoint(*app, 1));
    TuningControl& tuning = CScreensaverAppTestAccess::TuningControl(*app);
    auto edit = [&](const char* name, float value) {
        *tuning.GetValuePtr(name) = value;
        app->OnValueChanged(name, value);
    };
    const float shipped = *tuning.GetValuePtr("Fog.LeavesDensity");
    edit("Fog.LeavesDensity", 2.0f * shipped);
    Frame(1.0f);
    const FogParameters& fog = CVelmoraAppTestAccess::LeafController(*app)->GetFog();
    const int mode = int(*tuning.GetValuePtr("Fog.Mode"));
    ASSERT_TRUE(mode == D3DFOG_EXP || mode == D3DFOG_EXP2) << "the shipped fog is exponential";
    EXPECT_EQ(mode, int(fog.mode));
    EXPECT_FLOAT_EQ(2.0f * shipped, fog.density) << "an edit before the first frame counts";
    EXPECT_EQ(D3DCOLOR(0xFFFFFFFF), fog.color);
    Leaves* crown = CVelmoraAppTestAccess::LeafController(*app)->FindLeaves("Birch01_Leaves");
    ASSERT_NE(nullptr, crown);
    IDirect3DVertexShader9* program = CVelmoraAppTestAccess::LeafController(*app)->GetShader(mode, false);
    ASSERT_NE(nullptr, program);
    EXPECT_EQ(program, crown->GetVertexShader());

    // Console edits after the first frame: the leaves keep the fog and the programs they had.
    edit("Fog.Mode", float(D3DFOG_LINEAR));
    edit("Fog.LeavesDensity", 0.5f);
    edit("Fog.Color.g", 0.0f);
    Frame(1.1f);
    EXPECT_EQ(mode, int(fog.mode));
    EXPECT_FLOAT_EQ(2.0f * shipped, fog.density);
    EXPECT_EQ(D3DCOLOR(0xFFFFFFFF), fog.color);
    EXPECT_EQ(program, crown->GetVertexShader());
    EXPECT_EQ(nullptr, CVelmoraAppTestAccess::LeafController(*app)->GetShader(0, false)) << "no linear program made";
}
