// The framework on the real Direct3D under Xvfb: the create step, frames with
// the fade over them, the main loop and the shut-down through WM_CLOSE.
#include "Utils/ProcessErrorCallback.h"
#include "Utils/CrashFilters.h"
#include "Utils/Timer.h"
#include "Utils/WorkLeftRunning.h"
#include "Graphics/ResourceManager.h"
#include "FrameworkTestApp.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <mmsystem.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

namespace {

struct Rgb {
    int r, g, b;
};

::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = 6)
{
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance
            && std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.r << "," << actual.g << "," << actual.b << "), want ("
                                         << expected.r << "," << expected.g << "," << expected.b << ")";
}

// The colour in the middle of the back buffer (the front buffer reads back black under Wine).
Rgb BackBufferCentre(IDirect3DDevice9* pDevice)
{
    Rgb result = {-1, -1, -1};
    IDirect3DSurface9* pBack = nullptr;
    if (FAILED(pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack))) return result;
    D3DSURFACE_DESC desc = {};
    pBack->GetDesc(&desc);
    IDirect3DSurface9* pCopy = nullptr;
    if (SUCCEEDED(pDevice->CreateOffscreenPlainSurface(
                desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &pCopy, nullptr))) {
        D3DLOCKED_RECT locked = {};
        if (SUCCEEDED(pDevice->GetRenderTargetData(pBack, pCopy))
                && SUCCEEDED(pCopy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            const DWORD pixel = reinterpret_cast<const DWORD*>(
                    static_cast<const BYTE*>(locked.pBits) + (desc.Height / 2) * locked.Pitch)[desc.Width / 2];
            result = {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
            pCopy->UnlockRect();
        }
        pCopy->Release();
    }
    pBack->Release();
    return result;
}

class CreateAndRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<FrameworkTestApp>(platform);
        mark = TestSupport::LogCapture();
        ASSERT_EQ(app->Create(GetModuleHandleA(nullptr)), S_OK) << mark.Messages();
    }
    void TearDown() override
    {
        if (app && CD3DApplicationTestAccess::Device(*app)) CD3DApplicationTestAccess::Cleanup3DEnvironment(*app);
        if (app && CD3DApplicationTestAccess::D3D(*app)) {
            CD3DApplicationTestAccess::D3D(*app)->Release();
            CD3DApplicationTestAccess::D3D(*app) = nullptr;
        }
        if (app && CD3DApplicationTestAccess::Window(*app) && IsWindow(CD3DApplicationTestAccess::Window(*app))) DestroyWindow(CD3DApplicationTestAccess::Window(*app));
        app.reset();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) { }
    }

    // Runs the main loop; `onFrame` renders each frame (given its number) and may post WM_CLOSE.
    int RunLoop(std::function<HRESULT(int)> onFrame)
    {
        app->onRender = [this, onFrame]() { return onFrame(app->renders); };
        return app->Run();
    }

    FakeFrameworkPlatform platform;
    std::unique_ptr<FrameworkTestApp> app;
    TestSupport::LogCapture mark;
};

TEST_F(CreateAndRunTest, CreatesAWindowedDeviceOnTheMonitorAndLogsTheMachine)
{
    EXPECT_TRUE(CD3DApplicationTestAccess::Ready(*app));
    EXPECT_TRUE(CD3DApplicationTestAccess::Active(*app));
    ASSERT_NE(CD3DApplicationTestAccess::Device(*app), nullptr);
    EXPECT_EQ(CResourceManager::Instance()->GetDevice(), CD3DApplicationTestAccess::Device(*app));
    EXPECT_EQ(app->initDeviceObjectsCalls, 1);
    EXPECT_EQ(CD3DApplicationTestAccess::FocusWindow(*app), CD3DApplicationTestAccess::Window(*app));
    EXPECT_TRUE(CD3DApplicationTestAccess::PresentParameters(*app).Windowed);
    EXPECT_EQ(CD3DApplicationTestAccess::BackBufferDesc(*app).Width, 400u);
    EXPECT_EQ(CD3DApplicationTestAccess::BackBufferDesc(*app).Height, 300u);
    EXPECT_EQ(CD3DApplicationTestAccess::WindowClient(*app).right, 400);
    EXPECT_GT(CD3DApplicationTestAccess::TimerResolution(*app), 0u);
    EXPECT_EQ(platform.screensaverRunningSets, std::vector<BOOL> {TRUE});
    EXPECT_STREQ(CD3DApplicationTestAccess::DeviceStats(*app),
            (std::string("HAL (hw vp): ") + CD3DApplicationTestAccess::Adapters(*app)[0].d3dAdapterIdentifier.Description).c_str());

    const std::string log = mark.Messages();
    const char* const inOrder[] = {
            "Multimedia timer resolution: ",
            "Local date/time: ",
            "Monitor 0 found. l: 0 r: 1280 t: 0 b: 1024 ",
            "\nAdapter description: ",
            "Caps = ",
            "MaxPixelShader30InstructionSlots = ",
            "Using device: HAL (hw vp): ",
            "Available texture memory: ",
            "PM: current idle timeout: ",
    };
    size_t position = 0;
    for (const char* line : inOrder) {
        const size_t found = log.find(line, position);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        position = found;
    }
}

