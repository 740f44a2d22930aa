// The screensaver application's calls into the debug cameras, which are not
// part of this build yet: no key is a camera key. The work that brings the
// debug cameras replaces this file.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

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
