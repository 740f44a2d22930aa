// The wallpaper's output without composition on a real device: frames rendered
// into the desktop texture, converted by the overlay shader, read back and
// handed to the desktop renderer; the desktop's key colour from the second
// frame on; composition off while it runs and back on afterwards.
#include "D3DApplication/d3dapp/WallpaperOutput.h"

#include "D3DApplication/d3dapp/D3DApp.h"
#include "D3DApplication/DesktopRenderers/RenderToDesktop.h"
#include "D3DApplication/DesktopRenderers/YuvPacking.h"
#include "FakeDesktop.h"
#include "LogCapture.h"
#include "RealDevice.h"
#include "Utils/ProgramFolder.h"
#include "Utils/StartDeadline.h"
#include "D3DApplication/d3dapp/OverlayShaderCode.h"
#include "D3DApplicationTestAccess.h"
#include "WallpaperOutputTestAccess.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT kWidth = 64;
constexpr UINT kHeight = 32;

class RenderToDesktopPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::AssertionResult created = device.Create(kWidth, kHeight);
        if (!created) SKIP_OR_FAIL_WITHOUT_DEVICE() << created.message();
        output = std::make_unique<CWallpaperOutput>(&desktop);
    }
    void TearDown() override
    {
        output.reset(); // its device objects go before the device
        device.Release();
    }

    HRESULT SetUpOutput() { return output->Setup(device.Device(), kWidth, kHeight); }
    IDirect3DPixelShader9*& OverlayShader() { return CWallpaperOutputTestAccess::OverlayShader(*output); }
    RenderToDesktop* DesktopOutput() { return CWallpaperOutputTestAccess::DesktopOutput(*output); }

    // Renders one flat frame into the desktop texture and presents it to the desktop.
    void PresentFlatFrame(D3DCOLOR colour)
    {
        output->RedirectFrame(device.Device());
        device.Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
        output->Present(device.Device(), kWidth, kHeight);
    }

    TestSupport::RealDevice device;
    CFakeDesktop desktop;
    std::unique_ptr<CWallpaperOutput> output;
};

} // namespace

TEST_F(RenderToDesktopPath, FramesReachTheOverlayAsLumaAndChroma)
{
    TestSupport::LogCapture log;
    ASSERT_EQ(S_OK, SetUpOutput());
    EXPECT_TRUE(output->IsRendering());
    EXPECT_FALSE(desktop.composition) << "composition hides the overlay";
    ASSERT_NE(nullptr, OverlayShader()) << log.Text();
    EXPECT_EQ(static_cast<int>(kWidth), desktop.overlay.width);

    PresentFlatFrame(D3DCOLOR_XRGB(200, 100, 50));
    ASSERT_EQ(1, desktop.overlay.frames);
    EXPECT_TRUE(desktop.overlay.shaderMode);
    // The shader's conversion agrees with the CPU's integer one.
    const BYTE pixel[4] = {50, 100, 200, 0};
    const YuvPair expected = ConvertPairToYuv(pixel, pixel);
    for (size_t at : {size_t(0), size_t(kWidth * kHeight / 2 + 7) * 4, size_t(kWidth * kHeight - 1) * 4}) {
        SCOPED_TRACE(at);
        const BYTE* got = &desktop.overlay.lastFrame[at];
        EXPECT_NEAR(expected.U, got[0], 3);
        EXPECT_NEAR(expected.V, got[1], 3);
        EXPECT_NEAR(expected.Y0, got[2], 3);
    }
    EXPECT_EQ(0, desktop.overlay.colorKeyCalls) << "the key waits for the second frame";

    PresentFlatFrame(D3DCOLOR_XRGB(10, 20, 30));
    EXPECT_EQ(2, desktop.overlay.frames);
    EXPECT_EQ(1, desktop.overlay.colorKeyCalls);
    EXPECT_EQ(kDesktopColorKey, desktop.colour);
    PresentFlatFrame(D3DCOLOR_XRGB(10, 20, 30));
    EXPECT_EQ(1, desktop.overlay.colorKeyCalls) << "applied once per run";
}

TEST_F(RenderToDesktopPath, EndingGivesTheDesktopAndCompositionBack)
{
    const COLORREF colour = desktop.colour;
    const std::string picture = desktop.picture;
    ASSERT_EQ(S_OK, SetUpOutput());
    output->ApplyDesktopWallpaper();
    PresentFlatFrame(D3DCOLOR_XRGB(1, 2, 3));
    PresentFlatFrame(D3DCOLOR_XRGB(1, 2, 3));
    ASSERT_EQ(kDesktopColorKey, desktop.colour);

    output->Restore();
    EXPECT_TRUE(desktop.composition);
    EXPECT_EQ(colour, desktop.colour);
    EXPECT_EQ(picture, desktop.picture);
    EXPECT_FALSE(output->IsReady());
}

