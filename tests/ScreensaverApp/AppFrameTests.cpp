// The one-time initialisation and the frame of the application on a real
// device: aspect and letterbox, texture size, the loading steps, a close that
// arrives while loading, the overlay, the splash fade and the clean-up's log.
#include "FakeDevice.h"
#include "FakeFrameworkPlatform.h"
#include "ScreensaverTestApp.h"
#include "ScreensaverAppTestAccess.h"

#include "Graphics/RenderToTexture/RenderToTexture.h"
#include "Graphics/TexMap/TextureLoading.h"
#include "Utils/DXErrorName.h"
#include "Utils/Log.h"
#include "Utils/SystemUtils.h"
#include "Utils/ProgramFolder.h"
#include "LogCapture.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The colour of a back-buffer pixel after the frame (read before any present).
class CBackBufferPixels {
public:
    // Copies the render target into system memory, since a render target in video memory can't
    // normally be locked for reading. GetRenderTargetData needs a copy of the same size and
    // format, so both come from the target's description. The copy is a snapshot: a frame drawn
    // later needs a new object.
    explicit CBackBufferPixels(IDirect3DDevice9* device)
    {
        IDirect3DSurface9* target = nullptr;
        device->GetRenderTarget(0, &target);
        D3DSURFACE_DESC desc;
        target->GetDesc(&desc);
        device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &m_pCopy, nullptr);
        device->GetRenderTargetData(target, m_pCopy);
        // GetRenderTarget added a reference. Left unreleased, it would keep the surface alive and
        // get in the way of a device reset.
        target->Release();
        m_pCopy->LockRect(&m_Rect, nullptr, D3DLOCK_READONLY);
    }
    ~CBackBufferPixels()
    {
        // The lock was held for the object's whole life so that At() can read directly; it ends
        // before the surface is released.
        m_pCopy->UnlockRect();
        m_pCopy->Release();
    }
    D3DCOLOR At(int x, int y) const
    {
        // The pitch counts bytes and may exceed the visible width, so the row is found on a byte
        // pointer before the cast to 4-byte pixels. With a pitch of 2560, pixel (2, 1) lies at
        // byte 2560 + 8. The mask drops the top byte, so results compare with plain 0xRRGGBB
        // values.
        return reinterpret_cast<const D3DCOLOR*>(static_cast<const BYTE*>(m_Rect.pBits) + y * m_Rect.Pitch)[x]
                & 0x00FFFFFF;
    }
    // Pixels in the rectangle whose colour differs from `colour` by more than the tolerance.
    int CountDifferent(int left, int top, int right, int bottom, D3DCOLOR colour, int tolerance = 8) const
    {
        // Right and bottom are exclusive: (40, 4, 600, 36) covers 560 x 32 pixels. A pixel counts
        // once however many of its channels differ, which is what the break is for, and a
        // difference equal to the tolerance still passes.
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const D3DCOLOR c = At(x, y);
                for (int shift = 0; shift < 24; shift += 8)
                    if (std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF))
                            > tolerance) {
                        ++count;
                        break;
                    }
            }
        return count;
    }

private:
    IDirect3DSurface9* m_pCopy = nullptr;
    D3DLOCKED_RECT m_Rect = {};
};

