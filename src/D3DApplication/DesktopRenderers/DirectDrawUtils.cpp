/*
 * Wraps DirectDraw 7 calls in stateless helpers that clear each structure, set its size field and
 * pass the HRESULT or a simpler result back. Surface creation runs from a flag word through
 * DescribeDirectDrawSurface to CreateSurface, with an optional colour fill at the end. The format
 * helpers turn channel masks into shifts and ranges, and the colour control helpers change a
 * record in memory before it is sent to the driver. Surfaces handed out belong to the caller, and
 * a surface locked by LockSurface stays locked until the caller unlocks it.
 */
#include "D3DApplication/DesktopRenderers/DirectDrawUtils.h"

#include "Utils/Log.h"
#include "Utils/WideText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

HRESULT GetDirectDrawCaps(IDirectDraw7* pDirectDraw, DDCAPS& caps)
{
    std::memset(&caps, 0, sizeof(caps));
    // DirectDraw checks dwSize to learn which structure it was given, so it must be set before the
    // call.
    caps.dwSize = sizeof(DDCAPS);
    // The null second argument leaves out the emulation layer's capabilities: only what the
    // hardware driver offers is returned.
    return pDirectDraw->GetCaps(&caps, nullptr);
}

void FillOverlayCaps(const DDCAPS& caps, OverlayCaps& overlayCaps)
{
    overlayCaps.bOverlay = (caps.dwCaps & DDCAPS_OVERLAY) != 0;
    overlayCaps.bOverlayStretch = (caps.dwCaps & DDCAPS_OVERLAYSTRETCH) != 0;
    overlayCaps.bSrcColorKeyOverlay = (caps.dwCKeyCaps & DDCKEYCAPS_SRCOVERLAY) != 0;
    overlayCaps.bDestColorKeyOverlay = (caps.dwCKeyCaps & DDCKEYCAPS_DESTOVERLAY) != 0;
    overlayCaps.bColorControlOverlay = (caps.dwCaps2 & DDCAPS2_COLORCONTROLOVERLAY) != 0;
    overlayCaps.bCopyFourCC = (caps.dwCaps2 & DDCAPS2_COPYFOURCC) != 0;
    // DirectDraw gives the stretch factors in thousandths.
    overlayCaps.fMinOverlayStretch = caps.dwMinOverlayStretch * 0.001f;
    overlayCaps.fMaxOverlayStretch = caps.dwMaxOverlayStretch * 0.001f;
    overlayCaps.bAlignBoundarySrc = (caps.dwCaps & DDCAPS_ALIGNBOUNDARYSRC) != 0;
    overlayCaps.bAlignSizeSrc = (caps.dwCaps & DDCAPS_ALIGNSIZESRC) != 0;
    overlayCaps.bAlignBoundaryDest = (caps.dwCaps & DDCAPS_ALIGNBOUNDARYDEST) != 0;
    overlayCaps.bAlignSizeDest = (caps.dwCaps & DDCAPS_ALIGNSIZEDEST) != 0;
    overlayCaps.dwAlignSizeDest = caps.dwAlignSizeDest;
}

HRESULT GetOverlayCaps(IDirectDraw7* pDirectDraw, OverlayCaps& overlayCaps)
{
    DDCAPS caps;
    const HRESULT hr = GetDirectDrawCaps(pDirectDraw, caps);
    if (FAILED(hr)) return hr;
    // Reached only on success, so a failed query leaves the caller's record as it was.
    FillOverlayCaps(caps, overlayCaps);
    return hr;
}

int LowestSetBit(DWORD value)
{
    // Zero has no set bit to stop the loop below, which would never end.
    if (value == 0) return 0;
    int bit = 0;
    while (!(value & 1u)) {
        value >>= 1;
        ++bit;
    }
    return bit;
}

int CountSetBits(DWORD value)
{
    int count = 0;
    // Each turn clears the lowest set bit, so the loop runs once per set bit: 0xF800 takes five
    // turns.
    for (; value; value &= value - 1) ++count;
    return count;
}

