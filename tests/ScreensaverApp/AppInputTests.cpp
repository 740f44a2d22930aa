// What ends a screensaver run and what the hotkeys do, with the messages sent
// to the application's window as Windows would send them.
#include "D3DApplication/ScreensaverAppInclude/MessageQueue.h"
#include "Graphics/Screenshot.h"
#include "ScreensaverTestApp.h"
#include "ScreensaverAppTestAccess.h"

#include "Utils/Log.h"
#include "LogCapture.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

namespace {

class AppInput : public AppWithDevice {
protected:
    void SetUp() override
    {
        AppWithDevice::SetUp();
        if (HasFatalFailure()) return;
        Initialise();
        CD3DApplicationTestAccess::Active(*app) = true;
        CScreensaverAppTestAccess::FrameRendered(*app) = true;
        window->TakePostedClose();
    }

    // Sends the message; true when the application then asked to close.
    bool Ends(UINT msg, WPARAM wParam, LPARAM lParam = 0)
    {
        CD3DApplicationTestAccess::Active(*app) = true;
        SendMessageA(window->Window(), msg, wParam, lParam);
        const bool posted = window->TakePostedClose();
        EXPECT_EQ(posted, !CD3DApplicationTestAccess::Active(*app)) << "the run must go inactive exactly when it closes";
        return posted;
    }