// Moves the application's global clock on, as a frame of that length does.
void AdvanceClock(CTimer* clock, double seconds)
{
    // Sets an absolute time built from the current one, so repeated calls add up.
    clock->SetTime(static_cast<float>(clock->GetTime() + seconds));
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // The search resumes one character after the last hit, so overlapping matches count: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Adds two helpers to the application with a device: one records the back buffer for the splash,
// the other samples the loading frames as they are drawn.
class AppFrame : public AppWithDevice {
protected:
    // What device creation records and the splash fade covers.
    void RecordBackBuffer()
    {
        IDirect3DSurface9* backBuffer = nullptr;
        ASSERT_EQ(S_OK, CD3DApplicationTestAccess::Device(*app)->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer));
        // Written straight into the application's own description, through the reference the
        // accessor returns.
        backBuffer->GetDesc(&CD3DApplicationTestAccess::BackBufferDesc(*app));
        backBuffer->Release();
    }

    // What one loading frame shows, taken inside the frame before it is presented.
    struct LoadingFrame {
        // Stays -1 when no percentage text was queued, which no expected percentage matches.
        int percent = -1;    // from its "Loading... N%" text
        size_t texts = 0;    // texts queued besides the percentage: the hotkey list
        D3DCOLOR filled = 0; // the progress bar's middle of the done part
        D3DCOLOR rest = 0;   // and of the part still to go
    };

    // Hooks into the loading frame, runs the whole initialisation and returns one record per frame
    // drawn. The samples have to be taken inside the hook, because the queued texts and the
    // undisplayed back buffer belong to that moment.
    std::vector<LoadingFrame> DrawLoadingFrames()
    {
        std::vector<LoadingFrame> frames;
        app->duringLoadingFrame = [this, &frames] {
            LoadingFrame frame;
            for (const CachedText::Item& item : CScreensaverAppTestAccess::Text(*app).GetItems()) {
                // rfind with position 0 matches only at the start of the text, so a hotkey line
                // that merely contains the words is counted with the others. The prefix has 11
                // characters, and atoi stops at the percent sign: "Loading... 25%" gives 25.
                if (item.text.rfind("Loading... ", 0) == 0)
                    frame.percent = std::atoi(item.text.c_str() + 11);
                else
                    ++frame.texts;
            }
            // The bar's place in the frame's 800 x 600 layout.
            RECT window = {};
            GetWindowRect(CD3DApplicationTestAccess::Window(*app), &window);
            // For a 640 x 480 window both scales are 0.8. The bar then runs from x = 264 to 376
            // with its top at 399.2, so row 400 is read. At 25 % the done part ends at 292, and
            // the samples fall at x = 278 and x = 334, well inside the two parts.
            const float sx = float(window.right - window.left) / 800.0f;
            const float sy = float(window.bottom - window.top) / 600.0f;
            const float top = 499.0f * sy;
            const int row = int(std::ceil(top)); // Direct3D 9 samples at whole pixel positions
            const float left = 330.0f * sx, right = 470.0f * sx;
            const float done = left + 140.0f * sx * float(frame.percent) / 100.0f;
            const CBackBufferPixels pixels(CD3DApplicationTestAccess::Device(*app));
            frame.filled = pixels.At(int((left + done) / 2), row);
            // At 100 % nothing is left to go and this sample falls on the bar's right end, so it
            // means something only for an unfinished bar.
            frame.rest = pixels.At(int((done + right) / 2), row);
            frames.push_back(frame);
        };
        Initialise();
        // The hook refers to the local vector, so it must be gone before this function returns.
        app->duringLoadingFrame = nullptr;
        return frames;
    }

    D3DCOLOR TuningColour(const std::string& name)
    {
        TuningControl& tuning = CScreensaverAppTestAccess::TuningControl(*app);
        const auto channel = [&](const char* c) {
            // Channels are stored as 0 to 1. Adding 0.5 rounds where the cast alone would cut off:
            // 0.5 becomes 127.5, then 128.
            return int(*tuning.GetValue("LoadingColors." + name + "." + c, 0.0f) * 255.0f + 0.5f);
        };
        return D3DCOLOR_XRGB(channel("R"), channel("G"), channel("B"));
    }
};

// Compares the three colour channels and leaves alpha out. That matters because D3DCOLOR_XRGB sets
// alpha to 255 while the pixels read back have it masked to 0.
bool ColourNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance = 8)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

} // namespace

TEST_F(AppFrame, WidescreenEmulationLetterboxesTheFrame)
{
    // Stored before Initialise, which is where the settings take effect.
    WriteSettingText(kAppName, "WidescreenMode", "2: 1");
    WriteSettingText(kAppName, "MonitorAspectRatio", "2: 1");
    Initialise();
    EXPECT_TRUE(CScreensaverAppTestAccess::WidescreenMode(*app));
    EXPECT_FLOAT_EQ(1.6f, CScreensaverAppTestAccess::AspectRatio(*app));
    // The picture is 640 wide at an aspect of 1.6, so 640 / 1.6 = 400 rows. The other 80 of the
    // 480 are split into two bars of 40, which puts the picture's top at row 40.
    EXPECT_EQ(40u, CScreensaverAppTestAccess::WideViewport(*app).Y);
    EXPECT_EQ(400u, CScreensaverAppTestAccess::WideViewport(*app).Height);
    EXPECT_EQ(640u, CScreensaverAppTestAccess::WideViewport(*app).Width);

    CScreensaverAppTestAccess::ClearColor(*app) = D3DCOLOR_XRGB(200, 40, 30);
    ASSERT_EQ(S_OK, app->Render());
    EXPECT_EQ(1, app->scenesRendered);
    CBackBufferPixels pixels(CD3DApplicationTestAccess::Device(*app));
    // The bars cover rows 0 to 39 and 440 to 479. The sampled areas stop 4 rows short of each
    // edge.
    EXPECT_EQ(0, pixels.CountDifferent(40, 4, 600, 36, 0x000000)) << "top bar";
    EXPECT_EQ(0, pixels.CountDifferent(40, 444, 600, 476, 0x000000)) << "bottom bar";
    EXPECT_EQ(0, pixels.CountDifferent(100, 100, 540, 380, D3DCOLOR_XRGB(200, 40, 30))) << "picture";
}

TEST_F(AppFrame, WithoutEmulationTheWholeFrameIsCleared)
{
    Initialise();
    EXPECT_FALSE(CScreensaverAppTestAccess::WidescreenMode(*app));
    EXPECT_FLOAT_EQ(640.0f / 480.0f, CScreensaverAppTestAccess::AspectRatio(*app)) << "automatic: the desktop's aspect";
    CScreensaverAppTestAccess::ClearColor(*app) = D3DCOLOR_XRGB(30, 90, 60);
    ASSERT_EQ(S_OK, app->Render());
    CBackBufferPixels pixels(CD3DApplicationTestAccess::Device(*app));
    EXPECT_EQ(0, pixels.CountDifferent(40, 4, 600, 476, D3DCOLOR_XRGB(30, 90, 60)));
}

