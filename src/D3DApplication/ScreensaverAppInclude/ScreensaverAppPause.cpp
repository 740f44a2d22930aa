// The animated wallpaper's pause in the application: its watch (the pause's
// reasons, notifications and checks) and the live settings' watch set up, fed
// the window's messages and ended, and what a pause does here. While other programs' windows cover its
// monitors or one is maximised, on battery, while the session is locked or
// disconnected and while the display is off, it draws no frames, its scene time
// stands still and its sounds and music pause. The menu's Stop and Start are
// not touched: the pause stops the audio buffers rather than toggling their
// mute, so each mute pair of Stop/Start and the sound switches ends as the user
// chose, and the sound device rests once the pause has lasted a few seconds. A
// start while a reason holds still shows the scene, its loading screen faded.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/WallpaperPauseWatch.h"
#include "Sound/SoundDeviceRest.h"
#include "Utils/Log.h"
#include "Utils/Timer.h"

bool CScreensaverApp::IsDrawingPaused() const
{
    // A start while a reason holds is held back only once a frame of the scene is on screen with the loading screen
    // faded out: the picture that stands is the woodland, never the loading screen. A pause that comes later holds at
    // once, so that no frame is drawn while it holds.
    const bool frameShown = m_dwFrameCount > 0 && m_bRenderNext && !IsSplashFading();
    return m_pPauseWatch->IsPaused() && (frameShown || !m_pPauseWatch->WasPausedAtSetUp());
}

bool CScreensaverApp::IsWallpaperPaused() const
{
    return m_pPauseWatch->IsPaused();
}

void CScreensaverApp::SetUpWallpaperPause()
{
    CWallpaperPauseWatch::Services services;
    services.window = m_hWnd;
    services.platform = m_pPlatform;
    services.power = m_pPower;
    services.settings = &m_Settings;
    // The settings module saves the settings under the key while the wallpaper runs: its live rows are taken at once.
    m_LiveSettings.Watch(GetSettingsKey(), m_Settings);
    services.liveSettings = &m_LiveSettings;
    services.clock = m_pAppTimer;
    services.effects.paused = [this](CWallpaperPause::Reason shown) {
        // A resume that drew no frame before this pause is told first, so the lines always pair.
        LogPendingResume();
        LogPrintf(&MainLog, "Wallpaper paused: %s (%u frames drawn, scene time %.2f s)\n",
                CWallpaperPause::ReasonText(shown), static_cast<unsigned>(m_dwFrameCount), m_pGlobalTimer->GetTime());
        StopAudioWhereItIs();
        if (!m_SoundRest.Arm(m_hWnd, m_pAppTimer)) RestSoundDevice();
    };
    // Told as decided, before the sound device's reopening, which may take seconds, delays the first frame.
    services.effects.resumeDecided = [this](CWallpaperPause::Reason wasShown) {
        LogPrintf(&MainLog, "Wallpaper resume decided: the pause for \"%s\" is over (%u frames drawn)\n",
                CWallpaperPause::ReasonText(wasShown), static_cast<unsigned>(m_dwFrameCount));
    };
    services.effects.resumeSound = [this] {
        m_SoundRest.Disarm();
        PauseAudio(false); // reopens the device only where it rested
    };
    // The paused span does not move the scene: it goes on from the time its last frame showed.
    services.effects.rebaseSceneClock = [this] { m_pGlobalTimer->Rebase(); };
    services.effects.lineChanged = [this] { ShowPauseInTip(); };
    m_pPauseWatch->SetUp(services);
}

bool CScreensaverApp::OnWallpaperPauseMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER && wParam == CSoundRestDelay::kTimerId) {
        if (m_SoundRest.OnTimer() && m_pPauseWatch->IsPaused()) RestSoundDevice();
        return true;
    }
    return m_pPauseWatch->OnMessage(msg, wParam, lParam);
}

void CScreensaverApp::EndWallpaperPause()
{
    m_SoundRest.Disarm();
    m_pPauseWatch->End();
    m_LiveSettings.End();
}

DWORD CScreensaverApp::GetPausedWakeHandles(HANDLE* handles)
{
    DWORD count = 0;
    for (HANDLE handle : {m_hInstanceEvent, m_LiveSettings.ChangedEvent()})
        if (handle) handles[count++] = handle;
    return count;
}

void CScreensaverApp::OnPausedWake(HANDLE handle)
{
    // The wait took the event's signal: what its poll would do is done here.
    if (handle == m_hInstanceEvent) EndRun(m_hWnd);
    if (handle == m_LiveSettings.ChangedEvent()) m_LiveSettings.OnChanged();
}

void CScreensaverApp::LogPendingResume()
{
    // Told with the first frame drawn again, so the line shows the scene time that frame drew.
    if (!m_pPauseWatch->TakeResumeToTell()) return;
    LogPrintf(&MainLog, "Wallpaper resumed (%u frames drawn, scene time %.2f s)\n", static_cast<unsigned>(m_dwFrameCount),
            m_pGlobalTimer->GetTime());
}

std::string CScreensaverApp::GetPauseLine()
{
    const std::string line = m_pPauseWatch->Describe();
    return line.empty() ? line : Translate(line);
}

double CScreensaverApp::GetPausedSeconds()
{
    return m_pPauseWatch->PausedSeconds();
}
