// The adapter table, mode lists and depth formats, built from a fake Direct3D.
#include "D3DApplication/d3dapp/DisplayModeList.h"
#include "D3DApplication/d3dapp/ModeChoice.h"
#include "FakeDirect3D9.h"
#include "FrameworkTestApp.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

FakeAdapter MakeAdapter(const char* deviceName, const char* description)
{
    FakeAdapter adapter;
    std::strcpy(adapter.identifier.DeviceName, deviceName);
    std::strcpy(adapter.identifier.Description, description);
    adapter.caps = FakeDirect3D9::HardwareCaps();
    adapter.modes = {
            FakeDirect3D9::Mode(640, 480, D3DFMT_X8R8G8B8),
            FakeDirect3D9::Mode(1280, 1024, D3DFMT_X8R8G8B8),
            FakeDirect3D9::Mode(1024, 768, D3DFMT_X8R8G8B8),
            FakeDirect3D9::Mode(1024, 768, D3DFMT_R5G6B5),
            FakeDirect3D9::Mode(1024, 768, D3DFMT_X8R8G8B8, 75),
    };
    return adapter;
}

class DeviceListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<FrameworkTestApp>(platform);
        CD3DApplicationTestAccess::D3D(*app) = &d3d;
    }
    void TearDown() override
    {
        CD3DApplicationTestAccess::D3D(*app) = nullptr;
        app.reset();
    }

    const D3DDeviceInfo& Device(DWORD adapter) { return CD3DApplicationTestAccess::Adapters(*app)[adapter].devices[0]; }

    FakeFrameworkPlatform platform;
    FakeDirect3D9 d3d;
    std::unique_ptr<FrameworkTestApp> app;
};

TEST_F(DeviceListTest, ModesAreDistinctLargeEnoughAndSortedBySizeThenFormat)
{
    FakeAdapter adapter = MakeAdapter("\\\\.\\DISPLAY1", "Adapter");
    adapter.modes.push_back(FakeDirect3D9::Mode(800, 400, D3DFMT_X8R8G8B8)); // too low
    adapter.modes.push_back(FakeDirect3D9::Mode(320, 240, D3DFMT_R5G6B5));   // too small
    d3d.adapters = {adapter};

    std::vector<DisplayModeEntry> modes;
    std::vector<D3DFORMAT> formats;
    CollectDisplayModes(&d3d, 0, D3DFMT_X8R8G8B8, modes, formats);
    SortDisplayModes(modes);

    const std::vector<std::pair<DWORD, D3DFORMAT>> expected
            = {{640, D3DFMT_X8R8G8B8}, {1024, D3DFMT_R5G6B5}, {1024, D3DFMT_X8R8G8B8}, {1280, D3DFMT_X8R8G8B8}};
    ASSERT_EQ(modes.size(), expected.size());
    for (size_t i = 0; i < modes.size(); ++i) {
        EXPECT_EQ(modes[i].Width, expected[i].first) << i;
        EXPECT_EQ(modes[i].Format, expected[i].second) << i;
    }
    EXPECT_EQ(formats, (std::vector<D3DFORMAT> {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}));
}

TEST_F(DeviceListTest, AtMostAHundredModesAreKept)
{
    FakeAdapter adapter = MakeAdapter("\\\\.\\DISPLAY1", "Adapter");
    adapter.modes.clear();
    for (UINT i = 0; i < 150; ++i) adapter.modes.push_back(FakeDirect3D9::Mode(640 + i, 480, D3DFMT_X8R8G8B8));
    d3d.adapters = {adapter};
    std::vector<DisplayModeEntry> modes;
    std::vector<D3DFORMAT> formats;
    CollectDisplayModes(&d3d, 0, D3DFMT_X8R8G8B8, modes, formats);
    EXPECT_EQ(modes.size(), 100u);
}