TEST_F(RenderToDesktopPath, ARunThatNeverReachedItsShutDownStillGivesTheDesktopBack)
{
    ASSERT_EQ(S_OK, SetUpOutput());
    output->ApplyDesktopWallpaper();
    output.reset();
    EXPECT_TRUE(desktop.composition);
    EXPECT_EQ("C:\\users\\me\\Pictures\\lake.jpg", desktop.picture);
}

TEST_F(RenderToDesktopPath, AFailedOverlayIsReportedAndLeavesCompositionOn)
{
    desktop.overlay.initResult = E_FAIL;
    TestSupport::LogCapture log;
    EXPECT_EQ(E_FAIL, SetUpOutput());
    EXPECT_FALSE(output->IsReady());
    EXPECT_TRUE(log.Contains("Failed to initialize RenderToDesktop object: E_FAIL")) << log.Text();
    EXPECT_TRUE(desktop.composition) << "the process ends next: composition must not stay off";
}

TEST_F(RenderToDesktopPath, OnlyTheFirstRenderErrorIsLogged)
{
    ASSERT_EQ(S_OK, SetUpOutput());
    DesktopOutput()->ReleaseRenderers();
    TestSupport::LogCapture log;
    EXPECT_EQ(E_FAIL, output->Present(device.Device(), kWidth, kHeight));
    EXPECT_EQ(E_FAIL, output->Present(device.Device(), kWidth, kHeight));
    EXPECT_EQ(1u, log.Count("Wallpaper render error: render to desktop is not initialized."));
}

TEST_F(RenderToDesktopPath, WithoutTheShaderFramesGoStraightFromTheDesktopTexture)
{
    ASSERT_EQ(S_OK, SetUpOutput());
    // As when neither "Overlay.psh" nor the resource could be assembled: no overlay pass, CPU conversion.
    OverlayShader()->Release();
    OverlayShader() = nullptr;
    DesktopOutput()->pRenderer->SetMode(false);
    PresentFlatFrame(D3DCOLOR_XRGB(200, 100, 50));
    ASSERT_EQ(1, desktop.overlay.frames);
    EXPECT_FALSE(desktop.overlay.shaderMode);
    const BYTE* got = &desktop.overlay.lastFrame[(kWidth * kHeight / 2 + 3) * 4];
    EXPECT_NEAR(50, got[0], 2);
    EXPECT_NEAR(100, got[1], 2);
    EXPECT_NEAR(200, got[2], 2);
}

TEST_F(RenderToDesktopPath, TheFrameHandedOverIsTheReadBackSurfacesWhateverThePresentationSizeSays)
{
    ASSERT_EQ(S_OK, SetUpOutput());
    OverlayShader()->Release();
    OverlayShader() = nullptr;
    // A later change of the presentation size must not make the copy read past the read-back surface, nor take
    // rows of that width: the bottom half differs from the top, so a row from the wrong place shows.
    output->RedirectFrame(device.Device());
    device.Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(10, 20, 30), 1.0f, 0);
    const D3DRECT bottom = {0, LONG(kHeight / 2), LONG(kWidth), LONG(kHeight)};
    device.Device()->Clear(1, &bottom, D3DCLEAR_TARGET, D3DCOLOR_XRGB(10, 20, 120), 1.0f, 0);
    output->Present(device.Device(), kWidth * 4, kHeight * 4);
    ASSERT_EQ(1, desktop.overlay.frames);
    ASSERT_EQ(size_t(kWidth) * kHeight * 4, desktop.overlay.lastFrame.size());
    EXPECT_NEAR(30, desktop.overlay.lastFrame[0], 2);
    EXPECT_NEAR(120, desktop.overlay.lastFrame[(kWidth * kHeight - 1) * 4], 2);
}