void AnalysePixelFormat(PixelFormatInfo& info)
{
    info.nBytesPerPixel = static_cast<int>(info.ddpf.dwRGBBitCount / 8);
    const DWORD masks[4]
            = {info.ddpf.dwRBitMask, info.ddpf.dwGBitMask, info.ddpf.dwBBitMask, info.ddpf.dwRGBAlphaBitMask};
    // For a green mask of 0x07E0 this gives 6 bits: Shift 5, Max 63 and Reduce 2, so an 8-bit
    // value is shifted right by 2 and then left by 5. A channel without a mask gets Shift 0, Max 0
    // and Reduce 8, which reduces any 8-bit value to nothing.
    for (int i = 0; i < 4; ++i) {
        const int bits = CountSetBits(masks[i]);
        info.Shift[i] = static_cast<BYTE>(LowestSetBit(masks[i]));
        info.Max[i] = static_cast<BYTE>((1ull << bits) - 1u); // a full mask has 32 bits
        info.Reduce[i] = static_cast<BYTE>(8 - bits);
    }
}

HRESULT GetSurfacePixelFormat(IDirectDrawSurface7* pSurface, PixelFormatInfo& info)
{
    // Only ddpf is cleared. If the query fails, the derived fields keep their earlier values and
    // no longer belong to it.
    std::memset(&info.ddpf, 0, sizeof(info.ddpf));
    info.ddpf.dwSize = sizeof(DDPIXELFORMAT);
    const HRESULT hr = pSurface->GetPixelFormat(&info.ddpf);
    if (FAILED(hr)) return hr;
    AnalysePixelFormat(info);
    return hr;
}

HRESULT ClearSurface(IDirectDrawSurface7* pSurface)
{
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(DDBLTFX);
    // The null rectangles cover the whole surface, and the cleared fx makes the fill value raw
    // zero. Without DDBLT_WAIT a busy blitter returns an error instead of being waited for.
    return pSurface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
}

DDSURFACEDESC2 DescribeDirectDrawSurface(
        DWORD width, DWORD height, WORD flags, BYTE backBuffers, const DDPIXELFORMAT* pFormat)
{
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(DDSURFACEDESC2);
    desc.dwFlags = DDSD_CAPS;
    // A primary surface takes its size from the display mode, so width and height are left out.
    // This branch and the overlay branch assign dwCaps outright; the texture, device and memory
    // flags must therefore be added after them.
    if (flags & DDS_PRIMARY) {
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        // DDS_FLIPCHAIN without back buffers is ignored and gives a plain primary surface.
        if ((flags & DDS_FLIPCHAIN) && backBuffers > 0) {
            desc.dwBackBufferCount = backBuffers;
            desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
            desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        }
    } else {
        desc.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = width;
        desc.dwHeight = height;
        if (flags & DDS_OVERLAY) {
            desc.ddsCaps.dwCaps = kOverlaySurfaceCaps;
            desc.dwBackBufferCount = backBuffers;
            desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
        }
    }
    // An explicit format wins over DDS_PALETTE8. With neither, DDSD_PIXELFORMAT stays unset and
    // DirectDraw chooses the format itself.
    if (pFormat) {
        desc.ddpfPixelFormat = *pFormat;
        desc.dwFlags |= DDSD_PIXELFORMAT;
    } else if (flags & DDS_PALETTE8) {
        desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        desc.ddpfPixelFormat.dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
        desc.ddpfPixelFormat.dwRGBBitCount = 8;
        desc.dwFlags |= DDSD_PIXELFORMAT;
    }
    if (flags & DDS_TEXTURE) {
        desc.ddsCaps.dwCaps |= DDSCAPS_TEXTURE;
        if (flags & DDS_MIPMAPS) {
            desc.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
            desc.dwFlags |= DDSD_MIPMAPCOUNT;
            DWORD side = std::min(width, height);
            DWORD levels = 1;
            // Halving stops once the shorter side is 2 or less. A 256 x 64 texture goes 64, 32,
            // 16, 8, 4, 2 and gets 6 levels, the last one 8 x 2.
            while (side > 2) {
                side >>= 1;
                ++levels;
            }
            desc.dwMipMapCount = levels;
        }
    }
    if (flags & DDS_3DDEVICE) desc.ddsCaps.dwCaps |= DDSCAPS_3DDEVICE;
    if (flags & DDS_SYSTEMMEMORY) desc.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
    return desc;
}

