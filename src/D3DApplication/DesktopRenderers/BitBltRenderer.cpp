/*
 * Draws frames under the desktop icons by composing them off screen with GDI. Init finds the
 * shell's list view and creates three memory DCs with bitmaps: icons, composite and frame.
 * RenderFrame loads the pixels into the frame bitmap, has the list view print its icons, merges
 * both in the composite and copies that to the window. Init must succeed before RenderFrame, and
 * Release ends the cycle.
 */
#include "D3DApplication/DesktopRenderers/BitBltRenderer.h"

#include "D3DApplication/DesktopRenderers/RenderToDesktop.h"

namespace {

template <typename Handle> void DeleteAndClear(Handle& handle)
{
    if (handle) DeleteObject(handle);
    handle = nullptr;
}

void DeleteDcAndClear(HDC& hdc)
{
    if (hdc) DeleteDC(hdc);
    hdc = nullptr;
}

} // namespace

// Describes both the frame bitmap and the incoming pixels, so the two agree in layout. It reads
// nWidth and nHeight, which Init therefore stores first.
BITMAPINFO BitBltRenderer::FrameInfo() const
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = nWidth;
    info.bmiHeader.biHeight = nHeight; // positive: bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(nWidth * nHeight * 3);
    return info;
}

HRESULT BitBltRenderer::InitDeviceContexts()
{
    HWND hProgman = FindWindowA("ProgMan", nullptr);
    // Each search runs inside the window found before it, and a missing link ends in E_FAIL.
    HWND hDefView = hProgman ? FindWindowExA(hProgman, nullptr, "SHELLDLL_DefView", nullptr) : nullptr;
    hListView = hDefView ? FindWindowExA(hDefView, nullptr, "SysListView32", nullptr) : nullptr;
    if (!hListView) return E_FAIL;
    HDC hdcWindow = GetWindowDC(hListView);
    if (!hdcWindow) return E_FAIL;
    RECT client = {};
    GetClientRect(hListView, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;

    hdcIcons = CreateCompatibleDC(hdcWindow);
    hbmIcons = hdcIcons ? CreateCompatibleBitmap(hdcWindow, width, height) : nullptr;
    hdcComposite = CreateCompatibleDC(hdcWindow);
    hbmComposite = hdcComposite ? CreateCompatibleBitmap(hdcWindow, width, height) : nullptr;
    ReleaseDC(hListView, hdcWindow);
    // Checking the bitmaps covers the DCs as well, since a null DC leaves its bitmap null.
    // Whatever was created is released before the failure is returned.
    if (!hbmIcons || !hbmComposite) {
        ReleaseDeviceContexts();
        return E_FAIL;
    }
    // A new memory DC holds only a 1x1 monochrome bitmap; drawing needs the full-size one
    // selected.
    SelectObject(hdcIcons, hbmIcons);
    SelectObject(hdcComposite, hbmComposite);
    return S_OK;
}

HRESULT BitBltRenderer::Init(int width, int height)
{
    nWidth = width;
    nHeight = height;
    const HRESULT hr = InitDeviceContexts();
    if (FAILED(hr)) return hr;

    RECT client = {};
    GetClientRect(hListView, &client);
    HDC hdcWindow = GetWindowDC(hListView);
    // The frame must fit the list view's client area: a 1920-pixel-wide frame fails on a
    // 1600-pixel-wide view. The contexts already created are undone here.
    if (client.right - client.left < nWidth || client.bottom - client.top < nHeight || !hdcWindow) {
        if (hdcWindow) ReleaseDC(hListView, hdcWindow);
        ReleaseDeviceContexts();
        return E_FAIL;
    }
    hdcFrame = CreateCompatibleDC(hdcWindow);
    const BITMAPINFO info = FrameInfo();
    void* pBits = nullptr;
    hbmFrame = hdcFrame ? CreateDIBSection(hdcFrame, &info, DIB_RGB_COLORS, &pBits, nullptr, 0) : nullptr;
    ReleaseDC(hListView, hdcWindow);
    if (!hbmFrame) {
        ReleaseFrameSection();
        ReleaseDeviceContexts();
        return E_FAIL;
    }
    SelectObject(hdcFrame, hbmFrame);
    bInitialized = true;
    return S_OK;
}

HRESULT BitBltRenderer::RenderFrame(const BYTE* pPixels)
{
    // After Release, hListView keeps its value; the null hdcFrame is what stops a late frame.
    if (!hdcFrame || !hListView || !pPixels) return E_FAIL;
    const BITMAPINFO info = FrameInfo();
    SetDIBits(hdcFrame, hbmFrame, 0, static_cast<UINT>(nHeight), pPixels, &info, DIB_RGB_COLORS);

    RECT client = {};
    GetClientRect(hListView, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    HDC hdcWindow = GetWindowDC(hListView);
    if (!hdcWindow) return E_FAIL;
    // The icon layer as the shell draws it, on the key-coloured background.
    PrintWindow(hListView, hdcIcons, 0);
    BitBlt(hdcComposite, client.left, client.top, width, height, hdcFrame, 0, 0, SRCCOPY);
    // Icon-layer pixels of the key colour are skipped, leaving the frame copied just before
    // visible there. The order matters: the frame copy would otherwise cover the icons.
    TransparentBlt(hdcComposite, client.left, client.top, width, height, hdcIcons, client.left, client.top, width,
            height, kDesktopColorKey);
    // The window receives the finished picture in one copy, so it does not show the frame without
    // its icons in between.
    BitBlt(hdcWindow, client.left, client.top, width, height, hdcComposite, 0, 0, SRCCOPY);
    ReleaseDC(hListView, hdcWindow);
    return S_OK;
}

// Each DC goes before its bitmap, because GDI does not delete a bitmap that is still selected into
// a DC.
void BitBltRenderer::ReleaseDeviceContexts()
{
    DeleteDcAndClear(hdcIcons);
    DeleteAndClear(hbmIcons);
    DeleteDcAndClear(hdcComposite);
    DeleteAndClear(hbmComposite);
}

void BitBltRenderer::ReleaseFrameSection()
{
    DeleteDcAndClear(hdcFrame);
    DeleteAndClear(hbmFrame);
}

// Can be called repeatedly, also after a failed Init: the helpers skip null handles and clear
// those they delete.
void BitBltRenderer::Release()
{
    ReleaseDeviceContexts();
    ReleaseFrameSection();
    bInitialized = false;
}
