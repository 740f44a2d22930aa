// A GDI desktop renderer: each frame is composed with the icon layer that the
// shell's list view prints, the key colour letting the frame through, and the
// result is drawn into the list view. The wallpaper's own set-up uses the
// overlay renderer; this one is the fallback of the interface.
#pragma once

#include "D3DApplication/DesktopRenderers/DesktopRenderer.h"

class BitBltRenderer : public DesktopRenderer {
public:
    BitBltRenderer() = default;
    ~BitBltRenderer() override { Release(); }
    BitBltRenderer(const BitBltRenderer&) = delete;
    BitBltRenderer& operator=(const BitBltRenderer&) = delete;

    HRESULT Init(int width, int height);
    // Frames: a bottom-up 24-bit DIB of width x height pixels.
    HRESULT RenderFrame(const BYTE* pPixels) override;
    void Release();

    int nWidth = 0;
    int nHeight = 0;
    HWND hListView = nullptr;
    HDC hdcIcons = nullptr;
    HBITMAP hbmIcons = nullptr;
    HDC hdcComposite = nullptr;
    HBITMAP hbmComposite = nullptr;
    HDC hdcFrame = nullptr;
    HBITMAP hbmFrame = nullptr;

private:
    HRESULT InitDeviceContexts();
    void ReleaseDeviceContexts();
    void ReleaseFrameSection();
    BITMAPINFO FrameInfo() const;
};
