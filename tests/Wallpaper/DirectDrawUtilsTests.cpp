// The DirectDraw utility functions that need no driver: bit counting, pixel
// formats, surface descriptions, colour-control steps and the BMP writer.
#include "D3DApplication/DesktopRenderers/DirectDrawUtils.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DirectDrawUtils, BitCounting)
{
    // Zero has no lowest bit, yet 0 is expected for it just as for 1, so only the count tells the
    // two apart. 0x0000F800 is five ones from bit 11 up, hence 11 and 5.
    struct Case {
        DWORD value;
        int lowest, count;
    };
    const Case cases[] = {
            {0, 0, 0}, {1, 0, 1}, {0x00FF0000, 16, 8}, {0x80000000, 31, 1}, {0xFFFFFFFF, 0, 32}, {0x0000F800, 11, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.lowest, LowestSetBit(c.value));
        EXPECT_EQ(c.count, CountSetBits(c.value));
    }
}

TEST(DirectDrawUtils, PixelFormatOfAThirtyTwoBitPrimary)
{
    PixelFormatInfo info = {};
    info.ddpf.dwSize = sizeof(DDPIXELFORMAT);
    info.ddpf.dwFlags = DDPF_RGB;
    info.ddpf.dwRGBBitCount = 32;
    info.ddpf.dwRBitMask = 0x00FF0000;
    info.ddpf.dwGBitMask = 0x0000FF00;
    info.ddpf.dwBBitMask = 0x000000FF;
    AnalysePixelFormat(info);
    EXPECT_EQ(4, info.nBytesPerPixel);
    // The order is red, green, blue, alpha. Each shift is the mask's lowest set bit, each maximum
    // the largest value its bits hold (255 at most here), each reduction 8 less the bit count.
    // Red's 0x00FF0000 starts at bit 16 and has eight bits: 16, 255 and 8 - 8 = 0. The alpha mask
    // is empty, so it gives 0, 0 and 8 - 0 = 8.
    const BYTE shifts[4] = {16, 8, 0, 0}, maxima[4] = {255, 255, 255, 0}, reductions[4] = {0, 0, 0, 8};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shifts[i], info.Shift[i]);
        EXPECT_EQ(maxima[i], info.Max[i]);
        EXPECT_EQ(reductions[i], info.Reduce[i]);
    }
}

TEST(DirectDrawUtils, AFullMaskHasThirtyTwoBits)
{
    PixelFormatInfo info = {};
    info.ddpf.dwRGBBitCount = 32;
    info.ddpf.dwRGBAlphaBitMask = 0xFFFFFFFF;
    // With all 32 bits set, a maximum computed as (1 << 32) - 1 would shift by the full width of
    // the type, which C++ leaves undefined; the expected maximum is 255.
    AnalysePixelFormat(info);
    EXPECT_EQ(0, info.Shift[3]);
    EXPECT_EQ(255, info.Max[3]);
    // The reduction is kept in a BYTE, so 8 - 32 = -24 wraps round to 232.
    EXPECT_EQ(BYTE(8 - 32), info.Reduce[3]);
}

TEST(DirectDrawUtils, SurfaceDescriptionsFromTheFlagWord)
{
    const DDPIXELFORMAT uyvy = FourCCPixelFormat(MAKEFOURCC('U', 'Y', 'V', 'Y'));
    DDSURFACEDESC2 overlay = DescribeDirectDrawSurface(640, 480, DDS_OVERLAY | DDS_CLEAR, 1, &uyvy);
    // The sizes, the back buffer count and the pixel format each bring their own DDSD flag;
    // DDS_CLEAR adds none, as it asks for something to be done to the surface and describes
    // nothing of it.
    EXPECT_EQ(static_cast<DWORD>(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_BACKBUFFERCOUNT | DDSD_PIXELFORMAT),
            overlay.dwFlags);
    EXPECT_EQ(0x4098u, overlay.ddsCaps.dwCaps);
    EXPECT_EQ(1u, overlay.dwBackBufferCount);
    EXPECT_EQ(640u, overlay.dwWidth);
    EXPECT_EQ(MAKEFOURCC('U', 'Y', 'V', 'Y'), overlay.ddpfPixelFormat.dwFourCC);

    DDSURFACEDESC2 primary = DescribeDirectDrawSurface(0, 0, DDS_PRIMARY | DDS_FLIPCHAIN, 2, nullptr);
    // A size of 0 x 0 and a null format must leave their flags out, so that DirectDraw does not
    // read those fields.
    EXPECT_EQ(static_cast<DWORD>(DDSD_CAPS | DDSD_BACKBUFFERCOUNT), primary.dwFlags);
    EXPECT_EQ(static_cast<DWORD>(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX), primary.ddsCaps.dwCaps);

    DDSURFACEDESC2 texture = DescribeDirectDrawSurface(256, 256, DDS_TEXTURE | DDS_MIPMAPS | DDS_PALETTE8, 0, nullptr);
    // A side of 256 gives log2(256) = 8 levels, from 256 down to 2; the 1 x 1 level is not
    // counted.
    EXPECT_EQ(8u, texture.dwMipMapCount);
    EXPECT_TRUE(texture.dwFlags & DDSD_MIPMAPCOUNT);
    EXPECT_EQ(static_cast<DWORD>(DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX), texture.ddsCaps.dwCaps);
    // No format is passed here, so the palette flag alone must supply the eight bits and the
    // palette format.
    EXPECT_EQ(8u, texture.ddpfPixelFormat.dwRGBBitCount);
    EXPECT_EQ(static_cast<DWORD>(DDPF_PALETTEINDEXED8 | DDPF_RGB), texture.ddpfPixelFormat.dwFlags);
}

