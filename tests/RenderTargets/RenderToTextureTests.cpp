// Render-to-texture targets: power-of-two sizes, format names, drawing into a
// target and back, the shared depth surfaces and the round trip through a
// device reset.
#include <gtest/gtest.h>

#include "Graphics/RenderToTexture/DepthStencilCache.h"
#include "Graphics/RenderToTexture/RenderToTexture.h"
#include "Graphics/ResourceManager.h"
#include "RealDevice.h"
#include "Graphics/DXUtilDraw.h"

#include <memory>

using TestSupport::LogCapture;
using TestSupport::RealDeviceTest;

namespace {

TEST(PowerOfTwo, ExactForEveryPowerAndBetween)
{
    struct Case {
        UINT x, floor, nearest;
        bool pow2;
    };
    // Floor keeps the highest set bit. Nearest goes by ratio, not by difference: 1500 is closer to
    // 1024 by subtraction (476 against 548), yet 2048 / 1500 = 1.37 is less than 1500 / 1024 =
    // 1.46, so it goes up. Zero is no power and stays zero, and the largest values stop at 2^31
    // because the next power does not fit.
    const Case cases[] = {
            {0, 0, 0, false},
            {1, 1, 1, true},
            {3, 2, 4, false},
            {5, 4, 4, false},
            {700, 512, 512, false},
            {1023, 512, 1024, false},
            {1280, 1024, 1024, false},
            {1500, 1024, 2048, false},
            {8191, 4096, 8192, false},
            {8192, 8192, 8192, true},
            {8193, 8192, 8192, false},
            {0x80000000u, 0x80000000u, 0x80000000u, true},
            {0xFFFFFFFFu, 0x80000000u, 0x80000000u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(FloorPow2(c.x), c.floor);
        EXPECT_EQ(NearestPow2(c.x), c.nearest);
        EXPECT_EQ(IsPow2(c.x), c.pow2);
    }
    // Goes through the 32 powers a UINT can hold. The literal must be unsigned for the shift by
    // 31.
    for (UINT bit = 0; bit < 32; ++bit) {
        SCOPED_TRACE(bit);
        EXPECT_TRUE(IsPow2(1u << bit));
        EXPECT_EQ(FloorPow2(1u << bit), 1u << bit);
        EXPECT_EQ(NearestPow2(1u << bit), 1u << bit);
    }
}

TEST(FormatNames, ListedFormatsByNameOthersUnknown)
{
    EXPECT_STREQ(GetD3DFormatName(D3DFMT_D16), "D3DFMT_D16");
    EXPECT_STREQ(GetD3DFormatName(D3DFMT_X8R8G8B8), "D3DFMT_X8R8G8B8");
    EXPECT_STREQ(GetD3DFormatName(D3DFMT_UNKNOWN), "D3DFMT_UNKNOWN");
    EXPECT_STREQ(GetD3DFormatName(D3DFMT_DXT5), "D3DFMT_DXT5");
    // A real format that the function does not list gets this text, which differs from the name of
    // D3DFMT_UNKNOWN above.
    EXPECT_STREQ(GetD3DFormatName(D3DFMT_A2R10G10B10), "UNKNOWN FORMAT");
    EXPECT_STREQ(GetD3DFormatName(D3DFMT_D24FS8), "UNKNOWN FORMAT");
}

// Holds the round trip that several checks share: draw into a target, show the target on the back
// buffer, then look at the frame. A failed ASSERT inside the helper returns to the test without
// stopping it.
class RenderToTextureTest : public RealDeviceTest {
protected:
    // Draws a red square into the target's middle, then the target over the
    // whole back buffer, and reads the frame back.
    void DrawThroughTarget(CRenderToTexture& target)
    {
        // Begin redirects drawing and clears, and End must come before the frame starts, or the
        // frame would not go to the back buffer.
        ASSERT_EQ(target.Begin(true), S_OK);
        m_pDevice->BeginScene();
        device.DrawQuad({64, 64, 192, 192}, D3DCOLOR_XRGB(255, 0, 0));
        m_pDevice->EndScene();
        ASSERT_EQ(target.End(), S_OK);

        // Blue appears nowhere in the expected picture, so any of it left shows that the target
        // did not cover the frame.
        device.BeginFrame(D3DCOLOR_XRGB(0, 0, 255));
        // The factors one and zero replace the frame's pixels with the texture's, without mixing
        // in the blue.
        DXUtil::DrawTexturedRect(m_pDevice, {0, 0, LONG(kWidth), LONG(kHeight)}, target.GetTexture(), 255, D3DBLEND_ONE,
                D3DBLEND_ZERO, false, 0xFFFFFFFF);
        device.EndFrame();
    }

    // The regions keep 16 pixels away from the square's edges at 64 and 192, so filtering along
    // the edges cannot upset them. The black comes from the target's own clear.
    void ExpectRedSquareOnBlack()
    {
        EXPECT_TRUE(device.RegionNear({80, 80, 176, 176}, {255, 0, 0}));
        EXPECT_TRUE(device.RegionNear({0, 0, 256, 48}, {0, 0, 0}));
        EXPECT_TRUE(device.RegionNear({208, 0, 256, 256}, {0, 0, 0}));
    }
};

TEST_F(RenderToTextureTest, DrawsIntoTargetAndSurvivesReset)
{
    CResourceManager* manager = CResourceManager::Instance();
    // The baseline for the manager's texture memory; the target must return to it after a reset
    // and again when destroyed.
    const int64_t memoryBefore = manager->GetCreatedTextureMemory();
    {
        // The inner scope destroys the target before the final memory and cache checks.
        CRenderToTexture target;
        // A size of 0 x 0 takes the size of the back buffer.
        ASSERT_EQ(target.Create(m_pDevice, true, 0, 0), S_OK);
        EXPECT_TRUE(target.IsCreated());
        EXPECT_EQ(target.GetWidth(), UINT(kWidth));
        EXPECT_EQ(target.GetHeight(), UINT(kHeight));
        EXPECT_EQ(target.GetViewport().Width, UINT(kWidth));
        EXPECT_GT(manager->GetCreatedTextureMemory(), memoryBefore);

        DrawThroughTarget(target);
        ExpectRedSquareOnBlack();

        ASSERT_TRUE(device.Reset());
        // The target still counts as created although its memory has been given back; the next
        // Begin has to work without another Create.
        EXPECT_TRUE(target.IsCreated());
        EXPECT_EQ(manager->GetCreatedTextureMemory(), memoryBefore) << "reset gave everything back";
        EXPECT_EQ(DepthStencilCache::Size(), 0u);

        DrawThroughTarget(target);
        ExpectRedSquareOnBlack();
        device.SaveFrame("RenderToTextureAfterReset.png");
    }
    EXPECT_EQ(manager->GetCreatedTextureMemory(), memoryBefore);
    EXPECT_EQ(DepthStencilCache::Size(), 0u);
}

// The target is smaller than the screen and not square, so a viewport left at the screen's size,
// or with its sides swapped, would be noticed.
TEST_F(RenderToTextureTest, ClearColourAndViewportFollowTheTarget)
{
    CRenderToTexture target;
    ASSERT_EQ(target.Create(m_pDevice, false, 128, 64), S_OK);
    EXPECT_EQ(target.GetWidth(), 128u);
    EXPECT_EQ(target.GetHeight(), 64u);
    target.SetClearColor(0.0f, 1.0f, 2.0f, 1.0f); // clamped to (0, 255, 255)

    D3DVIEWPORT9 before;
    m_pDevice->GetViewport(&before);
    // Nothing is drawn between Begin and End, so the pixels read back later come from the clear
    // alone.
    ASSERT_EQ(target.Begin(true), S_OK);
    D3DVIEWPORT9 inside;
    m_pDevice->GetViewport(&inside);
    EXPECT_EQ(inside.Width, 128u);
    EXPECT_EQ(inside.Height, 64u);
    ASSERT_EQ(target.End(), S_OK);
    D3DVIEWPORT9 after;
    m_pDevice->GetViewport(&after);
    EXPECT_EQ(after.Width, before.Width);

    IDirect3DSurface9* level0 = nullptr;
    ASSERT_EQ(target.GetTexture()->GetSurfaceLevel(0, &level0), S_OK);
    device.ReadBack(level0);
    // Gives back the reference added by GetSurfaceLevel; the target keeps its own.
    level0->Release();
    EXPECT_TRUE(device.RegionNear({0, 0, 128, 64}, {0, 255, 255}, 2));
}

TEST_F(RenderToTextureTest, SameSizeTargetsShareOneDepthSurface)
{
    CResourceManager* manager = CResourceManager::Instance();
    const int64_t memoryBefore = manager->GetCreatedTextureMemory();
    {
        LogCapture log;
        // Both targets live in this scope, so they are gone when the cache is checked after it.
        CRenderToTexture first, second;
        ASSERT_EQ(first.Create(m_pDevice, true, 128, 128), S_OK);
        ASSERT_EQ(second.Create(m_pDevice, true, 128, 128), S_OK);
        // The first Create makes the surface and the second one finds it, hence a single hit.
        EXPECT_EQ(log.Count("found in cache"), 1u);
        EXPECT_EQ(first.GetDepthSurface(), second.GetDepthSurface());
        EXPECT_TRUE(log.Contains(" RenderToTexture: Creating render target 128 x 128 x D3DFMT_X8R8G8B8... "));

        ASSERT_TRUE(device.Reset());
        // After the reset the first Begin makes the depth surface anew and the second target finds
        // it again, which brings the count of hits to two.
        ASSERT_EQ(first.Begin(false), S_OK);
        ASSERT_EQ(first.End(), S_OK);
        ASSERT_EQ(second.Begin(false), S_OK);
        ASSERT_EQ(second.End(), S_OK);
        EXPECT_EQ(log.Count("found in cache"), 2u);
        EXPECT_EQ(first.GetDepthSurface(), second.GetDepthSurface());
    }
    // The last holder's release freed the shared surface: nothing is handed out again.
    EXPECT_EQ(DepthStencilCache::Size(), 0u);
    EXPECT_EQ(manager->GetCreatedTextureMemory(), memoryBefore);

    CRenderToTexture third;
    LogCapture log;
    ASSERT_EQ(third.Create(m_pDevice, true, 128, 128), S_OK);
    // This capture starts fresh, and an emptied cache must not hand out the freed surface.
    EXPECT_EQ(log.Count("found in cache"), 0u);
}

TEST_F(RenderToTextureTest, FailuresAreLoggedAndLeaveTheTargetUncreated)
{
    LogCapture log;
    CRenderToTexture target;
    // Begin and End on a target that was not created fail without reaching a usable state.
    EXPECT_EQ(target.Begin(true), E_FAIL);
    EXPECT_TRUE(log.Contains("Error in src/Graphics/RenderToTexture, line 368"));
    EXPECT_EQ(target.End(), E_FAIL);

    ASSERT_EQ(target.Create(m_pDevice, false, 64, 64), S_OK);
    EXPECT_TRUE(FAILED(target.End())) << "End without Begin hands the device null surfaces";
    EXPECT_TRUE(log.Contains("Error in src/Graphics/RenderToTexture, line 454"));
    // A failed End drops the target altogether, so the following Begin fails as if Create had not
    // been called.
    EXPECT_FALSE(target.IsCreated());
    EXPECT_EQ(target.Begin(false), E_FAIL);
}

} // namespace
