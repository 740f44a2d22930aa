// The GDI desktop renderer against the fake shell's icon list view: the frame
// shows wherever the icon layer has the key colour, the icons stay on top.
#include "D3DApplication/DesktopRenderers/BitBltRenderer.h"

#include "FakeShell.h"

#include <gtest/gtest.h>

#include <vector>

TEST(BitBltRenderer, RefusesWithoutTheShellsListView)
{
    BitBltRenderer renderer;
    EXPECT_EQ(E_FAIL, renderer.Init(64, 32));
    EXPECT_FALSE(renderer.IsInitialized());
    EXPECT_EQ(nullptr, renderer.hdcIcons);
}

TEST(BitBltRenderer, ComposesTheFrameUnderTheIcons)
{
    CFakeShell::Options options;
    options.iconsInProgman = true;
    options.makeHostLayer = false;
    options.screen = {0, 0, 128, 64};
    CFakeShell shell(options);
    ASSERT_NE(nullptr, shell.ListView());

    BitBltRenderer renderer;
    EXPECT_EQ(E_FAIL, renderer.Init(256, 64)) << "a frame larger than the list view";
    ASSERT_EQ(S_OK, renderer.Init(128, 64));

    // A bottom-up 24-bit frame of one colour (bytes blue, green, red).
    std::vector<BYTE> frame;
    for (int i = 0; i < 128 * 64; ++i) frame.insert(frame.end(), {50, 100, 200});
    ASSERT_EQ(S_OK, renderer.RenderFrame(frame.data()));

    HDC hdc = GetWindowDC(shell.ListView());
    const RECT icon = CFakeShell::IconRect();
    const POINT backgroundPoint = {80, 40}, iconPoint = {(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
    // A pixel outside the window's visible region reads as CLR_INVALID on any system: only a shown one can tell
    // the platform's read-back apart from the test's own window.
    const bool shown = IsWindowVisible(shell.ListView()) && PtVisible(hdc, backgroundPoint.x, backgroundPoint.y)
            && PtVisible(hdc, iconPoint.x, iconPoint.y);
    const COLORREF background = GetPixel(hdc, backgroundPoint.x, backgroundPoint.y);
    const COLORREF iconPixel = GetPixel(hdc, iconPoint.x, iconPoint.y);
    ReleaseDC(shell.ListView(), hdc);
    ASSERT_TRUE(shown) << "the list view is not shown where the test reads it";
    if (background == CLR_INVALID) GTEST_SKIP() << "the window's pixels cannot be read back here";
    EXPECT_EQ(RGB(200, 100, 50), background) << std::hex << background;
    EXPECT_EQ(RGB(255, 255, 255), iconPixel) << std::hex << iconPixel;
    renderer.Release();
    EXPECT_EQ(nullptr, renderer.hdcFrame);
}
