// The wallpaper's cover test on rectangles: which windows count, how much of a
// monitor they hide together, a maximised one, the DPI scales, the walk over a
// desktop of many windows and the questions it asks, windows the wallpaper shows
// through, and the pause reasons with their switches. Shaped windows: WallpaperShapedCoverTests.cpp.
#include "D3DApplication/ScreensaverAppInclude/WallpaperPause.h"
#include "D3DApplication/ScreensaverAppInclude/WindowCoverage.h"
#include "CoverShapes.h"
#include "FakeCoverDesktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const RECT kMonitor = {0, 0, 1920, 1080};

// What the system's desktop tells of one of this process's windows, as if another program's.
CoverWindowFacts FactsAsAnotherProgramsWindow(HWND window, const std::vector<CoverMonitor>& monitors)
{
    ICoverDesktop& desktop = GetSystemCoverDesktop();
    CoverWindowFacts facts = desktop.GlanceAt(window, monitors);
    facts.ownProcess = false;
    desktop.LookCloselyAt(window, monitors, facts);
    return facts;
}

// Draws the layered window with UpdateLayeredWindow, each pixel (premultiplied ARGB) as pixel(x, y) gives it.
bool DrawPerPixel(HWND window, SIZE size, DWORD (*pixel)(LONG x, LONG y))
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool drawn = false;
    if (bitmap) {
        auto* pixels = static_cast<DWORD*>(bits);
        for (LONG y = 0; y < size.cy; ++y)
            for (LONG x = 0; x < size.cx; ++x) pixels[y * size.cx + x] = pixel(x, y);
        const HGDIOBJ previous = SelectObject(memory, bitmap);
        POINT origin = {0, 0}, source = {0, 0};
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        drawn = UpdateLayeredWindow(window, screen, &origin, &size, memory, &source, 0, &blend, ULW_ALPHA) != FALSE;
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return drawn;
}

} // namespace