TEST(DirectDrawUtils, ColourControlStepsClampToTheirRanges)
{
    struct Case {
        DWORD type;
        int step;
        // A pointer to member lets one loop start, step and check a different control in each
        // case.
        LONG DDCOLORCONTROL::*field;
        LONG start, expected;
    };
    // The size of a step depends on the control. Ten steps of brightness add 1000, so 100 steps
    // from 500 would reach 10500 and stop at 10000; three of saturation add 600, four of gamma 20.
    // Contrast stops at 0 and sharpness at 10.
    const Case cases[] = {
            {DDCOLOR_BRIGHTNESS, 10, &DDCOLORCONTROL::lBrightness, 500, 1500},
            {DDCOLOR_BRIGHTNESS, 100, &DDCOLORCONTROL::lBrightness, 500, 10000},
            {DDCOLOR_CONTRAST, -100, &DDCOLORCONTROL::lContrast, 300, 0},
            {DDCOLOR_HUE, -5, &DDCOLORCONTROL::lHue, 0, -9},
            {DDCOLOR_SATURATION, 3, &DDCOLORCONTROL::lSaturation, 0, 600},
            {DDCOLOR_SHARPNESS, 25, &DDCOLORCONTROL::lSharpness, 9, 10},
            {DDCOLOR_GAMMA, 4, &DDCOLORCONTROL::lGamma, 100, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DDCOLORCONTROL controls = {};
        controls.*c.field = c.start;
        StepColorControl(controls, c.type, c.step);
        EXPECT_EQ(c.expected, controls.*c.field);
    }
    DDCOLORCONTROL untouched = {};
    untouched.lBrightness = 7;
    // 64 is none of the types in the table, and brightness must keep its 7.
    StepColorControl(untouched, 64, 10);
    EXPECT_EQ(7, untouched.lBrightness);
}

TEST(DirectDrawUtils, BitmapFileOfOddWidthHasPaddedRows)
{
    // Rows hold three bytes a pixel and are padded to a multiple of four: 3 pixels take 9 bytes,
    // rounded up to 12, while 4 pixels take 12 and need no padding.
    EXPECT_EQ(12u, BmpRowSize(3));
    EXPECT_EQ(12u, BmpRowSize(4));

    TestSupport::ScratchFolder folder("wallpaper-bmp");
    const std::string path = folder.File("frame.bmp");
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made from the screen's DC: a new memory DC holds a monochrome bitmap, and one compatible
    // with it would lose the colour.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 3, 2);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all = {0, 0, 3, 2};
    HBRUSH brush = CreateSolidBrush(RGB(200, 40, 10));
    FillRect(memory, &all, brush);
    // The bitmap leaves the DC before it is saved and deleted, because GDI does not let GetDIBits
    // or DeleteObject work on a bitmap that is still selected.
    SelectObject(memory, old);
    SaveBitmapAsBmp(memory, path.c_str(), bitmap, 3, 2);
    DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    const std::string file = folder.Read("frame.bmp");
    // Plain char may be signed, and then red's 200 would compare as -56.
    const std::vector<unsigned char> bytes(file.begin(), file.end());
    // 54 is the 14-byte file header plus the 40-byte info header; 24 is two padded rows of 12.
    ASSERT_EQ(54u + 24u, bytes.size());
    EXPECT_EQ('B', bytes[0]);
    EXPECT_EQ('M', bytes[1]);
    EXPECT_EQ(54, bytes[10]);
    // The first pixel, blue green red.
    EXPECT_EQ(10, bytes[54]);
    EXPECT_EQ(40, bytes[55]);
    EXPECT_EQ(200, bytes[56]);
}

TEST(DirectDrawUtils, YuvOverlayOnTheDisplayDriver)
{
    using CreateExFn = HRESULT(WINAPI*)(GUID*, LPVOID*, REFIID, IUnknown*);
    HMODULE library = LoadLibraryA("ddraw.dll");
    ASSERT_NE(nullptr, library);
    auto create = reinterpret_cast<CreateExFn>(reinterpret_cast<void*>(GetProcAddress(library, "DirectDrawCreateEx")));
    IDirectDraw7* directDraw = nullptr;
    if (!create || FAILED(create(nullptr, reinterpret_cast<LPVOID*>(&directDraw), IID_IDirectDraw7, nullptr)))
        GTEST_SKIP() << "no DirectDraw here";
    // DirectDraw refuses to create surfaces until a cooperative level is set.
    ASSERT_EQ(DD_OK, directDraw->SetCooperativeLevel(GetDesktopWindow(), DDSCL_NORMAL));

    OverlayCaps caps;
    EXPECT_EQ(DD_OK, GetOverlayCaps(directDraw, caps));

    IDirectDrawSurface7* overlay = nullptr;
    DDPIXELFORMAT format = {};
    const int code = CreateYuvOverlay(directDraw, 64, 32, &overlay, &format);
    // A negative code means no overlay was made; 0 stands for UYVY and any other for YUY2.
    if (code < 0) {
        directDraw->Release();
        GTEST_SKIP() << "no YUV overlay surface here";
    }
    EXPECT_EQ(code == 0 ? MAKEFOURCC('U', 'Y', 'V', 'Y') : MAKEFOURCC('Y', 'U', 'Y', '2'), format.dwFourCC);
    LONG pitch = 0;
    BYTE* bits = static_cast<BYTE*>(LockSurface(overlay, pitch));
    ASSERT_NE(nullptr, bits);
    // Both formats take two bytes a pixel, and a driver may pad its rows beyond that.
    EXPECT_GE(pitch, 64 * 2);
    EXPECT_EQ(0, bits[0]) << "cleared after creation";
    overlay->Unlock(nullptr);
    overlay->Release();
    directDraw->Release();
}
