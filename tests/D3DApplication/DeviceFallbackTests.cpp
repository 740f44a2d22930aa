// Device creation against a fake Direct3D whose accepted requests become real
// devices: the fallback chain, multi-head, other monitors' windows and the
// multisampling request.
#include "FakeDirect3D9.h"
#include "Graphics/ResourceManager.h"
#include "FrameworkTestApp.h"
#include "FakeDesktop.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <regex>

namespace {

class DeviceFallbackTest : public ::testing::Test {
protected:
    // The fatal assertions end SetUp early, and GoogleTest then skips the test body but still
    // calls TearDown. That is why pRealD3D starts as null and app may still be empty there.
    void SetUp() override
    {
        pRealD3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(pRealD3D, nullptr);
        fake.pReal = pRealD3D;
        D3DCAPS9 realCaps = {};
        ASSERT_EQ(pRealD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &realCaps), D3D_OK);
        // Both adapters get the real card's capabilities, so what the list offers can be created
        // for real. The ordinals make them two heads of one group: master 0, positions 0 and 1,
        // group size 2. Without that grouping there would be no adapter-group device for the tests
        // to refuse.
        for (UINT i = 0; i < 2; ++i) {
            FakeAdapter adapter;
            std::sprintf(adapter.identifier.DeviceName, "\\\\.\\DISPLAY%u", i + 1);
            std::sprintf(adapter.identifier.Description, "Fake adapter %u", i + 1);
            adapter.caps = realCaps;
            adapter.caps.AdapterOrdinal = i;
            adapter.caps.MasterAdapterOrdinal = 0;
            adapter.caps.AdapterOrdinalInGroup = i;
            adapter.caps.NumberOfAdaptersInGroup = 2;
            adapter.modes = {FakeDirect3D9::Mode(640, 480, D3DFMT_X8R8G8B8),
                    FakeDirect3D9::Mode(800, 600, D3DFMT_X8R8G8B8), FakeDirect3D9::Mode(1280, 1024, D3DFMT_X8R8G8B8)};
            adapter.depthFormats = {D3DFMT_D24S8};
            adapter.current = i == 0 ? FakeDirect3D9::Mode(1280, 1024, D3DFMT_X8R8G8B8)
                                     : FakeDirect3D9::Mode(800, 600, D3DFMT_X8R8G8B8);
            fake.adapters.push_back(adapter);
        }
        // The default answer refuses only requests carrying the adapter-group flag. A test that
        // does not replace it therefore gets a real device from the first request for a single
        // head.
        fake.decide = [](const CreateDeviceRequest& request) {
            return (request.behaviour & D3DCREATE_ADAPTERGROUP_DEVICE) ? D3DERR_NOTAVAILABLE : D3D_OK;
        };

        app = std::make_unique<FrameworkTestApp>(platform);
        CD3DApplicationTestAccess::D3D(*app) = &fake;
        ASSERT_EQ(CD3DApplicationTestAccess::BuildDeviceList(*app), S_OK);
        CD3DApplicationTestAccess::NumMonitors(*app) = 2;
        // The rectangles lie side by side and agree with the adapters' current modes: 1280 x 1024
        // at the origin, then 800 x 600 from x = 1280 to 2080. The monitor handles below are
        // made-up numbers, 0x100 and 0x101, that no real monitor stands behind.
        const RECT monitors[2] = {{0, 0, 1280, 1024}, {1280, 0, 2080, 600}};
        for (int m = 0; m < 2; ++m) {
            D3DMonitorInfo& monitor = CD3DApplicationTestAccess::Monitors(*app)[m];
            monitor.hMonitor = reinterpret_cast<HMONITOR>(static_cast<UINT_PTR>(0x100 + m));
            monitor.rcMonitor = monitors[m];
            monitor.nAdapter = m;
            monitor.dwRefreshRate = 60;
        }
        CD3DApplicationTestAccess::CoverOtherMonitors(*app) = false;
    }

    // Kept apart from SetUp so that a test can first change settings such as Windowed or
    // CoverOtherMonitors. The focus window and the client rectangle are filled in by hand here,
    // because the tests enter at Initialize3DEnvironment and need both beforehand. A failed
    // assertion only leaves this helper, not the calling test.
    void CreateWindows()
    {
        ASSERT_EQ(app->CreateMainWindow(GetModuleHandleA(nullptr)), S_OK);
        CD3DApplicationTestAccess::FocusWindow(*app) = CD3DApplicationTestAccess::Window(*app);
        GetClientRect(CD3DApplicationTestAccess::Window(*app), &CD3DApplicationTestAccess::WindowClient(*app));
    }

