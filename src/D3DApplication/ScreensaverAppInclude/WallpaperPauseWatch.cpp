// The wallpaper's pause watch: the notifications and window events it asks
// for, the tick that looks again where they may not come, each reason's own
// look, and the switches, which it owns among the live settings.
#include "D3DApplication/ScreensaverAppInclude/WallpaperPauseWatch.h"

#include "D3DApplication/ScreensaverAppInclude/CoverDesktop.h"
#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "D3DApplication/d3dapp/PowerPlatform.h"
#include "Utils/LiveSettingsWatch.h"
#include "Utils/Log.h"
#include "Utils/SettingsTree.h"
#include "Utils/Timer.h"

#include <wtsapi32.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// Window events ask for a cover check a moment later, so that a burst of them (a window dragged, a program
// opening its windows) costs one pass.
constexpr UINT kCoverSoonMs = 50;

// The battery saver bit of SYSTEM_POWER_STATUS's status flag (the field mingw names Reserved1).
constexpr BYTE kBatterySaverOn = 1;

// The hook procedure has no context of its own: each hook is found with the watch that set it.
std::vector<std::pair<HWINEVENTHOOK, CWallpaperPauseWatch*>>& HookOwners()
{
    static std::vector<std::pair<HWINEVENTHOOK, CWallpaperPauseWatch*>> owners;
    return owners;
}

void CALLBACK OnHookEvent(HWINEVENTHOOK hook, DWORD event, HWND hWnd, LONG idObject, LONG idChild, DWORD, DWORD)
{
    for (const auto& owner : HookOwners())
        if (owner.first == hook) owner.second->OnWindowEvent(event, hWnd, idObject, idChild);
}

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

CWallpaperPauseWatch::CWallpaperPauseWatch() : m_pDesktop(&GetSystemCoverDesktop()) { }

CWallpaperPauseWatch::~CWallpaperPauseWatch()
{
    End(); // the window-event hook must not reach a gone object
}

