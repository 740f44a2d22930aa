// The wallpaper's desktop output (the desktop host of the composition child and
// the render-to-desktop path) is not part of this build yet. Until it is, a
// composition wallpaper finds no desktop host and a wallpaper without
// composition cannot set up its output. The wallpaper-output work replaces
// this file.
#include "D3DApplication/d3dapp/D3DApp.h"

void CD3DApplication::FindDesktopHost() { }

HRESULT CD3DApplication::SetupRenderToDesktop()
{
    return E_NOTIMPL;
}

bool CD3DApplication::IsRenderingToDesktop()
{
    return false;
}

void CD3DApplication::RedirectToDesktopTexture() { }

HRESULT CD3DApplication::PresentToDesktop()
{
    return S_OK;
}

void CD3DApplication::ReleaseDesktopOutput() { }
