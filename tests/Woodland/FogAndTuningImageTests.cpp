// Two readers of tuning values under a prefix, on a real device: the device fog a frame takes from "Fog." (or any
// prefix), and a texture shown on the screen where the values under its prefix place it.
#include "App/VelmoraApp.h"
#include "ScreensaverAppTestAccess.h"
#include "VelmoraAppTestAccess.h"

#include "LogCapture.h"
#include "WoodlandAppOnDevice.h"

#include "Graphics/ResourceManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using TestSupport::Rgb;

class FogAndTuningImage : public TestSupport::WoodlandAppTest {
protected:
    static const UINT kWidth = 160;
    static const UINT kHeight = 120;

    FogAndTuningImage() : WoodlandAppTest(kWidth, kHeight) { }

    float& Value(const std::string& name) { return *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr(name); }

    // What the device holds once the states waiting for the next draw are given to it.
    DWORD RenderState(D3DRENDERSTATETYPE state)
    {
        CResourceManager::Instance()->ApplyStates();
        DWORD value = 0;
        device.Device()->GetRenderState(state, &value);
        return value;
    }
    // A state the device holds as a float's bits.
    float FloatState(D3DRENDERSTATETYPE state)
    {
        const DWORD bits = RenderState(state);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
};

// The shipped "Fog." values become the device fog, and another prefix's values replace them: each channel truncated,
// the mode cut toward zero, the distances as they stand.
TEST_F(FogAndTuningImage, TheFogValuesUnderThePrefixBecomeTheDeviceFog)
{
    CVelmoraAppTestAccess::ApplyFogValues(*app, "Fog.");
    EXPECT_EQ(RenderState(D3DRS_FOGENABLE), DWORD(TRUE));
    EXPECT_EQ(RenderState(D3DRS_FOGCOLOR), 0xFFCCB299u) << "the file's 0.8, 0.7 and 0.6";
    EXPECT_EQ(RenderState(D3DRS_FOGVERTEXMODE), DWORD(D3DFOG_EXP2));
    EXPECT_EQ(FloatState(D3DRS_FOGDENSITY), 0.011f);

    Value("Haze.ColorR") = 1.0f;
    Value("Haze.ColorG") = 0.5f;
    Value("Haze.ColorB") = 0.2f;
    Value("Haze.Mode") = 3.9f;
    Value("Haze.Density") = 0.004f;
    Value("Haze.LinearStart") = 20.0f;
    Value("Haze.LinearEnd") = 400.0f;
    CVelmoraAppTestAccess::ApplyFogValues(*app, "Haze.");
    EXPECT_EQ(RenderState(D3DRS_FOGCOLOR), 0xFFFF7F33u);
    EXPECT_EQ(RenderState(D3DRS_FOGVERTEXMODE), DWORD(D3DFOG_LINEAR));
    EXPECT_EQ(FloatState(D3DRS_FOGSTART), 20.0f);
    EXPECT_EQ(FloatState(D3DRS_FOGEND), 400.0f);

    // Read again every call: an edit shows at the next frame; mode 0 turns the fog off.
    Value("Haze.Mode") = 1.0f;
    CVelmoraAppTestAccess::ApplyFogValues(*app, "Haze.");
    EXPECT_EQ(RenderState(D3DRS_FOGVERTEXMODE), DWORD(D3DFOG_EXP));
    EXPECT_EQ(FloatState(D3DRS_FOGDENSITY), 0.004f);
    Value("Haze.Mode") = 0.0f;
    CVelmoraAppTestAccess::ApplyFogValues(*app, "Haze.");
    EXPECT_EQ(RenderState(D3DRS_FOGENABLE), DWORD(FALSE));
}

// The image shows while "<prefix>.Enable" is anything but 0, at its rectangle and alpha over what was drawn before.
TEST_F(FogAndTuningImage, ATuningImageIsDrawnWhereItsValuesPlaceIt)
{
    IDirect3DTexture9* red = device.SolidTexture(0xFFFF0000, 16);
    ASSERT_NE(red, nullptr);
    const D3DCOLOR blue = 0xFF0000FF;
    const RECT image = {20, 30, 60, 80};
    const RECT outside[] = {{0, 0, LONG(kWidth), 28}, {0, 82, LONG(kWidth), LONG(kHeight)}, {0, 0, 18, LONG(kHeight)},
            {62, 0, LONG(kWidth), LONG(kHeight)}};
    struct Case {
        float enable;
        float alpha;
        Rgb inside;
    };
    const Case cases[] = {
            {0.0f, 255.0f, {0, 0, 255}},
            {1.0f, 255.0f, {255, 0, 0}},
            {0.25f, 255.0f, {255, 0, 0}},
            {-1.0f, 128.0f, {128, 0, 127}},
    };
    Value("Debug.Image.X") = 20.0f;
    Value("Debug.Image.Y") = 30.0f;
    Value("Debug.Image.Width") = 40.0f;
    Value("Debug.Image.Height") = 50.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "enable " << c.enable << ", alpha " << c.alpha);
        Value("Debug.Image.Enable") = c.enable;
        Value("Debug.Image.Alpha") = c.alpha;
        device.BeginFrame(blue);
        CVelmoraAppTestAccess::DrawTuningImage(*app, red, "Debug.Image");
        device.EndFrame();
        EXPECT_TRUE(device.RegionNear(image, c.inside, 3));
        for (const RECT& area : outside) EXPECT_TRUE(device.RegionNear(area, {0, 0, 255}, 3));
    }

    // Without a texture nothing is drawn, whatever the values say.
    Value("Debug.Image.Enable") = 1.0f;
    device.BeginFrame(blue);
    CVelmoraAppTestAccess::DrawTuningImage(*app, nullptr, "Debug.Image");
    device.EndFrame();
    EXPECT_TRUE(device.RegionNear({0, 0, LONG(kWidth), LONG(kHeight)}, {0, 0, 255}, 3));
    red->Release();
}

// The values file holds no image's values: the first call makes them at their defaults, the image hidden, and says
// so as information rather than an error.
TEST_F(FogAndTuningImage, AnImageTheValuesFileLacksStartsHiddenAtItsDefaults)
{
    IDirect3DTexture9* red = device.SolidTexture(0xFFFF0000, 16);
    ASSERT_NE(red, nullptr);
    const TestSupport::LogCapture log;
    device.BeginFrame(0xFF0000FF);
    CVelmoraAppTestAccess::DrawTuningImage(*app, red, "Shot");
    device.EndFrame();
    EXPECT_TRUE(device.RegionNear({0, 0, LONG(kWidth), LONG(kHeight)}, {0, 0, 255}, 3));
    const struct {
        const char* name;
        float value;
    } defaults[] = {{"Shot.Enable", 0.0f}, {"Shot.X", 200.0f}, {"Shot.Y", 10.0f}, {"Shot.Width", 300.0f},
            {"Shot.Height", 300.0f}, {"Shot.Alpha", 255.0f}};
    for (const auto& expected : defaults) EXPECT_EQ(Value(expected.name), expected.value) << expected.name;
    EXPECT_FALSE(log.Contains("ERROR")) << log.Messages();
    EXPECT_TRUE(log.Contains("TuningImage (image \"Shot\"): the values file holds none of its 6 tuning values"))
            << log.Messages();
    red->Release();
}

} // namespace
