// The screensaver application's calls into the scene model, the texture maps,
// the effects and the render targets, which are not part of this build yet.
// Until they land there is no scene object (m_pMainScene stays null), no splash
// target and no effect manager, so these bodies have nothing to act on. The work
// that brings each service replaces its function here.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

void CScreensaverApp::DeleteMainScene()
{
    m_pMainScene = nullptr;
}

void CScreensaverApp::SetAllCameraAspects(float*) { }

bool CScreensaverApp::GetSceneObjectPosition(const char*, D3DXVECTOR3*)
{
    return false;
}

bool CScreensaverApp::GetListenerFrame(D3DXVECTOR3*, D3DXVECTOR3*, D3DXVECTOR3*)
{
    return false;
}

bool CScreensaverApp::IsDebugCameraKey(WPARAM)
{
    return false;
}

bool CScreensaverApp::HandleCameraKeys(HWND, UINT msg, WPARAM, LPARAM)
{
    if (msg != WM_KEYDOWN || !m_pMainScene) return false;
    return false;
}

void CScreensaverApp::SetDebugVectorsLength(float) { }

void CScreensaverApp::PublishTextureSizeModifier() { }

void CScreensaverApp::SetMapMipLevels(unsigned) { }

void CScreensaverApp::SetMultipassDepthBias(float) { }

void CScreensaverApp::DeleteEffectManager() { }

void CScreensaverApp::CreateSplashTarget() { }

bool CScreensaverApp::BeginSplashFrame()
{
    return false;
}

void CScreensaverApp::EndSplashFrame() { }
