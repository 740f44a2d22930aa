// The screensaver application's calls into the scene model and the effects,
// which are not part of this build yet. Until they land there is no scene
// object (m_pMainScene stays null) and no effect manager, so these bodies have
// nothing to act on. The work that brings each service replaces its function
// here.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

void CScreensaverApp::DeleteMainScene()
{
    m_pMainScene = nullptr;
}

void CScreensaverApp::SetAllCameraAspects(float*) { }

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

void CScreensaverApp::SetMultipassDepthBias(float) { }

void CScreensaverApp::DeleteEffectManager() { }