    bool HasHotkey(int key) const
    {
        for (const CHotkey& hotkey : CScreensaverAppTestAccess::Hotkeys(*app))
            if (hotkey.nKey == key) return true;
        return false;
    }
};

// A key or a button sent as Windows sends it, and whether the run then ends.
struct InputCase {
    const char* name;
    UINT msg;
    WPARAM key;
    LPARAM flags;
    bool ends;
};

void SetCtrlDown(bool down)
{
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = keys[VK_LCONTROL] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

} // namespace

// A key held down from the run's start (the Enter that started it, an Alt) repeats once the window has the keyboard:
// its repeats are no key of the user's. A press after the start comes first without the repeat flag and ends the run,
// and the repeat of a key the start did not hold is the user's too.
TEST_F(AppInput, RepeatsOfTheKeyTheStartHeldDoNotEndTheRun)
{
    const LPARAM kRepeat = LPARAM(1) << 30;
    CHeldInput held;
    held.Add(VK_RETURN);
    held.Add(VK_MENU);
    CRunStartInput& start = CScreensaverAppTestAccess::RunStartInput(*app);
    start.WatchHeld(
            held, [](unsigned) { return true; }, [](DWORD&) { return false; });
    start.Note(GetTickCount(), POINT {});
    start.TakeLook([](DWORD&, POINT&) { return false; }); // the window looks at its early input, ending the watch
    const LPARAM kAltDown = LPARAM(1) << 29;
    const InputCase cases[] = {
            {"the held Enter's repeat", WM_KEYDOWN, VK_RETURN, kRepeat | 1, false},
            {"the held Alt's repeat", WM_SYSKEYDOWN, VK_MENU, kAltDown | kRepeat | 1, false},
            {"Enter pressed anew", WM_KEYDOWN, VK_RETURN, 1, true},
            {"Alt pressed anew", WM_SYSKEYDOWN, VK_MENU, kAltDown | 1, true},
            {"the repeat of a key the start did not hold", WM_KEYDOWN, 'X', kRepeat | 1, true},
            {"the repeat of F10, which the start did not hold", WM_SYSKEYDOWN, VK_F10, kRepeat | 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ends, Ends(c.msg, c.key, c.flags));
    }
}

TEST_F(AppInput, RegistersTheHotkeysTheRunOffers)
{
    // 640 x 480 with automatic aspect: a 4:3 monitor offers W; no "EnableShowFPS", so no F.
    std::vector<std::string> names;
    for (const CHotkey& hotkey : CScreensaverAppTestAccess::Hotkeys(*app)) {
        names.push_back(hotkey.strKeyName);
        EXPECT_EQ(WM_KEYDOWN, hotkey.nMessage);
        EXPECT_EQ(hotkey.nKey, static_cast<int>(reinterpret_cast<INT_PTR>(hotkey.pParam)));
    }
    EXPECT_EQ((std::vector<std::string> {"F1", "W", "M", "P", "S"}), names);
    EXPECT_EQ("- Take a screenshot to My Pictures", CScreensaverAppTestAccess::Hotkeys(*app)[3].strDescription);
}

// Alt and F10 come as system keys (WM_SYSKEYDOWN, bit 29 set while Alt is down): they end a run as any key does, and
// Print Screen with Alt held never does.
TEST_F(AppInput, KeysThatNoHotkeyTakesEndTheRunOnceAFrameIsDrawn)
{
    const LPARAM kAltDown = LPARAM(1) << 29;
    const InputCase cases[] = {
            {"a letter", WM_KEYDOWN, 'X', 1, true},
            {"Esc", WM_KEYDOWN, VK_ESCAPE, 1, true},
            {"the left button", WM_LBUTTONDOWN, MK_LBUTTON, 0, true},
            {"the right button", WM_RBUTTONDOWN, MK_RBUTTON, 0, true},
            {"the middle button", WM_MBUTTONDOWN, MK_MBUTTON, 0, true},
            {"Alt alone", WM_SYSKEYDOWN, VK_MENU, kAltDown | 1, true},
            {"F10", WM_SYSKEYDOWN, VK_F10, 1, true},
            {"a letter with Alt held", WM_SYSKEYDOWN, 'F', kAltDown | 1, true},
            {"Print Screen", WM_KEYDOWN, VK_SNAPSHOT, 1, false},
            {"Print Screen with Alt held", WM_SYSKEYDOWN, VK_SNAPSHOT, kAltDown | 1, false},
            {"a hotkey that is not offered (F without EnableShowFPS)", WM_KEYDOWN, 'F', 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CScreensaverAppTestAccess::FrameRendered(*app) = false;
        EXPECT_FALSE(Ends(c.msg, c.key, c.flags)) << "input before the first frame is ignored";
        CScreensaverAppTestAccess::FrameRendered(*app) = true;
        EXPECT_EQ(c.ends, Ends(c.msg, c.key, c.flags));
    }
}

TEST_F(AppInput, OfferedHotkeysActWithoutEndingTheRun)
{
    EXPECT_FALSE(Ends(WM_KEYDOWN, VK_F1));
    EXPECT_FALSE(CMessageQueue::Instance()->Messages.empty()) << "F1 shows the hotkey list";

    const float aspect = CScreensaverAppTestAccess::AspectRatio(*app);
    EXPECT_FALSE(Ends(WM_KEYDOWN, 'W'));
    EXPECT_TRUE(CScreensaverAppTestAccess::WidescreenMode(*app));
    EXPECT_TRUE(CScreensaverAppTestAccess::WidescreenChanged(*app));
    EXPECT_FLOAT_EQ(1.6f, CScreensaverAppTestAccess::AspectRatio(*app));
    EXPECT_FALSE(Ends(WM_KEYDOWN, 'W'));
    EXPECT_FALSE(CScreensaverAppTestAccess::WidescreenMode(*app));
    EXPECT_FLOAT_EQ(aspect, CScreensaverAppTestAccess::AspectRatio(*app));

    EXPECT_FALSE(Ends(WM_KEYDOWN, 'M'));
    EXPECT_FALSE(Ends(WM_KEYDOWN, 'P'));
    EXPECT_EQ(1, app->screenshots);
}

TEST_F(AppInput, TheScreenshotReadsTheAdapterInUseByItsDirect3DOrdinal)
{
    // The adapter table skips adapters without a usable device, so an entry's index need not be its
    // ordinal: here entry 1 is Direct3D's adapter 0, the only one there is.
    CD3DApplicationTestAccess::Adapter(*app) = 1;
    CD3DApplicationTestAccess::Adapters(*app)[1].nOrdinal = 0;
    CD3DApplicationTestAccess::MultiMonitor(*app) = false;
    CScreensaverAppTestAccess::ProductName(*app) = "Velmora Ordinal Test";
    const std::string path = GetScreenshotFileName(CScreensaverAppTestAccess::ProductName(*app).c_str());
    DeleteFileA(path.c_str());
    EXPECT_NO_THROW(app->SaveRealScreenshot());
    EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
    DeleteFileA(path.c_str());
}

TEST_F(AppInput, AFailedScreenshotIsLoggedAndTheRunGoesOn)
{
    app->screenshotFails = true;
    const TestSupport::LogCapture logStart;
    EXPECT_FALSE(Ends(WM_KEYDOWN, 'P'));
    EXPECT_NE(std::string::npos,
            logStart.Text().find("ERROR: Function \"Screenshot\": IDirect3DDevice8::GetFrontBuffer failed."));
}

namespace {

// A global clock that counts how it is held and let go.
class HeldClock : public CTimer {
public:
    double GetTime() override { return 0.0; }
    void Pause() override { ++pauses; }
    void Resume() override
    {
        EXPECT_EQ(pauses, resumes + 1) << "let go without being held";
        ++resumes;
    }
    int pauses = 0;
    int resumes = 0;
};

class AppInputWithHeldClock : public AppInput {
protected:
    void SetUp() override
    {
        AppInput::SetUp();
        if (HasFatalFailure()) return;
        globalTimer = CD3DApplicationTestAccess::GlobalTimer(*app);
        CD3DApplicationTestAccess::GlobalTimer(*app) = &clock;
    }
    void TearDown() override
    {
        if (app && globalTimer) CD3DApplicationTestAccess::GlobalTimer(*app) = globalTimer;
        AppInput::TearDown();
    }

    HeldClock clock;
    CTimer* globalTimer = nullptr;
};

} // namespace

TEST_F(AppInputWithHeldClock, TheScreenshotHoldsTheClockOnlyWhileItIsTaken)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed screenshot" : "screenshot");
        app->screenshotFails = fails;
        const int before = clock.resumes;
        EXPECT_FALSE(Ends(WM_KEYDOWN, 'P'));
        EXPECT_EQ(clock.resumes, before + 1) << "the global timer stayed paused";
        EXPECT_EQ(clock.pauses, clock.resumes);
    }
}

