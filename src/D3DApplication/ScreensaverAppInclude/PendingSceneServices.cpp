// The screensaver application's calls into the scene model, which is not part
// of this build yet. Until it lands there is no scene object (m_pMainScene
// stays null), so these bodies have nothing to act on. The work that brings the
// scene model replaces this file.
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
