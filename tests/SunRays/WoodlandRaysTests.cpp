// The woodland's light effects with our scene and the player's values on a real device: the shafts, billboards and
// fan found at the higher qualities, the shafts gone below quality 3, and frames that show the glow round the sun and
// the rays (kept as artifacts to look at).
#include "App/VelmoraApp.h"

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

class WoodlandRays : public ::testing::Test {
protected:
    static const UINT kWidth = 320;
    static const UINT kHeight = 240;

    void SetUp() override
    {
        // Simulated time: the rays fade in over seconds.
        SetTimerTestingMode();
        GetGlobalTimer()->SetTime(0.0f);
        const ::testing::AssertionResult made = device.Create(kWidth, kHeight);
        if (!made) SKIP_OR_FAIL_WITHOUT_DEVICE() << made.message();
        app = TestSupport::MakeWoodlandApp(device, kWidth, kHeight);
    }

    void TearDown() override
    {
        TestSupport::DeleteWoodlandApp(app);
        device.Release();
    }

    void Load(int quality)
    {
        app->m_Settings.Get("GraphicsQuality") = CSettingsValue(quality);
        ASSERT_EQ(S_OK, app->InitDeviceObjects());
        ASSERT_NE(app->m_pMainScene, nullptr);
    }

    void Frame(float seconds = 0.0f)
    {
        if (seconds > 0.0f) {
            // The testing clock's step is its frame time.
            GetGlobalTimer()->SetSpeed(seconds);
            GetGlobalTimer()->Update();
        }
        app->FrameMove();
        device.BeginFrame(app->m_dwClearColor);
        app->RenderScene();
        device.EndFrame();
    }

    // Where a world point lands on the frame, from the active camera.
    POINT OnScreen(const D3DXVECTOR3& p)
    {
        Camera* camera = app->m_pMainScene->GetActiveCamera();
        D3DXMATRIX viewProjection;
        D3DXMatrixMultiply(&viewProjection, &camera->GetViewMatrix(), &camera->GetProjectionMatrix());
        D3DXVECTOR3 s;
        D3DXVec3TransformCoord(&s, &p, &viewProjection);
        return POINT {LONG((s.x + 1.0f) * 0.5f * float(kWidth)), LONG((1.0f - s.y) * 0.5f * float(kHeight))};
    }

    RealDevice device;
    std::unique_ptr<CVelmoraApp> app;
};

TEST_F(WoodlandRays, FromQualityThreeTheShaftsJoinTheRays)
{
    Load(3);
    EXPECT_EQ(app->m_SunRays.GetStaticRayCount(), 15);
    EXPECT_GT(app->m_SunRays.GetFadingRayCount(), 0);
    // The shipped 26 to 27 rays at once are held to the billboards there are.
    EXPECT_EQ(app->m_SunRays.GetMaxRays(), app->m_SunRays.GetFadingRayCount());
    EXPECT_EQ(app->m_SunRay.GetPieceCount(), 8);
    EXPECT_EQ(app->m_RotationObjects.size(), 4u);
    for (const char* name : {"bb_Sun01", "bb_Sun02", "Sky01"})
        EXPECT_NE(app->m_pMainScene->GetGeomObject(name), nullptr);
}

TEST_F(WoodlandRays, BelowQualityThreeTheShaftsLeaveTheScene)
{
    Load(2);
    EXPECT_EQ(app->m_SunRays.GetStaticRayCount(), 0);
    EXPECT_EQ(app->m_pMainScene->GetGeomObject("Ray01"), nullptr);
    EXPECT_GT(app->m_SunRays.GetFadingRayCount(), 0);
    EXPECT_EQ(app->m_SunRay.GetPieceCount(), 8);
    ASSERT_TRUE(TestSupport::LookFromViewpoint(*app, 1));
    Frame();
}

TEST_F(WoodlandRays, TheGlowShinesRoundTheSun)
{
    Load(3);
    ASSERT_TRUE(app->m_Glow.IsCreated());
    // High over the clearing, the low sun clear of the trees.
    ASSERT_TRUE(TestSupport::LookFromViewpoint(*app, 1));
    Camera* main = app->m_pMainScene->GetActiveCamera();
    const D3DXVECTOR3 sunAt = *app->m_pMainScene->GetGeomObject("bb_Sun01")->GetPosition();
    main->SetPosition(0.0f, 0.0f, 30.0f);
    main->SetTargetPoint(sunAt.x, sunAt.y, sunAt.z);
    Frame();
    const POINT sun = OnScreen(*app->m_pMainScene->GetGeomObject("bb_Sun01")->GetPosition());
    ASSERT_GT(sun.x, 20);
    ASSERT_LT(sun.x, LONG(kWidth) - 20);
    const RECT around = {sun.x - 20, sun.y - 20, sun.x + 20, sun.y + 20};
    app->m_bGlowEnabled = false;
    Frame();
    const Rgb plain = device.Mean(around);
    device.SaveFrame("SunRaysWoodlandNoGlow.png");
    app->m_bGlowEnabled = true;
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
    for (int frame = 0; frame < 36; ++frame) Frame(0.25f);
    int active = 0;
    for (int i = 0; i < app->m_SunRays.GetFadingRayCount(); ++i)
        if (app->m_SunRays.GetFadingRay(i)->IsActive()) ++active;
    EXPECT_EQ(active, app->m_SunRays.GetFadingRayCount());
    for (int viewpoint : {1, 2, 3, 5, 6, 7}) {
        ASSERT_TRUE(TestSupport::LookFromViewpoint(*app, viewpoint));
        Frame(0.25f);
        char name[40];
        std::snprintf(name, sizeof(name), "SunRaysViewpoint%02i.png", viewpoint);
        device.SaveFrame(name);
    }
}

} // namespace