TEST_F(CreateAndRunTest, TheSplashFadeDrawsItsColourOverTheFrame)
{
    app->onRender = [this]() {
        CD3DApplicationTestAccess::Device(*app)->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
        return S_OK;
    };
    struct Case {
        float fade;
        Rgb expected;
    };
    const Case cases[] = {
            {0.0f, {255, 0, 0}},   // fully the fade colour
            {0.5f, {128, 0, 127}}, // half way
            {0.999f, {0, 0, 255}}, // past 254/255: nothing drawn
    };
    CD3DApplicationTestAccess::FadeColour(*app)[0] = 1.0f;
    for (const Case& c : cases) {
        CD3DApplicationTestAccess::SplashFade(*app) = c.fade;
        ASSERT_EQ(CD3DApplicationTestAccess::Render3DEnvironment(*app), S_OK);
        EXPECT_TRUE(Near(BackBufferCentre(CD3DApplicationTestAccess::Device(*app)), c.expected)) << "fade " << c.fade;
    }
    EXPECT_EQ(CD3DApplicationTestAccess::FrameCount(*app), 3u);
    EXPECT_EQ(app->frameMoves, 3);
}

TEST_F(CreateAndRunTest, AFailingFrameMoveOrRenderEndsTheFrame)
{
    app->onRender = []() { return E_FAIL; };
    EXPECT_EQ(CD3DApplicationTestAccess::Render3DEnvironment(*app), E_FAIL);
    EXPECT_EQ(CD3DApplicationTestAccess::FrameCount(*app), 0u);

    app->onRender = nullptr;
    CD3DApplicationTestAccess::FrameMoving(*app) = false;
    CD3DApplicationTestAccess::SingleStep(*app) = true;
    EXPECT_EQ(CD3DApplicationTestAccess::Render3DEnvironment(*app), S_OK);
    EXPECT_EQ(CD3DApplicationTestAccess::Render3DEnvironment(*app), S_OK);
    EXPECT_EQ(app->frameMoves, 2) << "once for the failed frame, once for the single step";
    EXPECT_FALSE(CD3DApplicationTestAccess::SingleStep(*app));
}

TEST_F(CreateAndRunTest, TheLoopRendersUntilWindowCloseAndShutsDownCleanly)
{
    IDirect3DDevice9* pDevice = CD3DApplicationTestAccess::Device(*app);
    pDevice->AddRef(); // to see the reference count reach 0 after the shut-down
    HWND window = CD3DApplicationTestAccess::Window(*app);
    const TestSupport::LogCapture loopMark;
    const int result = RunLoop([&](int frame) {
        if (frame == 5) PostMessageA(window, WM_CLOSE, 0, 0);
        return S_OK;
    });
    EXPECT_EQ(result, 0);
    EXPECT_GE(app->renders, 5);
    EXPECT_LE(app->renders, 7);
    EXPECT_FALSE(CD3DApplicationTestAccess::Active(*app));
    EXPECT_FALSE(CD3DApplicationTestAccess::Ready(*app));
    EXPECT_EQ(CD3DApplicationTestAccess::Device(*app), nullptr);
    EXPECT_EQ(CD3DApplicationTestAccess::D3D(*app), nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app->finalCleanups, 1);
    EXPECT_EQ(platform.screensaverRunningSets, (std::vector<BOOL> {TRUE, FALSE}));
    EXPECT_NE(loopMark.Messages().find("Release m_pd3dDevice\nRelease m_pD3D\nFinalCleanup\n"), std::string::npos)
            << loopMark.Messages();
    EXPECT_EQ(pDevice->Release(), 0u) << "device objects leaked";
}