TEST(WallpaperCover, OtherWindowsCoverTheMonitorTogetherWhicheverHasTheFocus)
{
    const struct {
        const char* what;
        std::vector<RECT> windows; // front to back; the order must not matter
        bool covered;
    } cases[] = {
            {"no window", {}, false},
            {"a window over half the monitor", {{0, 0, 960, 1080}}, false},
            {"two halves side by side", {{0, 0, 960, 1080}, {960, 0, 1920, 1080}}, true},
            {"a small focused window in front of a full-screen one", {{100, 100, 400, 300}, {0, 0, 1920, 1080}}, true},
            {"a maximised window above a 40-pixel taskbar", {{0, 0, 1920, 1040}}, true},
            {"a window with its invisible borders past the edges", {{-8, -8, 1928, 1088}}, true},
            {"two overlapping windows that leave a strip", {{0, 0, 1100, 1080}, {700, 0, 1800, 1080}}, false},
            {"the same window twice counts once", {{0, 0, 1200, 1080}, {0, 0, 1200, 1080}}, false},
            {"four quarters with overlaps", {{0, 0, 1000, 600}, {900, 0, 1920, 600}, {0, 500, 1000, 1080},
                                                    {900, 500, 1920, 1080}},
                    true},
            {"a full-screen window on the next monitor", {{1920, 0, 3840, 1080}}, false},
            {"a window over 94 % of the height", {{0, 0, 1920, 1015}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.covered, AreMonitorsCovered({kMonitor}, c.windows)) << CoveredShare(kMonitor, c.windows);
    }
    EXPECT_NEAR(1800.0 / 1920.0, CoveredShare(kMonitor, {{0, 0, 1100, 1080}, {700, 0, 1800, 1080}}), 1e-9);
}

TEST(WallpaperCover, EveryMonitorTheWallpaperDrawsOnMustBeCovered)
{
    const RECT second = {1920, 0, 3200, 1024};
    EXPECT_FALSE(AreMonitorsCovered({kMonitor, second}, {kMonitor}));
    EXPECT_TRUE(AreMonitorsCovered({kMonitor, second}, {kMonitor, second}));
    EXPECT_TRUE(AreMonitorsCovered({kMonitor, second}, {{0, 0, 3200, 1080}})) << "one window across both";
    EXPECT_FALSE(AreMonitorsCovered({}, {kMonitor})) << "no monitor known: never paused";
}

TEST(WallpaperCover, OnlyOtherProgramsWindowsThatCanBeSeenCount)
{
    CoverWindowFacts shown;
    shown.rect = kMonitor;
    shown.visible = true;
    shown.className = "Chrome_WidgetWin_1";
    ASSERT_TRUE(CountsAsCover(shown));

    const struct {
        const char* what;
        void (*change)(CoverWindowFacts&);
    } cases[] = {
            {"our own window", [](CoverWindowFacts& w) { w.ownProcess = true; }},
            {"a hidden window", [](CoverWindowFacts& w) { w.visible = false; }},
            {"a minimised window", [](CoverWindowFacts& w) { w.minimised = true; }},
            {"a cloaked window", [](CoverWindowFacts& w) { w.cloaked = true; }},
            {"a fully transparent window", [](CoverWindowFacts& w) { w.fullyTransparent = true; }},
            {"the desktop", [](CoverWindowFacts& w) { w.className = "Progman"; }},
            {"the desktop's layers", [](CoverWindowFacts& w) { w.className = "WorkerW"; }},
            {"the taskbar", [](CoverWindowFacts& w) { w.className = "Shell_TrayWnd"; }},
            {"a second monitor's taskbar", [](CoverWindowFacts& w) { w.className = "Shell_SecondaryTrayWnd"; }},
            {"a window without area", [](CoverWindowFacts& w) { w.rect = {10, 10, 10, 500}; }},
            {"a click-through overlay with per-pixel alpha", [](CoverWindowFacts& w) {
                 w.perPixelAlpha = true;
                 w.clickThrough = true;
             }},
            {"a click-through dimmer at constant alpha 64", [](CoverWindowFacts& w) {
                 w.constantAlpha = 64;
                 w.clickThrough = true;
             }},
            {"a window at constant alpha 127 that takes the mouse", [](CoverWindowFacts& w) { w.constantAlpha = 127; }},
            {"a colour-keyed window without a region", [](CoverWindowFacts& w) { w.colourKeyed = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CoverWindowFacts window = shown;
        c.change(window);
        EXPECT_FALSE(CountsAsCover(window));
    }
}

TEST(WallpaperCover, APerPixelWindowCountsUnlessTheMouseGoesThroughIt)
{
    // Drawn with UpdateLayeredWindow: clear but for a small box, as desktop clocks and game overlays are.
    for (const bool clickThrough : {true, false}) {
        SCOPED_TRACE(clickThrough ? "click-through" : "taking the mouse");
        const HWND window = CreateWindowExA(WS_EX_LAYERED | WS_EX_TOOLWINDOW | (clickThrough ? WS_EX_TRANSPARENT : 0),
                "Static", "overlay", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, window);
        EXPECT_TRUE(DrawPerPixel(window, {200, 100}, [](LONG x, LONG y) -> DWORD {
            return x < 20 && y < 20 ? 0xFFFFFFFF : 0;
        }));
        ShowWindow(window, SW_SHOWNOACTIVATE);

        const CoverWindowFacts facts = FactsAsAnotherProgramsWindow(window, {{kMonitor, kMonitor}});
        EXPECT_TRUE(facts.perPixelAlpha);
        EXPECT_EQ(clickThrough, facts.clickThrough);
        EXPECT_EQ(!clickThrough, CountsAsCover(facts));

        DestroyWindow(window);
    }
}

namespace {

// A window of this process over all of a small monitor, shown without the focus, made to the case's layering.
struct SeeThroughCase {
    const char* what;
    DWORD exStyle;
    void (*make)(HWND window);
    CoverVerdict verdict;
};

const RECT kSmallMonitor = {0, 0, 400, 300};

void SetConstantAlpha(HWND window, BYTE alpha)
{
    SetLayeredWindowAttributes(window, 0, alpha, LWA_ALPHA);
}

// A region of two 40 x 60 corners: 4 % of the window, though its bounding box is all of it.
void SetCornersRegion(HWND window)
{
    const HRGN region = CreateRectRgn(0, 0, 40, 60);
    const HRGN other = CreateRectRgn(360, 240, 400, 300);
    CombineRgn(region, region, other, RGN_OR);
    DeleteObject(other);
    SetWindowRgn(window, region, FALSE); // the window owns the region from here
}

// Drawn with UpdateLayeredWindow, every pixel black at alpha 64, as a dimmer made that way is.
void DrawPerPixelDimmer(HWND window)
{
    DrawPerPixel(window, {kSmallMonitor.right, kSmallMonitor.bottom}, [](LONG, LONG) -> DWORD { return 0x40000000; });
}

} // namespace

// Windows the wallpaper shows through do not cover it: a dimmer at a low alpha, constant or per pixel, and a
// colour-keyed window beyond what its region says it draws. An opaque one counts whatever the mouse does.
TEST(WallpaperCover, WindowsTheWallpaperShowsThroughDoNotCoverIt)
{
    constexpr DWORD kClickThrough = WS_EX_LAYERED | WS_EX_TRANSPARENT;
    const SeeThroughCase cases[] = {
            {"a plain window", 0, [](HWND) {}, CoverVerdict::kCovered},
            {"a click-through dimmer at constant alpha 64", kClickThrough, [](HWND w) { SetConstantAlpha(w, 64); },
                    CoverVerdict::kOpen},
            {"a window at constant alpha 64 that takes the mouse", WS_EX_LAYERED,
                    [](HWND w) { SetConstantAlpha(w, 64); }, CoverVerdict::kOpen},
            {"a click-through dimmer drawn per pixel at alpha 64", kClickThrough, DrawPerPixelDimmer,
                    CoverVerdict::kOpen},
            {"a click-through window at constant alpha 128", kClickThrough, [](HWND w) { SetConstantAlpha(w, 128); },
                    CoverVerdict::kCovered},
            {"an opaque click-through window (constant alpha 255)", kClickThrough,
                    [](HWND w) { SetConstantAlpha(w, 255); }, CoverVerdict::kCovered},
            {"a colour-keyed window without a region", WS_EX_LAYERED,
                    [](HWND w) { SetLayeredWindowAttributes(w, RGB(255, 0, 255), 0, LWA_COLORKEY); },
                    CoverVerdict::kOpen},
            {"a colour-keyed window whose region leaves 4 % of it", WS_EX_LAYERED,
                    [](HWND w) {
                        SetLayeredWindowAttributes(w, RGB(255, 0, 255), 0, LWA_COLORKEY);
                        SetCornersRegion(w);
                    },
                    CoverVerdict::kOpen},
            {"a colour-keyed window whose region is all of it", WS_EX_LAYERED,
                    [](HWND w) {
                        SetLayeredWindowAttributes(w, RGB(255, 0, 255), 0, LWA_COLORKEY);
                        SetWindowRgn(w, CreateRectRgn(0, 0, 400, 300), FALSE);
                    },
                    CoverVerdict::kCovered},
            {"a plain window whose region leaves 4 % of it", 0, SetCornersRegion, CoverVerdict::kOpen},
    };
    for (const SeeThroughCase& c : cases) {
        SCOPED_TRACE(c.what);
        const HWND window = CreateWindowExA(c.exStyle | WS_EX_TOOLWINDOW, "Static", "see-through", WS_POPUP, 0, 0,
                kSmallMonitor.right, kSmallMonitor.bottom, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, window);
        c.make(window);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        const CoverWindowFacts facts = FactsAsAnotherProgramsWindow(window, {{kSmallMonitor, kSmallMonitor}});
        EXPECT_EQ(c.verdict, JudgeCover({kSmallMonitor}, {facts}));
        DestroyWindow(window);
    }
}

// The costly questions are asked only of windows that can count, and only while together they still can cover:
// on a busy desktop the running tick asks them of a window or two.
TEST(WallpaperCover, TheCostlyQuestionsAreAskedOnlyWhereTheyCanMatter)
{
    enum Front { kNothing, kCover, kDimmer };
    const struct {
        const char* what;
        Front front;                // in front of the small windows
        bool coverBehind;           // a full-screen window behind them
        CoverVerdict verdict;
        std::vector<size_t> looked; // the windows asked the costly questions, in turn (the desktop's below)
    } cases[] = {
            {"500 small windows over the desktop", kNothing, false, CoverVerdict::kOpen, {1001}},
            {"a cover behind them", kNothing, true, CoverVerdict::kCovered, {1001}},
            {"a cover in front of them", kCover, false, CoverVerdict::kCovered, {0}},
            {"a click-through dimmer at alpha 64 in front of them", kDimmer, false, CoverVerdict::kOpen, {0, 1001}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeCoverDesktop desktop;
        CoverWindowFacts& front = desktop.Add(CFakeCoverDesktop::Shown(kMonitor)); // index 0
        front.visible = c.front != kNothing;
        if (c.front == kDimmer) {
            front.constantAlpha = 64;
            front.clickThrough = true;
        }
        desktop.AddSmallWindows(500); // 1 to 500
        // Windows a glance leaves out, full-screen but for that (501 to 1000).
        for (int i = 0; i < 125; ++i) {
            desktop.Add(CFakeCoverDesktop::Shown(kMonitor)).visible = false;
            desktop.Add(CFakeCoverDesktop::Shown(kMonitor)).minimised = true;
            desktop.Add(CFakeCoverDesktop::Shown(kMonitor)).ownProcess = true;
            desktop.Add(CFakeCoverDesktop::Shown({1920, 0, 3840, 1080})); // on another monitor
        }
        // The cover behind, or the shell's desktop at the back (1001).
        CoverWindowFacts& back = desktop.Add(CFakeCoverDesktop::Shown(kMonitor));
        if (!c.coverBehind) back.className = "Progman";

        const CoverWalk walk = WalkCover(desktop, {desktop.monitor});
        EXPECT_EQ(c.verdict, walk.verdict);
        EXPECT_EQ(c.looked, desktop.lookedCloselyAt);
    }
}

// However many windows a desktop shows, the walk decides: a full-screen window covers whether it lies in front of
// them or behind, and once it is gone the wallpaper is open.
TEST(WallpaperCover, TheWalkDecidesBehindAnyNumberOfWindows)
{
    for (const int count : {0, 63, 64, 65, 500}) {
        for (const bool coverInFront : {true, false}) {
            for (const bool coverPresent : {true, false}) {
                SCOPED_TRACE(std::to_string(count) + " small windows, the cover " + (coverInFront ? "in front" : "behind")
                        + (coverPresent ? "" : ", gone"));
                CFakeCoverDesktop desktop;
                const auto addCover = [&] {
                    CoverWindowFacts& cover = desktop.Add(CFakeCoverDesktop::Shown(kMonitor));
                    cover.visible = coverPresent;
                };
                if (coverInFront) addCover();
                desktop.AddSmallWindows(count);
                // Hidden windows between them, as every desktop holds: they cost nothing to the budget.
                for (int i = 0; i < count; ++i) desktop.Add(CoverWindowFacts());
                if (!coverInFront) addCover();

                const CoverWalk walk = WalkCover(desktop, {desktop.monitor});
                EXPECT_EQ(coverPresent ? CoverVerdict::kCovered : CoverVerdict::kOpen, walk.verdict);
                EXPECT_FALSE(walk.budgetRanOut);
                if (coverPresent) {
                    EXPECT_EQ(1u, walk.deciding.size()) << "the cover decides alone";
                }
            }
        }
    }
}

// Past the budget the walk has not seen enough: the wallpaper draws, never held paused on what it could not see.
TEST(WallpaperCover, AWalkPastItsBudgetFindsTheWallpaperOpen)
{
    CFakeCoverDesktop desktop;
    desktop.AddSmallWindows(static_cast<int>(kCoverWindowBudget));
    desktop.Add(CFakeCoverDesktop::Shown(kMonitor));
    const CoverWalk walk = WalkCover(desktop, {desktop.monitor});
    EXPECT_TRUE(walk.budgetRanOut);
    EXPECT_EQ(CoverVerdict::kOpen, walk.verdict);
}

namespace {

// A monitor at a DPI scale as a program Windows does not take for DPI aware sees it: its physical pixels divided by
// the scale.
CoverMonitor ScaledMonitor(LONG width, LONG height, int percent)
{
    CoverMonitor monitor;
    monitor.physical = {0, 0, width, height};
    monitor.seen = {0, 0, width * 100 / percent, height * 100 / percent};
    return monitor;
}

} // namespace

TEST(WallpaperCover, WhatPausesIsWhatAUserSeesAtEveryScale)
{
    // Windows as their frames lie on the screen in physical pixels (the window manager's frame bounds), judged
    // against the monitor in the coordinates the process sees.
    enum Kind { kPlain, kMaximised };
    const struct {
        const char* what;
        LONG width, height; // the monitor, physical
        RECT frame;         // physical
        Kind kind;
        CoverVerdict verdict;
    } cases[] = {
            {"a full-screen window", 1920, 1080, {0, 0, 1920, 1080}, kPlain, CoverVerdict::kCovered},
            {"a window over 64 %", 1920, 1080, {192, 108, 1728, 972}, kPlain, CoverVerdict::kOpen},
            {"a window over 64 % of a 4K monitor", 3840, 2160, {0, 0, 3072, 1728}, kPlain, CoverVerdict::kOpen},
            {"a window over 94 % of the height", 1920, 1080, {0, 0, 1920, 1015}, kPlain, CoverVerdict::kOpen},
            {"a maximised window above a 40-pixel taskbar at 1366x768 (94.8 %)", 1366, 768, {0, 0, 1366, 728},
                    kMaximised, CoverVerdict::kMaximised},
            {"the same window, not maximised", 1366, 768, {0, 0, 1366, 728}, kPlain, CoverVerdict::kOpen},
            {"a maximised window beside a 72-pixel taskbar at the left", 1366, 768, {72, 0, 1366, 768}, kMaximised,
                    CoverVerdict::kMaximised},
            {"a maximised window above an 80-pixel taskbar at 2560x1440", 2560, 1440, {0, 0, 2560, 1360},
                    kMaximised, CoverVerdict::kMaximised},
            {"a maximised window that fills the monitor", 1920, 1080, {0, 0, 1920, 1080}, kMaximised,
                    CoverVerdict::kCovered},
    };
    for (const int percent : {100, 125, 150, 200}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(percent) + " %: " + c.what);
            const CoverMonitor monitor = ScaledMonitor(c.width, c.height, percent);
            CoverWindowFacts window;
            window.visible = true;
            window.className = "Notepad";
            window.maximised = c.kind == kMaximised;
            window.rect = PhysicalToSeen(c.frame, monitor);
            EXPECT_EQ(c.verdict, JudgeCover({monitor.seen}, {window}))
                    << CoveredShare(monitor.seen, {window.rect}) << " of the monitor";
        }
    }
}

TEST(WallpaperCover, AMaximisedWindowHidesOnlyItsOwnMonitor)
{
    const RECT second = {1920, 0, 3200, 1024};
    CoverWindowFacts maximised;
    maximised.visible = true;
    maximised.maximised = true;
    maximised.className = "Notepad";
    maximised.rect = {0, 0, 1920, 1000}; // above a tall taskbar: 92.6 %
    CoverWindowFacts fullScreen = maximised;
    fullScreen.maximised = false;
    fullScreen.rect = second;
    EXPECT_EQ(CoverVerdict::kOpen, JudgeCover({kMonitor, second}, {maximised})) << "the second monitor shows it";
    EXPECT_EQ(CoverVerdict::kMaximised, JudgeCover({kMonitor, second}, {maximised, fullScreen}));
    EXPECT_EQ(CoverVerdict::kCovered, JudgeCover({kMonitor, second}, {fullScreen, [] {
        CoverWindowFacts first;
        first.visible = true;
        first.rect = kMonitor;
        return first;
    }()}));

    // A maximised window nobody sees, or our own, hides nothing.
    for (void (*change)(CoverWindowFacts&) : {+[](CoverWindowFacts& w) { w.fullyTransparent = true; },
                 +[](CoverWindowFacts& w) { w.ownProcess = true; }, +[](CoverWindowFacts& w) { w.cloaked = true; }}) {
        CoverWindowFacts unseen = maximised;
        change(unseen);
        EXPECT_EQ(CoverVerdict::kOpen, JudgeCover({kMonitor}, {unseen}));
    }
    EXPECT_EQ(CoverVerdict::kOpen, JudgeCover({}, {maximised})) << "no monitor known: never paused";
}

TEST(WallpaperCover, APauseHoldsUntilItsLastSwitchedOnReasonEnds)
{
    CSettingsTree settings;
    settings.Get("PauseOnBattery") = CSettingsValue(0);
    CWallpaperPause pause;
    pause.ReadSwitches(settings);
    EXPECT_FALSE(pause.Set(CWallpaperPause::kOnBattery, true)) << "the battery switch is off";
    EXPECT_FALSE(pause.IsPaused());
    EXPECT_EQ("", pause.Describe());

    EXPECT_TRUE(pause.Set(CWallpaperPause::kSessionLocked, true));
    EXPECT_EQ("Paused: the session is locked", pause.Describe());
    EXPECT_FALSE(pause.Set(CWallpaperPause::kCovered, true)) << "already paused";
    EXPECT_EQ("Paused: a full-screen program is running", pause.Describe()) << "the first reason is shown";
    EXPECT_FALSE(pause.Set(CWallpaperPause::kSessionLocked, false));
    EXPECT_TRUE(pause.IsPaused());
    EXPECT_TRUE(pause.Set(CWallpaperPause::kCovered, false));
    EXPECT_FALSE(pause.IsPaused());

    // Switching the battery back on while on battery pauses at once.
    settings.Get("PauseOnBattery") = CSettingsValue(1);
    EXPECT_TRUE(pause.ReadSwitches(settings));
    EXPECT_EQ("Paused: the computer runs on battery", pause.Describe());
}

TEST(WallpaperCover, EveryReasonPausesUnlessItsOwnSwitchIsOff)
{
    // Each reason is switched by its row's setting alone, on by default: a setting the settings lack never
    // silences a reason.
    size_t rows = 0;
    for (const CWallpaperPause::ReasonRow& row : CWallpaperPause::Reasons()) {
        SCOPED_TRACE(row.text);
        ++rows;
        {
            CSettingsTree none;
            CWallpaperPause pause;
            pause.ReadSwitches(none);
            EXPECT_TRUE(pause.Set(row.reason, true)) << "on by default";
            EXPECT_EQ(std::string("Paused: ") + row.text, pause.Describe());
        }
        CSettingsTree settings;
        CWallpaperPause::PutDefaultSwitches(settings);
        EXPECT_EQ(row.switchDefault, GetSetting(settings, *row.setting));
        PutSetting(settings, *row.setting, 0);
        CWallpaperPause pause;
        pause.ReadSwitches(settings);
        EXPECT_FALSE(pause.Set(row.reason, true)) << row.setting->name << " is off";
        // Every other reason whose switch is another setting still pauses.
        for (const CWallpaperPause::ReasonRow& other : CWallpaperPause::Reasons())
            if (other.setting != row.setting) {
                CWallpaperPause otherPause;
                otherPause.ReadSwitches(settings);
                EXPECT_TRUE(otherPause.Set(other.reason, true)) << other.text;
            }
    }
    EXPECT_EQ(static_cast<size_t>(CWallpaperPause::kReasonCount), rows);

    // The shared switches as the settings dialog shows them.
    const struct {
        CWallpaperPause::Reason reason;
        const char* setting;
    } switches[] = {{CWallpaperPause::kCovered, "PauseWhenCovered"}, {CWallpaperPause::kMaximised, "PauseWhenCovered"},
            {CWallpaperPause::kOnBattery, "PauseOnBattery"}, {CWallpaperPause::kSessionLocked, "PauseWhenLocked"},
            {CWallpaperPause::kSessionDisconnected, "PauseWhenLocked"},
            {CWallpaperPause::kDisplayOff, "PauseWhenLocked"}};
    for (const auto& s : switches) EXPECT_STREQ(s.setting, CWallpaperPause::RowOf(s.reason).setting->name);
}
