// The tuning console with the built-in values, drawn on a device: its
// background rectangles sit where the lines are, and a picture of it is
// written to the build folder for a person to read (not checked in).
#include <gtest/gtest.h>

#include "Graphics/CachedText.h"
#include "Graphics/PackedFont.h"
#include "TextDevice.h"
#include "Utils/TuningControl/TuningControl.h"

namespace {

class NoChange : public TuningControl::CChangeHandler {
public:
    void OnValueChanged(const std::string&, float&) override { }
};

} // namespace

TEST(TuningConsoleOnDevice, DrawsTheBuiltInValuesReadably)
{
    ASSERT_NE(TextDevice::Get(), nullptr);
    TuningControl control;
    NoChange handler;
    ASSERT_TRUE(control.LoadFromResource());
    control.SetChangeHandler(&handler);
    *control.GetValuePtr("Tuning.EnableDraw") = 1.0f;
    EXPECT_EQ(control.GetCursorPath(), "Tuning");
    control.OnKeyDown(VK_TAB); // fold Tuning, open Colors on the way down
    control.OnKeyDown(VK_TAB);
    control.OnKeyDown('A');
    control.OnKeyDown(VK_TAB);
    control.OnKeyDown('A');
    control.OnKeyDown('A');
    control.OnKeyDown(VK_TAB); // open Branches and go to its first leaf
    control.OnKeyDown('A');
    ASSERT_EQ(control.GetCursorPath(), "Tuning.Colors.Branches.r");

    TuningControl::CConsoleStyle style = TuningControl::LoadConsoleColors(control, "Tuning");
    style.fontScale *= 0.45f; // the player's text scale at this screen size
    PackedFont font;
    ASSERT_TRUE(font.LoadFromResource("NEWFONT.FNT"));
    CachedText text;
    text.SetFont(&font);

    TextDevice::BeginFrame(D3DCOLOR_XRGB(40, 70, 45));
    control.Draw(text, style);
    text.Draw();
    TextDevice::EndFrame();
    TextDevice::SaveFrame("TuningConsole.png");

    // The cursor line (depth 4) has its background from its indented start
    // minus the margin; the scene shows right of the texts.
    const int lineStart = int(style.posX) + 4 * style.tabShift;
    EXPECT_TRUE(ColorNear(TextDevice::Pixel(lineStart - 2, int(style.posY) + 4), {0, 0, 0}));
    EXPECT_TRUE(ColorNear(TextDevice::Pixel(lineStart - 8, int(style.posY) + 4), {40, 70, 45}));
    EXPECT_TRUE(ColorNear(TextDevice::Pixel(630, 110), {40, 70, 45})); // between header and tree
    EXPECT_TRUE(ColorNear(TextDevice::Pixel(630, 470), {40, 70, 45}));
}