TEST_F(AppFrame, FrameRateTextShowsOnlyWhenSwitchedOn)
{
    Initialise();
    CScreensaverAppTestAccess::ClearColor(*app) = D3DCOLOR_XRGB(0, 0, 40);
    CD3DApplicationTestAccess::Fps(*app) = 24.5f;
    app->Render();
    {
        // The inner block ends this snapshot's lock and frees its surface before the next frame is
        // drawn.
        CBackBufferPixels pixels(CD3DApplicationTestAccess::Device(*app));
        EXPECT_EQ(0, pixels.CountDifferent(0, 0, 160, 40, D3DCOLOR_XRGB(0, 0, 40)));
    }
    CScreensaverAppTestAccess::ShowFps(*app) = 1;
    app->Render();
    CBackBufferPixels pixels(CD3DApplicationTestAccess::Device(*app));
    // The corner has 160 x 40 = 6400 pixels. More than 40 changed ones prove text without tying
    // the test to a font.
    EXPECT_GT(pixels.CountDifferent(0, 0, 160, 40, D3DCOLOR_XRGB(0, 0, 40)), 40) << "no text drawn";
    EXPECT_EQ(0, pixels.CountDifferent(0, 200, 640, 480, D3DCOLOR_XRGB(0, 0, 40))) << "text outside its corner";
}

TEST_F(AppFrame, ShowFpsSettingNeedsTheMakerSwitch)
{
    WriteSettingText(kAppName, "ShowFPS", "2: 1");
    // With this flag set, the stored 1 must come out as 0; the next test clears the flag and gets
    // the 1.
    CScreensaverAppTestAccess::FpsKeyDisabled(*app) = true;
    Initialise();
    EXPECT_EQ(0, CScreensaverAppTestAccess::ShowFps(*app));
}

TEST_F(AppFrame, ShowFpsSettingShowsTheRateFromTheStart)
{
    WriteSettingText(kAppName, "ShowFPS", "2: 1");
    CScreensaverAppTestAccess::FpsKeyDisabled(*app) = false;
    Initialise();
    EXPECT_EQ(1, CScreensaverAppTestAccess::ShowFps(*app));
}

TEST_F(AppFrame, TextureSizeFollowsTheGraphicsQuality)
{
    // Either setting can bring the width down to 256. A GraphicsQuality of 1 or 0 does it, the
    // latter even with HighQualityTextures at 1, and HighQualityTextures at 0 does it with the
    // quality left at its default. A null entry leaves that default in place.
    const struct {
        const char* quality;
        const char* highQuality;
        unsigned width;
    } cases[] = {
            {"2: 2", nullptr, 512},
            {"2: 4", nullptr, 512},
            {"2: 1", nullptr, 256},
            {"2: 0", "2: 1", 256},
            {nullptr, "2: 0", 256},
            {nullptr, nullptr, 512},
    };
    for (const auto& c : cases) {
        // Clears what the previous case set, then restores the defaults, so that a null entry
        // really means the default.
        CScreensaverAppTestAccess::Settings(*app).DeleteAll();
        app->SetDefaultSettings();
        // Character 3 is the digit behind "2: ", and taking '0' away turns it into its number.
        if (c.quality)
            CScreensaverAppTestAccess::Settings(*app).Get("GraphicsQuality") = CSettingsValue(c.quality[3] - '0');
        if (c.highQuality)
            CScreensaverAppTestAccess::Settings(*app).Get("HighQualityTextures")
                    = CSettingsValue(c.highQuality[3] - '0');
        // The step still stands where the previous load left it, so it goes back to 0 before
        // loading runs again.
        CScreensaverAppTestAccess::LoadingStep(*app) = 0;
        ASSERT_EQ(S_OK, app->InitDeviceObjects());
        // The maps reach the application through the published modifier.
        Map::CTextureSizeModifier* modifier = Map::GetTextureSizeModifier();
        ASSERT_EQ(static_cast<Map::CTextureSizeModifier*>(app.get()), modifier);
        const unsigned mipLevels
                = unsigned(*CScreensaverAppTestAccess::TuningControl(*app).GetLeaf("MipMapNumber")->GetValuePtr());
        EXPECT_EQ(mipLevels, DiffuseMapMipLevels) << "the tuning value MipMapNumber";
        EXPECT_EQ(mipLevels, LightMapMipLevels);
        // A 512 x 256 texture goes in. Both sides must shrink by the same factor, so 256 comes
        // back with a height of 128.
        unsigned width = 512, height = 256;
        modifier->ModifyTextureSize("bark.dds", width, height);
        EXPECT_EQ(c.width, width) << (c.quality ? c.quality : "-") << " / " << (c.highQuality ? c.highQuality : "-");
        EXPECT_EQ(c.width / 2, height);
    }
}