TEST_F(CreateAndRunTest, AFailedFrameClosesTheWindow)
{
    const int result = RunLoop([](int frame) { return frame == 3 ? E_FAIL : S_OK; });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(app->renders, 3);
    EXPECT_EQ(CD3DApplicationTestAccess::Device(*app), nullptr);
}

TEST_F(CreateAndRunTest, FramesAreShownNoFasterThanTheCap)
{
    CD3DApplicationTestAccess::FpsLimit(*app) = 50.0f;
    const DWORD start = timeGetTime();
    DWORD end = start;
    RunLoop([&](int frame) {
        if (frame == 20) {
            end = timeGetTime();
            PostMessageA(CD3DApplicationTestAccess::Window(*app), WM_CLOSE, 0, 0);
        }
        return S_OK;
    });
    // 20 frames at 50 per second need at least 19 intervals of 20 ms.
    EXPECT_GE(end - start, 19u * 20u - 20u);
}

TEST_F(CreateAndRunTest, AWallpaperRendersOnceAndShowsNothingWhileAnotherScreensaverRuns)
{
    CD3DApplicationTestAccess::WallpaperMode(*app) = true;
    platform.otherScreensaverRunning = TRUE;
    UINT_PTR timer = SetTimer(nullptr, 0, 300,
            [](HWND, UINT, UINT_PTR, DWORD) { PostMessageA(CD3DApplicationTestAccess::Window(*CD3DApplication::Instance()), WM_CLOSE, 0, 0); });
    RunLoop([](int) { return S_OK; });
    KillTimer(nullptr, timer);
    EXPECT_EQ(app->renders, 1);
}

} // namespace

namespace {

class FailingQualityApp : public FrameworkTestApp {
public:
    using FrameworkTestApp::FrameworkTestApp;
    HRESULT SetGraphicsQuality() override { return E_FAIL; }
};

void ReleaseAfterFailedStart(CD3DApplication& app)
{
    if (CD3DApplicationTestAccess::Device(app)) CD3DApplicationTestAccess::Device(app)->Release();
    CD3DApplicationTestAccess::Device(app) = nullptr;
    if (CD3DApplicationTestAccess::D3D(app)) CD3DApplicationTestAccess::D3D(app)->Release();
    CD3DApplicationTestAccess::D3D(app) = nullptr;
    if (CD3DApplicationTestAccess::Window(app) && IsWindow(CD3DApplicationTestAccess::Window(app))) DestroyWindow(CD3DApplicationTestAccess::Window(app));
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) { }
}

TEST(FatalStartup, NoUsableDeviceLogsTheAdaptersAndEndsTheProcessWithAFailureCode)
{
    FakeFrameworkPlatform platform;
    FrameworkTestApp app(platform);
    CD3DApplicationTestAccess::MinPixelShaderVersion(app) = 99; // no adapter qualifies
    const TestSupport::LogCapture mark;
    try {
        app.Create(GetModuleHandleA(nullptr));
        FAIL() << "the process should have ended";
    } catch (const ProcessEnded& ended) {
        EXPECT_NE(ended.exitCode, 0u) << "the screensaver module waits on the player and must see the failure";
    }
    const std::string log = mark.Messages();
    EXPECT_NE(log.find("\nNo hardware-accelerated Direct3D devices\n\nDevice 0:\nAdapter description: "),
            std::string::npos)
            << log;
    ASSERT_EQ(platform.messageBoxTexts.size(), 1u);
    EXPECT_EQ(platform.messageBoxTexts[0].rfind("No hardware-accelerated Direct3D devices were found.", 0), 0u);
    EXPECT_EQ(CD3DApplicationTestAccess::D3D(app), nullptr);
    ReleaseAfterFailedStart(app);
}

TEST(FatalStartup, MissingDirect3DShowsItsBoxAndEndsTheProcessWithAFailureCode)
{
    FakeFrameworkPlatform platform;
    platform.direct3dMissing = true;
    FrameworkTestApp app(platform);
    try {
        app.Create(GetModuleHandleA(nullptr));
        FAIL() << "the process should have ended";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.exitCode, kFatalStartupExitCode);
    }
    ASSERT_EQ(platform.messageBoxTexts.size(), 1u);
    EXPECT_EQ(platform.messageBoxTexts[0].rfind("Could not initialize Direct3D.", 0), 0u);
    EXPECT_EQ(CD3DApplicationTestAccess::D3D(app), nullptr);
    ReleaseAfterFailedStart(app);
}

