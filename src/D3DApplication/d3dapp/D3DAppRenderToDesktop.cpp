// The framework's side of the wallpaper's output without composition: the output object it owns, set up with the
// device and handed each frame (the object holds the targets, the overlay pass and the desktop's switches).
#include "D3DApplication/d3dapp/D3DApp.h"

HRESULT CD3DApplication::SetupRenderToDesktop()
{
    m_bWallpaperActive = true;
    const HRESULT hr = m_WallpaperOutput.Setup(m_pd3dDevice, m_d3dpp.BackBufferWidth, m_d3dpp.BackBufferHeight);
    if (FAILED(hr)) m_bWallpaperActive = false;
    return hr;
}

bool CD3DApplication::IsRenderingToDesktop()
{
    return m_WallpaperOutput.IsRendering();
}

void CD3DApplication::RedirectToDesktopTexture()
{
    m_WallpaperOutput.RedirectFrame(m_pd3dDevice);
}

HRESULT CD3DApplication::PresentToDesktop()
{
    return m_WallpaperOutput.Present(m_pd3dDevice, m_d3dpp.BackBufferWidth, m_d3dpp.BackBufferHeight);
}

void CD3DApplication::RestoreDesktopOutput()
{
    m_WallpaperOutput.Restore();
}

void CD3DApplication::RestoreChangedDesktop()
{
    m_WallpaperOutput.RestoreIfChanged();
}

void CD3DApplication::RestoreDesktopAfterCrash()
{
    if (CD3DApplication* pApp = Instance()) pApp->RestoreChangedDesktop();
}

void CD3DApplication::ReleaseDesktopOutput()
{
    m_WallpaperOutput.Release();
}

void CD3DApplication::ReleaseDesktopDeviceObjects()
{
    m_WallpaperOutput.ReleaseDeviceObjects();
}