void CWallpaperPauseWatch::SetUp(const Services& services)
{
    End();
    m_Services = services;
    m_bSetUp = true;
    m_Pause.ReadSwitches(*m_Services.settings);
    if (m_Services.liveSettings)
        m_nSwitchesOwner = m_Services.liveSettings->Own(CWallpaperPause::SwitchSettings(), [this] { ApplySwitches(); });
    // The moments a window may come to cover the wallpaper or leave it, seen at once rather than at the next tick.
    // Three narrow ranges: each event of a hook's range is a message to this thread, even those it ignores.
    const DWORD ranges[][2] = {{EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MINIMIZEEND},
            {EVENT_OBJECT_CREATE, EVENT_OBJECT_HIDE}, {EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE}};
    for (size_t i = 0; i < std::size(ranges); ++i) {
        m_hHooks[i] = SetWinEventHook(ranges[i][0], ranges[i][1], nullptr, OnHookEvent, 0, 0,
                WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
        if (m_hHooks[i]) HookOwners().emplace_back(m_hHooks[i], this);
    }
    const HWND window = m_Services.window;
    m_bSessionNotifications = m_Services.platform->RegisterSessionChanges(window) != FALSE;
    m_hDisplayStateNotify = m_Services.power->RegisterPowerSettingChanges(window, GUID_CONSOLE_DISPLAY_STATE);
    m_hPowerSourceNotify = m_Services.power->RegisterPowerSettingChanges(window, GUID_ACDC_POWER_SOURCE);
    m_hPowerSavingNotify = m_Services.power->RegisterPowerSettingChanges(window, kPowerSavingStatus);
    // A session locked before the start sends no lock notification: the unlock clears it, or the tick does.
    m_bLockedAtStart = m_Services.platform->IsSessionLocked();
    // Every reason that can be looked at is, at once: the start pauses for one that holds.
    CWallpaperPause next = m_Pause;
    m_bCoverLooked = false;
    for (const CWallpaperPause::ReasonRow& row : CWallpaperPause::Reasons()) {
        if (!next.IsSwitchedOn(row.reason)) continue;
        const Look look = LookAt(row.reason);
        if (look != Look::kUnknown) next.Set(row.reason, look == Look::kHolds);
    }
    Commit(next);
    m_bPausedAtSetUp = m_Pause.IsPaused();
    SetTick();
}

void CWallpaperPauseWatch::End()
{
    if (!m_bSetUp) return;
    const HWND window = m_Services.window;
    KillTimer(window, kTickTimerId);
    KillTimer(window, kCoverSoonTimerId);
    auto& owners = HookOwners();
    owners.erase(std::remove_if(owners.begin(), owners.end(), [this](const auto& owner) { return owner.second == this; }),
            owners.end());
    for (HWINEVENTHOOK& hook : m_hHooks) {
        if (hook) UnhookWinEvent(hook);
        hook = nullptr;
    }
    if (m_nSwitchesOwner) m_Services.liveSettings->Disown(m_nSwitchesOwner);
    m_nSwitchesOwner = 0;
    if (m_bSessionNotifications) m_Services.platform->UnregisterSessionChanges(window);
    for (HPOWERNOTIFY* handle : {&m_hDisplayStateNotify, &m_hPowerSourceNotify, &m_hPowerSavingNotify}) {
        if (*handle) m_Services.power->UnregisterPowerNotification(*handle);
        *handle = nullptr;
    }
    m_bSessionNotifications = false;
    // The paused seconds stay for the frame rate the clean-up logs.
    m_fPausedSeconds = PausedSeconds();
    m_Pause = CWallpaperPause();
    m_bLockedAtStart = m_bPausedAtSetUp = m_bCoverCheckDue = m_bResumeToTell = false;
    m_uTickMs = 0;
    m_Deciding.clear();
    m_bSetUp = false;
}

void CWallpaperPauseWatch::OnWindowEvent(DWORD event, HWND hWnd, LONG idObject, LONG idChild)
{
    if (m_bSetUp && IsCoverEvent(event, hWnd, idObject, idChild)) ScheduleCoverCheck();
}

void CWallpaperPauseWatch::ScheduleCoverCheck()
{
    if (m_bCoverCheckDue) return;
    m_bCoverCheckDue = SetTimer(m_Services.window, kCoverSoonTimerId, kCoverSoonMs, nullptr) != 0;
    if (!m_bCoverCheckDue) CheckCover();
}

bool CWallpaperPauseWatch::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!m_bSetUp) return false;
    switch (msg) {
    case WM_DISPLAYCHANGE:
        m_Deciding.clear();
        ScheduleCoverCheck();
        return false; // the framework follows the new mode too
    case WM_TIMER:
        if (wParam == kCoverSoonTimerId) {
            KillTimer(m_Services.window, kCoverSoonTimerId);
            m_bCoverCheckDue = false;
            CheckCover();
            return true;
        }
        if (wParam != kTickTimerId) return false;
        OnTick();
        return true;
    case WM_WTSSESSION_CHANGE:
        switch (wParam) {
        case WTS_SESSION_LOCK: SetReason(CWallpaperPause::kSessionLocked, true); break;
        case WTS_SESSION_UNLOCK:
            m_bLockedAtStart = false;
            SetReason(CWallpaperPause::kSessionLocked, false);
            break;
        case WTS_CONSOLE_DISCONNECT:
        case WTS_REMOTE_DISCONNECT: SetReason(CWallpaperPause::kSessionDisconnected, true); break;
        case WTS_CONSOLE_CONNECT:
        case WTS_REMOTE_CONNECT: SetReason(CWallpaperPause::kSessionDisconnected, false); break;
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
                SetReason(CWallpaperPause::kDisplayOff, state == 0); // 2, dimmed, is still seen
                return true;
            }
        }
        return false;
    default: return false;
    }
}

void CWallpaperPauseWatch::OnTick()
{
    // The power source and the battery saver are not read here: their notifications tell every change. The tick is
    // the drawing wallpaper's one periodic look: it takes a change of the live settings too (the paused loop waits
    // for their event).
    if (m_Services.liveSettings) m_Services.liveSettings->TakeChange();
    if (m_bLockedAtStart && !m_Services.platform->IsSessionLocked()) {
        m_bLockedAtStart = false;
        SetReason(CWallpaperPause::kSessionLocked, false);
    }
    // Every tick looks at the cover, whatever window events came: a platform may never send the one that tells a
    // cover went away. Paused by another reason alone, the cover is looked at when that reason ends.
    if (!m_Pause.IsPaused() || HoldsByCover()) CheckCover();
    SetTick();
}

