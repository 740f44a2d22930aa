// The framework's choices over Direct3D and its device list on their own: the depth-stencil format for a request
// (over a fake Direct3D), and the mode of a size and format and the largest mode in an adapter's table.
#include "D3DApplication/d3dapp/ModeChoice.h"
#include "FakeDirect3D9.h"

#include <gtest/gtest.h>

#include <set>

TEST(ModeChoice, TheDepthFormatIsTheFirstThatFitsTheRequest)
{
    struct Case {
        DWORD depthBits, stencilBits;
        std::set<D3DFORMAT> available;
        bool found;
        D3DFORMAT expected;
    };
    const Case cases[] = {
            {16, 0, {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16}, true, D3DFMT_D32},
            {16, 0, {D3DFMT_D16, D3DFMT_D24S8}, true, D3DFMT_D24S8},
            {24, 8, {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8}, true, D3DFMT_D24S8},
            {16, 4, {D3DFMT_D32, D3DFMT_D24X4S4, D3DFMT_D16}, true, D3DFMT_D24X4S4},
            {15, 1, {D3DFMT_D15S1}, true, D3DFMT_D15S1},
            {32, 0, {D3DFMT_D24X8, D3DFMT_D16}, false, D3DFMT_UNKNOWN},
            {16, 8, {D3DFMT_D32, D3DFMT_D16, D3DFMT_D15S1}, false, D3DFMT_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depthBits << " depth / " << c.stencilBits << " stencil bits");
        FakeDirect3D9 d3d;
        FakeAdapter adapter;
        adapter.caps = FakeDirect3D9::HardwareCaps();
        adapter.depthFormats = c.available;
        d3d.adapters = {adapter};
        D3DFORMAT format = D3DFMT_UNKNOWN;
        EXPECT_EQ(c.found, ChooseDepthStencilFormat(&d3d, 0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.depthBits,
                c.stencilBits, &format));
        EXPECT_EQ(c.expected, format) << "nothing is written when no format fits";
    }
}

namespace {

// An adapter whose devices list the given modes (width, height, format), split over two devices when asked.
D3DAdapterInfo AdapterWithModes(std::initializer_list<D3DModeInfo> modes, DWORD firstDeviceModes)
{
    D3DAdapterInfo info = {};
    info.dwNumDevices = firstDeviceModes < modes.size() ? 2 : 1;
    DWORD index = 0;
    for (const D3DModeInfo& mode : modes) {
        D3DDeviceInfo& device = info.devices[index < firstDeviceModes ? 0 : 1];
        device.modes[device.dwNumModes++] = mode;
        ++index;
    }
    return info;
}

D3DModeInfo Mode(DWORD width, DWORD height, D3DFORMAT format)
{
    return {width, height, format, 0, D3DFMT_UNKNOWN};
}

} // namespace

TEST(ModeChoice, AModeIsFoundBySizeAndFormatAndTheLargestByBothSides)
{
    const D3DAdapterInfo info = AdapterWithModes({Mode(640, 480, D3DFMT_X8R8G8B8), Mode(1024, 768, D3DFMT_R5G6B5),
            Mode(1024, 768, D3DFMT_X8R8G8B8), Mode(1280, 720, D3DFMT_X8R8G8B8), Mode(1280, 1024, D3DFMT_X8R8G8B8),
            Mode(1600, 900, D3DFMT_X8R8G8B8)}, 6);
    EXPECT_EQ(2u, FindModeInAdapter(info, 1024, 768, D3DFMT_X8R8G8B8));
    EXPECT_EQ(1u, FindModeInAdapter(info, 1024, 768, D3DFMT_R5G6B5));
    EXPECT_EQ(0u, FindModeInAdapter(info, 800, 600, D3DFMT_X8R8G8B8)) << "none of that size: the first";
    // Wider and taller than every one before it: 1600 x 900 is wider than 1280 x 1024 but not taller.
    EXPECT_EQ(4u, FindLargestModeInAdapter(info));
    EXPECT_EQ(0u, FindLargestModeInAdapter(D3DAdapterInfo {})) << "an empty table";
}

TEST(ModeChoice, TheSecondDevicesListIsSearchedToo)
{
    const D3DAdapterInfo info = AdapterWithModes({Mode(640, 480, D3DFMT_X8R8G8B8), Mode(800, 600, D3DFMT_X8R8G8B8),
            Mode(1920, 1080, D3DFMT_X8R8G8B8)}, 2);
    // The index is the one inside the device's own list.
    EXPECT_EQ(0u, FindModeInAdapter(info, 1920, 1080, D3DFMT_X8R8G8B8));
    EXPECT_EQ(1u, FindModeInAdapter(info, 800, 600, D3DFMT_X8R8G8B8));
    EXPECT_EQ(0u, FindLargestModeInAdapter(info));
}
