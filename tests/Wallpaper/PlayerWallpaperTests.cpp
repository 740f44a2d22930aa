// The player started with "/w" as a user meets it, against the fake shell with
// composition on: it settles in the layer behind the icons, obeys the menu's
// commands, gives way to a newer wallpaper and leaves the desktop as it was.
#include "AudioSink.h"
#include "BuiltPlayer.h"
#include "CoverShapes.h"
#include "FakeShell.h"
#include "ScreensaverTestHelpers.h"
#include "WholeFile.h"
#include "Utils/SystemUtils.h"
#include "Utils/StartupGlobals.h"

#include <gtest/gtest.h>

#include <mmsystem.h>
#include <dsound.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

// The frames drawn and the scene time a pause or resume line of the log reports; false without the line.
bool ReadPauseLine(const std::string& log, const std::string& start, unsigned& frames, double& sceneTime)
{
    const size_t at = log.find(start);
    if (at == std::string::npos) return false;
    const size_t open = log.find('(', at);
    return open != std::string::npos
            && std::sscanf(log.c_str() + open, "(%u frames drawn, scene time %lf s)", &frames, &sceneTime) == 2;
}

class PlayerWallpaper : public BuiltPlayerTest { };

} // namespace

namespace {

// A program's window that the window manager maximises to the screen's top nine tenths, as over a taskbar of a
// tenth: maximised, it covers less than the share a cover needs.
LRESULT CALLBACK MaximisedAboveATaskbarProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMaxPosition = {0, 0};
        info->ptMaxSize = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) * 9 / 10};
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

// The last log line holding a part, whole with its time stamp; empty without one.
std::string LastLineWith(const std::string& log, const std::string& part)
{
    const size_t at = log.rfind(part);
    if (at == std::string::npos) return std::string();
    const size_t newline = log.rfind('\n', at);
    const size_t begin = newline == std::string::npos ? 0 : newline + 1;
    const size_t end = log.find('\n', at);
    return log.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// The second of the day a log line was written at ("HH:MM:SS:mmmm - "); -1 without a stamp.
double StampOf(const std::string& line)
{
    unsigned hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    if (std::sscanf(line.c_str(), "%u:%u:%u:%u - ", &hours, &minutes, &seconds, &milliseconds) != 4) return -1.0;
    return hours * 3600.0 + minutes * 60.0 + seconds + milliseconds / 1000.0;
}

} // namespace

TEST_F(PlayerWallpaper, SettlesBehindTheIconsObeysTheMenuAndGivesWayToANewerOne)
{
    CFakeShell::Options options;
    options.screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    CFakeShell shell(options);

    HANDLE first = Start("/w");
    ASSERT_NE(nullptr, first);
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        window = PlayerWindowIn(shell.HostLayer());
        return window != nullptr || WaitForSingleObject(first, 0) == WAIT_OBJECT_0;
    }));
    ASSERT_NE(nullptr, window) << "the player found no host:\n" << Log();
    // The first frame drawn into the host logs the video memory in use.
    ASSERT_TRUE(WaitUntil([&] { return Log().find("Total video memory used") != std::string::npos; })) << Log();

    // Sounds in the wallpaper: toggled and saved.
    std::string before;
    ReadRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "SoundsInWallpaper", before, true);
    PostMessageA(window, WM_COMMAND, 1008, 0);
    std::string after;
    EXPECT_TRUE(WaitUntil([&] {
        return SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "SoundsInWallpaper", after, true))
                && after != before;
    })) << Log();
    PostMessageA(window, WM_COMMAND, 1008, 0);
    EXPECT_TRUE(WaitUntil([&] {
        std::string again;
        return SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "SoundsInWallpaper", again, true))
                && again != after;
    }));

    // Stop hides the wallpaper, start shows it again.
    PostMessageA(window, WM_COMMAND, 1003, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); })) << Log();
    PostMessageA(window, WM_COMMAND, 1002, 0);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(window) != FALSE; })) << Log();
    // The log's own thread writes the line: it may reach the file after the window shows.
    EXPECT_TRUE(WaitUntil([&] { return Log().find("Start wallpaper: composition Enabled") != std::string::npos; }))
            << Log();

    // A newer wallpaper takes over: the first one ends by itself.
    HANDLE second = Start("/w");
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(0, WaitForExitCode(first, 120000)) << Log();
    HWND secondWindow = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        secondWindow = PlayerWindowIn(shell.HostLayer());
        return (secondWindow != nullptr && secondWindow != window) || WaitForSingleObject(second, 0) == WAIT_OBJECT_0;
    }));
    ASSERT_NE(nullptr, secondWindow) << Log();

    const int messagesBeforeExit = shell.LayerMessages();
    PostMessageA(secondWindow, WM_COMMAND, 1001, 0);
    EXPECT_EQ(0, WaitForExitCode(second, 120000)) << Log();
    EXPECT_GT(shell.LayerMessages(), messagesBeforeExit) << "the desktop layers are rebuilt at the end";
    EXPECT_EQ(nullptr, PlayerWindowIn(shell.HostLayer()));

    // Nothing of the user's was changed: the run-at-startup value is as it was.
    std::string runValue;
    const bool hasRunValue
            = SUCCEEDED(ReadRegistryString(HKEY_CURRENT_USER, kRunKey, "QuorlinAnimatedWallpaper", runValue, true));
    EXPECT_EQ(hadRunValue, hasRunValue);
    if (hadRunValue) {
        EXPECT_EQ(savedRunValue, runValue);
    }
}

