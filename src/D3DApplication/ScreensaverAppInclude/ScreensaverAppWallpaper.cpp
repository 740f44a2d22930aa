// The wallpaper's states and commands: stop hides it and gives the desktop
// its own picture back, start shows it again (or restarts the process when the
// display changed), restart hands over to a new process, exit ends the run.
// Also the watch on the desktop picture and the wallpaper's set-up and end.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/DesktopRenderers/DesktopPlatform.h"
#include "D3DApplication/ScreensaverAppInclude/SettingsModuleLauncher.h"
#include "D3DApplication/ScreensaverAppInclude/SettingsWriteBack.h"
#include "Utils/Log.h"
#include "Utils/ProgramFolder.h"
#include "Utils/SystemUtils.h"
#include "Utils/WideText.h"
#include "Graphics/ResourceManager.h"

#include <algorithm>

namespace {

const char kDesktopKey[] = "Control Panel\\Desktop";

} // namespace

bool CScreensaverApp::IsWallpaperStopped() const
{
    return !m_bActive;
}

void CScreensaverApp::StartWallpaper()
{
    const BOOL composition = m_pDesktop->QueryComposition();
    LogPrintf(&MainLog, "Start wallpaper: composition %s\n", composition > 0 ? "Enabled" : "Disabled");

    if (HasDisplayModeChanged(m_dwAdapter) || (m_bCompositionChild && composition <= 0)) {
        RestartWallpaper();
    } else {
        // Re-based on the hardware clock: the stopped time does not move the scene.
        m_pGlobalTimer->SetTime(static_cast<float>(m_pGlobalTimer->GetTime()));
        m_bActive = true;
        if (m_WallpaperOutput.IsReady()) {
            m_WallpaperOutput.Start(composition);
        } else if (m_bCompositionChild) {
            ShowWindow(m_hWnd, SW_SHOWNA);
            SendDesktopLayerMessage();
        }
    }

    if (m_bSoundsReady && GetIntSetting(Setting::SoundsInWallpaper) > 0 && m_bSoundsMutedByStop) {
        ToggleSoundsMute();
        m_bSoundsMutedByStop = false;
    }
    if (m_pMusicPlayer && GetIntSetting(Setting::MusicInWallpaper) > 0 && m_bMusicMutedByStop) {
        ToggleMusicMute();
        m_bMusicMutedByStop = false;
    }
}

void CScreensaverApp::StopWallpaper()
{
    m_bActive = false;
    if (m_WallpaperOutput.IsReady()) {
        m_WallpaperOutput.Stop();
    } else if (m_bCompositionChild) {
        ShowWindow(m_hWnd, SW_HIDE);
        SendDesktopLayerMessage();
    }

    if (m_bSoundsReady && GetIntSetting(Setting::SoundsInWallpaper) > 0) {
        ToggleSoundsMute();
        m_bSoundsMutedByStop = true;
    }
    if (m_pMusicPlayer && GetIntSetting(Setting::MusicInWallpaper) > 0) {
        ToggleMusicMute();
        m_bMusicMutedByStop = true;
    }
}

void CScreensaverApp::RestartWallpaper()
{
    const std::string command = GetRunAtStartupCommand();
    LogPrintf(&MainLog, "Restarting %s ... ", command.c_str());
    DWORD error = 0;
    bool started = m_pSettingsLauncher->StartAndWait(command, 0, error);
    if (started) {
        LogPrintf(&MainLog, "succeeded\n");
    } else {
        LogPrintf(&MainLog, "failed (%u)\n", static_cast<unsigned>(error));
        // The shell takes the program and its switch apart, never the whole command as a file name.
        started = m_pSettingsLauncher->OpenWithShell(Utf8FromWide(ProgramPathW()), "/w");
    }
    if (!started) {
        LogPrintf(&MainLog, "Restart failed: the wallpaper keeps running.\n");
        return;
    }
    // The new process opens the log file afresh.
    MainLog.Close();
    EndRun(m_hWnd);
}

