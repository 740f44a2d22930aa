// The woodland from its eight viewpoints at 1280x720 on the testing clock, saved as ViewpointShotNN.png beside the
// test program: the pictures that tools/frame-compare/compare-frames holds side by side before and after a change to
// what reaches the device. A capture to run by hand (about a minute), not a check of its own:
//   scripts/wine-run build/tests/WoodlandTests.exe --gtest_also_run_disabled_tests --gtest_filter='*ViewpointShots*'
#include "App/VelmoraApp.h"
#include "D3DApplicationTestAccess.h"
#include "ScreensaverAppTestAccess.h"

#include "RealDevice.h"
#include "RequiredDevices.h"
#include "SourceFolder.h"
#include "WoodlandAppOnDevice.h"

#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/Timer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(WoodlandViewpointShots, DISABLED_TheEightViewpointsAt1280x720)
{
    const UINT kWidth = 1280, kHeight = 720;
    // Every run replays the same frames: the testing clock's fixed steps and one seed.
    SetTimerTestingMode();
    GetGlobalTimer()->SetTime(0.0f);
    TestSupport::RealDevice device;
    const ::testing::AssertionResult made = device.Create(kWidth, kHeight);
    if (!made) SKIP_OR_FAIL_WITHOUT_DEVICE() << made.message();
    // The units scene with the bats, as the installation ships it beside the player.
    Storage::CDiskStorage units;
    units.SetRoot((std::string(TestSupport::SourceFolder()) + "/Velmora 3D/Resources/Scene").c_str());
    Storage::GetMainStorage()->AddStorage(&units, false);
    std::srand(31);
    auto app = TestSupport::MakeWoodlandApp(device, kWidth, kHeight);
    CScreensaverAppTestAccess::Settings(*app).Get("GraphicsQuality") = CSettingsValue(3);
    ASSERT_EQ(S_OK, app->InitDeviceObjects());

    auto frame = [&](float step) {
        GetGlobalTimer()->SetSpeed(step);
        ASSERT_EQ(S_OK, CD3DApplicationTestAccess::Render3DEnvironment(*app));
    };
    // Past the splash's three seconds, then a few ordinary frames at each viewpoint (the rays fade in over frames).
    for (int i = 0; i < 4; ++i) frame(1.0f);
    for (int viewpoint = 1; viewpoint <= 8; ++viewpoint) {
        SCOPED_TRACE(::testing::Message() << "viewpoint " << viewpoint);
        ASSERT_TRUE(TestSupport::LookFromViewpoint(*app, viewpoint));
        for (int i = 0; i < 3; ++i) frame(0.04f);
        device.ReadBack();
        char name[32];
        std::snprintf(name, sizeof(name), "ViewpointShot%02i.png", viewpoint);
        device.SaveFrame(name);
    }

    Storage::GetMainStorage()->RemoveStorage(&units);
    TestSupport::DeleteWoodlandApp(app);
    device.Release();
    GetGlobalTimer()->SetSpeed(0.04f);
}

} // namespace