    // The order matters. Swap chains hold references to their device, so they go first; only then
    // can the device's Release return 0, which is the leak check. The windows follow, and the fake
    // is detached before the application is destroyed, since it is a member of the fixture and not
    // the application's to release. The real Direct3D object goes last.
    void TearDown() override
    {
        if (app) {
            app->ReleaseAdditionalSwapChains();
            if (CD3DApplicationTestAccess::Device(*app)) {
                EXPECT_EQ(CD3DApplicationTestAccess::Device(*app)->Release(), 0u) << "device objects leaked";
                CD3DApplicationTestAccess::Device(*app) = nullptr;
            }
            for (DWORD m = 0; m < CD3DApplicationTestAccess::NumMonitors(*app); ++m) {
                if (CD3DApplicationTestAccess::Monitors(*app)[m].hWnd) DestroyWindow(CD3DApplicationTestAccess::Monitors(*app)[m].hWnd);
            }
            CD3DApplicationTestAccess::Window(*app) = nullptr;
            CD3DApplicationTestAccess::D3D(*app) = nullptr;
            app.reset();
        }
        if (pRealD3D) pRealD3D->Release();
    }

    FakeFrameworkPlatform platform;
    FakeDirect3D9 fake;
    IDirect3D9* pRealD3D = nullptr;
    std::unique_ptr<FrameworkTestApp> app;
};

// The group request is refused by the default answer, so the second request must be an ordinary
// windowed device on adapter 0, with the other head served by an additional swap chain. The test
// follows that path from the two recorded requests to the finished device.
TEST_F(DeviceFallbackTest, ARefusedGroupDeviceBecomesOneWindowedDeviceWithASwapChainForTheOtherHead)
{
    CD3DApplicationTestAccess::MultiMonitor(*app) = true;
    CreateWindows();
    const TestSupport::LogCapture mark;
    ASSERT_EQ(CD3DApplicationTestAccess::Initialize3DEnvironment(*app), S_OK) << mark.Messages();

    ASSERT_EQ(fake.requests.size(), 2u);
    const CreateDeviceRequest& group = fake.requests[0];
    EXPECT_NE(group.behaviour & D3DCREATE_ADAPTERGROUP_DEVICE, 0u);
    EXPECT_NE(group.behaviour & D3DCREATE_FPU_PRESERVE, 0u);
    // An adapter-group device takes one set of presentation parameters per head, so two heads mean
    // two entries, the second aimed at the second monitor's window.
    ASSERT_EQ(group.params.size(), 2u);
    EXPECT_EQ(group.params[1].hDeviceWindow, CD3DApplicationTestAccess::Monitors(*app)[1].hWnd);
    // The head's current mode in the device list: the first, as no video mode was chosen for it.
    EXPECT_EQ(group.params[1].BackBufferWidth, 640u);
    // Presenting immediately goes with vertical sync being off, which the next check pins down. If
    // that setting's default changed, the two lines would fail together and show why.
    EXPECT_EQ(group.params[0].PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_IMMEDIATE));
    EXPECT_FALSE(CD3DApplicationTestAccess::VSync(*app));

    const CreateDeviceRequest& single = fake.requests[1];
    EXPECT_EQ(single.adapter, 0u);
    EXPECT_EQ(single.behaviour & D3DCREATE_ADAPTERGROUP_DEVICE, 0u);
    EXPECT_TRUE(single.params[0].Windowed);
    EXPECT_EQ(single.hFocus, CD3DApplicationTestAccess::Monitors(*app)[0].hWnd);

    ASSERT_NE(CD3DApplicationTestAccess::Device(*app), nullptr);
    // One chain is enough for two monitors, because the device's own back buffer serves the main
    // one. Its width of 800 comes from the second adapter's current mode, unlike the 640 in the
    // group request, which came from the mode list.
    EXPECT_EQ(CD3DApplicationTestAccess::AdditionalSwapChainCount(*app), 1u);
    D3DPRESENT_PARAMETERS chainParams = {};
    ASSERT_EQ(CD3DApplicationTestAccess::AdditionalSwapChains(*app)[0]->GetPresentParameters(&chainParams), D3D_OK);
    EXPECT_EQ(chainParams.BackBufferWidth, 800u); // the other head's display mode
    EXPECT_EQ(chainParams.hDeviceWindow, CD3DApplicationTestAccess::Monitors(*app)[1].hWnd);
    EXPECT_NE(
            mark.Messages().find("ERROR: Failed to create multihead device D3DERR_NOTAVAILABLE\n"), std::string::npos);
    // Two devices were requested but only one was made, so the scene's objects must be set up
    // exactly once.
    EXPECT_EQ(app->initDeviceObjectsCalls, 1);
    EXPECT_TRUE(CD3DApplicationTestAccess::Active(*app));
}

