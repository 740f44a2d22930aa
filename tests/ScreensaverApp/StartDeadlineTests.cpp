// The start's one deadline for what comes from outside: a decoder that never returns holds neither the loading
// screen nor the start, and a key or a click while it runs ends the run at once.
#include "ScreensaverAppTestAccess.h"
#include "ScreensaverTestApp.h"

#include "D3DApplicationTestAccess.h"
#include "Graphics/TexMap/ImageDecode.h"
#include "LogCapture.h"
#include "TestImages.h"
#include "Utils/ProgramFolder.h"
#include "Utils/StartDeadline.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Released at the end of each test: until then, every decode waits.
HANDLE ReleaseDecoders = nullptr;

bool DecoderThatNeverReturns(const unsigned char*, size_t, std::vector<unsigned char>&, std::string& fault)
{
    WaitForSingleObject(ReleaseDecoders, INFINITE);
    fault = "released at the test's end";
    return false;
}

class StartDeadline : public AppWithDevice {
protected:
    void SetUp() override
    {
        AppWithDevice::SetUp();
        ReleaseDecoders = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_pPrevious = SetImageDecoder(DecoderThatNeverReturns);
        // A picture beside the program, for the decoder to hold up.
        const std::string jpeg = TexMapTest::SavedImage(
                CD3DApplicationTestAccess::Device(*app), D3DXIFF_JPG, 16, 16, 0xFF2040A0, 0xFF80C040);
        m_Logo = ProgramFolder() + "logo.jpg";
        std::ofstream(m_Logo, std::ios::binary) << jpeg;
        // Seconds the application's clock reads: the tests move it on.
        CStartDeadline::Instance().SetClock([this] { return m_fNow; });
        app->duringLoadingFrame = [this] {
            if (IDirect3DTexture9* logo = CScreensaverAppTestAccess::LoadingLogo(*app)) {
                D3DSURFACE_DESC desc = {};
                logo->GetLevelDesc(0, &desc);
                m_nLogoWidth = desc.Width;
            }
            // The clock moves while the logo is awaited: where it stands then is when the wait ended.
            if (!m_nLogoWidth) m_fNow += m_fStep;
            // A loader that waits for ever would hang the test: the decoder is let go late, so that it fails.
            if (++m_nFrames == 200) SetEvent(ReleaseDecoders);
            if (onFrame) onFrame();
        };
    }
    void TearDown() override
    {
        SetEvent(ReleaseDecoders);
        SetImageDecoder(m_pPrevious);
        CStartDeadline::Instance().SetClock(nullptr);
        std::remove(m_Logo.c_str());
        AppWithDevice::TearDown();
    }

    double m_fNow = 1000.0;
    double m_fStep = 0.0; // what each loading frame moves the clock on by
    UINT m_nLogoWidth = 0;
    int m_nFrames = 0;
    std::function<void()> onFrame;

private:
    ImageDecoder m_pPrevious = nullptr;
    std::string m_Logo;
};

TEST_F(StartDeadline, ADecoderThatNeverReturnsGivesTheBuiltInLogoAtTheDeadline)
{
    m_fStep = 4.0;
    const TestSupport::LogCapture log;
    Initialise();
    EXPECT_TRUE(log.Contains("logo.jpg abandoned: still loading at the start's deadline of 60 s; the built-in one is "
                             "used"))
            << log.Messages();
    EXPECT_EQ(4u + 100000u, CScreensaverAppTestAccess::LoadingStep(*app)) << "loading did not finish";
    EXPECT_EQ(1024u, m_nLogoWidth) << "the built-in logo, not the 16 pixels of the file";
    // The loading screen lived on while the decoder held the file, and the wait ended at the deadline.
    EXPECT_GE(m_fNow, 1000.0 + CStartDeadline::DefaultSeconds);
    EXPECT_LE(m_fNow, 1000.0 + CStartDeadline::DefaultSeconds + 10.0);
}

TEST_F(StartDeadline, AKeyOrAClickWhileADecoderHangsEndsTheRunAtOnce)
{
    const struct {
        const char* what;
        UINT message;
        WPARAM wParam;
    } inputs[] = {{"a key", WM_KEYDOWN, VK_SPACE}, {"a click", WM_LBUTTONDOWN, MK_LBUTTON}};
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.what);
        if (input.message != inputs[0].message) {
            TearDown();
            SetUp();
        }
        // The clock stands still: only the input can end the wait.
        HWND hWnd = window->Window();
        bool sent = false;
        onFrame = [&] {
            if (!sent) PostMessageA(hWnd, input.message, input.wParam, 0);
            sent = true;
        };
        const TestSupport::LogCapture log;
        Initialise();
        EXPECT_TRUE(sent) << "the loading screen drew no frame while the decoder ran";
        EXPECT_TRUE(log.Contains("logo.jpg abandoned: the run is ending; the built-in one is used")) << log.Messages();
        EXPECT_EQ(4u + 100000u, CScreensaverAppTestAccess::LoadingStep(*app)) << "loading did not finish";
        EXPECT_TRUE(window->TakePostedClose()) << "the run does not end";
    }
}

} // namespace