// A fatal error of the framework takes the crash path (dump, cleanup, then the process error callback's report).
TEST(FatalStartup, AFailedQualityChoiceIsLoggedAndHandedToTheCrashPath)
{
    FakeFrameworkPlatform platform;
    FailingQualityApp app(platform);
    const TestSupport::LogCapture mark;
    try {
        app.Create(GetModuleHandleA(nullptr));
        ADD_FAILURE() << "the crash path should have taken over";
    } catch (const ProcessFailed& failed) {
        EXPECT_EQ(kFatalErrorCode, failed.code);
    }
    const std::string log = mark.Messages();
    EXPECT_NE(log.find("Error in "), std::string::npos) << log;
    ReleaseAfterFailedStart(app);
}

// A bad_alloc from outside sizes in the scene's loading: no abort() box behind a topmost window, but a log line and
// the crash path (dump, report, restart) under the code of an exception that left the run.
TEST(ProgramFrame, AnExceptionInALoadStepIsLoggedAndHandedToTheCrashPath)
{
    FakeFrameworkPlatform platform;
    FrameworkTestApp app(platform);
    app.onInit = [] { throw std::bad_alloc(); };
    const TestSupport::LogCapture mark;
    try {
        app.RunProgram(GetModuleHandleA(nullptr));
        ADD_FAILURE() << "the crash path should have taken over";
    } catch (const ProcessFailed& failed) {
        EXPECT_EQ(kUncaughtExceptionCode, failed.code);
    }
    EXPECT_TRUE(mark.Contains("FAILED: std::bad_alloc")) << mark.Messages();
    ReleaseAfterFailedStart(app);
}

// The run's exit code, whether the run returned it or ended the process with it.
int RunToItsEnd(FrameworkTestApp& app)
{
    try {
        return app.RunProgram(GetModuleHandleA(nullptr));
    } catch (const ProcessEnded& ended) {
        return int(ended.exitCode);
    }
}

// A run whose clean-up leaves work of ours held in a read (a song's opening on a share that stopped answering, a
// driver's release): the window is gone first, the work is named, and the process ends at once with the run's exit
// code, no run-time exit waiting for it; a run that leaves none returns as before.
TEST(ProgramFrame, WorkLeftRunningAfterTheCleanUpIsNamedAndTheProcessEndsAtOnce)
{
    for (const bool workLeft : {false, true}) {
        SCOPED_TRACE(workLeft ? "a read that never returns" : "nothing left running");
        FakeFrameworkPlatform platform;
        FrameworkTestApp app(platform);
        std::unique_ptr<CWorkRunning> read;
        HWND window = nullptr;
        app.onRender = [&] {
            window = CD3DApplicationTestAccess::Window(app);
            if (workLeft && !read) read.reset(new CWorkRunning("a read that never returns"));
            PostMessageA(window, WM_CLOSE, 0, 0);
            return S_OK;
        };
        const TestSupport::LogCapture mark;
        const int code = RunToItsEnd(app);
        EXPECT_EQ(0, code);
        EXPECT_EQ(workLeft ? 1 : 0, platform.endsAtOnce);
        EXPECT_NE(nullptr, window);
        EXPECT_FALSE(IsWindow(window)) << "the window goes first";
        EXPECT_EQ(1, app.finalCleanups);
        EXPECT_EQ(workLeft,
                mark.Contains("The process ends without waiting for what still runs: 1 x a read that never returns"))
                << mark.Messages();
        read.reset();
        ReleaseAfterFailedStart(app);
    }
}

