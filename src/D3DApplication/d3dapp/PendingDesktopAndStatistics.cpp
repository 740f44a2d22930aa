// The wallpaper's desktop output (the desktop host of the composition child and
// the render-to-desktop path) and the usage statistics are not part of this
// build yet. Until they are, a composition wallpaper finds no desktop host, a
// wallpaper without composition cannot set up its output, and no statistics
// are sent. The wallpaper-output and statistics work replaces this file.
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

void CD3DApplication::StartStatistics() { }

void CD3DApplication::SendStatisticsHit(bool) { }