HRESULT CreateDirectDrawSurface(IDirectDraw7* pDirectDraw, DWORD width, DWORD height, WORD flags, BYTE backBuffers,
        const DDPIXELFORMAT* pFormat, IDirectDrawSurface7** ppSurface)
{
    DDSURFACEDESC2 desc = DescribeDirectDrawSurface(width, height, flags, backBuffers, pFormat);
    const HRESULT hr = pDirectDraw->CreateSurface(&desc, ppSurface, nullptr);
    // The clear is best effort: its result is dropped, and hr still tells only whether the surface
    // was made.
    if (SUCCEEDED(hr) && (flags & DDS_CLEAR) && *ppSurface) ClearSurface(*ppSurface);
    return hr;
}

DDPIXELFORMAT FourCCPixelFormat(DWORD fourCC)
{
    DDPIXELFORMAT format;
    std::memset(&format, 0, sizeof(format));
    format.dwSize = sizeof(DDPIXELFORMAT);
    format.dwFlags = DDPF_FOURCC;
    format.dwFourCC = fourCC;
    return format;
}

int CreateYuvOverlay(
        IDirectDraw7* pDirectDraw, DWORD width, DWORD height, IDirectDrawSurface7** ppSurface, DDPIXELFORMAT* pFormat)
{
    // The order is both the preference and the return value, so swapping the entries changes what
    // callers are told.
    const DWORD codes[2] = {MAKEFOURCC('U', 'Y', 'V', 'Y'), MAKEFOURCC('Y', 'U', 'Y', '2')};
    for (int index = 0; index < 2; ++index) {
        DDSURFACEDESC2 desc;
        std::memset(&desc, 0, sizeof(desc));
        desc.dwSize = sizeof(DDSURFACEDESC2);
        desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_BACKBUFFERCOUNT | DDSD_PIXELFORMAT;
        desc.dwWidth = width;
        desc.dwHeight = height;
        desc.dwBackBufferCount = 1;
        desc.ddsCaps.dwCaps = kOverlaySurfaceCaps;
        desc.ddpfPixelFormat = FourCCPixelFormat(codes[index]);
        const HRESULT hr = pDirectDraw->CreateSurface(&desc, ppSurface, nullptr);
        if (hr >= 0 && *ppSurface) ClearSurface(*ppSurface);
        // Only a plain DD_OK is accepted, and only then is the caller's format written.
        if (hr == 0) {
            if (pFormat) *pFormat = desc.ddpfPixelFormat;
            return index;
        }
        // A surface made with a warning is not used: give it back before the next try.
        if (hr > 0 && *ppSurface) {
            (*ppSurface)->Release();
            *ppSurface = nullptr;
        }
    }
    LogPrintf(&MainLog, "Error while creating overlay no overlay formats support.\n");
    return -1;
}

void ClampControl(LONG& value, LONG maximum)
{
    if (value < 0) value = 0;
    if (value > maximum) value = maximum;
}

