// The adapter table, mode lists and depth formats, built from a fake Direct3D; and the framework's use of the table.
#include "D3DApplication/d3dapp/DeviceList.h"
#include "D3DApplication/d3dapp/DisplayModeList.h"
#include "D3DApplication/d3dapp/ModeChoice.h"
#include "FakeDirect3D9.h"
#include "FrameworkTestApp.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Checks how adapters, display modes and depth formats reported by a fake Direct3D turn into the
// framework's adapter table. MakeAdapter supplies a capable adapter, tests weaken single
// properties of it, and Build fills the fixture's table under the current requirements. The
// lower-level mode collection is also tested directly, and the last test goes through the
// application class to show that its settings and hook reach the table. Table positions and
// Direct3D's adapter ordinals are separate numbers, and they drift apart once an adapter is left
// out.
FakeAdapter MakeAdapter(const char* deviceName, const char* description)
{
    FakeAdapter adapter;
    std::strcpy(adapter.identifier.DeviceName, deviceName);
    std::strcpy(adapter.identifier.Description, description);
    adapter.caps = FakeDirect3D9::HardwareCaps();
    // Five entries give four distinct modes: the last repeats 1024 x 768 in X8R8G8B8 and differs
    // only in its refresh rate. They are deliberately out of order, and the counts of 4 in the
    // tests below rest on this list.
    adapter.modes = {
            FakeDirect3D9::Mode(640, 480, D3DFMT_X8R8G8B8),
            FakeDirect3D9::Mode(1280, 1024, D3DFMT_X8R8G8B8),
            FakeDirect3D9::Mode(1024, 768, D3DFMT_X8R8G8B8),
            FakeDirect3D9::Mode(1024, 768, D3DFMT_R5G6B5),
            FakeDirect3D9::Mode(1024, 768, D3DFMT_X8R8G8B8, 75),
    };
    return adapter;
}

// The table built from the fake's adapters with the framework's default requirements, every behaviour accepted.
class DeviceListTest : public ::testing::Test {
protected:
    // Returns the number of entries filled. The array is reused when a test builds more than once,
    // so only positions below the latest count may be read.
    DWORD Build() { return BuildAdapterTable(&d3d, requirements, adapters); }
    const D3DDeviceInfo& Device(DWORD adapter) const { return adapters[adapter].devices[0]; }

    FakeDirect3D9 d3d;
    // The hook in the last place accepts each combination, which leaves the decision to
    // capabilities and formats until a test replaces it.
    DeviceRequirements requirements = {0, true, true, 16, 0, [](D3DCAPS9*, DWORD, D3DFORMAT) { return S_OK; }};
    D3DAdapterInfo adapters[kMaxAdapters] = {};
};

TEST_F(DeviceListTest, ModesAreDistinctLargeEnoughAndSortedBySizeThenFormat)
{
    FakeAdapter adapter = MakeAdapter("\\\\.\\DISPLAY1", "Adapter");
    // Width and height must both reach the minimum of 640 x 480: this mode is wide enough but
    // fails on its 400 lines.
    adapter.modes.push_back(FakeDirect3D9::Mode(800, 400, D3DFMT_X8R8G8B8)); // too low
    adapter.modes.push_back(FakeDirect3D9::Mode(320, 240, D3DFMT_R5G6B5));   // too small
    d3d.adapters = {adapter};

    std::vector<DisplayModeEntry> modes;
    std::vector<D3DFORMAT> formats;
    CollectDisplayModes(&d3d, 0, D3DFMT_X8R8G8B8, modes, formats);
    SortDisplayModes(modes);

    // Size decides first. At the shared size of 1024 x 768 the 16-bit format comes before the
    // 32-bit one, and the 75 Hz duplicate has vanished.
    const std::vector<std::pair<DWORD, D3DFORMAT>> expected
            = {{640, D3DFMT_X8R8G8B8}, {1024, D3DFMT_R5G6B5}, {1024, D3DFMT_X8R8G8B8}, {1280, D3DFMT_X8R8G8B8}};
    ASSERT_EQ(modes.size(), expected.size());
    for (size_t i = 0; i < modes.size(); ++i) {
        EXPECT_EQ(modes[i].Width, expected[i].first) << i;
        EXPECT_EQ(modes[i].Format, expected[i].second) << i;
    }
    // Each format is listed once however many modes use it, and sorting the modes leaves this list
    // alone: X8R8G8B8 stays in front here.
    EXPECT_EQ(formats, (std::vector<D3DFORMAT> {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}));
}