TEST_F(DeviceListTest, BuildsTheTableWithBehaviourDepthFormatAndCurrentMode)
{
    d3d.adapters = {MakeAdapter("\\\\.\\DISPLAY1", "First")};
    ASSERT_EQ(CD3DApplicationTestAccess::BuildDeviceList(*app), S_OK);

    ASSERT_EQ(CD3DApplicationTestAccess::NumAdapters(*app), 1u);
    const D3DDeviceInfo& device = Device(0);
    EXPECT_STREQ(device.strDesc, "HAL");
    EXPECT_EQ(device.DeviceType, D3DDEVTYPE_HAL);
    ASSERT_EQ(device.dwNumModes, 4u);
    for (DWORD m = 0; m < device.dwNumModes; ++m) {
        EXPECT_EQ(device.modes[m].dwBehavior, static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING));
        EXPECT_EQ(device.modes[m].DepthStencilFormat, D3DFMT_D24X8); // 16 bits, no stencil wanted
    }
    EXPECT_TRUE(device.bCanDoWindowed);
    EXPECT_TRUE(CD3DApplicationTestAccess::Windowed(*app));
    // The current mode is the desktop's 1280 x 1024 x X8R8G8B8, the last of the sorted list.
    EXPECT_EQ(device.dwCurrentMode, 3u);
    const D3DAdapterInfo& built = CD3DApplicationTestAccess::Adapters(*app)[0];
    EXPECT_EQ(FindModeInAdapter(built, 1024, 768, D3DFMT_R5G6B5), 1u);
    EXPECT_EQ(FindModeInAdapter(built, 1600, 1200, D3DFMT_X8R8G8B8), 0u);
    EXPECT_EQ(FindLargestModeInAdapter(built), 3u);
}

TEST_F(DeviceListTest, AnAdapterWithoutUsableDeviceKeepsTheOthersOrdinals)
{
    FakeAdapter weak = MakeAdapter("\\\\.\\DISPLAY1", "Old");
    weak.caps.PixelShaderVersion = D3DPS_VERSION(1, 1);
    d3d.adapters = {weak, MakeAdapter("\\\\.\\DISPLAY2", "New")};
    CD3DApplicationTestAccess::MinPixelShaderVersion(*app) = 20;

    ASSERT_EQ(CD3DApplicationTestAccess::BuildDeviceList(*app), S_OK);
    ASSERT_EQ(CD3DApplicationTestAccess::NumAdapters(*app), 1u);
    EXPECT_STREQ(CD3DApplicationTestAccess::Adapters(*app)[0].d3dAdapterIdentifier.Description, "New");
    EXPECT_EQ(CD3DApplicationTestAccess::AdapterOrdinal(*app, 0), 1u);
    EXPECT_EQ(CD3DApplicationTestAccess::FindAdapterByDeviceName(*app, "\\\\.\\DISPLAY2"), 0);
    EXPECT_EQ(CD3DApplicationTestAccess::FindAdapterByDeviceName(*app, "\\\\.\\DISPLAY1"), -1);
}

TEST_F(DeviceListTest, NoUsableDeviceOnAnyAdapterIsReported)
{
    FakeAdapter noDepth = MakeAdapter("\\\\.\\DISPLAY1", "NoDepth");
    noDepth.depthFormats.clear();
    FakeAdapter noFormats = MakeAdapter("\\\\.\\DISPLAY2", "NoFormats");
    noFormats.displayFormats.clear();
    d3d.adapters = {noDepth, noFormats};
    EXPECT_EQ(CD3DApplicationTestAccess::BuildDeviceList(*app), D3DAPPERR_NOCOMPATIBLEDEVICES);
    EXPECT_EQ(CD3DApplicationTestAccess::NumAdapters(*app), 0u);
}