TEST_F(AppFrame, LoadingStepsThatMissTheExpectedCountAreLogged)
{
    TestSupport::LogCapture mark;
    Initialise();
    EXPECT_EQ(std::string::npos, mark.Text().find("Loading index")) << "4 of 4 steps";
    // A completed load leaves the step at its count plus 100000. Other tests in this fixture use
    // the same sum as proof that loading ran to its end.
    EXPECT_EQ(4u + 100000u, CScreensaverAppTestAccess::LoadingStep(*app));

    app->loadingCallbacks = 3;
    // A second load in the same run needs the step back at 0, or the old total would be counted
    // in.
    CScreensaverAppTestAccess::LoadingStep(*app) = 0;
    // A new capture leaves the first load's lines out of the search.
    mark = TestSupport::LogCapture();
    app->InitDeviceObjects();
    // Three steps against four expected give the difference 3 - 4 = -1.
    EXPECT_NE(std::string::npos, mark.Text().find("Loading index: 3 of 4 (diff. -1)\n"));
}

TEST_F(AppFrame, ACloseThatArrivesWhileLoadingIsDeliveredAfterIt)
{
    HWND hWnd = window->Window();
    bool sent = false;
    // Covers both routes a close can take. One is posted at each call of the hook and waits in the
    // queue; the other is sent once and runs the window procedure at once, in the middle of
    // loading.
    app->duringLoading = [&] {
        PostMessageA(hWnd, WM_CLOSE, 0, 0);
        if (!sent) {
            sent = true;
            // A close sent from outside reaches the window procedure directly.
            SendMessageA(hWnd, WM_CLOSE, 0, 0);
        }
    };
    Initialise();
    EXPECT_TRUE(IsWindow(hWnd)) << "the window closed while loading";
    EXPECT_NE(nullptr, CD3DApplicationTestAccess::Device(*app)) << "the device went away while loading";
    EXPECT_EQ(4u + 100000u, CScreensaverAppTestAccess::LoadingStep(*app)) << "loading did not finish";
    MSG msg;
    // Empties the queue of closes only. However many arrived during loading, one may be left, and
    // a second would reach a window that is already closing.
    int closes = 0;
    while (PeekMessageA(&msg, hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE)) ++closes;
    EXPECT_EQ(1, closes) << "the close is delivered once, after loading";
}

// A log-off while loading: Windows ends the process once the session's end is answered, and the loaders can't be
// interrupted. The toggles the user changed are in the registry before the answer; should the process live on, the
// run ends once loading is over, as on a close then.
TEST_F(AppFrame, ASessionsEndWhileLoadingKeepsTheTogglesBeforeItIsAnswered)
{
    HWND hWnd = window->Window();
    bool answered = false;
    std::string showFpsAtTheAnswer, widescreenAtTheAnswer;
    app->duringLoading = [&] {
        // The hook can be called at several loading steps, but a session ends once.
        if (answered) return;
        answered = true;
        CScreensaverAppTestAccess::ShowFps(*app) = 1;
        // The flag marks the toggle as changed by the user. The widescreen toggle gets no such
        // mark, which is why its value must stay unwritten.
        CScreensaverAppTestAccess::ShowFpsChanged(*app) = true;
        // A nonzero answer tells Windows that the session may end.
        EXPECT_NE(0, SendMessageA(hWnd, WM_QUERYENDSESSION, 0, LPARAM(ENDSESSION_LOGOFF)));
        SendMessageA(hWnd, WM_ENDSESSION, TRUE, LPARAM(ENDSESSION_LOGOFF));
        // Read inside the hook, right after the messages return. A look after Initialise would
        // also accept a save that came too late for a real log-off.
        showFpsAtTheAnswer = ReadSettingText(kAppName, "ShowFPS");
        widescreenAtTheAnswer = ReadSettingText(kAppName, "WidescreenMode");
    };
    const TestSupport::LogCapture log;
    Initialise();
    ASSERT_TRUE(answered);
    EXPECT_EQ("2: 1", showFpsAtTheAnswer) << "the F key's toggle was lost";
    EXPECT_EQ("", widescreenAtTheAnswer) << "a toggle the user left alone is not written";
    EXPECT_TRUE(log.Contains("The session ends while loading: the remembered toggles are kept; the run ends after it"))
            << log.Messages();
    EXPECT_TRUE(IsWindow(hWnd)) << "the window closed while loading";
    EXPECT_NE(nullptr, CD3DApplicationTestAccess::Device(*app)) << "the device went away while loading";
    EXPECT_EQ(4u + 100000u, CScreensaverAppTestAccess::LoadingStep(*app)) << "loading did not finish";
    EXPECT_TRUE(window->TakePostedClose()) << "the run ends after loading";
}

