// The fatal-error box: its texts, which of them are translated, and the orderly end it starts.
#include "FrameworkTestApp.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The app's Translate puts "T:" before whatever passes through it, so a start without the prefix,
// as for 0x82000001, shows that its message reaches the box untranslated. The exit sentence
// carries the prefix in every case.
TEST(FatalError, BoxTextsByCode)
{
    struct Case {
        HRESULT code;
        const char* start; // the message as the box shows it, before the exit sentence
    };
    const Case cases[] = {
            {static_cast<HRESULT>(0x82000001),
                    "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is "
                    "correctly "
                    "installed on your\nsystem\n\n"},
            {static_cast<HRESULT>(0x82000005),
                    "T:No hardware-accelerated Direct3D devices were found.\nPlease refer to "},
            {static_cast<HRESULT>(0x8200000D), "T:Could not initialize wallpaper mode. Please write us at "},
            {E_OUTOFMEMORY, "T:Not enough memory.\n\n"},
            {D3DERR_OUTOFVIDEOMEMORY, "T:Not enough video memory for selected mode.\n\n"},
    };
    for (const Case& c : cases) {
        // A new platform for each code keeps the recorded boxes apart, so exactly one is expected
        // below.
        FakeFrameworkPlatform platform;
        FrameworkTestApp app(platform);
        app.translatePrefix = "T:";
        CD3DApplicationTestAccess::WindowTitle(app) = "Velmora 3D Screensaver";
        EXPECT_EQ(CD3DApplicationTestAccess::ReportFatalError(app, c.code), c.code);
        ASSERT_EQ(platform.messageBoxTexts.size(), 1u);
        const std::string& text = platform.messageBoxTexts[0];
        // rfind with position 0 can match only at the very beginning, which makes this a
        // starts-with check; text after the start goes unchecked.
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
        const std::string exitSentence = "\n\nT:This screensaver will now exit.";
        // Without this check a shorter text would make the unsigned subtraction below wrap and
        // substr throw.
        ASSERT_GE(text.size(), exitSentence.size());
        EXPECT_EQ(text.substr(text.size() - exitSentence.size()), exitSentence) << text;
        EXPECT_EQ(platform.messageBoxCaptions[0], "Velmora 3D Screensaver");
    }
}

TEST(FatalError, ClosesTheMainWindowWhenThereIsOne)
{
    FakeFrameworkPlatform platform;
    FrameworkTestApp app(platform);
    CD3DApplicationTestAccess::ReportFatalError(app, E_OUTOFMEMORY); // no window yet: only the box

    HWND window = CreateWindowA("STATIC", "fatal", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CD3DApplicationTestAccess::Window(app) = window;
    // Set to true first, so that the false read afterwards proves that the report changed it.
    CD3DApplicationTestAccess::Active(app) = true;
    CD3DApplicationTestAccess::ReportFatalError(app, E_OUTOFMEMORY);
    EXPECT_FALSE(CD3DApplicationTestAccess::Active(app));
    MSG msg;
    // Nothing pumps messages here, so a posted WM_CLOSE is still waiting in the thread's queue.
    // The peek takes it out without dispatching it, which is why the window must be destroyed by
    // hand.
    EXPECT_TRUE(PeekMessageA(&msg, window, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    EXPECT_EQ(platform.messageBoxTexts.size(), 2u);
    DestroyWindow(window);
}

TEST(Framework, TheApplicationPointerGoesWithTheObject)
{
    // The platform is declared outside the inner block so that it outlives the application holding
    // its address.
    FakeFrameworkPlatform platform;
    {
        FrameworkTestApp app(platform);
        EXPECT_EQ(CD3DApplication::Instance(), &app);
    }
    EXPECT_EQ(CD3DApplication::Instance(), nullptr);
}

} // namespace