TEST_F(DeviceListTest, VertexProcessingFallsBackToSoftwareWhereHardwareIsNotConfirmed)
{
    struct Case {
        const char* name;
        DWORD devCaps;
        DWORD vertexShaderVersion;
        bool hwNeedsShaders;
        bool rejectHardware;
        DWORD expected;
    };
    const Case cases[] = {
            {"hardware", D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(2, 0), true, false,
                    D3DCREATE_HARDWARE_VERTEXPROCESSING},
            {"hook rejects hardware", D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(2, 0), true, true,
                    D3DCREATE_SOFTWARE_VERTEXPROCESSING},
            {"no transform and lighting", 0, D3DVS_VERSION(2, 0), true, false, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
            {"no vertex shaders", D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0, true, false, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
            {"shaders not needed", D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0, false, false,
                    D3DCREATE_HARDWARE_VERTEXPROCESSING},
    };
    for (const Case& c : cases) {
        FakeAdapter adapter = MakeAdapter("\\\\.\\DISPLAY1", "Adapter");
        adapter.caps.DevCaps = c.devCaps;
        adapter.caps.VertexShaderVersion = c.vertexShaderVersion;
        d3d.adapters = {adapter};
        CD3DApplicationTestAccess::HwVpNeedsVertexShaders(*app) = c.hwNeedsShaders;
        app->onHook2 = [&](D3DCAPS9*, DWORD behaviour, D3DFORMAT) {
            return c.rejectHardware && behaviour == D3DCREATE_HARDWARE_VERTEXPROCESSING ? E_FAIL : S_OK;
        };
        ASSERT_EQ(CD3DApplicationTestAccess::BuildDeviceList(*app), S_OK) << c.name;
        EXPECT_EQ(Device(0).modes[0].dwBehavior, c.expected) << c.name;
    }
}

TEST_F(DeviceListTest, AFormatRejectedForBothBehavioursIsLeftOut)
{
    d3d.adapters = {MakeAdapter("\\\\.\\DISPLAY1", "Adapter")};
    app->onHook2 = [](D3DCAPS9*, DWORD, D3DFORMAT format) { return format == D3DFMT_R5G6B5 ? E_FAIL : S_OK; };
    ASSERT_EQ(CD3DApplicationTestAccess::BuildDeviceList(*app), S_OK);
    for (DWORD m = 0; m < Device(0).dwNumModes; ++m) EXPECT_EQ(Device(0).modes[m].Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(Device(0).dwNumModes, 3u);
}

TEST_F(DeviceListTest, ADesktopFormatTheDeviceCannotRunRulesOutWindowedUse)
{
    FakeAdapter adapter = MakeAdapter("\\\\.\\DISPLAY1", "Adapter");
    adapter.current.Format = D3DFMT_A2R10G10B10;
    d3d.adapters = {adapter};
    ASSERT_EQ(CD3DApplicationTestAccess::BuildDeviceList(*app), S_OK);
    EXPECT_FALSE(Device(0).bCanDoWindowed);
    EXPECT_FALSE(Device(0).bWindowed);
}

TEST_F(DeviceListTest, WithoutDepthBufferNoDepthFormatIsNeeded)
{
    FakeAdapter adapter = MakeAdapter("\\\\.\\DISPLAY1", "Adapter");
    adapter.depthFormats.clear();
    d3d.adapters = {adapter};
    CD3DApplicationTestAccess::UseDepthBuffer(*app) = false;
    ASSERT_EQ(CD3DApplicationTestAccess::BuildDeviceList(*app), S_OK);
    EXPECT_EQ(Device(0).dwNumModes, 4u);
}

TEST_F(DeviceListTest, SupportedFormatsAreLoggedByNameInListOrder)
{
    FakeAdapter adapter = MakeAdapter("\\\\.\\DISPLAY1", "Adapter");
    adapter.depthFormats = {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24FS8};
    d3d.adapters = {adapter};
    const TestSupport::LogCapture mark;
    EXPECT_EQ(CD3DApplicationTestAccess::LogDepthFormats(*app, D3DFMT_X8R8G8B8), 3u);
    EXPECT_EQ(mark.Messages(), "D3DFMT_D24S8\nD3DFMT_D16\nD3DFMT_D24FS8\n");
    EXPECT_EQ(CD3DApplicationTestAccess::LogTextureFormats(*app, D3DFMT_X8R8G8B8, 0), 28u); // the fake takes every texture format
}

} // namespace