// Input after the run began and before its window could hear it ends a screensaver run as a key while loading does:
// the close is delivered once loading is over. The last input's time comes from the platform's stand-in; the pointer
// stands where it stood at the start unless the case moves the start's. What the start held down (the Enter that
// started it) is watched through stand-ins too: its release, which the system counts as input, is not the user's.
TEST_F(AppFrame, AKeyBeforeTheWindowEndsTheRunOnceLoadingIsOver)
{
    // Both markers are negative, so they can't be mistaken for a release time in milliseconds
    // after the start.
    constexpr int kNothingHeld = -1, kStillHeld = -2;
    struct Case {
        const char* name;
        bool wallpaper;
        int inputAfterStartMs; // negative: before the start
        bool pointerMoved;
        int heldReleasedAfterStartMs; // or nothing held, or still held when loading begins
        bool ends;
    };
    const Case cases[] = {
            {"a key 1.2 s after the start", false, 1200, false, kNothingHeld, true},
            {"input before the start", false, -3000, false, kNothingHeld, false},
            {"the click that started the run", false, 20, false, kNothingHeld, false},
            {"a move of the pointer, which loading ignores", false, 1200, true, kNothingHeld, false},
            {"a wallpaper, which only its menu ends", true, 1200, false, kNothingHeld, false},
            {"the release of the Enter held at the start", false, 1200, false, 1200, false},
            {"a key after the release of the Enter held at the start", false, 1200, false, 300, true},
            {"input while the Enter held at the start is still down", false, 1200, false, kStillHeld, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The run's kind is given on the command line, so the fixture's application is replaced by
        // one started with "/w". The end of the loop body brings an ordinary one back for the next
        // case.
        if (c.wallpaper) {
            TearDown();
            app = std::make_unique<CScreensaverTestApp>("/w");
            window = std::make_unique<CAppWindow>(*app);
        }
        FakeFrameworkPlatform platform;
        CD3DApplicationTestAccess::SetPlatform(*app, &platform);
        CScreensaverAppTestAccess::NoteRunStart(*app);
        CRunStartInput& runStart = CScreensaverAppTestAccess::RunStartInput(*app);
        EXPECT_EQ(!c.wallpaper, runStart.IsNoted());
        const DWORD start = runStart.RunStartTick();
        // Shifts the remembered start position by 40 pixels instead of moving the real pointer;
        // the difference between the two is the same.
        if (c.pointerMoved) runStart.Note(start, POINT {runStart.RunStartCursor().x + 40, runStart.RunStartCursor().y});
        if (c.heldReleasedAfterStartMs != kNothingHeld) {
            CHeldInput enter;
            enter.Add(VK_RETURN);
            const bool down = c.heldReleasedAfterStartMs == kStillHeld;
            const DWORD releasedAt = start + static_cast<DWORD>(c.heldReleasedAfterStartMs);
            // The first function tells whether the key is still down, the second when it was
            // released. With the last input at 1200 ms, a release at 1200 explains that input and
            // the run goes on; a release at 300 doesn't, so a later key must have caused it and
            // the run ends.
            runStart.WatchHeld(
                    enter, [down](unsigned) { return down; },
                    [releasedAt](DWORD& tick) {
                        tick = releasedAt;
                        return true;
                    });
        }
        platform.lastInputSet = true;
        // A negative offset wraps in unsigned arithmetic and still lands right: start plus
        // DWORD(-3000) is the tick 3000 ms before the start.
        platform.lastInputTick = start + static_cast<DWORD>(c.inputAfterStartMs);
        HWND hWnd = window->Window();
        const TestSupport::LogCapture log;
        Initialise();
        EXPECT_TRUE(IsWindow(hWnd)) << "the window closed while loading";
        EXPECT_EQ(4u + 100000u, CScreensaverAppTestAccess::LoadingStep(*app)) << "loading did not finish";
        EXPECT_EQ(c.ends, window->TakePostedClose()) << log.Messages();
        // The line above already took one close, so this one finds a second if there was any.
        EXPECT_FALSE(window->TakePostedClose()) << "one close";
        // Both cases that end the run have their input at 1200 ms, so one text serves for them.
        EXPECT_EQ(c.ends, log.Contains("A key or a click 1200 ms after the start, before the window")) << log.Messages();
        // Looked at once: a device made again later is no start.
        app->InitDeviceObjects();
        EXPECT_FALSE(window->TakePostedClose());
        CD3DApplicationTestAccess::SetPlatform(*app, nullptr);
        TearDown();
        SetUp();
    }
}

TEST_F(AppFrame, FirstFrameLogsVideoMemoryOnceAndTheEndLogsTheRate)
{
    Initialise();
    const TestSupport::LogCapture mark;
    // Frames as the framework runs them: the global clock advances before each.
    for (const float fps : {30.0f, 20.0f, 0.5f /* too slow to count */}) {
        // Gives each frame 50 ms of its own, as the application is rendered directly here, without
        // the framework's loop.
        AdvanceClock(CD3DApplicationTestAccess::GlobalTimer(*app), 0.05);
        CD3DApplicationTestAccess::Fps(*app) = fps;
        app->Render();
    }
    // The slow third frame still counts as a frame, but its rate of 0.5 stays out of the extremes:
    // the lowest remains 20.
    EXPECT_EQ(3, CScreensaverAppTestAccess::FpsFrames(*app));
    EXPECT_FLOAT_EQ(20.0f, CScreensaverAppTestAccess::MinFps(*app));
    EXPECT_FLOAT_EQ(30.0f, CScreensaverAppTestAccess::MaxFps(*app));
    const std::string frames = mark.Text();
    EXPECT_EQ(1u, CountOf(frames, "Total video memory used: "));
    EXPECT_EQ(1u, CountOf(frames, " loaded textures: "));

    AdvanceClock(CD3DApplicationTestAccess::GlobalTimer(*app), 0.05);
    const TestSupport::LogCapture endMark;
    app->DeleteDeviceObjects();
    const std::string end = endMark.Text();
    const char* lines[] = {"Average FPS: ", "(lowest: 20.0, highest: 30.0)\n", "Deleting resources...\n",
            "Delete m_pMainScene\n", "Delete sounds\n", "Releasing DirectSound\n", "Releasing managers\n",
            "Deleting resources completed\n"};
    size_t at = 0;
    for (const char* line : lines) {
        // Each search starts where the last line was found, so a line that comes too early counts
        // as missing. A missing line leaves the position alone, and the rest are still checked.
        const size_t found = end.find(line, at);
        EXPECT_NE(std::string::npos, found) << "missing or out of order: " << line;
        if (found != std::string::npos) at = found;
    }
}

TEST_F(AppFrame, ALoadingFrameShowsThePercentageTheBarAndAScreensaversHotkeys)
{
    const std::vector<LoadingFrame> frames = DrawLoadingFrames();
    ASSERT_FALSE(frames.empty());
    // The first of the four steps is drawn at once; the last at 100 %.
    const LoadingFrame& first = frames.front();
    // One of four steps is 25 %.
    EXPECT_EQ(first.percent, 25);
    EXPECT_EQ(frames.back().percent, 100);
    EXPECT_GT(first.texts, 0u) << "the hotkey list";
    EXPECT_TRUE(ColourNear(first.filled, TuningColour("ProgressLineForeground"))) << std::hex << first.filled;
    EXPECT_TRUE(ColourNear(first.rest, TuningColour("ProgressLineBackground"))) << std::hex << first.rest;
}

TEST_F(AppFrame, AWallpapersLoadingFrameListsNoHotkeys)
{
    // Set before the loading frames are drawn, as this flag decides whether they list the hotkeys.
    CD3DApplicationTestAccess::WallpaperMode(*app) = true;
    const std::vector<LoadingFrame> frames = DrawLoadingFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().percent, 25);
    for (const LoadingFrame& frame : frames) EXPECT_EQ(frame.texts, 0u);
}