// The last resort of a run's end: a clean-up held by a call no bound of its own covers. The window is out of sight as
// soon as the end is asked, and past the run's end bound the guard says what still runs and ends the process with the
// run's exit code, the one the run itself returns: 0 for a screensaver run, 1 for a testing run cut short before its
// last shot. A clean-up that ends in time leaves the guard nothing to do.
TEST(ProgramFrame, AnEndHeldByACallWithoutABoundOfItsOwnIsEndedByTheGuard)
{
    const struct {
        const char* what;
        bool testing, held;
        UINT exitCode;
    } cases[] = {
            {"a screensaver run whose clean-up ends", false, false, kRunEndExitCode},
            {"a screensaver run whose clean-up is held", false, true, kRunEndExitCode},
            {"a testing run cut short, its clean-up held", true, true, kTestingRunCutShortExitCode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFrameworkPlatform platform;
        FrameworkTestApp app(platform);
        CD3DApplicationTestAccess::RunEndBound(app) = 1000;
        // The testing run's fixed step on a clock of the case's own: the process's global clock keeps its speed.
        CGlobalDebugTimer testingClock;
        if (c.testing) {
            CD3DApplicationTestAccess::TestingMode(app) = true;
            CD3DApplicationTestAccess::TestShots(app) = 1;
            CD3DApplicationTestAccess::TestStartSeconds(app) = 100;
        }
        std::unique_ptr<CWorkRunning> read;
        HWND window = nullptr;
        bool shownBeforeTheEnd = false, hiddenInTheCleanUp = false, guardCame = false;
        app.onInit = [&] {
            if (c.testing) CD3DApplicationTestAccess::GlobalTimer(app) = &testingClock;
        };
        app.onRender = [&] {
            window = CD3DApplicationTestAccess::Window(app);
            shownBeforeTheEnd = IsWindowVisible(window) != FALSE;
            if (c.held && !read) read.reset(new CWorkRunning("a read that never returns"));
            PostMessageA(window, WM_CLOSE, 0, 0);
            return S_OK;
        };
        app.onDelete = [&] {
            hiddenInTheCleanUp = IsWindow(window) && !IsWindowVisible(window);
            if (c.held) guardCame = WaitForSingleObject(platform.endedElsewhere->signalled, 30000) == WAIT_OBJECT_0;
        };
        CTimer* const processClock = CD3DApplicationTestAccess::GlobalTimer(app);
        const TestSupport::LogCapture mark;
        const int code = RunToItsEnd(app);
        CD3DApplicationTestAccess::GlobalTimer(app) = processClock;
        EXPECT_EQ(int(c.exitCode), code) << "the run's own exit code";
        EXPECT_TRUE(shownBeforeTheEnd);
        EXPECT_TRUE(hiddenInTheCleanUp) << "the window is out of sight before the clean-up's first call";
        EXPECT_EQ(c.held, guardCame) << "the guard never ended the held run";
        EXPECT_EQ(c.held ? 1 : 0, platform.endedElsewhere->count.load());
        EXPECT_EQ(c.held ? c.exitCode : ~0u, platform.endedElsewhere->exitCode.load())
                << "the guard ends the process with the run's exit code";
        EXPECT_EQ(c.held,
                mark.Contains("The run had not ended 1 s after its end was asked; the process ends without waiting for "
                              "what still runs: the clean-up, 1 x a read that never returns"))
                << mark.Messages();
        read.reset();
        ReleaseAfterFailedStart(app);
    }
}

// The shipped bound: a run whose clean-up is held ends 10 s after its end was asked, not sooner (an honest clean-up
// with each of its own bounds spent in full still ends within it) and not much later (the user's screen is back at
// once, but another run, a log-off or Setup waits for the process).
TEST(ProgramFrame, AHeldEndIsEndedTenSecondsAfterItWasAsked)
{
    FakeFrameworkPlatform platform;
    FrameworkTestApp app(platform);
    std::unique_ptr<CWorkRunning> read;
    DWORD asked = 0, ended = 0;
    bool guardCame = false;
    app.onRender = [&] {
        if (!read) read.reset(new CWorkRunning("a read that never returns"));
        PostMessageA(CD3DApplicationTestAccess::Window(app), WM_CLOSE, 0, 0);
        return S_OK;
    };
    app.onDelete = [&] {
        // The guard starts with the end's request, just before the clean-up's first call.
        asked = GetTickCount();
        // A bound on the wait, far past the shipped one: a guard that never comes fails rather than hangs.
        guardCame = WaitForSingleObject(platform.endedElsewhere->signalled, 60000) == WAIT_OBJECT_0;
        ended = GetTickCount();
    };
    RunToItsEnd(app);
    ASSERT_TRUE(guardCame) << "no end within 60 s of the request";
    // The tick's step (16 ms) on each side.
    EXPECT_GE(ended - asked, 10000u - 50u) << "the guard ended an honest clean-up early";
    EXPECT_LE(ended - asked, 10000u + 3000u) << "the guard came late";
    read.reset();
    ReleaseAfterFailedStart(app);
}

} // namespace