TEST_F(AppInput, SettingsKeyEndsTheRunAndAsksForTheSettings)
{
    EXPECT_TRUE(Ends(WM_KEYDOWN, 'S'));
    EXPECT_TRUE(CScreensaverAppTestAccess::SettingsRequested(*app));
    EXPECT_TRUE(CD3DApplicationTestAccess::ResetBeforeRelease(*app));
}

TEST_F(AppInput, CtrlSkipsTheHotkeys)
{
    SetCtrlDown(true);
    const bool ends = Ends(WM_KEYDOWN, 'M');
    SetCtrlDown(false);
    EXPECT_TRUE(ends);
}

TEST_F(AppInput, DeactivationEndsTheRun)
{
    EXPECT_TRUE(Ends(WM_ACTIVATEAPP, FALSE));
    EXPECT_FALSE(Ends(WM_ACTIVATEAPP, TRUE));
}

TEST_F(AppInput, MonitorPowerMessagesDoNotEndTheRun)
{
    EXPECT_FALSE(Ends(WM_USER, 1));
    EXPECT_FALSE(Ends(WM_USER, 0));
}

TEST_F(AppInput, MouseMovementIsIgnoredByDefault)
{
    EXPECT_FALSE(Ends(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)));
    EXPECT_FALSE(Ends(WM_MOUSEMOVE, 0, MAKELPARAM(200, 100)));
}

TEST_F(AppInput, MouseMovementEndsTheRunWhenSwitchedOn)
{
    CScreensaverAppTestAccess::Settings(*app).Get("DisableOnMouseActivate") = CSettingsValue(0);
    CScreensaverAppTestAccess::FrameRendered(*app) = false;
    EXPECT_FALSE(Ends(WM_MOUSEMOVE, 0, MAKELPARAM(50, 60))) << "before the first frame";
    EXPECT_EQ(-1, CScreensaverAppTestAccess::FirstMouseX(*app));
    CScreensaverAppTestAccess::FrameRendered(*app) = true;

    EXPECT_FALSE(Ends(WM_MOUSEMOVE, 0, MAKELPARAM(50, 60))) << "the first movement only records";
    EXPECT_EQ(50, CScreensaverAppTestAccess::FirstMouseX(*app));
    EXPECT_EQ(60, CScreensaverAppTestAccess::FirstMouseY(*app));
    EXPECT_FALSE(Ends(WM_MOUSEMOVE, 0, MAKELPARAM(50, 60)));
    EXPECT_TRUE(Ends(WM_MOUSEMOVE, 0, MAKELPARAM(51, 60)));
}

