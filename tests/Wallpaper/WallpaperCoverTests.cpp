// The wallpaper's cover test on rectangles: which windows count, how much of a
// monitor they hide together, a maximised one, the DPI scales, the walk over a
// desktop of many windows and the questions it asks, windows the wallpaper shows
// through, and the pause reasons with their switches.
#include "D3DApplication/ScreensaverAppInclude/WallpaperPause.h"
#include "D3DApplication/ScreensaverAppInclude/WindowCoverage.h"
#include "CoverShapes.h"
#include "FakeCoverDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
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

namespace {

// The system's desktop with the test's windows taken for another program's: the walk and the paused tick's look ask
// the window manager about them as the wallpaper asks about every other program's window.
class CTestWindowsAsAnotherProgramsDesktop : public ICoverDesktop {
public:
    explicit CTestWindowsAsAnotherProgramsDesktop(std::vector<HWND> windows) : m_Windows(std::move(windows)) { }
    std::vector<CoverMonitor> MonitorsUnder(HWND window) override { return System().MonitorsUnder(window); }
    std::vector<HWND> WindowsFromFront() override { return System().WindowsFromFront(); }
    CoverWindowFacts GlanceAt(HWND window, const std::vector<CoverMonitor>& monitors) override
    {
        CoverWindowFacts facts = System().GlanceAt(window, monitors);
        if (std::find(m_Windows.begin(), m_Windows.end(), window) != m_Windows.end()) facts.ownProcess = false;
        return facts;
    }
    void LookCloselyAt(HWND window, const std::vector<CoverMonitor>& monitors, CoverWindowFacts& facts) override
    {
        System().LookCloselyAt(window, monitors, facts);
    }

private:
    static ICoverDesktop& System() { return GetSystemCoverDesktop(); }
    std::vector<HWND> m_Windows;
};

// A region of columns x rows boxes spread over a width x height window from edge to edge (its bounding box is all
// of it), together the share of the window given.
HRGN BoxesRegion(LONG width, LONG height, int columns, int rows, double share)
{
    const double side = std::sqrt(share);
    const LONG boxWidth = std::lround(width * side / columns), boxHeight = std::lround(height * side / rows);
    std::vector<unsigned char> bytes(sizeof(RGNDATAHEADER) + sizeof(RECT) * columns * rows);
    auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
    data->rdh = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(columns * rows), 0, {0, 0, width, height}};
    auto* rects = reinterpret_cast<RECT*>(data->Buffer);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const LONG left = column * (width - boxWidth) / (columns - 1);
            const LONG top = row * (height - boxHeight) / (rows - 1);
            rects[row * columns + column] = {left, top, left + boxWidth, top + boxHeight};
        }
    return ExtCreateRegion(nullptr, static_cast<DWORD>(bytes.size()), data);
}

// The rectangles the window's region holds, as the window manager keeps it.
DWORD RegionRectCount(HWND window)
{
    const HRGN region = CreateRectRgn(0, 0, 0, 0);
    GetWindowRgn(window, region);
    RGNDATAHEADER header = {};
    const DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<unsigned char> bytes(size);
    if (size >= sizeof(header) && GetRegionData(region, size, reinterpret_cast<RGNDATA*>(bytes.data())) == size)
        memcpy(&header, bytes.data(), sizeof(header));
    DeleteObject(region);
    return header.nCount;
}

} // namespace