TEST(LoadingScreen, ALostOrBrokenDeviceDrawsNoFrameAndSaysWhy)
{
    for (const HRESULT answer : {D3DERR_DEVICELOST, D3DERR_DRIVERINTERNALERROR}) {
        SCOPED_TRACE(GetDXErrorName(answer));
        CScreensaverTestApp app;
        // Initialise doesn't run in this test, so the tuning values are loaded by hand.
        CScreensaverAppTestAccess::TuningControl(app).LoadFromResource();
        FakeDevice device;
        device.cooperativeLevel = answer;
        CD3DApplicationTestAccess::Device(app) = &device;
        int frames = 0;
        app.duringLoadingFrame = [&frames] { ++frames; };
        const TestSupport::LogCapture log;
        // With four steps expected, step 1 would be worth a frame at 25 %. That leaves the
        // device's answer as the reason for drawing none.
        CScreensaverAppTestAccess::LoadingSteps(app) = 4;
        app.DrawLoadingScreen(1);
        EXPECT_EQ(frames, 0);
        EXPECT_TRUE(log.Contains(std::string("DrawLoadingScreen FAILED: ") + GetDXErrorName(answer))) << log.Text();
        // The fake device is declared after the application and so is destroyed before it.
        // Clearing the pointer keeps the application's destructor from using a dead device.
        CD3DApplicationTestAccess::Device(app) = nullptr;
    }
}

TEST_F(AppFrame, ARunWithoutFramesLogsNoRate)
{
    Initialise();
    const TestSupport::LogCapture mark;
    app->DeleteDeviceObjects();
    EXPECT_EQ(std::string::npos, mark.Text().find("Average FPS"));
}