TEST_F(DeviceListTest, AtMostAHundredModesAreKept)
{
    FakeAdapter adapter = MakeAdapter("\\\\.\\DISPLAY1", "Adapter");
    adapter.modes.clear();
    // Widths run from 640 to 789, so all 150 modes are distinct and large enough. Only the upper
    // limit can bring them down to 100.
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
    ASSERT_EQ(Build(), 1u);

    const D3DDeviceInfo& device = Device(0);
    EXPECT_STREQ(device.strDesc, "HAL");
    EXPECT_EQ(device.DeviceType, D3DDEVTYPE_HAL);
    ASSERT_EQ(device.dwNumModes, 4u);
    for (DWORD m = 0; m < device.dwNumModes; ++m) {
        EXPECT_EQ(device.modes[m].dwBehavior, static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING));
        EXPECT_EQ(device.modes[m].DepthStencilFormat, D3DFMT_D24X8); // 16 bits, no stencil wanted
    }
    EXPECT_TRUE(device.bCanDoWindowed);
    // The current mode is the desktop's 1280 x 1024 x X8R8G8B8, the last of the sorted list.
    EXPECT_EQ(device.dwCurrentMode, 3u);
    // Sorted, the indices are 0 for 640, 1 and 2 for the two formats at 1024, and 3 for 1280. The
    // search needs size and format to match. A miss such as 1600 x 1200 gives 0, which is also the
    // first mode's index, so a caller cannot tell the two apart from the result.
    EXPECT_EQ(FindModeInAdapter(adapters[0], 1024, 768, D3DFMT_R5G6B5), 1u);
    EXPECT_EQ(FindModeInAdapter(adapters[0], 1600, 1200, D3DFMT_X8R8G8B8), 0u);
    EXPECT_EQ(FindLargestModeInAdapter(adapters[0]), 3u);
}

TEST_F(DeviceListTest, OnlyAdaptersWithAUsableDeviceTakeAnEntry)
{
    FakeAdapter usable = MakeAdapter("\\\\.\\DISPLAY", "Usable");
    // Each variant is a copy of the usable adapter with one thing changed, so a missing table
    // entry can have only that cause.
    FakeAdapter oldShaders = usable;
    oldShaders.caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    FakeAdapter noDepth = usable;
    noDepth.depthFormats.clear();
    FakeAdapter noFormats = usable;
    noFormats.displayFormats.clear();
    FakeAdapter smallModes = usable;
    smallModes.modes = {FakeDirect3D9::Mode(320, 240, D3DFMT_X8R8G8B8), FakeDirect3D9::Mode(800, 400, D3DFMT_R5G6B5)};
    struct Case {
        const char* name;
        std::vector<FakeAdapter> available;
        DWORD minPixelShaderVersion;
        bool useDepthBuffer;
        std::vector<UINT> ordinals; // of the entries, in table order
    };
    // The minimum shader version is written as major times ten plus minor. Version 1.4 counts as
    // 14, so it fails a minimum of 20 but meets one of 14. The last case offers two adapters more
    // than the table holds, and the surplus must be dropped without disturbing the first ten.
    const Case cases[] = {
            {"all usable", {usable, usable}, 0, true, {0, 1}},
            {"pixel shaders below the minimum", {oldShaders, usable}, 20, true, {1}},
            {"pixel shader minor version counts", {oldShaders}, 14, true, {0}},
            {"no depth format", {noDepth, usable}, 0, true, {1}},
            {"no depth format, none wanted", {noDepth}, 0, false, {0}},
            {"no display format", {noFormats, usable, noFormats}, 0, true, {1}},
            {"no mode of 640 x 480 or more", {smallModes, usable}, 0, true, {1}},
            {"none usable", {noDepth, noFormats}, 0, true, {}},
            {"more adapters than the table holds", std::vector<FakeAdapter>(kMaxAdapters + 2, usable), 0, true,
                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d3d.adapters = c.available;
        // The copies share one device name, and the lookup further down goes by name, so each
        // adapter is given its own number first.
        for (size_t a = 0; a < d3d.adapters.size(); ++a) {
            std::snprintf(d3d.adapters[a].identifier.DeviceName, sizeof(d3d.adapters[a].identifier.DeviceName),
                    "\\\\.\\DISPLAY%u", static_cast<unsigned>(a + 1));
        }
        requirements.minPixelShaderVersion = c.minPixelShaderVersion;
        requirements.useDepthBuffer = c.useDepthBuffer;
        const DWORD count = Build();
        ASSERT_EQ(count, c.ordinals.size());
        for (DWORD entry = 0; entry < count; ++entry) {
            // The ordinal is the adapter's number in Direct3D, not its place in the table. With an
            // unusable adapter in front, entry 0 carries ordinal 1, and using the table index in
            // its place would address the wrong adapter.
            EXPECT_EQ(adapters[entry].nOrdinal, c.ordinals[entry]) << entry;
            EXPECT_EQ(Device(entry).dwNumModes, 4u) << entry;
            // The device name finds the entry, whatever adapters before it were left out.
            EXPECT_EQ(FindAdapterInTable(adapters, count, adapters[entry].d3dAdapterIdentifier.DeviceName),
                    static_cast<int>(entry));
        }
        EXPECT_EQ(FindAdapterInTable(adapters, count, "\\\\.\\DISPLAY99"), -1);
    }
}

// Hardware vertex processing requires transform and lighting, vertex shaders if the requirements
// ask for them, and the hook's consent. When one of these is missing the adapter stays in the
// table with software processing.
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
        requirements.hwVpNeedsVertexShaders = c.hwNeedsShaders;
        // The hook turns down only the hardware behaviour, so the software attempt that follows
        // can still succeed. It refers to the loop's current case and is therefore good for this
        // round only; the next round installs a new one.
        requirements.confirmDevice = [&](D3DCAPS9*, DWORD behaviour, D3DFORMAT) {
            return c.rejectHardware && behaviour == D3DCREATE_HARDWARE_VERTEXPROCESSING ? E_FAIL : S_OK;
        };
        ASSERT_EQ(Build(), 1u) << c.name;
        EXPECT_EQ(Device(0).modes[0].dwBehavior, c.expected) << c.name;
    }
}