void StepColorControl(DDCOLORCONTROL& controls, DWORD type, int step)
{
    switch (type) {
    case DDCOLOR_BRIGHTNESS:
        // Scaled so that 100 steps cross the range: a step of 50 adds 5000 out of 10000.
        controls.lBrightness += step * 100;
        ClampControl(controls.lBrightness, 10000);
        break;
    case DDCOLOR_CONTRAST:
        controls.lContrast += step * 200;
        ClampControl(controls.lContrast, 20000);
        break;
    // The cast cuts towards zero: 100 steps add 180, while a single step adds 1 rather than 1.8.
    // Hue can be negative, which ClampControl would cut to 0.
    case DDCOLOR_HUE: controls.lHue += static_cast<LONG>(step * 1.8); break;
    case DDCOLOR_SATURATION:
        controls.lSaturation += step * 200;
        ClampControl(controls.lSaturation, 20000);
        break;
    case DDCOLOR_SHARPNESS:
        // Integer division: steps smaller than 10 either way change nothing, and 25 adds 2.
        controls.lSharpness += step / 10;
        ClampControl(controls.lSharpness, 10);
        break;
    case DDCOLOR_GAMMA:
        controls.lGamma += step * 5;
        ClampControl(controls.lGamma, 500);
        break;
    default: break;
    }
}

DWORD AdjustColorControl(IDirectDrawColorControl* pControl, DWORD type, int step)
{
    DDCOLORCONTROL controls;
    std::memset(&controls, 0, sizeof(controls));
    controls.dwSize = sizeof(DDCOLORCONTROL);
    pControl->GetColorControls(&controls);
    // Taken now because dwFlags is overwritten below before the record is sent back.
    const DWORD previousFlags = controls.dwFlags;
    // A type or step of 0 turns the call into a plain query of the flags.
    if (type != 0 && step != 0) {
        StepColorControl(controls, type, step);
        // dwFlags names the fields to apply, so the other controls keep their values in the
        // driver.
        controls.dwFlags = type;
        pControl->SetColorControls(&controls);
    }
    return previousFlags;
}

void* LockSurface(IDirectDrawSurface7* pSurface, LONG& pitch)
{
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(DDSURFACEDESC2);
    // Without DDLOCK_WAIT a busy surface fails at once. In that case pitch is not written, so
    // callers must check the pointer first.
    if (pSurface->Lock(nullptr, &desc, DDLOCK_WRITEONLY, nullptr) != 0) return nullptr;
    // The pitch is the distance in bytes between rows and can exceed the visible row, so step rows
    // by it and not by the width.
    pitch = desc.lPitch;
    return desc.lpSurface;
}

DWORD BmpRowSize(DWORD width)
{
    // Adding 3 and clearing the low two bits rounds up: width 5 needs 15 bytes and gets 16, while
    // width 4 needs 12 and stays at 12.
    return (width * 3 + 3) & ~3u;
}

void SaveBitmapAsBmp(HDC hdc, const char* path, HBITMAP hBitmap, int width, int height)
{
    // Negative sizes would turn into huge unsigned values in the casts below.
    if (width <= 0 || height <= 0) return;
    const DWORD imageSize = BmpRowSize(static_cast<DWORD>(width)) * static_cast<DWORD>(height);
    std::vector<BYTE> pixels(imageSize);

    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(BITMAPINFOHEADER);
    info.biWidth = width;
    // A positive height asks for rows from the bottom up, the usual order in a BMP file, so the
    // pixels can be written as they come.
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = imageSize;

    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42; // "BM"
    file.bfSize = imageSize + sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    // The pixels follow the two headers directly, at byte 54, because a 24-bit image has no colour
    // table.
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);

    // The pixels are fetched before the file is opened, so a failure here does not truncate an
    // existing file.
    if (GetDIBits(hdc, hBitmap, 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                DIB_RGB_COLORS)
            == 0)
        return;
    FILE* pFile = _wfopen(WideFromUtf8(path ? path : "").c_str(), L"wb");
    if (!pFile) return;
    std::fwrite(&file, sizeof(file), 1, pFile);
    std::fwrite(&info, sizeof(info), 1, pFile);
    std::fwrite(pixels.data(), 1, pixels.size(), pFile);
    std::fclose(pFile);
}
