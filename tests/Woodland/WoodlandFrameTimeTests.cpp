// The woodland on a slow machine: frames of half a second to several seconds, driven by the testing clock's fixed
// step. The splash fades out and is deleted once three seconds of scene time have passed, whatever the frame length,
// and the scene's moving parts (camera, bats, falling leaves, sun rays) follow the elapsed time at 0.04 s, 0.5 s and
// 2 s a frame: nothing stuck, nothing jumping, nothing NaN.
#include "App/VelmoraApp.h"
#include "ScreensaverAppTestAccess.h"
#include "VelmoraAppTestAccess.h"

#include "Boids/Boid.h"
#include "Boids/Boids.h"
#include "LeafFall/FallingLeaf.h"
#include "LogCapture.h"
#include "RealDevice.h"
#include "RequiredDevices.h"
#include "SourceFolder.h"
#include "WoodlandAppOnDevice.h"

#include "Graphics/RenderToTexture/RenderToTexture.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/Timer.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::LogCapture;
using TestSupport::RealDevice;
using TestSupport::Rgb;

bool IsFinitePoint(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return D3DXVec3Length(&d);
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class WoodlandFrameTime : public ::testing::Test {
protected:
    static const UINT kWidth = 320;
    static const UINT kHeight = 240;

    void SetUp() override
    {
        // Scene time comes from the testing clock: each frame is exactly as long as the test says.
        SetTimerTestingMode();
        GetGlobalTimer()->SetTime(0.0f);
        const ::testing::AssertionResult made = device.Create(kWidth, kHeight);
        if (!made) SKIP_OR_FAIL_WITHOUT_DEVICE() << made.message();
        // The units scene with the bat the flock clones, as the installation ships it beside the player.
        units.SetRoot((std::string(TestSupport::SourceFolder()) + "/Velmora 3D/Resources/Scene").c_str());
        Storage::GetMainStorage()->AddStorage(&units, false);
    }

    void TearDown() override
    {
        Storage::GetMainStorage()->RemoveStorage(&units);
        TestSupport::DeleteWoodlandApp(app);
        device.Release();
        GetGlobalTimer()->SetSpeed(0.04f);
    }

    // A fresh application loaded at the quality (2: no glow, the cheapest whole woodland), as the shell loads it.
    void Load(int quality)
    {
        TestSupport::DeleteWoodlandApp(app);
        GetGlobalTimer()->SetTime(0.0f);
        std::srand(31);
        app = TestSupport::MakeWoodlandApp(device, kWidth, kHeight);
        CScreensaverAppTestAccess::Settings(*app).Get("GraphicsQuality") = CSettingsValue(quality);
        ASSERT_EQ(S_OK, app->InitDeviceObjects());
        ASSERT_NE(CScreensaverAppTestAccess::MainScene(*app), nullptr);
    }

    // One frame of the shell's loop, the clock advanced by the step first.
    void ShellFrame(float step)
    {
        GetGlobalTimer()->SetSpeed(step);
        ASSERT_EQ(S_OK, CD3DApplicationTestAccess::Render3DEnvironment(*app));
    }

    RealDevice device;
    Storage::CDiskStorage units;
    std::unique_ptr<CVelmoraApp> app;
};

// A slow machine's last frame before three seconds used to leave the splash part faded and drawn for ever.
TEST_F(WoodlandFrameTime, TheSplashIsGoneOnTheFirstFramePastThreeSecondsWhateverTheFrameLength)
{
    const float steps[] = {0.5f, 1.0f, 4.0f};
    for (const float step : steps) {
        SCOPED_TRACE(::testing::Message() << step << " s frames");
        Load(2);
        ASSERT_NE(CD3DApplicationTestAccess::Splash(*app), nullptr) << "no splash target";
        ASSERT_TRUE(CD3DApplicationTestAccess::Splash(*app)->IsCreated());
        IDirect3DSurface9* splash = nullptr;
        ASSERT_EQ(S_OK, CD3DApplicationTestAccess::Splash(*app)->GetTexture()->GetSurfaceLevel(0, &splash));
        device.ReadBack(splash);
        splash->Release();
        const RECT centre = {kWidth / 2 - 40, kHeight / 2 - 30, kWidth / 2 + 40, kHeight / 2 + 30};
        const Rgb splashCentre = device.Mean(centre);

        const LogCapture log;
        // The first frame is short, as after loading; the fade has begun when the long frames start.
        ShellFrame(0.2f);
        EXPECT_LT(CD3DApplicationTestAccess::SplashFade(*app), 0.5f);
        float sceneTime = 0.2f;
        while (sceneTime < 3.0f) {
            EXPECT_NE(CD3DApplicationTestAccess::Splash(*app), nullptr) << "gone before three seconds, at " << sceneTime << " s";
            ShellFrame(step);
            sceneTime += step;
        }
        EXPECT_FLOAT_EQ(CD3DApplicationTestAccess::SplashFade(*app), 1.0f);
        EXPECT_EQ(CD3DApplicationTestAccess::Splash(*app), nullptr) << "still there at " << sceneTime << " s";
        ShellFrame(step);
        EXPECT_EQ(1u, CountOf(log.Text(), "Deleting splash screen\n")) << log.Text();

        // The frame shows the scene: the same view drawn without any splash, and not the loading screen.
        device.ReadBack();
        const Rgb shown = device.Mean(centre);
        char name[64];
        std::snprintf(name, sizeof(name), "WoodlandAfterSplash%.1fs.png", double(step));
        device.SaveFrame(name); // to look at
        GetGlobalTimer()->SetSpeed(0.0f);
        device.BeginFrame(CScreensaverAppTestAccess::ClearColor(*app));
        app->RenderScene();
        device.EndFrame();
        const Rgb scene = device.Mean(centre);
        EXPECT_TRUE(TestSupport::Near(shown, scene, 6)) << "the frame against the scene drawn alone";
        EXPECT_FALSE(TestSupport::Near(shown, splashCentre, 12)) << "the frame against the loading screen";
    }
}

// The woodland's per-frame updates without their drawing, in the order of the frame: what moves with time.
void UpdateWoodland(CVelmoraApp& app, float step)
{
    GetGlobalTimer()->SetSpeed(step);
    GetGlobalTimer()->Update();
    app.FrameMove();
    CVelmoraAppTestAccess::UpdateCamera(app);
    CScreensaverAppTestAccess::MainScene(app)->GetRoot()->UpdateHierarchy();
    CVelmoraAppTestAccess::UpdateBoids(app);
    CVelmoraAppTestAccess::UpdateLeafFall(app);
    CVelmoraAppTestAccess::SunRays(app).Update();
    CVelmoraAppTestAccess::SunRay(app).Update(
            static_cast<float>(CScreensaverAppTestAccess::LocalTimer(app).GetFrameTime()));
}

// What 40 s of scene time did, frame by frame.
struct WoodlandRun {
    bool allFinite = true;
    float cameraTravel = 0.0f;      // from where it stood after the first frame to where it stands at the end
    float cameraLastSeconds = 0.0f; // its path over the last ten seconds
    float longestBatFrame = 0.0f;   // the longest way a bat went in one frame, over the frame's length x its speed
    float batPath = 0.0f;           // the mean way of a bat, frame to frame
    float farthestOutside = 0.0f;   // how far a bat strayed out of the flock's area
    float leavesInTheAir = 0.0f;    // falling leaves of both falls, the mean over the second half
};

TEST_F(WoodlandFrameTime, TheWoodlandMovesByElapsedTimeWhateverTheFrameLength)
{
    const float kSceneSeconds = 40.0f; // a rest of 12 to 16 s and the first half of a 24 s glide
    const float steps[] = {0.04f, 0.5f, 2.0f};
    std::vector<WoodlandRun> runs;
    for (const float step : steps) {
        SCOPED_TRACE(::testing::Message() << step << " s frames");
        Load(3);
        Camera* camera = CVelmoraAppTestAccess::CameraSwitcher(*app).GetCamera();
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(CVelmoraAppTestAccess::Boids(*app), nullptr);
        ASSERT_GT(CVelmoraAppTestAccess::Boids(*app)->GetBoidCount(), 0);
        Boids& flock = *CVelmoraAppTestAccess::Boids(*app);
        const float batSpeed = flock.GetBoid(0)->GetSpeed();
        const D3DXVECTOR3 area = flock.GetAreaPosition(), extent = flock.GetAreaDimension() * 0.5f;

        // One leaf-fall preset at all three levels, so that the same scene time should keep about as many leaves
        // in the air whatever the random mix draws.
        for (const std::string prefix : {"LeafFall.", "LeafFallNear."}) {
            for (const char* level : {"Min.", "Med."})
                for (const char* value : {"NumLeafs", "MinInterval", "MaxInterval", "LeavesTime"})
                    *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr(prefix + level + value)
                            = *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr(prefix + "Max." + value);
        }
        CVelmoraAppTestAccess::ApplyLeafFallSettings(*app);
        CVelmoraAppTestAccess::LeafFall(*app).ChangeIntensity();
        CVelmoraAppTestAccess::LeafFallNear(*app).ChangeIntensity();

        WoodlandRun run;
        UpdateWoodland(*app, step);
        const D3DXVECTOR3 cameraStart = *camera->GetPosition();
        D3DXVECTOR3 cameraBefore = cameraStart;
        std::vector<D3DXVECTOR3> batsBefore;
        for (int i = 0; i < flock.GetBoidCount(); ++i) batsBefore.push_back(flock.GetBoid(i)->GetPosition());
        int leafFrames = 0;

        for (float t = step; t < kSceneSeconds - 1e-3f; t += step) {
            UpdateWoodland(*app, step);
            const D3DXVECTOR3 eye = *camera->GetPosition();
            run.allFinite = run.allFinite && IsFinitePoint(eye);
            if (t > kSceneSeconds - 10.0f) run.cameraLastSeconds += Distance(eye, cameraBefore);
            cameraBefore = eye;
            for (int i = 0; i < flock.GetBoidCount(); ++i) {
                const D3DXVECTOR3 p = flock.GetBoid(i)->GetPosition();
                run.allFinite = run.allFinite && IsFinitePoint(p);
                const float way = Distance(p, batsBefore[size_t(i)]);
                run.longestBatFrame = std::max(run.longestBatFrame, way / (batSpeed * step));
                run.batPath += way / float(flock.GetBoidCount());
                batsBefore[size_t(i)] = p;
                for (int axis = 0; axis < 3; ++axis)
                    run.farthestOutside
                            = std::max(run.farthestOutside, std::fabs(p[axis] - area[axis]) - extent[axis]);
            }
            for (LeafFall* fall : {&CVelmoraAppTestAccess::LeafFall(*app), &CVelmoraAppTestAccess::LeafFallNear(*app)})
                for (int i = 0; i < fall->GetLeafCount(); ++i)
                    run.allFinite = run.allFinite && IsFinitePoint(fall->GetLeaf(i)->GetPosition());
            if (t > kSceneSeconds / 2.0f) {
                run.leavesInTheAir += float(CVelmoraAppTestAccess::LeafFall(*app).GetActiveLeafCount()
                        + CVelmoraAppTestAccess::LeafFallNear(*app).GetActiveLeafCount());
                ++leafFrames;
            }
        }
        run.cameraTravel = Distance(*camera->GetPosition(), cameraStart);
        run.allFinite = run.allFinite && std::isfinite(CVelmoraAppTestAccess::SunRay(*app).GetAngle());
        run.leavesInTheAir /= float(std::max(leafFrames, 1));

        EXPECT_TRUE(run.allFinite);
        EXPECT_GT(run.cameraTravel, 1.0f) << "the camera left its first viewpoint";
        EXPECT_GT(run.cameraLastSeconds, 3.0f) << "the camera glides";
        EXPECT_LE(run.longestBatFrame, 1.001f) << "a bat flies no farther in a frame than its speed allows";
        EXPECT_GT(run.batPath, 0.3f * batSpeed * kSceneSeconds) << "the bats fly on";
        EXPECT_LT(run.farthestOutside, batSpeed) << "the bats turn back within a second of leaving their area";
        runs.push_back(run);
    }
    ASSERT_EQ(runs.size(), 3u);
    for (size_t i = 1; i < runs.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << steps[i] << " s frames against 0.04 s frames");
        // The same scene time keeps about as many leaves in the air, however few frames it took.
        EXPECT_GT(runs[i].leavesInTheAir, runs[0].leavesInTheAir * 0.75f);
        EXPECT_LT(runs[i].leavesInTheAir, runs[0].leavesInTheAir * 1.25f);
    }
}

} // namespace
