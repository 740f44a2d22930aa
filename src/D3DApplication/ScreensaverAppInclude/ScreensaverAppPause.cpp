// The animated wallpaper's pause: while other programs' windows cover its
// monitors or one is maximised, on battery, while the session is locked or
// disconnected and while the display is off, it draws no frames, its scene
// time stands still and its sounds and music pause. The menu's Stop and Start
// are not touched: the pause stops the audio buffers rather than toggling
// their mute, so each mute pair of Stop/Start and the sound switches ends as
// the user chose. The settings' switches apply as soon as they are saved.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/WindowCoverage.h"
#include "D3DApplication/d3dapp/PowerPlatform.h"
#include "Utils/Log.h"
#include "Utils/Timer.h"

#include <wtsapi32.h>

#include <cstring>
#include <iterator>

namespace {

// Window events ask for a cover check a moment later, so that a burst of them (a window dragged, a program
// opening its windows) costs one pass.
constexpr UINT_PTR kCoverSoonTimerId = 0x7651;
constexpr UINT kCoverSoonMs = 50;
// The tick: once a second for the settings' switches while drawing, a session locked before the start (which no
// notification reports) and the cover while no window event has come; the cover at most every kCoverFallbackMs
// while events arrive (Windows may drop some). Paused with events arriving, nothing needs the one-second tick:
// saved settings and a newer instance wake the paused loop themselves, so the tick comes only for the cover.
// Each wake-up of a paused run costs more than its checks.
constexpr UINT kPauseCheckMs = 1000;
constexpr UINT kCoverFallbackMs = 10000;

// The battery saver bit of SYSTEM_POWER_STATUS's status flag (the field mingw names Reserved1).
constexpr BYTE kBatterySaverOn = 1;

CScreensaverApp* g_pPauseOwner = nullptr;

// The events after which a window may come to cover the wallpaper or leave it: the foreground, the end of a move
// or size, minimising, and a top-level window (not a caret, a scroll bar or a child) made, destroyed, shown, hidden
// or moved. A destroyed window can no longer say whether it was top level.
bool IsCoverEvent(DWORD event, HWND hWnd, LONG idObject, LONG idChild)
{
    switch (event) {
    case EVENT_SYSTEM_FOREGROUND:
    case EVENT_SYSTEM_MOVESIZEEND:
    case EVENT_SYSTEM_MINIMIZESTART:
    case EVENT_SYSTEM_MINIMIZEEND: return true;
    case EVENT_OBJECT_CREATE:
    case EVENT_OBJECT_DESTROY:
    case EVENT_OBJECT_SHOW:
    case EVENT_OBJECT_HIDE:
    case EVENT_OBJECT_LOCATIONCHANGE:
        if (idObject != OBJID_WINDOW || idChild != CHILDID_SELF || !hWnd) return false;
        return !IsWindow(hWnd) || GetAncestor(hWnd, GA_PARENT) == GetDesktopWindow();
    default: return false;
    }
}

} // namespace

bool CScreensaverApp::IsDrawingPaused() const
{
    return m_Pause.IsPaused();
}