TEST_F(AppFrame, CustomFrameRateCapAppliesToScreensaverRunsOnly)
{
    const char* key = "Software\\Quorlin";
    std::string saved;
    // Remembers whether the value existed at all, since an empty text and a missing value have to
    // be restored differently.
    const bool had = SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, key, "CustomFPSLimit", saved, true));
    // Only the leading number of the text counts: "40 frames" gives 40 and replaces the limit of
    // 30 set below.
    WriteRegistryString(HKEY_LOCAL_MACHINE, key, "CustomFPSLimit", "40 frames", true);
    CD3DApplicationTestAccess::FpsLimit(*app) = 30.0f;
    Initialise();
    EXPECT_FLOAT_EQ(40.0f, CD3DApplicationTestAccess::FpsLimit(*app));

    WriteRegistryString(HKEY_LOCAL_MACHINE, key, "CustomFPSLimit", "0", true);
    CD3DApplicationTestAccess::RefreshRate(*app) = 75.0f;
    app->InitDeviceObjects();
    // A stored 0 stands for the monitor's refresh rate, here 75.
    EXPECT_FLOAT_EQ(75.0f, CD3DApplicationTestAccess::FpsLimit(*app));

    CD3DApplicationTestAccess::WallpaperMode(*app) = true;
    CD3DApplicationTestAccess::FpsLimit(*app) = 25.0f;
    WriteRegistryString(HKEY_LOCAL_MACHINE, key, "CustomFPSLimit", "40", true);
    app->InitDeviceObjects();
    // A wallpaper run keeps its own limit of 25 although the registry says 40.
    EXPECT_FLOAT_EQ(25.0f, CD3DApplicationTestAccess::FpsLimit(*app));
    CD3DApplicationTestAccess::WallpaperMode(*app) = false;

    // The value is machine-wide and outlives the test. It is deleted first and written back only
    // if it was there before.
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, key, "CustomFPSLimit", true);
    if (had) WriteRegistryString(HKEY_LOCAL_MACHINE, key, "CustomFPSLimit", saved, true);
}

TEST_F(AppFrame, TheLogoLoadsFromTheProgramsResources)
{
    IDirect3DTexture9* logo = nullptr;
    D3DXIMAGE_INFO info = {};
    // A null module means the running program, so the picture has to be linked into the test
    // program itself.
    ASSERT_EQ(S_OK,
            D3DXCreateTextureFromResourceExA(CD3DApplicationTestAccess::Device(*app), nullptr, MAKEINTRESOURCEA(104), D3DX_DEFAULT,
                    D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr,
                    &logo));
    // The info block describes the picture as stored, whatever size and format the texture was
    // given.
    EXPECT_EQ(1024u, info.Width);
    EXPECT_EQ(512u, info.Height);
    EXPECT_EQ(D3DFMT_A8R8G8B8, info.Format) << "the logo needs its alpha";
    logo->Release();
}

TEST_F(AppFrame, TuningConsoleIsDrawnWhenBothSwitchesAreOn)
{
    Initialise();
    *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr("Tuning.EnableDraw") = 1.0f;
    *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr("EnableControl") = 1.0f;
    CScreensaverAppTestAccess::ClearColor(*app) = D3DCOLOR_XRGB(0, 0, 40);
    app->Render();
    CBackBufferPixels pixels(CD3DApplicationTestAccess::Device(*app));
    EXPECT_GT(pixels.CountDifferent(0, 150, 640, 480, D3DCOLOR_XRGB(0, 0, 40)), 100) << "no console drawn";

    // The switches were read once: turning one off later leaves the console on screen.
    *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr("Tuning.EnableDraw") = 0.0f;
    app->Render();
    CBackBufferPixels again(CD3DApplicationTestAccess::Device(*app));
    EXPECT_GT(again.CountDifferent(0, 150, 640, 480, D3DCOLOR_XRGB(0, 0, 40)), 100);
}

TEST_F(AppFrame, EscInTheConsoleSavesEditedValuesAndEndsTheRun)
{
    Initialise();
    const std::string folder = MakeTestFolder("console");
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    // Moves away from the program's folder, so that a save by relative name would turn up as the
    // stray file.
    SetCurrentDirectoryA(folder.c_str());
    // Saved beside the program (with its backups), never into the current folder.
    const std::string saved = ProgramFolder() + "values.txt";
    const std::string stray = folder + "\\values.txt";
    // Removes the file and its backups .bak1 to .bak5, with i = 0 standing for the file itself.
    // Whatever is found later was written by this test.
    for (int i = 0; i <= 5; ++i) std::remove((i ? saved + ".bak" + std::to_string(i) : saved).c_str());

    EXPECT_FALSE(app->OnTuningConsoleKey(window->Window(), WM_KEYDOWN, VK_ESCAPE, 0)) << "console is off";
    EXPECT_FALSE(window->TakePostedClose());

    // Switching the console on is itself an edit of a value.
    *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr("EnableControl") = 1.0f;
    // The save on Esc is expected because of this edit, so the test stops here if the edit wasn't
    // noticed.
    ASSERT_TRUE(CScreensaverAppTestAccess::TuningControl(*app).IsModified());
    EXPECT_TRUE(app->OnTuningConsoleKey(window->Window(), WM_CHAR, 'x', 0)) << "the console takes every message";
    EXPECT_FALSE(window->TakePostedClose());
    // An ordinary key is swallowed without saving or ending anything; that is left to Esc.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(saved.c_str()));

    EXPECT_TRUE(app->OnTuningConsoleKey(window->Window(), WM_KEYDOWN, VK_ESCAPE, 0));
    EXPECT_TRUE(window->TakePostedClose());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(saved.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(stray.c_str()));

    // The current folder is shared by the whole process, and later tests expect the old one.
    SetCurrentDirectoryA(previous);
    std::remove(saved.c_str());
}

