// The woodland's light effects with our scene and the player's values on a real device: the shafts, billboards and
// fan found at the higher qualities, the shafts gone below quality 3, and frames that show the glow round the sun and
// the rays (kept as artifacts to look at).
#include "App/VelmoraApp.h"
#include "ScreensaverAppTestAccess.h"
#include "VelmoraAppTestAccess.h"

#include "RealDevice.h"
#include "WoodlandAppOnDevice.h"

#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/Timer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using TestSupport::RealDevice;
using TestSupport::Rgb;

class WoodlandRays : public TestSupport::WoodlandAppTest {
protected:
    static const UINT kWidth = 320;
    static const UINT kHeight = 240;

    WoodlandRays() : WoodlandAppTest(kWidth, kHeight) { }

    void BeforeTheApp() override
    {
        // Simulated time: the rays fade in over seconds.
        SetTimerTestingMode();
        GetGlobalTimer()->SetTime(0.0f);
    }

    void Frame(float seconds = 0.0f)
    {
        Tick(seconds);
        DrawFrame();
    }

    // What a frame moves and fades of the rays, drawing only them: they fade as they are drawn, and with the glow on
    // a whole frame takes seconds on the software rasterizer.
    void AdvanceRays(float seconds)
    {
        Tick(seconds);
        device.BeginFrame(CScreensaverAppTestAccess::ClearColor(*app));
        CVelmoraAppTestAccess::RenderRays(*app);
        device.EndFrame();
    }

    void Tick(float seconds)
    {
        if (seconds > 0.0f) {
            // The testing clock's step is its frame time.
            GetGlobalTimer()->SetSpeed(seconds);
            GetGlobalTimer()->Update();
        }
        app->FrameMove();
    }

    // Where a world point lands on the frame, from the active camera.
    POINT OnScreen(const D3DXVECTOR3& p)
    {
        Camera* camera = CScreensaverAppTestAccess::MainScene(*app)->GetActiveCamera();
        D3DXMATRIX viewProjection;
        D3DXMatrixMultiply(&viewProjection, &camera->GetViewMatrix(), &camera->GetProjectionMatrix());
        D3DXVECTOR3 s;
        D3DXVec3TransformCoord(&s, &p, &viewProjection);
        return POINT {LONG((s.x + 1.0f) * 0.5f * float(kWidth)), LONG((1.0f - s.y) * 0.5f * float(kHeight))};
    }
};

TEST_F(WoodlandRays, FromQualityThreeTheShaftsJoinTheRays)
{
    Load(3);
    EXPECT_EQ(CVelmoraAppTestAccess::SunRays(*app).GetStaticRayCount(), 15);
    EXPECT_GT(CVelmoraAppTestAccess::SunRays(*app).GetFadingRayCount(), 0);
    // The shipped 26 to 27 rays at once are held to the billboards there are.
    EXPECT_EQ(CVelmoraAppTestAccess::SunRays(*app).GetMaxRays(),
            CVelmoraAppTestAccess::SunRays(*app).GetFadingRayCount());
    EXPECT_EQ(CVelmoraAppTestAccess::SunRay(*app).GetPieceCount(), 8);
    EXPECT_EQ(CVelmoraAppTestAccess::RotationObjects(*app).size(), 4u);
    for (const char* name : {"bb_Sun01", "bb_Sun02", "Sky01"})
        EXPECT_NE(CScreensaverAppTestAccess::MainScene(*app)->GetGeomObject(name), nullptr);
}

TEST_F(WoodlandRays, BelowQualityThreeTheShaftsLeaveTheScene)
{
    Load(2);
    EXPECT_EQ(CVelmoraAppTestAccess::SunRays(*app).GetStaticRayCount(), 0);
    EXPECT_EQ(CScreensaverAppTestAccess::MainScene(*app)->GetGeomObject("Ray01"), nullptr);
    EXPECT_GT(CVelmoraAppTestAccess::SunRays(*app).GetFadingRayCount(), 0);
    EXPECT_EQ(CVelmoraAppTestAccess::SunRay(*app).GetPieceCount(), 8);
    ASSERT_TRUE(TestSupport::LookFromViewpoint(*app, 1));
    Frame();
}

TEST_F(WoodlandRays, TheGlowShinesRoundTheSun)
{
    Load(3);
    ASSERT_TRUE(CVelmoraAppTestAccess::Glow(*app).IsCreated());
    // High over the clearing, the low sun clear of the trees.
    ASSERT_TRUE(TestSupport::LookFromViewpoint(*app, 1));
    Camera* main = CScreensaverAppTestAccess::MainScene(*app)->GetActiveCamera();
    const D3DXVECTOR3 sunAt = *CScreensaverAppTestAccess::MainScene(*app)->GetGeomObject("bb_Sun01")->GetPosition();
    main->SetPosition(0.0f, 0.0f, 30.0f);
    main->SetTargetPoint(sunAt.x, sunAt.y, sunAt.z);
    Frame();
    const POINT sun = OnScreen(*CScreensaverAppTestAccess::MainScene(*app)->GetGeomObject("bb_Sun01")->GetPosition());
    ASSERT_GT(sun.x, 20);
    ASSERT_LT(sun.x, LONG(kWidth) - 20);
    const RECT around = {sun.x - 20, sun.y - 20, sun.x + 20, sun.y + 20};
    CVelmoraAppTestAccess::GlowEnabled(*app) = false;
    Frame();
    const Rgb plain = device.Mean(around);
    device.SaveFrame("SunRaysWoodlandNoGlow.png");
    CVelmoraAppTestAccess::GlowEnabled(*app) = true;
    Frame();
    const Rgb glowing = device.Mean(around);
    device.SaveFrame("SunRaysWoodlandGlow.png");
    EXPECT_GT(glowing.r + glowing.g + glowing.b, plain.r + plain.g + plain.b + 15);
}

// Frames to look at: the shafts and billboards faded in, the fan round the sun, the glow, the fountain.
TEST_F(WoodlandRays, FramesWithTheRays)
{
    Load(3);
    ASSERT_TRUE(TestSupport::LookFromViewpoint(*app, 1));
    for (int frame = 0; frame < 35; ++frame) AdvanceRays(0.25f);
    Frame(0.25f);
    int active = 0;
    for (int i = 0; i < CVelmoraAppTestAccess::SunRays(*app).GetFadingRayCount(); ++i)
        if (CVelmoraAppTestAccess::SunRays(*app).GetFadingRay(i)->IsActive()) ++active;
    EXPECT_EQ(active, CVelmoraAppTestAccess::SunRays(*app).GetFadingRayCount());
    for (int viewpoint : {1, 2, 3, 5, 6, 7}) {
        ASSERT_TRUE(TestSupport::LookFromViewpoint(*app, viewpoint));
        Frame(0.25f);
        char name[40];
        std::snprintf(name, sizeof(name), "SunRaysViewpoint%02i.png", viewpoint);
        device.SaveFrame(name);
    }
}

} // namespace