// A shaped window counts by what its region draws, however many rectangles make it: scattered boxes (snow, desktop
// pets, a widget host in one full-screen window) and curved shapes (one rectangle a row) leave the wallpaper drawing
// where most of it shows, and pause it where they hide it.
TEST(WallpaperCover, AShapedWindowCountsByWhatItsRegionDrawsAtAnyNumberOfRectangles)
{
    const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const struct {
        const char* what;
        bool colourKeyed;
        double scale;         // the window's sides against the monitor's, centred on it
        int columns, rows;    // boxes; none: an ellipse inscribed in the window
        DWORD leastRects;     // in the window's region
        double share;         // of the monitor drawn
        CoverVerdict verdict; // of the live walk, and of the paused tick's look at the window it found
    } cases[] = {
            {"a colour-keyed full-screen window of 100 small boxes", true, 1.0, 10, 10, 100, 0.15, CoverVerdict::kOpen},
            {"a colour-keyed full-screen window of 1,000 small boxes", true, 1.0, 40, 25, 1000, 0.15,
                    CoverVerdict::kOpen},
            {"a colour-keyed full-screen window of 10,000 small boxes", true, 1.0,
                    100, 100, 10000, 0.15, CoverVerdict::kOpen},
            {"an ellipse inscribed in the monitor", false, 1.0, 0, 0, 65, 0.785, CoverVerdict::kOpen},
            {"an ellipse inscribed in a rectangle 10 % larger than the monitor", false, 1.1, 0, 0, 65, 0.889,
                    CoverVerdict::kOpen},
            {"an ellipse inscribed in a rectangle 25 % larger than the monitor", false, 1.25, 0, 0, 65, 0.972,
                    CoverVerdict::kCovered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LONG windowWidth = std::lround(width * c.scale), windowHeight = std::lround(height * c.scale);
        const HWND window = CreateWindowExA((c.colourKeyed ? WS_EX_LAYERED : 0) | WS_EX_TOOLWINDOW, "Static", "shaped",
                WS_POPUP, (width - windowWidth) / 2, (height - windowHeight) / 2, windowWidth, windowHeight, nullptr,
                nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, window);
        if (c.colourKeyed) SetLayeredWindowAttributes(window, RGB(255, 0, 255), 0, LWA_COLORKEY);
        SetWindowRgn(window,
                c.columns ? BoxesRegion(windowWidth, windowHeight, c.columns, c.rows, 0.15)
                          : CreateEllipticRgn(0, 0, windowWidth, windowHeight),
                FALSE);
        ShowWindow(window, SW_SHOWNOACTIVATE);

        CTestWindowsAsAnotherProgramsDesktop desktop({window});
        const std::vector<CoverMonitor> monitors = desktop.MonitorsUnder(GetDesktopWindow());
        ASSERT_EQ(1u, monitors.size());
        EXPECT_LE(c.leastRects, RegionRectCount(window));
        const CoverWindowFacts facts = desktop.FactsOf(window, monitors);
        EXPECT_NEAR(c.share, CoveredShare(monitors[0].seen, DrawnRects(facts)), 0.01);

        const CoverWalk walk = WalkCover(desktop, monitors);
        EXPECT_EQ(c.verdict, walk.verdict);
        EXPECT_EQ(c.verdict, RecheckCover(desktop, monitors, {window})) << "the paused tick's look";
        DestroyWindow(window);
    }
}

namespace {

// What the cover counts of one shape's window as the desktop reads it: its region's parts on the monitors.
CoverWindowFacts ShapeFacts(const CoverShapes::Shape& shape, const std::vector<RECT>& monitors)
{
    CoverWindowFacts facts = CFakeCoverDesktop::Shown(shape.window);
    facts.hasRegion = true;
    facts.regionParts = RegionPartsOnMonitors(CoverShapes::OnScreen(shape), shape.window, monitors);
    return facts;
}

CoverVerdict VerdictOfShare(double share)
{
    return share >= kCoveredShare ? CoverVerdict::kCovered : CoverVerdict::kOpen;
}

} // namespace

// A region counts exactly what it draws on the monitors, however many rectangles make it: rows drawn off the monitor
// never count on it, rows on it never go missing where its edge cuts the window, and windows whose drawn rows
// interleave add up. A 60,000-pixel checkerboard draws half of its window, beside another window three quarters.
TEST(WallpaperCover, ARegionCountsExactlyWhatItDrawsOnTheMonitors)
{
    const RECT monitor = {0, 0, 1366, 768};
    const LONG width = monitor.right, height = monitor.bottom;
    std::vector<std::vector<CoverShapes::Shape>> desktops;
    for (const bool topEdge : {true, false})
        for (const LONG beyond : {48L, 100L, 300L})
            for (const bool drawsAll : {true, false})
                desktops.push_back({CoverShapes::TallWindow(width, height, 4 * height, topEdge, beyond, drawsAll)});
    for (const bool drawsAll : {true, false}) // a popup 3,200 rows tall from the monitor's top
        desktops.push_back({CoverShapes::TallWindow(width, height, 3200, false, 3200 - height, drawsAll)});
    desktops.push_back(CoverShapes::InterleavedWindows(width, height));
    desktops.push_back({CoverShapes::InterleavedWindows(width, height)[0]});
    CoverShapes::Shape checkerboard;
    checkerboard.what = "a checkerboard of single pixels";
    checkerboard.window = {0, 0, 400, 300};
    for (LONG y = 0; y < 300; ++y)
        for (LONG x = y % 2; x < 400; x += 2) checkerboard.parts.push_back({x, y, x + 1, y + 1});
    checkerboard.share = 60000.0 / (static_cast<double>(width) * height);
    desktops.push_back({checkerboard});
    CoverShapes::Shape leftHalf = checkerboard, rightHalf;
    leftHalf.what = "the checkerboard's left half";
    leftHalf.share = checkerboard.share / 2;
    leftHalf.parts.erase(std::remove_if(leftHalf.parts.begin(), leftHalf.parts.end(),
                                 [](const RECT& part) { return part.right > 200; }),
            leftHalf.parts.end());
    rightHalf.what = "beside a window over its right half";
    rightHalf.window = {200, 0, 400, 300};
    rightHalf.parts = {{0, 0, 200, 300}};
    rightHalf.share = 60000.0 / (static_cast<double>(width) * height);
    desktops.push_back({leftHalf, rightHalf});

    for (const std::vector<CoverShapes::Shape>& shapes : desktops) {
        std::vector<CoverWindowFacts> windows;
        std::vector<RECT> drawn;
        std::string what;
        double share = 0.0;
        for (const CoverShapes::Shape& shape : shapes) {
            what += (what.empty() ? "" : ", ") + shape.what;
            windows.push_back(ShapeFacts(shape, {monitor}));
            drawn.insert(drawn.end(), windows.back().regionParts.begin(), windows.back().regionParts.end());
            share += shape.share;
        }
        SCOPED_TRACE(what);
        EXPECT_NEAR(share, CoveredShare(monitor, drawn), 1e-9);
        EXPECT_EQ(VerdictOfShare(share), JudgeCover({monitor}, windows));
        const auto offMonitor = std::count_if(drawn.begin(), drawn.end(), [&](const RECT& part) {
            RECT inside;
            return !IntersectRect(&inside, &part, &monitor) || !EqualRect(&inside, &part);
        });
        EXPECT_EQ(0, offMonitor) << "rectangles kept that reach off the monitor";
    }
}

// Each rectangle is cut to the window and the box round the monitors; one that touches no monitor is dropped, one
// over two monitors stays whole, and none is counted twice where mirrored monitors overlap.
TEST(WallpaperCover, ARegionsPartsAreCutToTheWindowAndTheMonitors)
{
    const RECT left = {0, 0, 1920, 1080}, right = {1920, 0, 3840, 600}, window = {-100, -100, 3000, 900};
    const struct {
        const char* what;
        RECT part;
        std::vector<RECT> monitors;
        std::vector<RECT> kept;
    } cases[] = {
            {"within the window and a monitor", {10, 10, 20, 20}, {left, right}, {{10, 10, 20, 20}}},
            {"across the monitors' top edge", {10, -50, 20, 50}, {left, right}, {{10, 0, 20, 50}}},
            {"across two monitors", {1800, 100, 2000, 200}, {left, right}, {{1800, 100, 2000, 200}}},
            {"past the window's right side", {2900, 100, 3100, 200}, {left, right}, {{2900, 100, 3000, 200}}},
            {"below the shorter monitor, in no monitor", {2000, 700, 2100, 800}, {left, right}, {}},
            {"left of every monitor", {-100, 10, -1, 20}, {left, right}, {}},
            {"on two mirrored monitors", {10, 10, 20, 20}, {left, left}, {{10, 10, 20, 20}}},
            {"without monitors", {10, 10, 20, 20}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<RECT> kept = RegionPartsOnMonitors({c.part}, window, c.monitors);
        ASSERT_EQ(c.kept.size(), kept.size());
        for (size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(EqualRect(&c.kept[i], &kept[i]));
    }
}

// With real windows, as the desktop reads their regions: windows taller than the monitor, cut by its top or bottom
// edge, whose regions pass thousands of rectangles, pause the wallpaper when they hide the monitor and not when they
// leave 9 % of it, whatever they draw off it; two full-screen windows whose rows interleave pause it together.
TEST(WallpaperCover, ShapedWindowsCountByWhatTheyDrawOnTheMonitorAtItsEdgesAndTogether)
{
    const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    std::vector<std::vector<CoverShapes::Shape>> desktops;
    for (const bool topEdge : {true, false})
        for (const LONG beyond : {48L, height / 16})
            for (const bool drawsAll : {true, false})
                desktops.push_back({CoverShapes::TallWindow(width, height, 4 * height, topEdge, beyond, drawsAll)});
    // A popup from the monitor's top, as tall against the monitor as 3,200 rows against 768.
    const LONG popup = height * 3200 / 768;
    for (const bool drawsAll : {true, false})
        desktops.push_back({CoverShapes::TallWindow(width, height, popup, false, popup - height, drawsAll)});
    desktops.push_back(CoverShapes::InterleavedWindows(width, height));
    for (const std::vector<CoverShapes::Shape>& shapes : desktops) {
        std::vector<HWND> windows;
        std::string what;
        double share = 0.0;
        for (const CoverShapes::Shape& shape : shapes) {
            what += (what.empty() ? "" : ", ") + shape.what;
            share += shape.share;
            const HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "Static", "shaped", WS_POPUP, shape.window.left,
                    shape.window.top, shape.window.right - shape.window.left, shape.window.bottom - shape.window.top,
                    nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
            ASSERT_NE(nullptr, window);
            SetWindowRgn(window, CoverShapes::MakeRegion(shape), FALSE);
            ShowWindow(window, SW_SHOWNOACTIVATE);
            windows.push_back(window);
        }
        SCOPED_TRACE(what);
        CTestWindowsAsAnotherProgramsDesktop desktop(windows);
        const std::vector<CoverMonitor> monitors = desktop.MonitorsUnder(GetDesktopWindow());
        ASSERT_EQ(1u, monitors.size());
        std::vector<RECT> drawn;
        for (size_t i = 0; i < windows.size(); ++i) {
            EXPECT_LT(3000u, RegionRectCount(windows[i]));
            RECT rect = {};
            GetWindowRect(windows[i], &rect);
            EXPECT_TRUE(EqualRect(&shapes[i].window, &rect)) << "placed as asked";
            const std::vector<RECT> parts = DrawnRects(desktop.FactsOf(windows[i], monitors));
            drawn.insert(drawn.end(), parts.begin(), parts.end());
        }
        EXPECT_NEAR(share, CoveredShare(monitors[0].seen, drawn), 1e-9);
        const CoverWalk walk = WalkCover(desktop, monitors);
        EXPECT_EQ(VerdictOfShare(share), walk.verdict);
        EXPECT_EQ(VerdictOfShare(share), RecheckCover(desktop, monitors, windows)) << "the paused tick's look";
        for (HWND window : windows) DestroyWindow(window);
    }
}

// A window that goes away between the walk's glance and its close look is nothing the wallpaper could be hidden by:
// it counts as nothing, not as its rectangle (a gone window has no region either) nor as the region read before it
// went. A window that stays counts (the control).
TEST(WallpaperCover, AWindowGoneInTheMiddleOfTheWalkCountsAsNothing)
{
    const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // The system's desktop, but the test's window goes the moment the walk asks it the costly questions.
    class CGoneAtTheCloseLook : public CTestWindowsAsAnotherProgramsDesktop {
    public:
        CGoneAtTheCloseLook(HWND window, bool goes) : CTestWindowsAsAnotherProgramsDesktop({window}), m_Goes(goes) { }
        void LookCloselyAt(HWND window, const std::vector<CoverMonitor>& monitors, CoverWindowFacts& facts) override
        {
            if (m_Goes) DestroyWindow(window);
            CTestWindowsAsAnotherProgramsDesktop::LookCloselyAt(window, monitors, facts);
        }

    private:
        bool m_Goes;
    };
    const struct {
        const char* what;
        bool shaped; // a region all but a pixel of the monitor, read by an earlier walk while it stood
        bool goes;
        CoverVerdict verdict;
    } cases[] = {
            {"a window over the whole monitor, gone", false, true, CoverVerdict::kOpen},
            {"a shaped window whose region an earlier walk read, gone", true, true, CoverVerdict::kOpen},
            {"a window over the whole monitor that stays", false, false, CoverVerdict::kCovered},
            {"a shaped window that stays", true, false, CoverVerdict::kCovered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "Static", "going", WS_POPUP, 0, 0, width, height, nullptr,
                nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, window);
        if (c.shaped)
            SetWindowRgn(window, CoverShapes::MakeRegion(CoverShapes::ManyPiecesCover(width, height, 1)), FALSE);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        const std::vector<CoverMonitor> monitors = GetSystemCoverDesktop().MonitorsUnder(GetDesktopWindow());
        if (c.shaped) {
            CTestWindowsAsAnotherProgramsDesktop standing({window});
            ASSERT_EQ(CoverVerdict::kCovered, WalkCover(standing, monitors).verdict) << "while it stands";
        }
        CGoneAtTheCloseLook desktop(window, c.goes);
        EXPECT_EQ(c.verdict, WalkCover(desktop, monitors).verdict);
        EXPECT_EQ(!c.goes, IsWindow(window) != FALSE);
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

// Stacks of full-screen shaped windows (1,000 boxes each, 14 % of the monitor; together a third of it): every one
// may be the one that covers, so the walk looks at them all, and takes each one's rectangles into the windows' union
// once, however many came before: its work grows with what they draw, never with its square.
TEST(WallpaperCover, AStackOfShapedWindowsCostsTheWalkWhatTheyDrawOnce)
{
    for (const bool coverBehind : {false, true}) {
        for (const int count : {20, 50}) {
            SCOPED_TRACE(
                    std::to_string(count) + " stacked windows" + (coverBehind ? ", a plain cover behind them" : ""));
            CFakeCoverDesktop desktop;
            const RECT monitor = desktop.monitor.seen;
            size_t drawn = 0;
            for (int i = 0; i < count; ++i) {
                const CoverShapes::Shape shape = CoverShapes::StackedBoxes(monitor.right, monitor.bottom, i);
                drawn += desktop.Add(ShapeFacts(shape, {monitor})).regionParts.size();
            }
            ASSERT_EQ(1000u * count, drawn);
            if (coverBehind) desktop.Add(CFakeCoverDesktop::Shown(monitor));
            const size_t windows = desktop.windows.size();

            const CoverWalk walk = WalkCover(desktop, {desktop.monitor});
            EXPECT_EQ(coverBehind ? CoverVerdict::kCovered : CoverVerdict::kOpen, walk.verdict);
            EXPECT_EQ(windows, desktop.lookedCloselyAt.size()) << "each may be the one that covers";
            if (coverBehind) {
                EXPECT_EQ(std::vector<HWND> {CFakeCoverDesktop::Handle(windows - 1)}, walk.deciding);
            }
            // Each drawn rectangle once, and a rectangle a window for each reckoning of what they may still cover.
            EXPECT_LE(walk.rectanglesReckoned, drawn + 10 * windows);
        }
    }
}

// Not a test: scripts/bench-wallpaper-pause's figure of the walk behind stacks of real full-screen shaped windows
// (1,000 boxes each) of this process taken for another program's, as a drawing wallpaper's tick walks them: the
// median of 7 walks after one that reads the regions, printed for each stack.
TEST(WallpaperCover, DISABLED_WalkTimeBehindStackedShapedWindows)
{
    const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    for (const int count : {20, 50}) {
        std::vector<HWND> windows;
        for (int i = 0; i < count; ++i) {
            const HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "Static", "stacked", WS_POPUP, 0, 0, width, height,
                    nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
            ASSERT_NE(nullptr, window);
            SetWindowRgn(window, CoverShapes::MakeRegion(CoverShapes::StackedBoxes(width, height, i)), FALSE);
            ShowWindow(window, SW_SHOWNOACTIVATE);
            windows.push_back(window);
        }
        CTestWindowsAsAnotherProgramsDesktop desktop(windows);
        const std::vector<CoverMonitor> monitors = desktop.MonitorsUnder(GetDesktopWindow());
        EXPECT_EQ(CoverVerdict::kOpen, WalkCover(desktop, monitors).verdict);
        LARGE_INTEGER frequency = {};
        QueryPerformanceFrequency(&frequency);
        std::vector<double> milliseconds;
        for (int walk = 0; walk < 7; ++walk) {
            LARGE_INTEGER start = {}, end = {};
            QueryPerformanceCounter(&start);
            WalkCover(desktop, monitors);
            QueryPerformanceCounter(&end);
            milliseconds.push_back(1000.0 * static_cast<double>(end.QuadPart - start.QuadPart)
                    / static_cast<double>(frequency.QuadPart));
        }
        std::sort(milliseconds.begin(), milliseconds.end());
        std::printf("walk behind %d stacked shaped windows: %.1f ms\n", count, milliseconds[milliseconds.size() / 2]);
        for (HWND window : windows) DestroyWindow(window);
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
