// The animated wallpaper's pause: while other programs' windows cover its
// monitors, on battery, while the session is locked or disconnected and while
// the display is off, it draws no frames, its scene time stands still and its
// sounds and music pause. The menu's Stop and Start are not touched: the pause
// stops the audio buffers rather than toggling their mute, so each mute pair of
// Stop/Start and the sound switches ends as the user chose.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/WindowCoverage.h"
#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "Utils/Log.h"
#include "Utils/Timer.h"

#include <wtsapi32.h>

#include <cstring>

namespace {

// The cover and power source are checked once a second besides their notifications,
// which Wine never sends and Windows may send late.
constexpr UINT_PTR kPauseTimerId = 0x7650;
constexpr UINT kPauseCheckMs = 1000;

// The battery saver bit of SYSTEM_POWER_STATUS's status flag (the field mingw names Reserved1).
constexpr BYTE kBatterySaverOn = 1;

CScreensaverApp* g_pPauseOwner = nullptr;

} // namespace

bool CScreensaverApp::IsDrawingPaused() const
{
    return m_Pause.IsPaused();
}

void CScreensaverApp::SetUpWallpaperPause()
{
    m_Pause.SetSwitches(GetIntSetting("PauseWhenCovered") > 0, GetIntSetting("PauseOnBattery") > 0,
            GetIntSetting("PauseWhenLocked") > 0);
    g_pPauseOwner = this;
    SetTimer(m_hWnd, kPauseTimerId, kPauseCheckMs, nullptr);
    // Foreground changes, the end of a move or resize and minimising: the moments a window may come to cover
    // the wallpaper or leave it, seen at once rather than at the next tick.
    m_hPauseEventHook = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MINIMIZEEND, nullptr,
            OnWindowEvent, 0, 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    m_bSessionNotifications = m_pPlatform->RegisterSessionChanges(m_hWnd) != FALSE;
    m_hDisplayStateNotify = m_pPlatform->RegisterPowerSettingChanges(m_hWnd, GUID_CONSOLE_DISPLAY_STATE);
    m_hPowerSourceNotify = m_pPlatform->RegisterPowerSettingChanges(m_hWnd, GUID_ACDC_POWER_SOURCE);
    CheckWallpaperCover();
    CheckPowerSource();
}

void CScreensaverApp::EndWallpaperPause()
{
    if (g_pPauseOwner != this) return;
    KillTimer(m_hWnd, kPauseTimerId);
    if (m_hPauseEventHook) UnhookWinEvent(m_hPauseEventHook);
    if (m_bSessionNotifications) m_pPlatform->UnregisterSessionChanges(m_hWnd);
    if (m_hDisplayStateNotify) m_pPlatform->UnregisterPowerNotification(m_hDisplayStateNotify);
    if (m_hPowerSourceNotify) m_pPlatform->UnregisterPowerNotification(m_hPowerSourceNotify);
    m_hPauseEventHook = nullptr;
    m_bSessionNotifications = false;
    m_hDisplayStateNotify = m_hPowerSourceNotify = nullptr;
    g_pPauseOwner = nullptr;
}

void CALLBACK CScreensaverApp::OnWindowEvent(HWINEVENTHOOK, DWORD event, HWND, LONG, LONG, DWORD, DWORD)
{
    if (!g_pPauseOwner) return;
    if (event == EVENT_SYSTEM_FOREGROUND || event == EVENT_SYSTEM_MOVESIZEEND || event == EVENT_SYSTEM_MINIMIZESTART
            || event == EVENT_SYSTEM_MINIMIZEEND)
        g_pPauseOwner->CheckWallpaperCover();
}

