// The random blur: its settings curve, the cases that blur nothing, and a
// bright block spread over its surroundings with the energy kept, by the
// multi-stage and the single-stage passes alike.
#include <gtest/gtest.h>

#include "Graphics/BlurRender/RandomBlur.h"
#include "RealDevice.h"

#include <cmath>

using TestSupport::LogCapture;
using TestSupport::RealDeviceTest;

namespace {

// Side of the source texture in texels. ReadRedSum walks over the same area, so the textures
// passed to it must be at least this large.
const UINT kSize = 64;

// Provides a black 64 x 64 source with a white 4 x 4 block in the middle, and helpers to run a
// blur and read its result back.
class RandomBlurTest : public RealDeviceTest {
protected:
    void SetUp() override
    {
        RealDeviceTest::SetUp();
        if (IsSkipped()) return;
        // The managed pool allows the texture to be locked and filled from the CPU.
        ASSERT_EQ(m_pDevice->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pSource, nullptr),
                S_OK);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(m_pSource->LockRect(0, &lr, nullptr, 0), S_OK);
        for (UINT y = 0; y < kSize; ++y) {
            // Rows are found by the pitch in bytes, which may be larger than 64 * 4.
            DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
            for (UINT x = 0; x < kSize; ++x) {
                // Texels 30 to 33 on both axes, 16 in all, placed evenly around the middle.
                const bool lit = x >= 30 && x < 34 && y >= 30 && y < 34;
                row[x] = lit ? 0xFFFFFFFF : 0xFF000000;
            }
        }
        m_pSource->UnlockRect(0);
    }
    void TearDown() override
    {
        // The texture is given back before the base class tears down.
        SafeRelease(m_pSource);
        RealDeviceTest::TearDown();
    }

    // Sum of the red channel over the read-back texture.
    long long ReadRedSum(IDirect3DTexture9* texture)
    {
        IDirect3DSurface9* level0 = nullptr;
        // A sum cannot be negative, so -1 stands out and also fails the energy check.
        if (FAILED(texture->GetSurfaceLevel(0, &level0))) return -1;
        // Replaces the image that device.Pixel reads, so Red and RegionNear look at this texture
        // afterwards.
        device.ReadBack(level0);
        level0->Release();
        long long sum = 0;
        for (UINT y = 0; y < kSize; ++y)
            for (UINT x = 0; x < kSize; ++x) sum += (device.Pixel(x, y) >> 16) & 0xFF;
        return sum;
    }

    // The blur draws, so it is wrapped in a scene. The result is not the caller's to release, and
    // it must not be used after the blur is gone.
    IDirect3DTexture9* RenderInScene(CRandomBlur& blur)
    {
        m_pDevice->BeginScene();
        IDirect3DTexture9* result = blur.Render();
        m_pDevice->EndScene();
        return result;
    }

    // Reads the image of the last read-back, so ReadRedSum has to run first.
    int Red(UINT x, UINT y) const { return int((device.Pixel(x, y) >> 16) & 0xFF); }

    IDirect3DTexture9* m_pSource = nullptr;
};