void CScreensaverApp::SetUpWallpaperPause()
{
    m_Pause.ReadSwitches(m_Settings);
    g_pPauseOwner = this;
    WatchPauseSwitches();
    // The moments a window may come to cover the wallpaper or leave it, seen at once rather than at the next tick.
    // Three narrow ranges: each event of a hook's range is a message to this thread, even those it ignores.
    const DWORD ranges[][2] = {{EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MINIMIZEEND},
            {EVENT_OBJECT_CREATE, EVENT_OBJECT_HIDE}, {EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE}};
    for (size_t i = 0; i < std::size(ranges); ++i)
        m_PauseWatch.hHooks[i] = SetWinEventHook(ranges[i][0], ranges[i][1], nullptr, OnWindowEvent, 0, 0,
                WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    m_bSessionNotifications = m_pPlatform->RegisterSessionChanges(m_hWnd) != FALSE;
    m_hDisplayStateNotify = m_pPower->RegisterPowerSettingChanges(m_hWnd, GUID_CONSOLE_DISPLAY_STATE);
    m_hPowerSourceNotify = m_pPower->RegisterPowerSettingChanges(m_hWnd, GUID_ACDC_POWER_SOURCE);
    m_hPowerSavingNotify = m_pPower->RegisterPowerSettingChanges(m_hWnd, kPowerSavingStatus);
    // A session locked before the start sends no lock notification: the unlock clears it, or the tick does.
    m_PauseWatch.bLockedAtStart = m_pPlatform->IsSessionLocked();
    if (m_PauseWatch.bLockedAtStart) SetPauseReason(CWallpaperPause::kSessionLocked, true);
    CheckWallpaperCover();
    CheckPowerSource();
    SetPauseTimer();
}

void CScreensaverApp::SetPauseTimer()
{
    if (g_pPauseOwner != this) return;
    const bool slow = m_Pause.IsPaused() && m_PauseWatch.bEventsArrive && !m_PauseWatch.bLockedAtStart;
    const UINT period = slow ? kCoverFallbackMs : kPauseCheckMs;
    if (period == m_PauseWatch.uTickMs) return;
    m_PauseWatch.uTickMs = SetTimer(m_hWnd, kPauseTimerId, period, nullptr) ? period : 0;
}

DWORD CScreensaverApp::GetPausedWakeHandles(HANDLE* handles)
{
    DWORD count = 0;
    for (HANDLE handle : {m_hInstanceEvent, m_PauseWatch.hSettingsChanged})
        if (handle) handles[count++] = handle;
    return count;
}

void CScreensaverApp::OnPausedWake(HANDLE handle)
{
    // The wait took the event's signal: what its poll would do is done here.
    if (handle == m_hInstanceEvent) EndRun(m_hWnd);
    if (handle == m_PauseWatch.hSettingsChanged) ReloadPauseSwitches();
}

void CScreensaverApp::EndWallpaperPause()
{
    if (g_pPauseOwner != this) return;
    KillTimer(m_hWnd, kPauseTimerId);
    KillTimer(m_hWnd, kCoverSoonTimerId);
    for (HWINEVENTHOOK hook : m_PauseWatch.hHooks)
        if (hook) UnhookWinEvent(hook);
    if (m_PauseWatch.hSettingsKey) RegCloseKey(m_PauseWatch.hSettingsKey);
    if (m_PauseWatch.hSettingsChanged) CloseHandle(m_PauseWatch.hSettingsChanged);
    if (m_bSessionNotifications) m_pPlatform->UnregisterSessionChanges(m_hWnd);
    if (m_hDisplayStateNotify) m_pPower->UnregisterPowerNotification(m_hDisplayStateNotify);
    if (m_hPowerSourceNotify) m_pPower->UnregisterPowerNotification(m_hPowerSourceNotify);
    if (m_hPowerSavingNotify) m_pPower->UnregisterPowerNotification(m_hPowerSavingNotify);
    // The paused seconds stay for the frame rate the clean-up logs.
    const double pausedSeconds = GetPausedSeconds();
    m_PauseWatch = PauseWatch();
    m_PauseWatch.fPausedSeconds = pausedSeconds;
    m_bSessionNotifications = false;
    m_hDisplayStateNotify = m_hPowerSourceNotify = m_hPowerSavingNotify = nullptr;
    g_pPauseOwner = nullptr;
}

void CALLBACK CScreensaverApp::OnWindowEvent(HWINEVENTHOOK, DWORD event, HWND hWnd, LONG idObject, LONG idChild, DWORD,
        DWORD)
{
    if (!g_pPauseOwner || !IsCoverEvent(event, hWnd, idObject, idChild)) return;
    if (!g_pPauseOwner->m_PauseWatch.bEventsArrive) {
        g_pPauseOwner->m_PauseWatch.bEventsArrive = true;
        g_pPauseOwner->SetPauseTimer();
    }
    g_pPauseOwner->ScheduleCoverCheck();
}

void CScreensaverApp::ScheduleCoverCheck()
{
    if (m_PauseWatch.bCoverCheckDue) return;
    m_PauseWatch.bCoverCheckDue = SetTimer(m_hWnd, kCoverSoonTimerId, kCoverSoonMs, nullptr) != 0;
    if (!m_PauseWatch.bCoverCheckDue) CheckWallpaperCover();
}

bool CScreensaverApp::OnWallpaperPauseMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_TIMER:
        if (wParam == kCoverSoonTimerId) {
            KillTimer(m_hWnd, kCoverSoonTimerId);
            m_PauseWatch.bCoverCheckDue = false;
            CheckWallpaperCover();
            return true;
        }
        if (wParam != kPauseTimerId) return false;
        OnPauseTick();
        return true;
    case WM_WTSSESSION_CHANGE:
        switch (wParam) {
        case WTS_SESSION_LOCK: SetPauseReason(CWallpaperPause::kSessionLocked, true); break;
        case WTS_SESSION_UNLOCK:
            m_PauseWatch.bLockedAtStart = false;
            SetPauseReason(CWallpaperPause::kSessionLocked, false);
            break;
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
            if (IsEqualGUID(pSetting->PowerSetting, GUID_ACDC_POWER_SOURCE)
                    || IsEqualGUID(pSetting->PowerSetting, kPowerSavingStatus)) {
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

void CScreensaverApp::OnPauseTick()
{
    // The power source and the battery saver are not read here: their notifications tell every change.
    CheckPauseSwitches();
    if (m_PauseWatch.bLockedAtStart && !m_pPlatform->IsSessionLocked()) {
        m_PauseWatch.bLockedAtStart = false;
        SetPauseReason(CWallpaperPause::kSessionLocked, false);
        SetPauseTimer();
    }
    // A check a window event asked for lately makes the fallback's unnecessary.
    if (!m_PauseWatch.bEventsArrive || GetTickCount() - m_PauseWatch.dwLastCoverCheck >= kCoverFallbackMs)
        CheckWallpaperCover();
}

void CScreensaverApp::WatchPauseSwitches()
{
    // The module writes the settings in one key: a change there wakes the paused loop, and the tick sees it while
    // drawing.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, GetSettingsKey().c_str(), 0, KEY_NOTIFY | KEY_WOW64_64KEY,
                &m_PauseWatch.hSettingsKey)
            != ERROR_SUCCESS) {
        m_PauseWatch.hSettingsKey = nullptr;
        return;
    }
    m_PauseWatch.hSettingsChanged = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (m_PauseWatch.hSettingsChanged)
        RegNotifyChangeKeyValue(m_PauseWatch.hSettingsKey, FALSE, REG_NOTIFY_CHANGE_LAST_SET,
                m_PauseWatch.hSettingsChanged, TRUE);
}

void CScreensaverApp::CheckPauseSwitches()
{
    if (m_PauseWatch.hSettingsChanged && WaitForSingleObject(m_PauseWatch.hSettingsChanged, 0) == WAIT_OBJECT_0)
        ReloadPauseSwitches();
}

void CScreensaverApp::ReloadPauseSwitches()
{
    // Watched again before the read, so that a change made while reading is seen next.
    RegNotifyChangeKeyValue(
            m_PauseWatch.hSettingsKey, FALSE, REG_NOTIFY_CHANGE_LAST_SET, m_PauseWatch.hSettingsChanged, TRUE);
    CSettingsTree stored;
    if (!stored.LoadFromRegistry(HKEY_LOCAL_MACHINE, GetSettingsKey().c_str())) return;
    for (const CWallpaperPause::ReasonRow& row : CWallpaperPause::Reasons())
        if (stored.HasValue(row.setting, CSettingsValue::TYPE_INT)) m_Settings.Get(row.setting) = stored.Get(row.setting);
    ApplyPauseSwitches();
}

void CScreensaverApp::ApplyPauseSwitches()
{
    const bool wasPaused = m_Pause.IsPaused();
    const std::string before = m_Pause.Describe();
    m_Pause.ReadSwitches(m_Settings);
    OnPauseChanged(wasPaused, before);
    // A reason switched on may hold already: the cover and the power source are looked at now (the session's
    // and the display's states are kept while their switch is off).
    CheckWallpaperCover();
    CheckPowerSource();
}

void CScreensaverApp::CheckWallpaperCover()
{
    if (!m_Pause.IsSwitchedOn(CWallpaperPause::kCovered) && !m_Pause.IsSwitchedOn(CWallpaperPause::kMaximised)) return;
    m_PauseWatch.dwLastCoverCheck = GetTickCount();
    const std::vector<CoverMonitor> monitors = MonitorsUnder(m_hWnd);
    const CoverWindows found = CollectCoverWindows(monitors);
    const CoverVerdict verdict = JudgeCover(SeenRects(monitors), found.windows);
    // A walk cut short by its budget saw too little to decide: the wallpaper stays as it is.
    if (!found.complete && verdict == CoverVerdict::kOpen) return;
    // The reason that holds now is set before the one that ended, so a change between them never resumes.
    const bool covered = verdict == CoverVerdict::kCovered, maximised = verdict == CoverVerdict::kMaximised;
    if (covered) SetPauseReason(CWallpaperPause::kCovered, true);
    if (maximised) SetPauseReason(CWallpaperPause::kMaximised, true);
    if (!covered) SetPauseReason(CWallpaperPause::kCovered, false);
    if (!maximised) SetPauseReason(CWallpaperPause::kMaximised, false);
}

void CScreensaverApp::CheckPowerSource()
{
    if (!m_Pause.IsSwitchedOn(CWallpaperPause::kOnBattery)) return;
    SYSTEM_POWER_STATUS status = {};
    if (!m_pPower->GetSystemPowerStatus(&status)) return;
    SetPauseReason(CWallpaperPause::kOnBattery, status.ACLineStatus == 0 || (status.Reserved1 & kBatterySaverOn));
}

void CScreensaverApp::SetPauseReason(CWallpaperPause::Reason reason, bool holds)
{
    const bool wasPaused = m_Pause.IsPaused();
    const std::string before = m_Pause.Describe();
    m_Pause.Set(reason, holds);
    OnPauseChanged(wasPaused, before);
}

void CScreensaverApp::OnPauseChanged(bool wasPaused, const std::string& before)
{
    if (m_Pause.IsPaused() != wasPaused) {
        if (m_Pause.IsPaused()) {
            // A resume that drew no frame before this pause is told first, so the lines always pair.
            LogPendingResume();
            LogPrintf(&MainLog, "Wallpaper paused: %s (%u frames drawn, scene time %.2f s)\n",
                    CWallpaperPause::ReasonText(m_Pause.Shown()), static_cast<unsigned>(m_dwFrameCount),
                    m_pGlobalTimer->GetTime());
            m_PauseWatch.fPausedSince = m_pAppTimer->GetTime();
            PauseAudio(true);
        } else {
            // The paused span does not move the scene: it goes on from the time its last frame showed.
            m_pGlobalTimer->Rebase();
            m_PauseWatch.fPausedSeconds += PausedSpan();
            PauseAudio(false);
            m_bResumeLogPending = true;
        }
        SetPauseTimer();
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

double CScreensaverApp::PausedSpan()
{
    // The run's clock starts at the first frame: a pause before it is no part of the frame rate's time.
    const double span = m_pAppTimer->GetTime() - m_PauseWatch.fPausedSince;
    return m_Overlay.bFirstFrame || span < 0.0 ? 0.0 : span;
}

double CScreensaverApp::GetPausedSeconds()
{
    return m_PauseWatch.fPausedSeconds + (m_Pause.IsPaused() ? PausedSpan() : 0.0);
}