TEST_F(RenderToDesktopPath, WhatIsWrongWithAnOverlayShaderBesideTheProgramIsLogged)
{
    const std::string path = ProgramFolder() + "Overlay.psh";
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << "left by someone else: " << path;
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fputs("ps_1_1\nthis is no instruction r9, c77\n", file);
        std::fclose(file);
    }
    TestSupport::LogCapture log;
    const HRESULT hr = SetUpOutput();
    DeleteFileA(path.c_str());
    ASSERT_EQ(S_OK, hr);
    EXPECT_NE(nullptr, OverlayShader()) << "the embedded shader takes over";
    EXPECT_FALSE(log.Contains("Failed to assemble overlay shader.")) << log.Text();
    // The assembler's own text, whatever its wording: it names the error.
    std::string text = log.Text();
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(std::string::npos, text.find("error")) << log.Text();
}

// A shader file of 595 bytes expanded its macros for minutes: the file is held to its size and to the start's
// deadline, and the embedded shader takes over.
TEST_F(RenderToDesktopPath, AnOverlayShaderBesideTheProgramThatIsTooLargeOrExpandsIsRefused)
{
    const std::string valid = "ps_1_1\ntex t0\nmov r0, t0\n";
    // Each macro twice the one before: 2^18 instructions once expanded, seconds of assembly even on a quiet core.
    std::string expanding = "ps_1_1\n#define A0 mov r0, t0\n";
    for (int i = 1; i <= 18; ++i)
        expanding += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A" + std::to_string(i - 1) + "\n";
    expanding += "tex t0\nA18\n";
    const struct {
        const char* what;
        std::string text;
        double secondsALook;
        const char* logged;
    } cases[] = {
            // The size check ends the load whenever the loader's thread gets a core: its clock stands still.
            {"a valid shader padded past the cap", valid + "; " + std::string(kMaxOverlayShaderBytes, 'x') + "\n",
                    0.0, "Overlay.psh refused: its "},
            {"macros that expand without end", expanding, 30.0,
                    "Overlay.psh abandoned: still loading at the start's deadline of 60 s; the built-in one is used"},
    };
    const std::string path = ProgramFolder() + "Overlay.psh";
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << "left by someone else: " << path;
    // For the expanding macros each look at the clock is half a minute later: the deadline passes within the first
    // waits, long before the assembly could end (at five seconds a look, a quiet core assembled 2^16 instructions
    // before the twelfth).
    double now = 0.0;
    double secondsALook = 0.0;
    CStartDeadline::Instance().SetClock([&now, &secondsALook] { return now += secondsALook; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        secondsALook = c.secondsALook;
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(c.text.data(), 1, c.text.size(), file);
            std::fclose(file);
        }
        output = std::make_unique<CWallpaperOutput>(&desktop);
        TestSupport::LogCapture log;
        CStartDeadline::Instance().Begin();
        const HRESULT hr = SetUpOutput();
        CStartDeadline::Instance().End();
        DeleteFileA(path.c_str());
        ASSERT_EQ(S_OK, hr);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        // The embedded shader, whose conversion puts luma in red: a grey frame of 200 has luma 188.
        ASSERT_NE(nullptr, OverlayShader()) << "the embedded shader takes over";
        PresentFlatFrame(D3DCOLOR_XRGB(200, 200, 200));
        ASSERT_EQ(1, desktop.overlay.frames);
        EXPECT_NEAR(188, desktop.overlay.lastFrame[(kWidth * kHeight / 2 + 5) * 4 + 2], 3) << "luma, not the grey";
        desktop.overlay.frames = 0;
    }
    CStartDeadline::Instance().SetClock(nullptr);
}

TEST_F(RenderToDesktopPath, TheFrameworksWallpaperIsActiveOnlyWhenItsOutputIsSetUp)
{
    struct Case {
        HRESULT overlay;
        bool active;
    };
    for (const Case& c : {Case {S_OK, true}, Case {E_FAIL, false}}) {
        SCOPED_TRACE(c.overlay);
        desktop.overlay.initResult = c.overlay;
        CD3DApplication app("/w");
        CD3DApplicationTestAccess::WallpaperMode(app) = true;
        CD3DApplicationTestAccess::SetDesktopPlatform(app, &desktop);
        CD3DApplicationTestAccess::Device(app) = device.Device();
        CD3DApplicationTestAccess::PresentParameters(app) = device.Params();
        EXPECT_EQ(c.overlay, CD3DApplicationTestAccess::SetupRenderToDesktop(app));
        EXPECT_EQ(c.active, CD3DApplicationTestAccess::WallpaperActive(app));
        CD3DApplicationTestAccess::WallpaperOutput(app).Release(); // its device objects go before the device
        CD3DApplicationTestAccess::Device(app) = nullptr;
    }
}