TEST_F(RandomBlurTest, TotalBlurFollowsTheCurve)
{
    CRandomBlur blur(m_pDevice, m_pSource, 0, 0);
    ASSERT_TRUE(blur.IsValid());
    struct Case {
        int amount, iterations, taps;
        float displacement;
    };
    // Iterations grow with the amount up to 5 and taps are one fewer, while negative amounts count
    // as zero. Beyond 5 the displacement grows instead: 25 is 20 steps above and adds 0.002 to the
    // base of 0.000001.
    const Case cases[] = {{25, 5, 4, 0.002001f}, {5, 5, 4, 0.000001f}, {3, 3, 2, 0.000001f}, {1, 1, 0, 0.000001f},
            {0, 0, 0, 0.0f}, {-3, 0, 0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        blur.SetTotalBlur(c.amount);
        EXPECT_EQ(blur.GetIterations(), c.iterations);
        EXPECT_EQ(blur.GetTaps(), c.taps);
        // The tolerance is a tenth of the smallest displacement that is not zero, so that value
        // cannot be mistaken for zero.
        EXPECT_NEAR(blur.GetDisplacement(), c.displacement, 1e-7);
    }
    // Negative counts are raised to zero here as well.
    blur.SetAdvanced(-2, -1, 0.5f);
    EXPECT_EQ(blur.GetIterations(), 0);
    EXPECT_EQ(blur.GetTaps(), 0);
}

// Goes through three separate reasons for doing nothing: no taps, a displacement too small to
// matter, and no iterations. Each must return the source pointer itself and not a copy.
TEST_F(RandomBlurTest, SettingsThatBlurNothingGiveTheSourceBack)
{
    CRandomBlur blur(m_pDevice, m_pSource, 0, 0);
    blur.SetTotalBlur(1); // no taps
    EXPECT_EQ(RenderInScene(blur), m_pSource);
    blur.SetAdvanced(3, 4, 0.00000005f);
    EXPECT_EQ(RenderInScene(blur), m_pSource);
    blur.SetAdvanced(0, 4, 0.05f);
    EXPECT_EQ(RenderInScene(blur), m_pSource);
    EXPECT_TRUE(blur.IsValid());
}

TEST_F(RandomBlurTest, SpreadsABrightBlockAndKeepsItsEnergy)
{
    // The 16 white texels at 255 each give 4080. The check below allows 30 percent, that is 1224
    // either way.
    const long long sourceSum = 16 * 255;
    // Limits the blur to eight textures at once and then to one; both ways must pass the same
    // checks.
    for (int stages : {8, 1}) {
        SCOPED_TRACE(stages);
        CRandomBlur blur(m_pDevice, m_pSource, 0, 0);
        blur.LimitMaxTextures(stages);
        blur.SetAdvanced(3, 8, 0.04f);
        IDirect3DTexture9* result = RenderInScene(blur);
        ASSERT_NE(result, nullptr);
        // A result equal to the source would mean that the blur was skipped.
        ASSERT_NE(result, m_pSource);
        const long long sum = ReadRedSum(result);
        EXPECT_NEAR(double(sum), double(sourceSum), sourceSum * 0.3);
        EXPECT_LT(Red(31, 31), 200) << "the block's centre was spread out";
        EXPECT_GT(Red(31, 31), 10);
        int litAround = 0;
        // The four points lie diagonally off the block's corners with four texels between on each
        // axis. Two lit ones are enough, because the offsets are random.
        for (UINT x : {25u, 38u})
            for (UINT y : {25u, 38u}) litAround += Red(x, y) > 0 ? 1 : 0;
        EXPECT_GE(litAround, 2) << "light reached pixels four away from the block";
        // These corners are separated from the block by 18 texels on each axis, farther than the
        // light may travel.
        EXPECT_TRUE(device.RegionNear({0, 0, 12, 12}, {0, 0, 0}, 1));
        EXPECT_TRUE(device.RegionNear({52, 52, 64, 64}, {0, 0, 0}, 1));
        if (stages == 8) device.SaveFrame("RandomBlurSpread.png");
    }
}

// Each iteration draws into the target the last one did not use, so the parity of the count
// decides where the result ends: 1 and 5 share a target, 2 ends in the other.
TEST_F(RandomBlurTest, IterationsAlternateBetweenTheTwoTargets)
{
    CRandomBlur blur(m_pDevice, m_pSource, 32, 32);
    blur.SetAdvanced(1, 2, 0.01f);
    IDirect3DTexture9* first = RenderInScene(blur);
    blur.SetAdvanced(2, 2, 0.01f);
    IDirect3DTexture9* second = RenderInScene(blur);
    blur.SetAdvanced(5, 2, 0.01f);
    IDirect3DTexture9* fifth = RenderInScene(blur);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, fifth);
    D3DSURFACE_DESC desc;
    first->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 32u);
}

TEST_F(RandomBlurTest, RestoresTheTargetsItFound)
{
    IDirect3DSurface9* before = nullptr;
    m_pDevice->GetRenderTarget(0, &before);
    D3DVIEWPORT9 viewport;
    m_pDevice->GetViewport(&viewport);
    CRandomBlur blur(m_pDevice, m_pSource, 0, 0);
    blur.SetAdvanced(2, 3, 0.02f);
    ASSERT_NE(RenderInScene(blur), nullptr);
    IDirect3DSurface9* after = nullptr;
    m_pDevice->GetRenderTarget(0, &after);
    // GetRenderTarget adds a reference each time, so the two pointers are compared while both are
    // held and then released one by one.
    EXPECT_EQ(before, after);
    D3DVIEWPORT9 viewportAfter;
    m_pDevice->GetViewport(&viewportAfter);
    EXPECT_EQ(viewportAfter.Width, viewport.Width);
    before->Release();
    after->Release();
}

TEST(RandomBlurFvf, CountsAndBadCount)
{
    EXPECT_EQ(CRandomBlur::GetTextureFVF(0), 0u);
    EXPECT_EQ(CRandomBlur::GetTextureFVF(1), DWORD(D3DFVF_TEX1));
    EXPECT_EQ(CRandomBlur::GetTextureFVF(8), DWORD(D3DFVF_TEX8));
    // Zero is also the proper answer for no textures, so the log message is what tells a bad count
    // apart.
    LogCapture log;
    EXPECT_EQ(CRandomBlur::GetTextureFVF(9), 0u);
    EXPECT_TRUE(log.Contains("CRandomBlur::GetTextureFVF bad texture count 9."));
}

// Without a device the blur must still be constructible, and rendering it returns null instead of
// drawing.
TEST(RandomBlurWithoutDevice, IsNotValid)
{
    CRandomBlur blur(nullptr, nullptr, 0, 0);
    EXPECT_FALSE(blur.IsValid());
    EXPECT_EQ(blur.Render(), nullptr);
}

} // namespace