TEST_F(AppFrame, TheLastLoadingFrameFadesOutOverTheFirstFrames)
{
    // Comes before Initialise, which makes the splash target that covers the back buffer.
    RecordBackBuffer();
    Initialise();
    ASSERT_NE(nullptr, CD3DApplicationTestAccess::Splash(*app)) << "no splash target";
    ASSERT_TRUE(CD3DApplicationTestAccess::Splash(*app)->IsCreated());
    IDirect3DSurface9* splash = nullptr;
    ASSERT_EQ(S_OK, CD3DApplicationTestAccess::Splash(*app)->GetTexture()->GetSurfaceLevel(0, &splash));
    D3DXSaveSurfaceToFileA("SplashFrame.png", D3DXIFF_PNG, splash, nullptr, nullptr); // to look at
    // GetSurfaceLevel added a reference, which would keep the splash texture alive after the fade
    // deletes it.
    splash->Release();

    CScreensaverAppTestAccess::ClearColor(*app) = D3DCOLOR_XRGB(30, 90, 60);
    // The fade runs from 0, splash only, to 1, scene only. It is set by hand here, so each stage
    // can be checked without waiting for the clock.
    CD3DApplicationTestAccess::SplashFade(*app) = 0.0f;
    ASSERT_EQ(S_OK, CD3DApplicationTestAccess::Render3DEnvironment(*app));
    {
        CBackBufferPixels pixels(CD3DApplicationTestAccess::Device(*app));
        EXPECT_EQ(0, pixels.CountDifferent(0, 0, 640, 40, 0x000000, 2))
                << "the loading screen's black covers the scene";
        EXPECT_GT(pixels.CountDifferent(0, 0, 640, 480, 0x000000, 8), 2000) << "the logo and texts show";
    }

    CD3DApplicationTestAccess::SplashFade(*app) = 0.5f;
    ASSERT_EQ(S_OK, CD3DApplicationTestAccess::Render3DEnvironment(*app));
    {
        CBackBufferPixels pixels(CD3DApplicationTestAccess::Device(*app));
        // Half of the scene's (30, 90, 60) over the splash's black gives (15, 45, 30).
        EXPECT_EQ(0, pixels.CountDifferent(0, 0, 640, 40, D3DCOLOR_XRGB(15, 45, 30), 3)) << "half faded";
    }

    const TestSupport::LogCapture mark;
    // Close enough to the end for this frame to finish the fade and drop the splash.
    CD3DApplicationTestAccess::SplashFade(*app) = 0.999f;
    ASSERT_EQ(S_OK, CD3DApplicationTestAccess::Render3DEnvironment(*app));
    EXPECT_EQ(nullptr, CD3DApplicationTestAccess::Splash(*app));
    // A second frame without the splash shows that the deletion is logged once and that rendering
    // works without it.
    ASSERT_EQ(S_OK, CD3DApplicationTestAccess::Render3DEnvironment(*app));
    EXPECT_EQ(1u, CountOf(mark.Text(), "Deleting splash screen\n"));
    CBackBufferPixels pixels(CD3DApplicationTestAccess::Device(*app));
    EXPECT_EQ(0, pixels.CountDifferent(0, 0, 640, 480, D3DCOLOR_XRGB(30, 90, 60), 2)) << "only the scene is left";
}

TEST_F(AppFrame, WithoutASplashTheFirstFramesFadeFromTheFadeColour)
{
    // Has to be off before Initialise, where the splash would be made.
    CScreensaverAppTestAccess::SplashEnabled(*app) = false;
    RecordBackBuffer();
    Initialise();
    EXPECT_EQ(nullptr, CD3DApplicationTestAccess::Splash(*app));
    CScreensaverAppTestAccess::ClearColor(*app) = D3DCOLOR_XRGB(200, 100, 50);
    CD3DApplicationTestAccess::SplashFade(*app) = 0.5f;
    ASSERT_EQ(S_OK, CD3DApplicationTestAccess::Render3DEnvironment(*app));
    CBackBufferPixels pixels(CD3DApplicationTestAccess::Device(*app));
    // Half of (200, 100, 50) is (100, 50, 25), so the fade colour adds nothing here, as black
    // would. The whole frame is compared, since without a splash there is no logo or text to leave
    // out.
    EXPECT_EQ(0, pixels.CountDifferent(0, 0, 640, 480, D3DCOLOR_XRGB(100, 50, 25), 3));
}