TEST_F(DeviceListTest, AFormatRejectedForBothBehavioursIsLeftOut)
{
    d3d.adapters = {MakeAdapter("\\\\.\\DISPLAY1", "Adapter")};
    // The behaviour is ignored, so falling back to software does not rescue the format. One of the
    // four modes uses it, which leaves three, and the adapter itself remains usable.
    requirements.confirmDevice = [](D3DCAPS9*, DWORD, D3DFORMAT format) {
        return format == D3DFMT_R5G6B5 ? E_FAIL : S_OK;
    };
    ASSERT_EQ(Build(), 1u);
    for (DWORD m = 0; m < Device(0).dwNumModes; ++m) EXPECT_EQ(Device(0).modes[m].Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(Device(0).dwNumModes, 3u);
}

TEST_F(DeviceListTest, ADesktopFormatTheDeviceCannotRunRulesOutWindowedUse)
{
    FakeAdapter adapter = MakeAdapter("\\\\.\\DISPLAY1", "Adapter");
    // Only the desktop's format changes; the adapter's modes stay as they were. It therefore keeps
    // its entry for full-screen use, but a window, which has to live with the desktop's format, is
    // ruled out.
    adapter.current.Format = D3DFMT_A2R10G10B10;
    d3d.adapters = {adapter};
    ASSERT_EQ(Build(), 1u);
    EXPECT_FALSE(Device(0).bCanDoWindowed);
    EXPECT_FALSE(Device(0).bWindowed);
}

// The framework's side: its settings reach the table, which it takes, and a run starts windowed.
TEST(DeviceListOfTheFramework, TheTableIsTakenAndARunStartsWindowed)
{
    FakeFrameworkPlatform platform;
    FakeDirect3D9 d3d;
    FrameworkTestApp app(platform);
    CD3DApplicationTestAccess::D3D(app) = &d3d;
    FakeAdapter weak = MakeAdapter("\\\\.\\DISPLAY1", "Old");
    weak.caps.PixelShaderVersion = D3DPS_VERSION(1, 1);
    d3d.adapters = {weak, MakeAdapter("\\\\.\\DISPLAY2", "New")};
    // The capabilities alone would give hardware processing, so finding software in the finished
    // table proves that the application's hook was consulted.
    app.onHook2 = [](D3DCAPS9*, DWORD behaviour, D3DFORMAT) {
        return behaviour == D3DCREATE_HARDWARE_VERTEXPROCESSING ? E_FAIL : S_OK;
    };
    CD3DApplicationTestAccess::MinPixelShaderVersion(app) = 20;

    ASSERT_EQ(CD3DApplicationTestAccess::BuildDeviceList(app), S_OK);
    EXPECT_TRUE(CD3DApplicationTestAccess::Windowed(app));
    ASSERT_EQ(CD3DApplicationTestAccess::NumAdapters(app), 1u);
    const D3DAdapterInfo& entry = CD3DApplicationTestAccess::Adapters(app)[0];
    EXPECT_STREQ(entry.d3dAdapterIdentifier.Description, "New");
    EXPECT_EQ(entry.nOrdinal, 1u);
    EXPECT_EQ(entry.devices[0].modes[0].dwBehavior, static_cast<DWORD>(D3DCREATE_SOFTWARE_VERTEXPROCESSING))
            << "the hook is asked";

    // A second build replaces the first: with only the 1.1 adapter left, the count falls back to 0
    // and the call reports that no compatible device exists.
    d3d.adapters = {weak};
    EXPECT_EQ(CD3DApplicationTestAccess::BuildDeviceList(app), D3DAPPERR_NOCOMPATIBLEDEVICES);
    EXPECT_EQ(CD3DApplicationTestAccess::NumAdapters(app), 0u);
    // The fake is a local object that the application does not own, so the pointer is taken away
    // before the application's destructor runs.
    CD3DApplicationTestAccess::D3D(app) = nullptr;
}

} // namespace
