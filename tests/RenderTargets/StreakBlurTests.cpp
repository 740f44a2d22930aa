// The streak blur and the brilliance selector: a bright square is smeared
// into streaks beside it, a dim one passes the selector unseen, and an
// invalid blur draws nothing.
#include <gtest/gtest.h>

#include "Graphics/BlurRender/StreakBlur.h"
#include "RealDevice.h"

using TestSupport::RealDeviceTest;

namespace {

class StreakBlurTest : public RealDeviceTest {
protected:
    // Captures a frame with one square of the grey level, streaks it and reads
    // the result back.
    void DrawStreakedSquare(CStreakBlur& blur, int grey)
    {
        ASSERT_EQ(blur.BeginCapture(), S_OK);
        device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
        m_pDevice->SetTexture(0, nullptr); // the last composition leaves its texture bound
        device.DrawQuad({120, 120, 136, 136}, D3DCOLOR_XRGB(grey, grey, grey));
        ASSERT_EQ(blur.Render(1.0f, 1.0f, 1.0f, 1.0f), S_OK);
        device.EndFrame();
    }
};

TEST_F(StreakBlurTest, BrightSquareIsSmearedIntoStreaks)
{
    CStreakBlur blur(m_pDevice, false, false, 0);
    ASSERT_TRUE(blur.IsValid());
    EXPECT_FALSE(blur.HasSelector());
    EXPECT_EQ(blur.GetStreakFormat(), D3DFMT_X8R8G8B8);
    D3DSURFACE_DESC desc;
    blur.GetCaptureTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, UINT(kWidth));
    blur.GetStreakTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 512u);

    DrawStreakedSquare(blur, 255);
    device.SaveFrame("StreakBlur.png");
    EXPECT_GT(device.Mean({122, 122, 134, 134}).r, 230);
    // Faint by design: each pass weighs its shifted copies at 5 to 50 of 255.
    EXPECT_GT(device.Mean({137, 124, 139, 132}).r, 2) << "streak right of the square";
    EXPECT_GT(device.Mean({124, 117, 132, 119}).r, 2) << "streak above the square";
    EXPECT_TRUE(device.RegionNear({0, 0, 100, 100}, {0, 0, 0}, 2));
}

TEST_F(StreakBlurTest, SelectorKeepsOnlyTheBrightParts)
{
    CStreakBlur blur(m_pDevice, false, true, 256);
    ASSERT_TRUE(blur.IsValid());
    ASSERT_TRUE(blur.HasSelector());
    const float offset[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float threshold[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    blur.SetBrillianceThreshold(offset, threshold);

    DrawStreakedSquare(blur, 255);
    EXPECT_GT(device.Mean({137, 124, 139, 132}).r, 2);

    DrawStreakedSquare(blur, 64);
    // The streak image is blended over the frame at 100 of 255: where it is
    // black the frame keeps 155 of 255 of its brightness.
    EXPECT_TRUE(device.RegionNear({122, 122, 134, 134}, {39, 39, 39}, 3)) << "the frame under no streak";
    EXPECT_EQ(device.Mean({137, 124, 139, 132}).r, 0) << "a dim square makes no streak";
}

TEST_F(StreakBlurTest, InvalidBlurDrawsNothing)
{
    CStreakBlur blur(nullptr, false, true, 0);
    EXPECT_FALSE(blur.IsValid());
    EXPECT_EQ(blur.BeginCapture(), E_FAIL);
    EXPECT_EQ(blur.Render(1, 1, 1, 1), E_FAIL);
    const float offset[4] = {}, threshold[4] = {};
    blur.SetBrillianceThreshold(offset, threshold); // no selector: nothing happens
}

TEST_F(StreakBlurTest, ThresholdTexelIsTheThresholdAboveOneHalfTruncated)
{
    CBrillianceSelector selector(m_pDevice, nullptr, nullptr);
    ASSERT_TRUE(selector.IsValid());
    const struct {
        float threshold;
        int texel;
    } cases[] = {{0.8f, 76}, {0.5f, 0}, {0.3f, 0}, {1.0f, 127}, {1.5f, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        const float offset[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float threshold[4] = {c.threshold, c.threshold, c.threshold, 1.0f};
        selector.SetThreshold(offset, threshold);
        IDirect3DTexture9* texture = selector.GetThresholdTexture();
        ASSERT_NE(nullptr, texture);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(S_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
        const BYTE* bgra = static_cast<const BYTE*>(locked.pBits);
        EXPECT_EQ(c.texel, bgra[0]);
        EXPECT_EQ(c.texel, bgra[1]);
        EXPECT_EQ(c.texel, bgra[2]);
        texture->UnlockRect(0);
    }
}

} // namespace
