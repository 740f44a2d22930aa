// Monitor aspect codes, the letterboxed viewport and when emulation is on.
#include "D3DApplication/ScreensaverAppInclude/WidescreenMath.h"

#include <gtest/gtest.h>

// Codes 0 to 5 each choose an aspect, and a missing setting counts as code 0. A code outside that
// range, such as 9 or -1, keeps the current aspect.
TEST(MonitorAspect, FollowsTheSettingCode)
{
    const float desktop = 1920.0f / 1200.0f;
    // Differs from the aspect of every code, so a result of 1.5 can only be the current value
    // handed back.
    const float current = 1.5f;
    EXPECT_FLOAT_EQ(1.25f, MonitorAspectForCode(false, 0, desktop, current)) << "missing or not an int";
    EXPECT_FLOAT_EQ(1.25f, MonitorAspectForCode(true, 0, desktop, current));
    EXPECT_FLOAT_EQ(4.0f / 3.0f, MonitorAspectForCode(true, 1, desktop, current));
    EXPECT_FLOAT_EQ(16.0f / 9.0f, MonitorAspectForCode(true, 2, desktop, current));
    EXPECT_FLOAT_EQ(1.6f, MonitorAspectForCode(true, 3, desktop, current));
    EXPECT_FLOAT_EQ(desktop, MonitorAspectForCode(true, 4, desktop, current));
    EXPECT_FLOAT_EQ(7.0f / 3.0f, MonitorAspectForCode(true, 5, desktop, current));
    EXPECT_FLOAT_EQ(current, MonitorAspectForCode(true, 9, desktop, current));
    EXPECT_FLOAT_EQ(current, MonitorAspectForCode(true, -1, desktop, current));
}

// The visible share of the screen is the ratio of the two aspects. On the 16:9 screen the width
// becomes 1920 x 1.6 / 1.778 = 1728, and half of the remaining 192 gives x = 96. On the 5:4 screen
// the height becomes 1024 x 1.25 / 1.6 = 800, leaving bars of 112. Fractions are dropped: 1280 x
// 1024 on a 4:3 monitor gives 853.3, so 853 lines, and an offset of 85.5, so 85.
TEST(WideViewport, LetterboxesThePictureForTheEmulatedAspect)
{
    const struct {
        DWORD width, height;
        float monitorAspect;
        DWORD x, y, w, h;
        float emulated;
        bool ultraWide;
    } cases[] = {
            // 16:9 screen: 1.6 is narrower, so the sides are cut.
            {1920, 1080, 16.0f / 9.0f, 96, 0, 1728, 1080, 1.6f, false},
            // 5:4 screen with square pixels: bars above and below.
            {1280, 1024, 1.25f, 0, 112, 1280, 800, 1.6f, false},
            // 4:3 screen.
            {1024, 768, 4.0f / 3.0f, 0, 64, 1024, 640, 1.6f, false},
            // 1280 x 1024 on a 4:3 monitor: the pixels are not square.
            {1280, 1024, 4.0f / 3.0f, 0, 85, 1280, 853, 1.6f, false},
            // Three monitors side by side: wider than 3:1.
            {5760, 1080, 5760.0f / 1080.0f, 1260, 0, 3240, 1080, 3.0f, true},
            // A monitor aspect that contradicts the mode never makes the picture taller than the screen.
            {1024, 768, 16.0f / 9.0f, 0, 0, 1024, 768, 1.6f, false},
    };
    for (const auto& c : cases) {
        D3DVIEWPORT9 full = {0, 0, c.width, c.height, 0.0f, 1.0f};
        // The aspect asked for is 1.6 in each row, but the one returned may differ: the
        // three-monitor row gets 3.0, and 3.0 x 1080 = 3240 pixels of width.
        const WideViewportResult result = ComputeWideViewport(full, c.monitorAspect, 1.6f);
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(c.x, result.viewport.X) << name;
        EXPECT_EQ(c.y, result.viewport.Y) << name;
        EXPECT_EQ(c.w, result.viewport.Width) << name;
        EXPECT_EQ(c.h, result.viewport.Height) << name;
        EXPECT_FLOAT_EQ(c.emulated, result.widescreenAspect) << name;
        EXPECT_EQ(c.ultraWide, result.ultraWide) << name;
        // The depth range has to come through from the full viewport; only the rectangle may
        // change.
        EXPECT_FLOAT_EQ(1.0f, result.viewport.MaxZ) << name;
    }
}

// A wallpaper run or a setting of 0 turns emulation off whatever the monitor. Otherwise the code
// decides: 0, 1 or none is on even at a current aspect of 1.78, while 2, 3 and 5 are off even at
// 1.25. Only code 4 looks at the current aspect, where 1.589 is still narrow enough and 1.6 is
// not.
TEST(WidescreenEmulation, IsOnOnlyForNarrowMonitorsInAScreensaverRun)
{
    const struct {
        bool wallpaper;
        int setting;
        bool hasCode;
        int code;
        float curMonitorAspect;
        bool on;
    } cases[] = {
            {false, 1, true, 0, 1.78f, true},
            {false, 1, true, 1, 1.78f, true},
            {false, 1, false, 0, 1.78f, true},
            {false, 1, true, 2, 1.25f, false},
            {false, 1, true, 3, 1.25f, false},
            {false, 1, true, 5, 1.25f, false},
            {false, 1, true, 4, 1.25f, true},
            {false, 1, true, 4, 1.6f, false},
            {false, 1, true, 4, 1.589f, true},
            {false, 0, true, 1, 1.25f, false},
            {true, 1, true, 1, 1.25f, false},
            {true, 1, true, 4, 1.25f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.on, IsWidescreenEmulationOn(c.wallpaper, c.setting, c.hasCode, c.code, c.curMonitorAspect))
                << "wallpaper " << c.wallpaper << ", setting " << c.setting << ", code " << c.code << ", aspect "
                << c.curMonitorAspect;
}