void CScreensaverApp::FollowMonitorSize()
{
    // The monitor's rectangle, not the display mode: Wine keeps answering the start's mode to EnumDisplaySettings, and
    // so to Direct3D, in a running process.
    if (!m_bWallpaperMode || !m_bCompositionChild || !m_pd3dDevice || !m_hWnd || m_dwAdapter >= kMaxAdapters) return;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoA(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT& rc = monitor.rcMonitor;
    const UINT width = static_cast<UINT>(std::max(0L, rc.right - rc.left));
    const UINT height = static_cast<UINT>(std::max(0L, rc.bottom - rc.top));
    if (width == 0 || height == 0 || (width == m_d3dpp.BackBufferWidth && height == m_d3dpp.BackBufferHeight)) return;
    LogPrintf(&MainLog, "Wallpaper: the monitor is now %ux%u (drawn at %ux%u): the wallpaper follows\n", width, height,
            m_d3dpp.BackBufferWidth, m_d3dpp.BackBufferHeight);

    // Placed in the shell's layer, which spans the virtual screen from its origin.
    const int x = rc.left - GetSystemMetrics(SM_XVIRTUALSCREEN), y = rc.top - GetSystemMetrics(SM_YVIRTUALSCREEN);
    SetWindowPos(m_hWnd, nullptr, x, y, static_cast<int>(width), static_cast<int>(height), SWP_NOZORDER | SWP_NOACTIVATE);
    m_rcMonitorWindow = {x, y, x + static_cast<LONG>(width), y + static_cast<LONG>(height)};
    GetClientRect(m_hWnd, &m_rcWindowClient);
    D3DDISPLAYMODE& desktop = m_Adapters[m_dwAdapter].d3ddmDesktop;
    desktop.Width = width;
    desktop.Height = height;
    m_d3dpp.BackBufferWidth = width;
    m_d3dpp.BackBufferHeight = height;
    m_fScaleX = static_cast<float>(width) / 1024.0f;
    m_fScaleY = static_cast<float>(height) / 768.0f;
    // A reset refused (a lost device) is made again by the main loop with these parameters.
    CResourceManager::Instance()->ResetDevice(&m_d3dpp);
    SetTextureFiltering();
    TakeViewport();
    TakeAspect();
    SetAllCameraAspects(&m_fAspectRatio);
    m_bWidescreenChanged = true;
}

void CScreensaverApp::ExitWallpaper()
{
    EndRun(m_hWnd);
}

bool CScreensaverApp::CheckWallpaperChanged()
{
    if (!m_hWallpaperWatchEvent || WaitForSingleObject(m_hWallpaperWatchEvent, 0) != WAIT_OBJECT_0) return false;
    if (m_hWallpaperWatchKey)
        RegNotifyChangeKeyValue(m_hWallpaperWatchKey, FALSE, REG_NOTIFY_CHANGE_LAST_SET, m_hWallpaperWatchEvent, TRUE);
    std::string wallpaper;
    if (FAILED(ReadRegistryString(HKEY_CURRENT_USER, kDesktopKey, "WallPaper", wallpaper, false))) wallpaper.clear();
    const bool changed = wallpaper != m_strDesktopWallpaper;
    m_strDesktopWallpaper = wallpaper;
    return changed;
}

void CScreensaverApp::StopOnWallpaperChange()
{
    if (m_bActive && CheckWallpaperChanged()) {
        StopWallpaper();
        ShowBalloon("Wallpaper has been stopped.", 3.0f);
    }
}

void CScreensaverApp::OnCompositionChanged()
{
    if (!m_bActive) return; // a stopped wallpaper has nothing left to stop
    if (m_bCompositionChild) {
        ShowBalloon("Wallpaper has been stopped.", 3.0f);
        m_bActive = false;
        ShowWindow(m_hWnd, SW_HIDE);
        SendDesktopLayerMessage();
    } else if (m_WallpaperOutput.IsReady() && m_pDesktop->QueryComposition() > 0) {
        // Without the child this run switches composition off itself, and its own switch must not stop it:
        // only composition switched back on by someone else hides the overlay.
        StopWallpaper();
        ShowBalloon("Wallpaper has been stopped.", 3.0f);
    }
}

void CScreensaverApp::OnWallpaperCommand(WORD command)
{
    switch (command) {
    case kMenuExit: ExitWallpaper(); break;
    case kMenuStart: StartWallpaper(); break;
    case kMenuStop: StopWallpaper(); break;
    case kMenuSettings: LaunchSettings(); break;
    case kMenuRunAtStartup:
        SetRunAtStartupFlag(!IsRunAtStartup());
        MarkRunAtStartupDirty();
        SetRunAtStartup();
        break;
    case kMenuRestart: RestartWallpaper(); break;
    case kMenuSounds: ToggleSoundsInWallpaper(); break;
    case kMenuMusic: ToggleMusicInWallpaper(); break;
    default: break; // 0: the menu closed without a choice
    }
}

void CScreensaverApp::ToggleSoundsInWallpaper()
{
    const bool wasOn = GetIntSetting(Setting::SoundsInWallpaper) > 0;
    const int value = wasOn ? 0 : 1;
    PutSetting(m_Settings, Setting::SoundsInWallpaper, value);
    if (m_bActive)
        ToggleSoundsMute();
    else
        m_bSoundsMutedByStop = !wasOn; // a stopped wallpaper unmutes them on its next start
    WriteIntSetting(GetSettingsKey(), Setting::SoundsInWallpaper, value);
}

void CScreensaverApp::ToggleMusicInWallpaper()
{
    if (!m_pMusicPlayer) return;
    const bool wasOn = GetIntSetting(Setting::MusicInWallpaper) > 0;
    const int value = wasOn ? 0 : 1;
    PutSetting(m_Settings, Setting::MusicInWallpaper, value);
    if (m_bActive)
        ToggleMusicMute();
    else
        m_bMusicMutedByStop = !wasOn;
    WriteIntSetting(GetSettingsKey(), Setting::MusicInWallpaper, value);
}

void CScreensaverApp::SetUpWallpaperOutput()
{
    m_WallpaperOutput.ApplyDesktopWallpaper();
    if (m_bRunAtStartupSwitch) {
        // "/a" is written only now that the wallpaper runs: a start that fails leaves the log-on value as it was.
        SetRunAtStartupFlag(true);
        MarkRunAtStartupDirty();
        SetRunAtStartup();
        m_bRunAtStartupDirty = false;
    }
    ReadRunAtStartup();
    AddTrayIcon();

    // Read after the wallpaper's own change of the picture, which is not the user's.
    m_strDesktopWallpaper.clear();
    ReadRegistryString(HKEY_CURRENT_USER, kDesktopKey, "WallPaper", m_strDesktopWallpaper, false);
    m_hWallpaperWatchEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_NOTIFY, &m_hWallpaperWatchKey) != ERROR_SUCCESS)
        m_hWallpaperWatchKey = nullptr;
    if (m_hWallpaperWatchKey && m_hWallpaperWatchEvent)
        RegNotifyChangeKeyValue(m_hWallpaperWatchKey, FALSE, REG_NOTIFY_CHANGE_LAST_SET, m_hWallpaperWatchEvent, TRUE);
}

void CScreensaverApp::EndWallpaperRun()
{
    EndWallpaperPause();
    SetRunAtStartup();
    RemoveTrayIcon();
    RestoreDesktopOutput();
}