bool CScreensaverApp::OnWallpaperPauseMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_TIMER:
        if (wParam != kPauseTimerId) return false;
        CheckWallpaperCover();
        CheckPowerSource();
        return true;
    case WM_WTSSESSION_CHANGE:
        switch (wParam) {
        case WTS_SESSION_LOCK: SetPauseReason(CWallpaperPause::kSessionLocked, true); break;
        case WTS_SESSION_UNLOCK: SetPauseReason(CWallpaperPause::kSessionLocked, false); break;
        case WTS_CONSOLE_DISCONNECT:
        case WTS_REMOTE_DISCONNECT: SetPauseReason(CWallpaperPause::kSessionDisconnected, true); break;
        case WTS_CONSOLE_CONNECT:
        case WTS_REMOTE_CONNECT: SetPauseReason(CWallpaperPause::kSessionDisconnected, false); break;
        default: break;
        }
        return true;
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMPOWERSTATUSCHANGE) {
            CheckPowerSource();
            return true;
        }
        if (wParam == PBT_POWERSETTINGCHANGE && lParam) {
            const auto* pSetting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
            if (IsEqualGUID(pSetting->PowerSetting, GUID_ACDC_POWER_SOURCE)) {
                CheckPowerSource();
                return true;
            }
            // The display's state, and the older monitor notification the framework registers: in the wallpaper
            // they pause it like the other reasons, and never clear the user's running state.
            if ((IsEqualGUID(pSetting->PowerSetting, GUID_CONSOLE_DISPLAY_STATE)
                        || IsEqualGUID(pSetting->PowerSetting, GUID_MONITOR_POWER_ON))
                    && pSetting->DataLength >= sizeof(DWORD)) {
                DWORD state = 0;
                std::memcpy(&state, pSetting->Data, sizeof(state));
                SetPauseReason(CWallpaperPause::kDisplayOff, state == 0); // 2, dimmed, is still seen
                return true;
            }
        }
        return false;
    default: return false;
    }
}

void CScreensaverApp::CheckWallpaperCover()
{
    if (!m_Pause.IsSwitchedOn(CWallpaperPause::kCovered)) return;
    SetPauseReason(CWallpaperPause::kCovered, AreMonitorsCovered(MonitorsUnder(m_hWnd), CollectCoveringWindows()));
}

void CScreensaverApp::CheckPowerSource()
{
    if (!m_Pause.IsSwitchedOn(CWallpaperPause::kOnBattery)) return;
    SYSTEM_POWER_STATUS status = {};
    if (!m_pPlatform->GetSystemPowerStatus(&status)) return;
    SetPauseReason(CWallpaperPause::kOnBattery, status.ACLineStatus == 0 || (status.Reserved1 & kBatterySaverOn));
}

void CScreensaverApp::SetPauseReason(CWallpaperPause::Reason reason, bool holds)
{
    const std::string before = m_Pause.Describe();
    if (m_Pause.Set(reason, holds)) {
        if (m_Pause.IsPaused()) {
            // A resume that drew no frame before this pause is told first, so the lines always pair.
            LogPendingResume();
            LogPrintf(&MainLog, "Wallpaper paused: %s (%u frames drawn, scene time %.2f s)\n",
                    CWallpaperPause::ReasonText(reason), static_cast<unsigned>(m_dwFrameCount),
                    m_pGlobalTimer->GetTime());
            PauseAudio(true);
        } else {
            // Re-based on the hardware clock, as a start does: the paused span does not move the scene.
            m_pGlobalTimer->SetTime(static_cast<float>(m_pGlobalTimer->GetTime()));
            PauseAudio(false);
            m_bResumeLogPending = true;
        }
    }
    if (m_Pause.Describe() != before) ShowPauseInTip();
}

void CScreensaverApp::LogPendingResume()
{
    if (!m_bResumeLogPending) return;
    m_bResumeLogPending = false;
    // Told with the first frame drawn again, so the line shows the scene time that frame drew.
    LogPrintf(&MainLog, "Wallpaper resumed (%u frames drawn, scene time %.2f s)\n", static_cast<unsigned>(m_dwFrameCount),
            m_pGlobalTimer->GetTime());
}

std::string CScreensaverApp::GetPauseLine()
{
    const std::string line = m_Pause.Describe();
    return line.empty() ? line : Translate(line);
}
