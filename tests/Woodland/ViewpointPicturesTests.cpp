// The eight viewpoints at the size a person watches them, saved beside the test program as
// "ViewpointPicture01.png"...: a tool for looking at the woodland, not a check, so it is disabled and runs only when
// asked for (--gtest_also_run_disabled_tests --gtest_filter='*ViewpointPictures*'); a frame at this size takes
// seconds under the software rasterizer.
#include "ScreensaverAppTestAccess.h"
#include "VelmoraAppTestAccess.h"

#include "RealDevice.h"
#include "WoodlandAppOnDevice.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(ViewpointPictures, DISABLED_SavesEachViewpointAt1280x720)
{
    const UINT width = 1280, height = 720;
    TestSupport::RealDevice device;
    const ::testing::AssertionResult made = device.Create(width, height);
    if (!made) SKIP_OR_FAIL_WITHOUT_DEVICE() << made.message();
    std::unique_ptr<CVelmoraApp> app = TestSupport::MakeWoodlandApp(device, width, height);
    CScreensaverAppTestAccess::Settings(*app).Get("GraphicsQuality") = CSettingsValue(3);
    ASSERT_EQ(S_OK, app->InitDeviceObjects());
    for (int viewpoint = 1; viewpoint <= 8; ++viewpoint) {
        ASSERT_TRUE(TestSupport::LookFromViewpoint(*app, viewpoint));
        // A few frames, so the grass around the new place is planted and the splash has faded.
        for (int frame = 0; frame < 3; ++frame) {
            app->FrameMove();
            device.BeginFrame(CScreensaverAppTestAccess::ClearColor(*app));
            app->RenderScene();
            device.EndFrame();
        }
        char name[40];
        std::snprintf(name, sizeof(name), "ViewpointPicture%02i.png", viewpoint);
        device.SaveFrame(name);
    }
    TestSupport::DeleteWoodlandApp(app);
    device.Release();
}

} // namespace
