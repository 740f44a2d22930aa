// The wallpaper's cover test on shaped windows: a region counts by what it draws on the monitors, however many
// rectangles make it and wherever the monitor's edge cuts it; windows whose rows interleave add up; a window gone in
// the middle of the walk counts as nothing; and a stack of shaped windows costs the walk what they draw, once.
#include "D3DApplication/ScreensaverAppInclude/WindowCoverage.h"
#include "D3DApplication/ScreensaverAppInclude/WindowRegionCache.h"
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

// A region changed in place (the window unmoved) tells nobody: one of 100 boxes is read again at the next look,
// however long a busy core makes its read look; one of 10,000, whose read is dear, is answered from its last read until
// its spacing has passed.
TEST(WallpaperCover, ARegionChangedInPlaceIsReadAgainAtTheNextLookWhileItIsSmall)
{
    const LONG width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    for (const int side : {10, 100}) {
        SCOPED_TRACE(std::to_string(side * side) + " boxes");
        const HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, "Static", "shaped", WS_POPUP, 0, 0, width, height,
                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, window);
        SetWindowRgn(window, BoxesRegion(width, height, side, side, 0.25), FALSE);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        CTestWindowsAsAnotherProgramsDesktop desktop({window});
        const std::vector<CoverMonitor> monitors = desktop.MonitorsUnder(GetDesktopWindow());
        const auto parts = [&] {
            CoverWindowFacts facts = desktop.GlanceAt(window, monitors);
            desktop.LookCloselyAt(window, monitors, facts);
            return facts.regionParts.size();
        };
        const size_t boxes = parts();
        EXPECT_EQ(static_cast<size_t>(side * side), boxes);
        SetWindowRgn(window, CreateRectRgn(0, 0, width, height), FALSE); // the whole window, in place
        EXPECT_EQ(side * side <= static_cast<int>(kRegionRectsReadAtEveryLook) ? 1u : boxes, parts());
        DestroyWindow(window);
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