// Paints the main back buffer red on the left and blue on the right, presents, and reads two
// pixels back from the other head's chain. Where the colours change tells a centred crop from a
// squeezed copy of the whole picture.
TEST_F(DeviceFallbackTest, TheCopyToTheOtherMonitorIsACentredCropOfTheMainPicture)
{
    // The mode is changed after the device list was built, so the 600 x 600 chain checked further
    // down shows that the size is taken from the adapter's current mode during start-up.
    fake.adapters[1].current = FakeDirect3D9::Mode(600, 600, D3DFMT_X8R8G8B8);
    CD3DApplicationTestAccess::MultiMonitor(*app) = true;
    CreateWindows();
    ASSERT_EQ(CD3DApplicationTestAccess::Initialize3DEnvironment(*app), S_OK);
    ASSERT_EQ(CD3DApplicationTestAccess::AdditionalSwapChainCount(*app), 1u);
    IDirect3DDevice9* pDevice = CD3DApplicationTestAccess::Device(*app);
    // The chain presents right after the copy, and a discarding chain loses its picture then (it does under
    // Wine): put a copying chain of the same size in its place to look at what was copied.
    D3DPRESENT_PARAMETERS chainParams = {};
    ASSERT_EQ(CD3DApplicationTestAccess::AdditionalSwapChains(*app)[0]->GetPresentParameters(&chainParams), D3D_OK);
    chainParams.SwapEffect = D3DSWAPEFFECT_COPY;
    // The array slot owns a reference, so the old chain is released before the slot is reused;
    // otherwise it would keep the device alive and trip the leak check. The replacement goes into
    // the same slot, where TearDown's release of the additional chains finds it.
    CD3DApplicationTestAccess::AdditionalSwapChains(*app)[0]->Release();
    CD3DApplicationTestAccess::AdditionalSwapChains(*app)[0] = nullptr;
    ASSERT_EQ(pDevice->CreateAdditionalSwapChain(&chainParams, &CD3DApplicationTestAccess::AdditionalSwapChains(*app)[0]), D3D_OK);

    // The main picture (the main window's client area) is wider than tall; the square head shows its middle
    // square. With red up to a sixth of that square and blue beyond, the head's left edge is red and the point
    // at 21 % of its width blue; a copy of the whole picture would still be red there.
    D3DSURFACE_DESC mainDesc = {};
    IDirect3DSurface9* pMain = nullptr;
    ASSERT_EQ(pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pMain), D3D_OK);
    pMain->GetDesc(&mainDesc);
    pMain->Release();
    ASSERT_GT(mainDesc.Width, mainDesc.Height);
    // With an 800 x 600 picture the edge is (800 - 600) / 2 + 600 / 6 = 200. The head's 21 % point
    // then shows source column 100 + 126 = 226, which is blue, while a copy of the whole picture
    // would show column 168, still red. The assertion below stops the test if the window's shape
    // does not allow this distinction.
    const LONG redEdge = static_cast<LONG>((mainDesc.Width - mainDesc.Height) / 2 + mainDesc.Height / 6);
    ASSERT_LT(static_cast<LONG>(mainDesc.Width * 21 / 100), redEdge) << "the picture must tell a crop from a copy";
    // Direct3D rectangles exclude their right edge, so both can use redEdge without a gap or an
    // overlap between the colours.
    const D3DRECT left = {0, 0, redEdge, static_cast<LONG>(mainDesc.Height)};
    const D3DRECT right = {redEdge, 0, static_cast<LONG>(mainDesc.Width), static_cast<LONG>(mainDesc.Height)};
    pDevice->Clear(1, &left, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0);
    pDevice->Clear(1, &right, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
    const TestSupport::LogCapture mark;
    ASSERT_EQ(CD3DApplicationTestAccess::PresentToMonitors(*app), S_OK);
    EXPECT_EQ(mark.Messages(), "");

    IDirect3DSurface9* pBack = nullptr;
    ASSERT_EQ(CD3DApplicationTestAccess::AdditionalSwapChains(*app)[0]->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
    D3DSURFACE_DESC desc = {};
    pBack->GetDesc(&desc);
    IDirect3DSurface9* pCopy = nullptr;
    // GetRenderTargetData copies only into a system-memory surface of the same size and format as
    // its source, so the copy is created from the back buffer's own description.
    ASSERT_EQ(pDevice->CreateOffscreenPlainSurface(
                      desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &pCopy, nullptr),
            D3D_OK);
    ASSERT_EQ(pDevice->GetRenderTargetData(pBack, pCopy), D3D_OK);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(pCopy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Rows are stepped by Pitch, which counts bytes and may exceed the width times four. The mask
    // drops the unused top byte of each 32-bit pixel. The lambda reads through the locked pointer,
    // so both pixels are fetched before UnlockRect.
    auto pixel = [&](UINT x, UINT y) {
        return reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x] & 0xFFFFFF;
    };
    ASSERT_EQ(desc.Width, 600u);
    const DWORD leftPixel = pixel(desc.Width * 8 / 100, desc.Height / 2);
    const DWORD rightPixel = pixel(desc.Width * 21 / 100, desc.Height / 2);
    pCopy->UnlockRect();
    pCopy->Release();
    pBack->Release();
    // Red sits in bits 16 to 23 and blue in bits 0 to 7. The sample points at 8 % and 21 % lie on
    // either side of the colour change at a sixth, about 16.7 %, and the loose limits allow for
    // some blending of the colours.
    EXPECT_GT((leftPixel >> 16) & 0xFF, 200u) << std::hex << leftPixel;
    EXPECT_LT(leftPixel & 0xFF, 50u) << std::hex << leftPixel;
    EXPECT_GT(rightPixel & 0xFF, 200u) << std::hex << rightPixel;
    EXPECT_LT((rightPixel >> 16) & 0xFF, 50u) << std::hex << rightPixel;
}

// Here the second step of the chain breaks: the group device is refused, the windowed device is
// accepted, but the chain for the other head cannot be made. Multi-head use must then be switched
// off and a third request made for a plain device.
TEST_F(DeviceFallbackTest, AFailedSwapChainFallsBackToASingleDevice)
{
    CD3DApplicationTestAccess::MultiMonitor(*app) = true;
    CreateWindows();
    // The other head reports a mode no swap chain can have.
    fake.adapters[1].current = FakeDirect3D9::Mode(800, 600, D3DFMT_D16);
    const TestSupport::LogCapture mark;
    // The result and the log are stored first, so that the log can be printed with whichever check
    // fails.
    const HRESULT hr = CD3DApplicationTestAccess::Initialize3DEnvironment(*app);
    const std::string log = mark.Messages();
    ASSERT_EQ(hr, S_OK) << log;
    ASSERT_EQ(fake.requests.size(), 3u);
    EXPECT_NE(log.find("ERROR: Failed to create additional swap chain\n"), std::string::npos) << log;
    EXPECT_NE(log.find("       Trying to create device when multi head mode is disabled\n"), std::string::npos) << log;
    EXPECT_FALSE(CD3DApplicationTestAccess::MultiMonitor(*app));
    EXPECT_EQ(CD3DApplicationTestAccess::AdditionalSwapChainCount(*app), 0u);
}

// Only windowed requests are accepted, so the full-screen try fails and the next one must differ
// in the Windowed flag while keeping 1280 x 1024, the first adapter's current mode.
TEST_F(DeviceFallbackTest, ARefusedFullScreenDeviceIsRetriedWindowedAtTheSameSize)
{
    CD3DApplicationTestAccess::Windowed(*app) = false;
    CreateWindows();
    fake.decide = [](const CreateDeviceRequest& request) {
        return request.params[0].Windowed ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
    const TestSupport::LogCapture mark;
    ASSERT_EQ(CD3DApplicationTestAccess::Initialize3DEnvironment(*app), S_OK);
    ASSERT_EQ(fake.requests.size(), 2u);
    EXPECT_FALSE(fake.requests[0].params[0].Windowed);
    EXPECT_TRUE(fake.requests[1].params[0].Windowed);
    EXPECT_EQ(fake.requests[1].params[0].BackBufferWidth, 1280u);
    EXPECT_EQ(fake.requests[1].params[0].BackBufferHeight, 1024u);
    EXPECT_NE(mark.Messages().find("ERROR: Failed to create device D3DERR_NOTAVAILABLE\n"
                                   "       Trying to create device in windowed mode\n"),
            std::string::npos)
            << mark.Messages();
    EXPECT_EQ(CD3DApplicationTestAccess::BackBufferDesc(*app).Width, 1280u);
    EXPECT_FLOAT_EQ(CD3DApplicationTestAccess::ScaleX(*app), 1.25f);
}

// With all requests refused the whole chain becomes visible: full screen, then windowed, then 640
// x 480 in 16 bits. After the third refusal the error is returned, no device is left and no scene
// is set up.
TEST_F(DeviceFallbackTest, WhenEverythingIsRefusedTheLastTryIs640x480In16Bits)
{
    CD3DApplicationTestAccess::Windowed(*app) = false;
    CreateWindows();
    fake.decide = [](const CreateDeviceRequest&) { return D3DERR_NOTAVAILABLE; };
    const TestSupport::LogCapture mark;
    EXPECT_EQ(CD3DApplicationTestAccess::Initialize3DEnvironment(*app), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(CD3DApplicationTestAccess::Device(*app), nullptr);
    ASSERT_EQ(fake.requests.size(), 3u);
    const D3DPRESENT_PARAMETERS& last = fake.requests[2].params[0];
    EXPECT_EQ(last.BackBufferWidth, 640u);
    EXPECT_EQ(last.BackBufferHeight, 480u);
    EXPECT_EQ(last.BackBufferFormat, D3DFMT_R5G6B5);
    // The copying swap effect marks the final attempt; a later test relies on it to accept that
    // attempt alone.
    EXPECT_EQ(last.SwapEffect, D3DSWAPEFFECT_COPY);
    // Index 2 is the adapter's current mode. Its three modes sort to 640, 800 and 1280 wide, and
    // the desktop runs at 1280 x 1024. The last try thus changes size and format but keeps that
    // mode's vertex processing.
    EXPECT_EQ(fake.requests[2].behaviour, CD3DApplicationTestAccess::Adapters(*app)[0].devices[0].modes[2].dwBehavior);
    const std::string log = mark.Messages();
    EXPECT_NE(log.find("       Trying to create device in 640x480x16 mode\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Can't CreateDevice: D3DERR_NOTAVAILABLE!\n"), std::string::npos) << log;
    EXPECT_EQ(app->initDeviceObjectsCalls, 0);
}

// The device itself is granted, as no group is asked for; what fails is the overlay used to draw
// on the desktop. The framework must report this, end the process and leave the desktop with its
// composition, picture and colour.
TEST_F(DeviceFallbackTest, AWallpaperWhoseDesktopOutputFailsSaysSoAndEndsWithTheDesktopGivenBack)
{
    CreateWindows();
    // The application is given this object's address, yet it lives only until the test body ends,
    // before TearDown runs. The wallpaper output is therefore released at the end of the body,
    // while the desktop still exists.
    CFakeDesktop desktop;
    desktop.overlay.initResult = E_FAIL; // a driver without overlays
    CD3DApplicationTestAccess::SetDesktopPlatform(*app, &desktop);
    CD3DApplicationTestAccess::WallpaperMode(*app) = true;
    CD3DApplicationTestAccess::CompositionChild(*app) = false;
    CD3DApplicationTestAccess::MultiMonitor(*app) = false;
    const TestSupport::LogCapture mark;
    UINT exitCode = 0;
    // Ending the process arrives here as a ProcessEnded exception, which lets the test look at the
    // state left behind. Returning normally from the call would mean that the framework carried
    // on, so that is recorded as a failure.
    try {
        CD3DApplicationTestAccess::Initialize3DEnvironment(*app);
        ADD_FAILURE() << "the process goes on";
    } catch (const ProcessEnded& ended) {
        exitCode = ended.exitCode;
    }
    EXPECT_EQ(1u, exitCode);
    ASSERT_EQ(1u, platform.messageBoxTexts.size());
    EXPECT_EQ("Failed to setup wallpaper", platform.messageBoxTexts[0]);
    EXPECT_EQ("Error", platform.messageBoxCaptions[0]);
    EXPECT_NE(std::string::npos, mark.Messages().find("Failed to initialize RenderToDesktop object: E_FAIL"))
            << mark.Messages();
    EXPECT_EQ(0, app->initDeviceObjectsCalls) << "no scene is loaded";
    EXPECT_TRUE(desktop.composition);
    EXPECT_EQ("C:\\users\\me\\Pictures\\lake.jpg", desktop.picture);
    EXPECT_EQ(RGB(58, 110, 165), desktop.colour);
    // The process would have ended; the tear-down checks the device.
    CD3DApplicationTestAccess::WallpaperOutput(*app).Release();
}

// A lost device is no verdict on the requested settings, so trying others is pointless. Even with
// multi-head use on, the first answer must be passed back unchanged after a single request.
TEST_F(DeviceFallbackTest, ALostDeviceEndsTheChainAtOnce)
{
    CD3DApplicationTestAccess::MultiMonitor(*app) = true;
    CreateWindows();
    fake.decide = [](const CreateDeviceRequest&) { return D3DERR_DEVICELOST; };
    EXPECT_EQ(CD3DApplicationTestAccess::Initialize3DEnvironment(*app), D3DERR_DEVICELOST);
    EXPECT_EQ(fake.requests.size(), 1u);
}

// Valid quality values run from 0 to one less than the number of levels the adapter reports, and
// the setting's maximum limits them further. Four levels with a maximum of 1 give 1; two levels
// with a maximum of 5 also give 1, this time because of the adapter.
TEST_F(DeviceFallbackTest, MultisamplingIsAskedOnlyAsFarAsTheAdapterOffersIt)
{
    struct Case {
        DWORD levels;
        DWORD maxQuality;
        D3DMULTISAMPLE_TYPE type;
        DWORD quality;
    };
    const Case cases[] = {
            {4, 1, D3DMULTISAMPLE_NONMASKABLE, 1}, {2, 5, D3DMULTISAMPLE_NONMASKABLE, 1},
            {0, 3, D3DMULTISAMPLE_NONE, 0}, // refused by the adapter: no multisampling at all
    };
    CreateWindows();
    // Refusing each request keeps real devices out of the loop, so start-up can run again for the
    // next case. Its failing result is expected and not checked.
    fake.decide = [](const CreateDeviceRequest&) { return D3DERR_NOTAVAILABLE; };
    for (const Case& c : cases) {
        // Clearing the list makes index 0 this case's first try. The settings are written afresh
        // in each round too, so nothing a failed start-up changed in them can carry over.
        fake.requests.clear();
        fake.adapters[0].multiSampleQualityLevels = c.levels;
        CD3DApplicationTestAccess::MultiSample(*app) = true;
        CD3DApplicationTestAccess::MaxMultiSampleQuality(*app) = c.maxQuality;
        CD3DApplicationTestAccess::Initialize3DEnvironment(*app);
        ASSERT_FALSE(fake.requests.empty());
        EXPECT_EQ(fake.requests[0].params[0].MultiSampleType, c.type) << c.levels;
        EXPECT_EQ(fake.requests[0].params[0].MultiSampleQuality, c.quality) << c.levels;
    }
}

// An adapter with this description must be preferred over the chosen one, with a reference device
// and hardware vertex processing. The description changes after the device list was built, so it
// has to be read from Direct3D again and not from the table.
TEST_F(DeviceFallbackTest, APerformanceAnalysisAdapterTakesOverWithTheReferenceDevice)
{
    std::strcpy(fake.adapters[1].identifier.Description, "NVIDIA PerfHUD");
    CreateWindows();
    fake.decide = [](const CreateDeviceRequest&) { return D3DERR_NOTAVAILABLE; };
    CD3DApplicationTestAccess::Initialize3DEnvironment(*app);
    ASSERT_FALSE(fake.requests.empty());
    EXPECT_EQ(fake.requests[0].adapter, 1u);
    EXPECT_EQ(fake.requests[0].deviceType, D3DDEVTYPE_REF);
    EXPECT_NE(fake.requests[0].behaviour & D3DCREATE_HARDWARE_VERTEXPROCESSING, 0u);
}

TEST_F(DeviceFallbackTest, TheLastTryUsesTheAdaptersOwnDeviceEvenWithAnAnalysisAdapter)
{
    std::strcpy(fake.adapters[1].identifier.Description, "NVIDIA PerfHUD");
    CreateWindows();
    // Only the final attempt uses the copying swap effect, so the earlier ones fail and this one
    // yields a real device. It must return to adapter 0 and its HAL device, although the analysis
    // adapter is still present.
    fake.decide = [](const CreateDeviceRequest& request) {
        return request.params[0].SwapEffect == D3DSWAPEFFECT_COPY ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
    const D3DDeviceInfo& device = CD3DApplicationTestAccess::Adapters(*app)[0].devices[0];
    // Copied before start-up runs, so that the comparison uses the table's value from before any
    // fallback.
    const DWORD behaviour = device.modes[device.dwCurrentMode].dwBehavior;
    ASSERT_EQ(CD3DApplicationTestAccess::Initialize3DEnvironment(*app), S_OK);
    const CreateDeviceRequest& last = fake.requests.back();
    EXPECT_EQ(last.adapter, 0u);
    EXPECT_EQ(last.deviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(last.behaviour, behaviour);
    // The statistics text names the device that was made.
    EXPECT_EQ(std::string(CD3DApplicationTestAccess::DeviceStats(*app)).rfind("HAL (", 0), 0u) << CD3DApplicationTestAccess::DeviceStats(*app);
}

// Covering another monitor needs only a window. One device request and no additional chain show
// that nothing is rendered there, in contrast to multi-head use.
TEST_F(DeviceFallbackTest, OtherMonitorsGetATopmostBlackWindowShownMaximised)
{
    CD3DApplicationTestAccess::CoverOtherMonitors(*app) = true;
    CreateWindows();
    ASSERT_EQ(CD3DApplicationTestAccess::Initialize3DEnvironment(*app), S_OK);
    HWND other = CD3DApplicationTestAccess::Monitors(*app)[1].hWnd;
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, CD3DApplicationTestAccess::Window(*app));
    char className[64] = {};
    GetClassNameA(other, className, sizeof(className));
    EXPECT_STREQ(className, "Direct3D Window");
    EXPECT_NE(GetWindowLongPtrA(other, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_TRUE(IsWindowVisible(other));
    EXPECT_TRUE(IsZoomed(other));
    EXPECT_EQ(CD3DApplicationTestAccess::AdditionalSwapChainCount(*app), 0u);
    EXPECT_EQ(fake.requests.size(), 1u);
}

// The device is created and then setting up the scene fails. The framework must undo its work:
// invalidate and delete the scene's objects once each, release the device and return the scene's
// own error code.
TEST_F(DeviceFallbackTest, AFailedOneTimeInitialisationReleasesTheDevice)
{
    CreateWindows();
    app->initResult = E_OUTOFMEMORY;
    const TestSupport::LogCapture mark;
    EXPECT_EQ(CD3DApplicationTestAccess::Initialize3DEnvironment(*app), E_OUTOFMEMORY);
    EXPECT_EQ(CD3DApplicationTestAccess::Device(*app), nullptr);
    EXPECT_FALSE(CD3DApplicationTestAccess::Active(*app));
    EXPECT_EQ(app->invalidateCalls, 1);
    EXPECT_EQ(app->deleteCalls, 1);
    // The resource manager is a shared instance that outlives this application, so a device
    // pointer left in it would dangle for whatever runs next.
    EXPECT_EQ(CResourceManager::Instance()->GetDevice(), nullptr);
    // A log line like every other: behind its time prefix.
    const std::string log = mark.Text();
    // The alternation at the front ties the time to the beginning of a line, either at the start
    // of the text or after a line break. A line starting 12:34:56:0789 followed by the message
    // matches; the message without its time does not.
    EXPECT_TRUE(std::regex_search(
            log, std::regex("(^|\n)\\d\\d:\\d\\d:\\d\\d:\\d{4} - Error: InitDeviceObjects FAILED!\n")))
            << log;
}

} // namespace