bool CWallpaperPauseWatch::HoldsByCover() const
{
    return m_Pause.Holds(CWallpaperPause::kCovered) || m_Pause.Holds(CWallpaperPause::kMaximised);
}

void CWallpaperPauseWatch::SetTick()
{
    UINT period = kRunningTickMs;
    if (m_Pause.IsPaused()) period = HoldsByCover() || m_bLockedAtStart ? kPausedTickMs : 0;
    if (period == m_uTickMs) return;
    if (period == 0) {
        KillTimer(m_Services.window, kTickTimerId);
        m_uTickMs = 0;
        return;
    }
    m_uTickMs = SetTimer(m_Services.window, kTickTimerId, period, nullptr) ? period : 0;
}

CWallpaperPauseWatch::Look CWallpaperPauseWatch::LookAt(CWallpaperPause::Reason reason)
{
    switch (reason) {
    case CWallpaperPause::kCovered:
    case CWallpaperPause::kMaximised: {
        // One walk answers both: the first of them to look walks, the other reads what it found.
        if (!m_bCoverLooked) {
            // The deciding windows are looked at on the monitors of the walk that found them: reading the
            // monitors' modes costs more than the look itself. Their rectangles are read at every look, and a
            // change of them ends the deciding windows, message or not (a child of the shell's layer may never
            // get WM_DISPLAYCHANGE).
            if (!m_Deciding.empty()
                    && !SameRects(m_pDesktop->MonitorRectsUnder(m_Services.window), SeenRects(m_DecidingMonitors)))
                m_Deciding.clear();
            CoverVerdict verdict = RecheckCover(*m_pDesktop, m_DecidingMonitors, m_Deciding);
            if (verdict == CoverVerdict::kOpen) {
                m_DecidingMonitors = m_pDesktop->MonitorsUnder(m_Services.window);
                const CoverWalk walk = WalkCover(*m_pDesktop, m_DecidingMonitors);
                if (walk.budgetRanOut && !m_bBudgetToldOnce) {
                    m_bBudgetToldOnce = true;
                    LogPrintf(&MainLog, "Wallpaper cover: more than %u windows to look at, taken as not covered\n",
                            static_cast<unsigned>(kCoverWindowBudget));
                }
                verdict = walk.verdict;
                m_Deciding = walk.deciding;
            }
            m_LookedCover = verdict;
            m_bCoverLooked = true;
        }
        const CoverVerdict holds
                = reason == CWallpaperPause::kCovered ? CoverVerdict::kCovered : CoverVerdict::kMaximised;
        return m_LookedCover == holds ? Look::kHolds : Look::kEnded;
    }
    case CWallpaperPause::kOnBattery: {
        SYSTEM_POWER_STATUS status = {};
        if (!m_Services.power->GetSystemPowerStatus(&status)) return Look::kUnknown;
        return status.ACLineStatus == 0 || (status.Reserved1 & kBatterySaverOn) ? Look::kHolds : Look::kEnded;
    }
    case CWallpaperPause::kSessionLocked:
        // Only a lock from before the start is looked at: the notifications tell the others.
        return m_bLockedAtStart ? Look::kHolds : Look::kUnknown;
    case CWallpaperPause::kSessionDisconnected:
    case CWallpaperPause::kDisplayOff: return Look::kUnknown;
    // Every reason is named, with no default: a new one fails the build here (-Werror=switch) until it says how it
    // is looked at.
    case CWallpaperPause::kReasonCount: break;
    }
    return Look::kUnknown;
}

void CWallpaperPauseWatch::CheckCover()
{
    if (!m_Pause.IsSwitchedOn(CWallpaperPause::kCovered) && !m_Pause.IsSwitchedOn(CWallpaperPause::kMaximised)) return;
    CWallpaperPause next = m_Pause;
    m_bCoverLooked = false;
    for (CWallpaperPause::Reason reason : {CWallpaperPause::kCovered, CWallpaperPause::kMaximised})
        next.Set(reason, LookAt(reason) == Look::kHolds);
    Commit(next);
}

