// The screensaver application's wallpaper mode: the notification-area icon and
// menu, the desktop wallpaper watch, run at start-up and the desktop renderers
// are not part of this build yet. Until they are, a wallpaper run has no icon
// and no menu and changes nothing on the desktop. The wallpaper work replaces this file.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

bool CScreensaverApp::CheckWallpaperChanged()
{
    return false;
}

void CScreensaverApp::StopWallpaper() { }

void CScreensaverApp::ShowBalloon(const std::string&, float) { }

void CScreensaverApp::ReadRunAtStartup() { }

void CScreensaverApp::SetRunAtStartup() { }

void CScreensaverApp::EndWallpaperRun() { }

void CScreensaverApp::SetUpWallpaperOutput() { }

void CScreensaverApp::OnCompositionChanged()
{
    m_bActive = false;
    ShowWindow(m_hWnd, SW_HIDE);
}

void CScreensaverApp::OnWallpaperCommand(WORD command)
{
    if (command == 1001) EndRun(m_hWnd); // "Exit"
}

LRESULT CScreensaverApp::TrayWndProc(HWND, UINT, WPARAM, LPARAM)
{
    return 1; // not handled
}
