// The splash target: the last loading frame is drawn into it instead of the
// screen, and the framework fades it out over the first scene frames.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "Graphics/RenderToTexture/RenderToTexture.h"

void CScreensaverApp::CreateSplashTarget()
{
    DeleteSplash();
    m_pSplash = new CRenderToTexture();
    if (FAILED(m_pSplash->Create(m_pd3dDevice, false, m_d3dpp.BackBufferWidth, m_d3dpp.BackBufferHeight)))
        DeleteSplash();
}

bool CScreensaverApp::BeginSplashFrame()
{
    return m_pSplash && m_pSplash->IsCreated() && SUCCEEDED(m_pSplash->Begin(false));
}

void CScreensaverApp::EndSplashFrame()
{
    if (m_pSplash) m_pSplash->End();
}
