// Free functions over DirectDraw 7 that the overlay desktop renderer is built
// from: capability queries, pixel-format analysis, surface creation from a
// flag word, the YUV overlay with its fallback format, clearing and locking,
// colour controls, and writing a GDI bitmap as a BMP file.
#pragma once

#include <windows.h>
#include <ddraw.h>

// The overlay facts of the driver's DDCAPS.
struct OverlayCaps {
    bool bOverlay = false;
    bool bOverlayStretch = false;
    bool bSrcColorKeyOverlay = false;
    bool bDestColorKeyOverlay = false;
    bool bColorControlOverlay = false;
    bool bCopyFourCC = false;
    float fMinOverlayStretch = 0.0f;
    float fMaxOverlayStretch = 0.0f;
    bool bAlignBoundarySrc = false;
    bool bAlignSizeSrc = false;
    bool bAlignBoundaryDest = false;
    bool bAlignSizeDest = false;
    unsigned dwAlignSizeDest = 0;
};

// A surface's pixel format with the shifts, maxima and reductions of its masks
// (red, green, blue, alpha).
struct PixelFormatInfo {
    DDPIXELFORMAT ddpf;
    BYTE Shift[4];
    BYTE Max[4];
    BYTE Reduce[4];
    int nBytesPerPixel;
};

// Flag word of CreateDirectDrawSurface.
enum DirectDrawSurfaceFlags : WORD {
    DDS_TEXTURE = 0x001,
    DDS_3DDEVICE = 0x002,
    DDS_PALETTE8 = 0x004,
    DDS_SYSTEMMEMORY = 0x008,
    DDS_PRIMARY = 0x010,
    DDS_OVERLAY = 0x020,
    DDS_FLIPCHAIN = 0x040,
    DDS_CLEAR = 0x080,
    DDS_MIPMAPS = 0x200,
};

// The caps of an overlay surface with back buffers.
constexpr DWORD kOverlaySurfaceCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY | DDSCAPS_FLIP | DDSCAPS_COMPLEX;

HRESULT GetDirectDrawCaps(IDirectDraw7* pDirectDraw, DDCAPS& caps);
// Fills the record from a driver's DDCAPS.
void FillOverlayCaps(const DDCAPS& caps, OverlayCaps& overlayCaps);
HRESULT GetOverlayCaps(IDirectDraw7* pDirectDraw, OverlayCaps& overlayCaps);
// 0..31; 0 for a value of 0.
int LowestSetBit(DWORD value);
int CountSetBits(DWORD value);
// Fills the derived fields of the record from its DDPIXELFORMAT.
void AnalysePixelFormat(PixelFormatInfo& info);
HRESULT GetSurfacePixelFormat(IDirectDrawSurface7* pSurface, PixelFormatInfo& info);
HRESULT ClearSurface(IDirectDrawSurface7* pSurface);
// The surface description CreateDirectDrawSurface asks for.
DDSURFACEDESC2 DescribeDirectDrawSurface(
        DWORD width, DWORD height, WORD flags, BYTE backBuffers, const DDPIXELFORMAT* pFormat);
HRESULT CreateDirectDrawSurface(IDirectDraw7* pDirectDraw, DWORD width, DWORD height, WORD flags, BYTE backBuffers,
        const DDPIXELFORMAT* pFormat, IDirectDrawSurface7** ppSurface);
// A four-character-code pixel format.
DDPIXELFORMAT FourCCPixelFormat(DWORD fourCC);
// 0 for "UYVY", 1 for "YUY2", -1 when neither can be made.
int CreateYuvOverlay(
        IDirectDraw7* pDirectDraw, DWORD width, DWORD height, IDirectDrawSurface7** ppSurface, DDPIXELFORMAT* pFormat);
void ClampControl(LONG& value, LONG maximum);
// Steps one colour control (a step of 100 spans its range); the flags read before the change.
DWORD AdjustColorControl(IDirectDrawColorControl* pControl, DWORD type, int step);
// Changes one control of the record as AdjustColorControl does.
void StepColorControl(DDCOLORCONTROL& controls, DWORD type, int step);
// The surface's bits locked for writing, or null; the caller unlocks.
void* LockSurface(IDirectDrawSurface7* pSurface, LONG& pitch);
// Row size of a 24-bit bitmap row: width x 3 rounded up to 4 bytes.
DWORD BmpRowSize(DWORD width);
void SaveBitmapAsBmp(HDC hdc, const char* path, HBITMAP hBitmap, int width, int height);
