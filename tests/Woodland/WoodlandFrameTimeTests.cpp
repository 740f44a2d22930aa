// The woodland on a slow machine: frames of half a second to several seconds, driven by the testing clock's fixed
// step. The splash fades out and is deleted once three seconds of scene time have passed, whatever the frame length.
#include "VelmoraApp.h"

#include "LogCapture.h"
#include "RealDevice.h"
#include "WoodlandAppOnDevice.h"

#include "Graphics/RenderToTexture/RenderToTexture.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/Timer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using TestSupport::LogCapture;
using TestSupport::RealDevice;
using TestSupport::Rgb;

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
        if (!made) GTEST_SKIP() << made.message();
    }

    void TearDown() override
    {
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
        app->m_Settings.Get("GraphicsQuality") = CSettingsValue(quality);
        ASSERT_EQ(S_OK, app->InitDeviceObjects());
        ASSERT_NE(app->m_pMainScene, nullptr);
    }

    // One frame of the shell's loop, the clock advanced by the step first.
    void ShellFrame(float step)
    {
        GetGlobalTimer()->SetSpeed(step);
        ASSERT_EQ(S_OK, app->Render3DEnvironment());
    }

    RealDevice device;
    std::unique_ptr<CVelmoraApp> app;
};

// A slow machine's last frame before three seconds used to leave the splash part faded and drawn for ever.
TEST_F(WoodlandFrameTime, TheSplashIsGoneOnTheFirstFramePastThreeSecondsWhateverTheFrameLength)
{
    const float steps[] = {0.5f, 1.0f, 4.0f};
    for (const float step : steps) {
        SCOPED_TRACE(::testing::Message() << step << " s frames");
        Load(2);
        ASSERT_NE(app->m_pSplash, nullptr) << "no splash target";
        ASSERT_TRUE(app->m_pSplash->IsCreated());
        IDirect3DSurface9* splash = nullptr;
        ASSERT_EQ(S_OK, app->m_pSplash->GetTexture()->GetSurfaceLevel(0, &splash));
        device.ReadBack(splash);
        splash->Release();
        const RECT centre = {kWidth / 2 - 40, kHeight / 2 - 30, kWidth / 2 + 40, kHeight / 2 + 30};
        const Rgb splashCentre = device.Mean(centre);

        const LogCapture log;
        // The first frame is short, as after loading; the fade has begun when the long frames start.
        ShellFrame(0.2f);
        EXPECT_LT(app->m_fSplashFade, 0.5f);
        float sceneTime = 0.2f;
        while (sceneTime < 3.0f) {
            EXPECT_NE(app->m_pSplash, nullptr) << "gone before three seconds, at " << sceneTime << " s";
            ShellFrame(step);
            sceneTime += step;
        }
        EXPECT_FLOAT_EQ(app->m_fSplashFade, 1.0f);
        EXPECT_EQ(app->m_pSplash, nullptr) << "still there at " << sceneTime << " s";
        ShellFrame(step);
        EXPECT_EQ(1u, CountOf(log.Text(), "Deleting splash screen\n")) << log.Text();

        // The frame shows the scene: the same view drawn without any splash, and not the loading screen.
        device.ReadBack();
        const Rgb shown = device.Mean(centre);
        char name[64];
        std::snprintf(name, sizeof(name), "WoodlandAfterSplash%.1fs.png", double(step));
        device.SaveFrame(name); // to look at
        GetGlobalTimer()->SetSpeed(0.0f);
        device.BeginFrame(app->m_dwClearColor);
        app->RenderScene();
        device.EndFrame();
        const Rgb scene = device.Mean(centre);
        EXPECT_TRUE(TestSupport::Near(shown, scene, 6)) << "the frame against the scene drawn alone";
        EXPECT_FALSE(TestSupport::Near(shown, splashCentre, 12)) << "the frame against the loading screen";
    }
}

} // namespace