// One wallpaper run (each start loads the woodland: seconds of the software rasterizer) with sounds on and the user's
// language German, against the fake shell over the whole screen, serves in turn: it pauses behind another program's
// full-screen window, silent at the sound card, and resumes where it was; then it pauses for the windows a user sees
// and not for those nobody sees, saying why in the user's language; then it sleeps and wakes as Windows tells it.
TEST_F(PlayerWallpaper, PausesForWhatAUserSeesResumesWhereItWasAndSaysWhyInTheirLanguage)
{
    using namespace TestSupport;
    ASSERT_TRUE(AudioSink::Install());
    SwitchWallpaperSoundOn();
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "Language", "3: de", true));
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    CFakeShell shell(FullScreenShell());

    HANDLE player = Start("/w");
    ASSERT_NE(nullptr, player);
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        window = PlayerWindowIn(shell.HostLayer());
        return window != nullptr || WaitForSingleObject(player, 0) == WAIT_OBJECT_0;
    }));
    ASSERT_NE(nullptr, window) << "the player found no host:\n" << Log();
    // The first frame drawn into the host logs the video memory in use.
    ASSERT_TRUE(WaitUntil([&] { return Log().find("Total video memory used") != std::string::npos; })) << Log();
    // This process's windows answered while a condition is waited for.
    const auto pumped = [](const std::function<bool()>& condition) {
        return [condition] {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            return condition();
        };
    };
    const auto pumpedUntil = [&](const std::function<bool()>& condition) { return WaitUntil(pumped(condition)); };

    {
        SCOPED_TRACE("pauses behind another program's full-screen window and resumes where it was");
        ASSERT_TRUE(AudioSink::WaitUntilReady(120000)) << Log();
        const size_t second = AudioSink::Format().nAvgBytesPerSec;
        ASSERT_GT(second, 0u);
        // Heard: the last half second of what the sound card played.
        const auto recentPeak = [&] {
            const size_t size = AudioSink::Size();
            return size < second / 2 ? 0 : AudioSink::LoudestSample(AudioSink::Read(size - second / 2, second / 2));
        };
        // Of 32,767, the loudest sample of a half second: the woodland's bed measured 800 to 2,400, the built-in music
        // alone 50 to 110 (a fifth of the music volume of 50, -50 dB), a paused run 0.
        constexpr int kAudible = 300;
        constexpr int kSilent = 30; // below -60 dBFS, under the music alone
        ASSERT_TRUE(WaitUntil([&] { return recentPeak() > kAudible; })) << "the woodland is heard\n" << Log();
        ASSERT_EQ(std::string::npos, Log().find("Wallpaper paused")) << "the shell's own windows never cover it";

        // Another program's window, made full screen.
        HWND cover = CreateWindowExA(0, "Static", "cover", WS_POPUP | WS_VISIBLE, 100, 100, 320, 200, nullptr,
                nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, cover);
        SetWindowPos(cover, HWND_TOP, 0, 0, width, height, SWP_SHOWWINDOW);
        const DWORD coveredAt = GetTickCount();
        unsigned pausedFrames = 0, resumedFrames = 0;
        double pausedTime = 0.0, resumedTime = 0.0;
        ASSERT_TRUE(WaitUntil(pumped([&] {
            return ReadPauseLine(
                    Log(), "Wallpaper paused: a full-screen program is running", pausedFrames, pausedTime);
        }))) << Log();
        // The check runs each second and on every foreground change; a loaded machine adds a frame's time.
        EXPECT_LT(GetTickCount() - coveredAt, 10000u);

        // Silent while paused, as heard at the sound card: past the quarter second the mixer may still hold, nothing
        // it receives is audible over three seconds (given back, it receives nothing; its sink file starts anew when
        // the resume opens it). Playing on, it would receive two seconds of the woodland within them.
        const size_t pausedAt = AudioSink::Size();
        WaitUntil([&] { return AudioSink::Size() >= pausedAt + 2 * second; }, 3000);
        const size_t pausedEnd = AudioSink::Size();
        const size_t quietFrom = pausedAt + second / 4;
        EXPECT_LE(pausedEnd > quietFrom ? AudioSink::LoudestSample(AudioSink::Read(quietFrom, pausedEnd - quietFrom))
                                        : 0,
                kSilent)
                << "silent while paused\n" << Log();
        const DWORD pausedFor = GetTickCount() - coveredAt;

        DestroyWindow(cover);
        const DWORD uncoveredAt = GetTickCount();
        ASSERT_TRUE(WaitUntil(pumped([&] {
            return ReadPauseLine(Log(), "Wallpaper resumed", resumedFrames, resumedTime);
        }))) << Log();
        const double sinceUncovered = (GetTickCount() - uncoveredAt) / 1000.0;
        EXPECT_EQ(pausedFrames, resumedFrames) << "no frame was drawn while paused";
        // The scene may move on only from the moment it was uncovered (a loaded machine draws its first frame late),
        // never by the span it stood paused; the margin is the log's two decimals and the tick's granularity.
        EXPECT_LE(resumedTime - pausedTime, sinceUncovered + 0.05)
                << "the scene went on where it stopped after " << pausedFor << " ms";
        EXPECT_GE(resumedTime, pausedTime);
        // Heard again in what the sound card received after the resume, not in what it kept from before the pause.
        size_t resumedAt = AudioSink::Size(), lastSize = resumedAt;
        EXPECT_TRUE(WaitUntil([&] {
            const size_t size = AudioSink::Size();
            if (size < lastSize) resumedAt = 0; // the sink file started anew
            lastSize = size;
            return size > resumedAt
                    && AudioSink::LoudestSample(AudioSink::Read(resumedAt, size - resumedAt)) > kAudible;
        })) << "heard again";
        EXPECT_EQ(1u, CountOf(Log(), "Wallpaper paused")) << Log();
    }

    {
        SCOPED_TRACE("pauses for the windows a user sees and says why in their language");
        // The lines of the pause above are counted from.
        const size_t paused = CountOf(Log(), "Wallpaper paused"), resumed = CountOf(Log(), "Wallpaper resumed");
        const size_t decided = CountOf(Log(), "Wallpaper resume decided");
        const std::string fullScreenPause = "Wallpaper paused: a full-screen program is running";
        const std::string fullScreenOver
                = "Wallpaper resume decided: the pause for \"a full-screen program is running\" is over";
        const size_t fullScreenPaused = CountOf(Log(), fullScreenPause);
        const size_t fullScreenEnded = CountOf(Log(), fullScreenOver);
        // Made hidden and shown once they look as they should, so that no check sees them half made.
        const auto fullScreen = [&](DWORD exStyle, const char* title) {
            return CreateWindowExA(exStyle | WS_EX_TOPMOST, "Static", title, WS_POPUP, 0, 0, width, height, nullptr,
                    nullptr, GetModuleHandleA(nullptr), nullptr);
        };

        // Over the whole screen for the rest of these checks, two windows nobody sees: one layered at alpha 0, one
        // whose region is empty.
        HWND invisible = fullScreen(WS_EX_LAYERED, "alpha 0");
        ASSERT_NE(nullptr, invisible);
        ASSERT_TRUE(SetLayeredWindowAttributes(invisible, 0, 0, LWA_ALPHA));
        HWND regionless = fullScreen(0, "empty region");
        ASSERT_NE(nullptr, regionless);
        ASSERT_TRUE(SetWindowRgn(regionless, CreateRectRgn(0, 0, 0, 0), TRUE));
        ShowWindow(invisible, SW_SHOWNOACTIVATE);
        ShowWindow(regionless, SW_SHOWNOACTIVATE);

        // An opaque overlay that lets the mouse through hides the wallpaper all the same.
        HWND overlay = fullScreen(WS_EX_LAYERED | WS_EX_TRANSPARENT, "click-through");
        ASSERT_NE(nullptr, overlay);
        ASSERT_TRUE(SetLayeredWindowAttributes(overlay, 0, 255, LWA_ALPHA));
        ShowWindow(overlay, SW_SHOWNOACTIVATE);
        ASSERT_TRUE(pumpedUntil([&] { return CountOf(Log(), fullScreenPause) == fullScreenPaused + 1; })) << Log();
        // Gone, the wallpaper is seen again through the two invisible ones.
        DestroyWindow(overlay);
        ASSERT_TRUE(pumpedUntil([&] { return CountOf(Log(), "Wallpaper resumed") == resumed + 1; })) << Log();

        // Maximised over a taskbar that leaves it less than the cover's share.
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = MaximisedAboveATaskbarProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "VelmoraTestMaximised";
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClassA(&windowClass);
        HWND maximised = CreateWindowExA(0, windowClass.lpszClassName, "maximised", WS_POPUP, 100, 100, 320, 200,
                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, maximised);
        ShowWindow(maximised, SW_SHOWMAXIMIZED);
        ASSERT_TRUE(IsZoomed(maximised));
        RECT maximisedRect = {};
        GetWindowRect(maximised, &maximisedRect);
        EXPECT_LT(maximisedRect.bottom, height) << "a tenth of the screen stays free";
        ASSERT_TRUE(pumpedUntil([&] {
            return Log().find("Wallpaper paused: a program is maximised") != std::string::npos;
        })) << Log();
        DestroyWindow(maximised);
        ASSERT_TRUE(pumpedUntil([&] { return CountOf(Log(), "Wallpaper resumed") == resumed + 2; })) << Log();
        EXPECT_EQ(paused + 2, CountOf(Log(), "Wallpaper paused")) << Log();

        // 70 small topmost windows, then a full-screen one behind them: the walk looks past them and pauses; the
        // cover closed (Wine tells these hooks of no hide or destroy), the next tick (at most 1.25 s) decides the
        // resume, within 2 s (a fallback on a 10-s tick took 10-19 s). The first frame drawn again follows the sound
        // device's reopening (0.2-0.4 s here, up to 3 s more under DirectSound over ALSA on a loaded machine): its
        // bound is 5 s.
        std::vector<HWND> small;
        for (int i = 0; i < 70; ++i)
            small.push_back(CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "Static", "small", WS_POPUP | WS_VISIBLE,
                    (i * 8) % width, (i * 8) / width * 8, 4, 4, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
        HWND cover = CreateWindowExA(WS_EX_TOOLWINDOW, "Static", "cover", WS_POPUP, 0, 0, width, height, nullptr,
                nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, cover);
        SetWindowPos(cover, HWND_NOTOPMOST, 0, 0, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
        ASSERT_TRUE(pumpedUntil([&] { return CountOf(Log(), fullScreenPause) == fullScreenPaused + 2; })) << Log();
        DestroyWindow(cover);
        const DWORD closedAt = GetTickCount();
        ASSERT_TRUE(pumpedUntil([&] { return CountOf(Log(), "Wallpaper resume decided") == decided + 3; })) << Log();
        EXPECT_LE(GetTickCount() - closedAt, 2000u) << "the resume decided soon after the cover closed\n" << Log();
        ASSERT_TRUE(pumpedUntil([&] { return CountOf(Log(), "Wallpaper resumed") == resumed + 3; })) << Log();
        EXPECT_LE(GetTickCount() - closedAt, 5000u) << "drawing again once the sound is back\n" << Log();
        EXPECT_EQ(fullScreenEnded + 2, CountOf(Log(), fullScreenOver)) << Log();
        for (HWND each : small) DestroyWindow(each);
        DestroyWindow(invisible);
        DestroyWindow(regionless);
    }

    {
        SCOPED_TRACE("a sleep told as Windows tells it neither moves the scene nor goes unlogged");
        // The player's window is a child of the shell's layer, which Windows tells no sleep: it hears of one only
        // through a top-level window of its own.
        const std::string resumedLine = LastLineWith(Log(), "Wallpaper resumed");
        unsigned frames = 0;
        double before = 0.0;
        ASSERT_TRUE(ReadPauseLine(resumedLine, "Wallpaper resumed", frames, before)) << Log();
        SendPowerEventToTopLevelWindows(GetProcessId(player), PBT_APMSUSPEND);
        ASSERT_TRUE(WaitUntil([&] { return Log().find("PM: the system suspends") != std::string::npos; }, 30000))
                << "the suspend went unheard\n" << Log();
        // The time asleep, not a wait for anything: the process runs on meanwhile (a real sleep stops it), so a scene
        // that took no notice would move by it.
        Sleep(1500);
        SendPowerEventToTopLevelWindows(GetProcessId(player), PBT_APMRESUMEAUTOMATIC);
        SendPowerEventToTopLevelWindows(GetProcessId(player), PBT_APMRESUMESUSPEND);
        ASSERT_TRUE(WaitUntil([&] { return Log().find("PM: the system woke (PBT_APMRESUMEAUTOMATIC)") != std::string::npos; }))
                << Log();

        // A cover's pause says where the scene stands.
        const size_t paused = CountOf(Log(), "Wallpaper paused");
        HWND cover = CreateWindowExA(WS_EX_TOPMOST, "Static", "cover", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, cover);
        ASSERT_TRUE(pumpedUntil([&] { return CountOf(Log(), "Wallpaper paused") == paused + 1; })) << Log();
        const std::string log = Log();
        const std::string pausedLine = LastLineWith(log, "Wallpaper paused");
        double after = 0.0;
        ASSERT_TRUE(ReadPauseLine(pausedLine, "Wallpaper paused", frames, after)) << log;
        const double asleep
                = StampOf(LastLineWith(log, "PM: the system woke")) - StampOf(LastLineWith(log, "PM: the system suspends"));
        const double wall = StampOf(pausedLine) - StampOf(resumedLine);
        EXPECT_GE(asleep, 1.4) << log;
        // The margin: the log's two decimals, and the frame a step may take on each side.
        EXPECT_LE(after - before, wall - asleep + 0.15) << "the scene moved by the time asleep\n" << log;
        DestroyWindow(cover);
        ASSERT_TRUE(pumpedUntil([&] { return LastLineWith(Log(), "Wallpaper resumed") != resumedLine; })) << Log();
    }

    PostMessageA(window, WM_COMMAND, 1001, 0);
    EXPECT_EQ(0, WaitForExitCode(player, 120000)) << Log();
    EXPECT_EQ(std::string::npos, Log().find("Can't translate string")) << Log();
}

// Not a check: scripts/bench-wallpaper-pause runs it to hold the player running, paused, and paused with
// VELMORA_PAUSE_BENCH_WINDOWS small windows of this process in front of the cover, while it reads the player's CPU
// time; then, the player gone, this process holds a DirectSound device open with nothing playing, the floor a paused
// player's audio stands on. Marker files in VELMORA_PAUSE_BENCH_MARKS tell it where each span begins and ends.
TEST_F(PlayerWallpaper, DISABLED_RunsThenPausesForTheCpuFigure)
{
    const char* marks = std::getenv("VELMORA_PAUSE_BENCH_MARKS");
    ASSERT_NE(nullptr, marks);
    const char* secondsText = std::getenv("VELMORA_PAUSE_BENCH_SECONDS");
    const DWORD span = (secondsText ? std::atoi(secondsText) : 60) * 1000;
    const char* windowsText = std::getenv("VELMORA_PAUSE_BENCH_WINDOWS");
    const int extraWindows = windowsText ? std::atoi(windowsText) : 500;
    const char* rectanglesText = std::getenv("VELMORA_PAUSE_BENCH_RECTANGLES");
    const LONG rectangles = rectanglesText ? std::atol(rectanglesText) : 10000;
    const auto mark = [&](const char* name) { std::ofstream(std::string(marks) + "\\" + name) << GetTickCount(); };
    // Spans of real time with this process's windows answered.
    const auto hold = [](DWORD milliseconds) {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < milliseconds) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        }
    };
    SwitchWallpaperSoundOn();
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "PauseWhenCovered", "2: 1", true));
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    CFakeShell shell(FullScreenShell());
    HANDLE player = Start("/w");
    ASSERT_NE(nullptr, player);
    ASSERT_TRUE(WaitUntil([&] { return Log().find("Total video memory used") != std::string::npos; })) << Log();
    hold(5000); // past the loading's after-effects
    mark("running-start");
    hold(span);
    mark("running-end");
    // Stacks of full-screen shaped windows that never cover the monitor together: each running tick walks them all.
    std::istringstream stacks(
            std::getenv("VELMORA_PAUSE_BENCH_STACKS") ? std::getenv("VELMORA_PAUSE_BENCH_STACKS") : "");
    for (int count = 0; stacks >> count;) {
        std::vector<HWND> stacked;
        for (int i = 0; i < count; ++i) {
            const HWND window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "Static", "stacked", WS_POPUP, 0,
                    0, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
            SetWindowRgn(window, CoverShapes::MakeRegion(CoverShapes::StackedBoxes(width, height, i)), FALSE);
            ShowWindow(window, SW_SHOWNOACTIVATE);
            stacked.push_back(window);
        }
        hold(5000);
        const std::string name = "stacked-" + std::to_string(count);
        mark((name + "-start").c_str());
        hold(span);
        mark((name + "-end").c_str());
        for (HWND window : stacked) DestroyWindow(window);
        hold(3000);
    }
    HWND cover = CreateWindowExA(0, "Static", "cover", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
            GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Log().find("Wallpaper paused") != std::string::npos; })) << Log();
    hold(7000); // past the sound device's release, 5 s into a pause
    mark("paused-start");
    hold(span);
    mark("paused-end");
    // The cover shaped by a region of many rectangles that still hides the monitor: each paused tick looks at it.
    SetWindowRgn(cover, CoverShapes::MakeRegion(CoverShapes::ManyPiecesCover(width, height, rectangles)), FALSE);
    hold(7000);
    mark("shaped-start");
    hold(span);
    mark("shaped-end");
    SetWindowRgn(cover, nullptr, FALSE);
    // Small windows in front of the cover, as a busy desktop has them: each pass meets them first.
    std::vector<HWND> extras;
    for (int i = 0; i < extraWindows; ++i)
        extras.push_back(CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "Static", "extra", WS_POPUP | WS_VISIBLE,
                (i * 8) % width, (i * 8) / width * 8, 4, 4, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
    hold(7000);
    mark("crowded-start");
    hold(span);
    mark("crowded-end");
    // The cover gone, the wallpaper draws behind the small windows: each tick's walk meets them all.
    DestroyWindow(cover);
    ASSERT_TRUE(WaitUntil([&] { return Log().find("Wallpaper resumed") != std::string::npos; })) << Log();
    hold(5000);
    mark("busy-start");
    hold(span);
    mark("busy-end");
    // The same with the cover no longer watched: what the walk itself costs is the difference.
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "PauseWhenCovered", "2: 0", true));
    hold(3000);
    mark("unwatched-start");
    hold(span);
    mark("unwatched-end");
    hold(3000); // the script reads the span's end while every thread of the player still runs
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "PauseWhenCovered", "2: 1", true));
    for (HWND extra : extras) DestroyWindow(extra);
    PostMessageA(PlayerWindowIn(shell.HostLayer()), WM_COMMAND, 1001, 0);
    EXPECT_EQ(0, WaitForExitCode(player, 120000)) << Log();
    EXPECT_EQ(1u, CountOf(Log(), "Wallpaper paused")) << "one pause, for the cover alone\n" << Log();

    // The floor: a program with a DirectSound device open and nothing playing.
    IDirectSound8* sound = nullptr;
    ASSERT_EQ(DS_OK, DirectSoundCreate8(nullptr, &sound, nullptr));
    HWND owner = CreateWindowExA(0, "Static", "floor", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleA(nullptr),
            nullptr);
    ASSERT_EQ(DS_OK, sound->SetCooperativeLevel(owner, DSSCL_PRIORITY));
    // The primary buffer the player holds for its listener, never played.
    DSBUFFERDESC primaryDesc = {};
    primaryDesc.dwSize = sizeof(primaryDesc);
    primaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(DS_OK, sound->CreateSoundBuffer(&primaryDesc, &primary, nullptr));
    hold(2000);
    mark("floor-start");
    hold(span);
    mark("floor-end");
    hold(3000); // the script reads the span's end while the device is still open
    primary->Release();
    sound->Release();
    DestroyWindow(owner);
}