void CWallpaperPauseWatch::CheckPowerSource()
{
    if (!m_Pause.IsSwitchedOn(CWallpaperPause::kOnBattery)) return;
    const Look look = LookAt(CWallpaperPause::kOnBattery);
    if (look != Look::kUnknown) SetReason(CWallpaperPause::kOnBattery, look == Look::kHolds);
}

void CWallpaperPauseWatch::SetReason(CWallpaperPause::Reason reason, bool holds)
{
    CWallpaperPause next = m_Pause;
    next.Set(reason, holds);
    // A reason that ends while the cover went unwatched: the cover is looked at before the wallpaper resumes, so
    // that it never draws for a moment behind a window that covers it.
    if (m_Pause.IsPaused() && !next.IsPaused() && !HoldsByCover()
            && (next.IsSwitchedOn(CWallpaperPause::kCovered) || next.IsSwitchedOn(CWallpaperPause::kMaximised))) {
        m_bCoverLooked = false;
        for (CWallpaperPause::Reason cover : {CWallpaperPause::kCovered, CWallpaperPause::kMaximised})
            next.Set(cover, LookAt(cover) == Look::kHolds);
    }
    Commit(next);
}

void CWallpaperPauseWatch::ApplySwitches()
{
    // Looked at first, applied after: a reason switched on pauses only when it holds now, and one switched off is
    // cleared, so that switching it on again never acts on what held before.
    CWallpaperPause next = m_Pause;
    next.ReadSwitches(*m_Services.settings);
    m_bCoverLooked = false;
    for (const CWallpaperPause::ReasonRow& row : CWallpaperPause::Reasons()) {
        const bool isOn = next.IsSwitchedOn(row.reason);
        // The session's and the display's states, told by their notifications alone, are kept while switched off:
        // no look could find them again.
        if (isOn == m_Pause.IsSwitchedOn(row.reason) || !CWallpaperPause::CanLookAt(row.reason)) continue;
        next.Set(row.reason, isOn && LookAt(row.reason) == Look::kHolds);
    }
    Commit(next);
}

void CWallpaperPauseWatch::Commit(const CWallpaperPause& next)
{
    const bool wasPaused = m_Pause.IsPaused();
    const CWallpaperPause::Reason shownBefore = m_Pause.Shown();
    const std::string before = m_Pause.Describe();
    m_Pause = next;
    const Effects& effects = m_Services.effects;
    if (m_Pause.IsPaused() != wasPaused) {
        // The new period counts from the decision, not from the end of what it does: the sound device's release
        // took 0.3 s here, and a cover that goes meanwhile must be seen within one period of the pause.
        SetTick();
        if (m_Pause.IsPaused()) {
            m_fPausedSince = m_Services.clock ? m_Services.clock->GetTime() : 0.0;
            if (effects.paused) effects.paused(m_Pause.Shown());
        } else {
            m_fPausedSeconds += PausedSpan();
            if (effects.resumeDecided) effects.resumeDecided(shownBefore);
            if (effects.resumeSound) effects.resumeSound();
            // After the sound is back: reopening the device takes a while that must not move the scene.
            if (effects.rebaseSceneClock) effects.rebaseSceneClock();
            m_bResumeToTell = true;
        }
    }
    if (m_Pause.Describe() != before && effects.lineChanged) effects.lineChanged();
}

bool CWallpaperPauseWatch::TakeResumeToTell()
{
    return std::exchange(m_bResumeToTell, false);
}

double CWallpaperPauseWatch::PausedSpan() const
{
    if (!m_Services.clock) return 0.0;
    const double span = m_Services.clock->GetTime() - m_fPausedSince;
    return span < 0.0 ? 0.0 : span;
}

double CWallpaperPauseWatch::PausedSeconds() const
{
    return m_fPausedSeconds + (m_bSetUp && m_Pause.IsPaused() ? PausedSpan() : 0.0);
}