TEST_F(AppInput, AFirstPositionOfMinusOneCountsAsNotRecorded)
{
    CScreensaverAppTestAccess::Settings(*app).Get("DisableOnMouseActivate") = CSettingsValue(0);
    EXPECT_FALSE(Ends(WM_MOUSEMOVE, 0, MAKELPARAM(-1, -1)));
    EXPECT_FALSE(Ends(WM_MOUSEMOVE, 0, MAKELPARAM(7, 8))) << "records its own position instead";
    EXPECT_EQ(7, CScreensaverAppTestAccess::FirstMouseX(*app));
    EXPECT_EQ(8, CScreensaverAppTestAccess::FirstMouseY(*app));
}

TEST_F(AppInput, TheSystemsCloseAndScreensaverCommandsAreRefused)
{
    EXPECT_EQ(0, SendMessageA(window->Window(), WM_SYSCOMMAND, SC_SCREENSAVE, 0));
    EXPECT_EQ(0, SendMessageA(window->Window(), WM_SYSCOMMAND, SC_CLOSE, 0));
    EXPECT_TRUE(IsWindow(window->Window()));
    EXPECT_FALSE(window->TakePostedClose());
}

TEST_F(AppInput, AWallpaperIgnoresKeysAndTheMouse)
{
    CD3DApplicationTestAccess::WallpaperMode(*app) = true;
    CScreensaverAppTestAccess::Settings(*app).Get("DisableOnMouseActivate") = CSettingsValue(0);
    EXPECT_FALSE(Ends(WM_KEYDOWN, 'X'));
    EXPECT_FALSE(Ends(WM_LBUTTONDOWN, MK_LBUTTON));
    EXPECT_FALSE(Ends(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1)));
    EXPECT_FALSE(Ends(WM_MOUSEMOVE, 0, MAKELPARAM(9, 9)));
    CD3DApplicationTestAccess::WallpaperMode(*app) = false;
}

TEST_F(AppInput, ANewerInstanceEndsTheRun)
{
    app->CheckExitEvent();
    EXPECT_FALSE(window->TakePostedClose());
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    CScreensaverAppTestAccess::InstanceEvent(*app) = event;
    SetEvent(event);
    app->CheckExitEvent();
    EXPECT_TRUE(window->TakePostedClose());
    EXPECT_FALSE(CD3DApplicationTestAccess::Active(*app));
}

TEST_F(AppInput, HelpListsTheHotkeysLineByLineAndASecondF1SendsItAwayEarly)
{
    CMessageQueue* queue = CMessageQueue::Instance();
    queue->Messages.clear();
    // The clock is process-wide and was last read by an earlier test: bring it
    // up to now, as the frame before the key press would.
    CD3DApplicationTestAccess::GlobalTimer(*app)->Update();
    app->ShowHotkeyHelp();
    ASSERT_EQ(2 * CScreensaverAppTestAccess::Hotkeys(*app).size(), queue->Messages.size())
            << "a name and a description per hotkey";
    std::vector<float> starts;
    for (const CMessageQueue::Entry& entry : queue->Messages) starts.push_back(entry.fStart);
    // Each line starts 0.1 s after the one above and stays 0.25 s less.
    EXPECT_NEAR(0.1f, queue->Messages[2].fStart - queue->Messages[0].fStart, 1e-4f);
    EXPECT_FLOAT_EQ(7.0f, queue->Messages[0].fDuration);
    EXPECT_FLOAT_EQ(6.75f, queue->Messages[2].fDuration);
    EXPECT_EQ(queue->Messages[0].fY, queue->Messages[1].fY) << "name and description share a line";
    EXPECT_GT(queue->Messages[1].fX, queue->Messages[0].fX);

    // While the lines still fade in, F1 changes nothing.
    app->ShowHotkeyHelp();
    ASSERT_EQ(starts.size(), queue->Messages.size());
    EXPECT_EQ(starts[0], queue->Messages[0].fStart);

    // Once every line is fully shown (a second on), F1 moves them all ahead in time by the same amount.
    CTimer* clock = CD3DApplicationTestAccess::GlobalTimer(*app);
    clock->SetTime(static_cast<float>(clock->GetTime() + 1.0));
    app->ShowHotkeyHelp();
    ASSERT_EQ(starts.size(), queue->Messages.size());
    const float shift = starts[0] - queue->Messages[0].fStart;
    EXPECT_GT(shift, 0.0f);
    for (size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(shift, starts[i] - queue->Messages[i].fStart, 1e-3f);
}
