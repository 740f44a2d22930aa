// The shared device harness itself: a drawn quad reads back where it was drawn.
#include "Utils/Log.h"
#include "RealDevice.h"

using TestSupport::RealDeviceTest;

// The regions checked stay 6 pixels inside the quad's edges and 4 outside them, so how the edge
// pixels themselves are rasterised does not matter.
TEST_F(RealDeviceTest, QuadReadsBackInsideAndClearColourOutside)
{
    device.BeginFrame(D3DCOLOR_XRGB(20, 40, 60));
    device.DrawQuad({64, 64, 192, 192}, D3DCOLOR_XRGB(200, 100, 50));
    device.EndFrame();
    EXPECT_TRUE(device.RegionNear({70, 70, 186, 186}, {200, 100, 50}, 2));
    EXPECT_TRUE(device.RegionNear({0, 0, 256, 60}, {20, 40, 60}, 2));
    EXPECT_TRUE(device.RegionNear({0, 196, 256, 256}, {20, 40, 60}, 2));
}

// One line is logged on each side of the capture's construction. The captured line comes back
// without its newline.
TEST(LogCapture, SeesOnlyWhatWasLoggedSinceConstruction)
{
    LogPrintf(&MainLog, "before\n");
    TestSupport::LogCapture log;
    LogPrintf(&MainLog, "after %d\n", 1);
    EXPECT_FALSE(log.Contains("before"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "after 1");
}
