// The DirectDraw overlay desktop renderer: a YUV overlay shown wherever the
// primary surface holds the key colour, so the desktop icons drawn over the
// keyed background stay on top. Frames are converted to 4:2:2 on the CPU, or
// only packed when the overlay pixel shader already converted them.
#pragma once

#include "D3DApplication/DesktopRenderers/DesktopRenderer.h"
#include "D3DApplication/DesktopRenderers/DirectDrawUtils.h"

class OverlayRenderer : public DesktopRenderer {
public:
    OverlayRenderer();
    ~OverlayRenderer() override { ReleaseObjects(); }
    OverlayRenderer(const OverlayRenderer&) = delete;
    OverlayRenderer& operator=(const OverlayRenderer&) = delete;

    virtual HRESULT InitDirectDraw(int width, int height);
    // The DirectDraw part alone: the library, the object, the cooperative
    // level, the primary surface and its pixel format; no overlay.
    HRESULT InitDirectDraw();
    HRESULT CreateOverlay();
    // Frames: width x height BGRX pixels, top row first, no row padding.
    HRESULT RenderFrame(const BYTE* pPixels) override;
    HRESULT SetColorKey(COLORREF colour) override;
    // Bottom-up frames converted in floating point straight into the overlay's
    // front surface: no loss handling and no flip.
    HRESULT RenderFrameBottomUp(const BYTE* pPixels);
    HRESULT ReleaseObjects();

    // The overlay's layout is YUY2 (else UYVY).
    bool IsYuy2() const;

    int nWidth = 0;
    int nHeight = 0;
    int nScreenWidth = 0;
    int nScreenHeight = 0;
    OverlayCaps Caps;
    PixelFormatInfo Format;
    IDirectDraw7* pDirectDraw = nullptr;
    IDirectDrawSurface7* pPrimary = nullptr;
    IDirectDrawSurface7* pOverlay = nullptr;
    IDirectDrawSurface7* pBackBuffer = nullptr;
    COLORREF crColorKey = 0;

protected:
    // The driver's capabilities; tests stand in for hardware that offers overlays.
    virtual HRESULT QueryDriverCaps(DDCAPS& caps);
};
