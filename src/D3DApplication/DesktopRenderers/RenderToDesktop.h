// RenderToDesktop: the wallpaper's output on a desktop without composition.
// It gives the desktop a picture and background in the key colour, puts back
// what the user had afterwards, and holds the renderer that frames go to.
#pragma once

#include "D3DApplication/DesktopRenderers/DesktopRenderer.h"

#include <windows.h>

#include <string>

class IDesktopPlatform;
class OverlayRenderer;
class BitBltRenderer;

// The key colour: red 16, green 0, blue 16, the same both as a COLORREF and as
// an X8R8G8B8 pixel, so it serves as background colour and overlay key alike.
constexpr COLORREF kDesktopColorKey = 0x100010;

class RenderToDesktop {
public:
    explicit RenderToDesktop(IDesktopPlatform* pDesktop = nullptr);
    // Deletes the renderers it still holds.
    ~RenderToDesktop();
    RenderToDesktop(const RenderToDesktop&) = delete;
    RenderToDesktop& operator=(const RenderToDesktop&) = delete;

    // Remembers the desktop's picture, style and background colour (what the
    // wallpaper put there itself is never taken for the user's).
    HRESULT SaveDesktop();
    // Puts back a desktop that an earlier run changed and never restored (it
    // died): only what still is the wallpaper's own. S_FALSE when nothing was left.
    HRESULT RecoverAbandonedDesktop();
    // Puts back what SaveDesktop saw, keeping what the user chose meanwhile.
    HRESULT RestoreDesktop();
    // Makes "Background.bmp" the stretched desktop picture.
    HRESULT ApplyDesktopWallpaper();
    // Shows the overlay keyed to the key colour and gives the desktop that background.
    HRESULT ApplyColorKey();
    HRESULT RenderFrame(const BYTE* pPixels);
    // Releases the renderers' system objects and forgets them.
    HRESULT ReleaseRenderers();
    HRESULT CreateOverlayRenderer(int width, int height);
    void UseShaderMode();

    bool IsReady() const { return bReady; }
    bool IsWallpaperStyleChanged();
    bool IsWallpaperReplaced();
    bool IsBackgroundColorChanged();

    bool bReady = false;
    DesktopRenderer* pRenderer = nullptr;
    OverlayRenderer* pOverlayRenderer = nullptr;
    BitBltRenderer* pBitBltRenderer = nullptr;
    bool bDesktopSaved = false;
    COLORREF crSavedBackground = 0;
    std::string strSavedWallpaper;
    std::string strBackgroundBmp;
    std::string strSavedWallpaperStyle;
    COLORREF crColorKey = 0;
    bool bUseBackgroundColor = false;
    // The desktop was changed by this object and not yet put back.
    bool bDesktopChanged = false;

private:
    // Records the saved desktop outside the process with the first change.
    void MarkDesktopChanged();

    IDesktopPlatform* m_pDesktop;
};
