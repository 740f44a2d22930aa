// The DirectDraw overlay renderer over Wine's DirectDraw: a driver without
// overlay caps is refused with its reasons; with the caps it reports, frames
// land in the overlay as packed luma and chroma.
#include "D3DApplication/DesktopRenderers/OverlayRenderer.h"

#include "D3DApplication/DesktopRenderers/YuvPacking.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Hardware that offers overlays with stretching and a destination colour key.
class CCapableOverlayRenderer : public OverlayRenderer {
protected:
    HRESULT QueryDriverCaps(DDCAPS& caps) override
    {
        // The base class asks the driver first, so that the bits are added to its answer and its
        // result is passed on. The bits only get the renderer past its checks; the overlay surface
        // must still come from the driver.
        const HRESULT hr = OverlayRenderer::QueryDriverCaps(caps);
        caps.dwCaps |= DDCAPS_OVERLAY | DDCAPS_OVERLAYSTRETCH;
        caps.dwCKeyCaps |= DDCKEYCAPS_DESTOVERLAY;
        return hr;
    }
};

} // namespace

TEST(OverlayRenderer, ADriverWithoutOverlaysIsRefusedWithItsReasons)
{
    TestSupport::LogCapture log;
    OverlayRenderer renderer;
    const HRESULT hr = renderer.InitDirectDraw(64, 32);
    // The caps are known only once the initialisation has run, so the decision to skip comes after
    // it.
    if (renderer.Caps.bOverlay && renderer.Caps.bOverlayStretch && renderer.Caps.bDestColorKeyOverlay)
        GTEST_SKIP() << "this driver offers overlays";
    EXPECT_EQ(E_FAIL, hr);
    EXPECT_FALSE(renderer.IsInitialized());
    // DirectDraw itself comes up before the caps are judged, so this success is logged even though
    // the call fails.
    EXPECT_TRUE(log.Contains("Direct draw initialized correctly.")) << log.Text();
    EXPECT_TRUE(log.Contains("Bad overlay caps."));
    EXPECT_TRUE(log.Contains("Overlay.Enabled (false)."));
    // Matched only up to the bracket, so either value of the stretch cap passes.
    EXPECT_TRUE(log.Contains("Overlay.Stretch("));
    EXPECT_TRUE(log.Contains("Overlay.DestCKey(false)."));
}

TEST(OverlayRenderer, FramesLandInTheOverlayAsPackedPairs)
{
    TestSupport::LogCapture log;
    CCapableOverlayRenderer renderer;
    const HRESULT hr = renderer.InitDirectDraw(64, 32);
    if (FAILED(hr)) GTEST_SKIP() << "no YUV overlay surface here:\n" << log.Text();
    EXPECT_TRUE(renderer.IsInitialized());
    EXPECT_TRUE(log.Contains("Overlay initialized correctly."));
    const DWORD code = renderer.Format.ddpf.dwFourCC;
    ASSERT_TRUE(code == MAKEFOURCC('U', 'Y', 'V', 'Y') || code == MAKEFOURCC('Y', 'U', 'Y', '2'));
    EXPECT_EQ(S_OK, renderer.SetColorKey(0x100010));
    EXPECT_EQ(0x100010u, renderer.crColorKey);

    std::vector<BYTE> white(64 * 32 * 4, 255);
    ASSERT_EQ(S_OK, renderer.RenderFrame(white.data()));

    // After the flip the overlay's front surface holds the frame.
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(DD_OK, renderer.pOverlay->Lock(nullptr, &desc, DDLOCK_READONLY | DDLOCK_WAIT, nullptr));
    // Row 5 is reached through the surface's pitch, which may be larger than the 64 * 2 = 128
    // bytes of its pixels.
    const BYTE* row = static_cast<const BYTE*>(desc.lpSurface) + 5 * desc.lPitch;
    const bool yuy2 = renderer.IsYuy2();
    // White gives luma 233 and 129 for both chroma values. YUY2 puts luma first in each byte pair
    // and UYVY puts chroma first, so the same frame reads 233, 129 or 129, 233.
    const BYTE expected[4]
            = {BYTE(yuy2 ? 233 : 129), BYTE(yuy2 ? 129 : 233), BYTE(yuy2 ? 233 : 129), BYTE(yuy2 ? 129 : 233)};
    // At two bytes a pixel, bytes 8 to 11 are pixels 4 and 5, one whole pair sharing its chroma.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(expected[i], row[8 + i]) << "byte " << i;
    // Unlocked before the release, as the lock belongs to a surface that is about to go.
    renderer.pOverlay->Unlock(nullptr);
    EXPECT_EQ(S_OK, renderer.ReleaseObjects());
    EXPECT_EQ(nullptr, renderer.pDirectDraw);
}

TEST(OverlayRenderer, TheShorterInitialisationStopsAtThePrimarysPixelFormat)
{
    TestSupport::LogCapture log;
    OverlayRenderer renderer;
    const HRESULT hr = renderer.InitDirectDraw();
    // Without a DirectDraw object there is nothing to test; a failure that leaves one behind is a
    // real failure and stops at the assertion below.
    if (FAILED(hr) && !renderer.pDirectDraw) GTEST_SKIP() << "no DirectDraw here:\n" << log.Text();
    ASSERT_EQ(S_OK, hr) << log.Text();
    EXPECT_NE(nullptr, renderer.pPrimary);
    EXPECT_GT(renderer.Format.nBytesPerPixel, 0);
    EXPECT_EQ(nullptr, renderer.pOverlay) << "no overlay";
    EXPECT_FALSE(renderer.IsInitialized());
    EXPECT_FALSE(log.Contains("Direct draw initialized correctly.")) << log.Text();
    // A full-sized frame, so that the refusal comes from the absent overlay and not from the
    // input.
    std::vector<BYTE> frame(64 * 32 * 4, 255);
    EXPECT_EQ(E_FAIL, renderer.RenderFrameBottomUp(frame.data())) << "nothing to lock without an overlay";
}
