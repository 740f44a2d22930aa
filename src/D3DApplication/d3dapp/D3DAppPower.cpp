// Power management: the system's power timeouts copied into countdowns that
// switch the monitor off and suspend the machine, the monitor state that the
// wallpaper follows, and the system's sleep, which the scene's clock must not
// count.
#include "D3DApplication/d3dapp/D3DApp.h"

#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "D3DApplication/d3dapp/PowerCountdowns.h"
#include "D3DApplication/d3dapp/PowerPlatform.h"
#include "Graphics/ResourceManager.h"
#include "Utils/DXUtil.h"
#include "Utils/Log.h"
#include "Utils/Timer.h"

#include <mmsystem.h>

#include <algorithm>

namespace {

// A wake whose notification never came (a sleep refused after its suspend notification, a platform that drops it)
// is taken once the loop has run this long since the suspend: drawing never stops for good.
constexpr DWORD kWakeUntoldAfterMs = 30000;
// The most one pass of the loop counts towards that: a pass the sleep itself lies in is no time the loop ran.
constexpr DWORD kAsleepPassMostMs = 250;
// A gap between two frames drawn while drawing went on that is longer than this is a stop of the machine, not a frame:
// five times the longest interval the frame-rate limiter allows (1 s, at "CustomFPSLimit" 1), and several times a
// slow frame of a software rasteriser on a busy core (about 1 s at the shipped quality).
constexpr double kStopBetweenFramesSeconds = 5.0;

} // namespace

void CD3DApplication::StopStopwatch()
{
    DXUtil::Timer(DXUtil::TIMER_STOP);
}

void CD3DApplication::StartStopwatch()
{
    DXUtil::Timer(DXUtil::TIMER_START);
}

void CD3DApplication::SetupPowerManagement()
{
    if (m_bWallpaperMode) {
        // Windows tells its sleep and wake to top-level windows only: the shell's child gets neither.
        if (m_bCompositionChild
                && !m_SleepWindow.Open(
                        GetModuleHandleA(nullptr), [this](WPARAM event) { return OnSleepBroadcast(event); }, m_hWnd))
            LogPrintf(&MainLog, "PM: no window to hear the system's sleep (error %u): a wake is taken after 30 s of running\n",
                    static_cast<unsigned>(GetLastError()));
        m_hPowerNotify = m_pPower->RegisterMonitorPowerNotification(m_hWnd);
        LogPrintf(&MainLog,
                m_hPowerNotify ? "Register power setting notifications SUCCESSFUL\n"
                               : "Register power setting notifications FAILED\n");
        if (!m_hPowerNotify) {
            m_hMonitorDevice = m_pPower->OpenMonitorDevice();
            const bool opened = m_hMonitorDevice && m_hMonitorDevice != INVALID_HANDLE_VALUE;
            LogPrintf(
                    &MainLog, opened ? "Get monitor device handle SUCCESSFUL\n" : "Get monitor device handle FAILED\n");
        }
        return;
    }

    m_pPlatform->SetScreensaverRunning(TRUE);

    UINT powerOffTimeout = 0;
    if (!m_pPower->GetPowerOffTimeout(&powerOffTimeout)) powerOffTimeout = 0;
    m_dwMonitorPowerOffTimeout = powerOffTimeout;
    m_fMonitorPowerOffCountdown = CountdownFrom(m_dwMonitorPowerOffTimeout, m_fIdleSeconds);
    LogPrintf(&MainLog, "PM: current idle timeout: %f\n", static_cast<double>(m_fIdleSeconds));
    LogPrintf(&MainLog, "PM: MonitorPowerOffTimeOut: %i\n", static_cast<int>(m_dwMonitorPowerOffTimeout));

    if (m_hMonitorPowerTimerStopEvent) LogPrintf(&MainLog, "PM: Found m_hMonitorPowerTimerStopEvent\n");
    if (m_hMonitorPowerTimerStartEvent) LogPrintf(&MainLog, "PM: Found m_hMonitorPowerTimerStartEvent\n");
    if (m_hMonitorPowerTimerRestartEvent) LogPrintf(&MainLog, "PM: Found m_hMonitorPowerTimerRestartEvent\n");
    if (m_hMonitorPowerOffEvent) LogPrintf(&MainLog, "PM: Found m_hMonitorPowerOffEvent\n");

    GLOBAL_POWER_POLICY globalPolicy = {};
    POWER_POLICY policy = {};
    if (m_pPower->GetCurrentPowerPolicies(&globalPolicy, &policy)) {
        const USER_POWER_POLICY& user = policy.user;
        LogPrintf(&MainLog, "PM: IdleAc.Action: %u\n", static_cast<unsigned>(user.IdleAc.Action));
        LogPrintf(&MainLog, "PM: IdleDc.Action: %u\n", static_cast<unsigned>(user.IdleDc.Action));
        LogPrintf(&MainLog, "PM: IdleAc.Flags: %u\n", static_cast<unsigned>(user.IdleAc.Flags));
        LogPrintf(&MainLog, "PM: IdleDc.Flags: %u\n", static_cast<unsigned>(user.IdleDc.Flags));
        LogPrintf(&MainLog, "PM: IdleAc.EventCode: %u\n", static_cast<unsigned>(user.IdleAc.EventCode));
        LogPrintf(&MainLog, "PM: IdleDc.EventCode: %u\n", static_cast<unsigned>(user.IdleDc.EventCode));
        LogPrintf(&MainLog, "PM: IdleTimeoutAc: %u\n", static_cast<unsigned>(user.IdleTimeoutAc));
        LogPrintf(&MainLog, "PM: IdleTimeoutDc: %u\n", static_cast<unsigned>(user.IdleTimeoutDc));
        LogPrintf(&MainLog, "PM: VideoTimeoutAc: %u\n", static_cast<unsigned>(user.VideoTimeoutAc));
        LogPrintf(&MainLog, "PM: VideoTimeoutDc: %u\n", static_cast<unsigned>(user.VideoTimeoutDc));
        // On mains power unless the status says otherwise.
        bool onBattery = false;
        SYSTEM_POWER_STATUS status = {};
        if (m_pPower->GetSystemPowerStatus(&status)) {
            LogPrintf(&MainLog, "PM: ACLineStatus: %u\n", static_cast<unsigned>(status.ACLineStatus));
            onBattery = status.ACLineStatus == 0;
        } else {
            LogPrintf(&MainLog, "PM: GetSystemPowerStatus call failed! Error code: %u\n",
                    static_cast<unsigned>(GetLastError()));
        }
        const PowerTimeouts timeouts = PolicyTimeouts(user, onBattery);
        m_dwMonitorPowerOffTimeout = timeouts.monitorOff;
        m_dwSuspendTimeout = timeouts.suspend;
        m_fMonitorPowerOffCountdown = CountdownFrom(m_dwMonitorPowerOffTimeout, m_fIdleSeconds);
        m_fSuspendCountdown = CountdownFrom(m_dwSuspendTimeout, m_fIdleSeconds);
    } else {
        LogPrintf(&MainLog, "PM: GetCurrentPowerPolicies call failed! Error code: %u\n",
                static_cast<unsigned>(GetLastError()));
    }

    if (m_bDisableMonitorSleep) {
        m_dwMonitorPowerOffTimeout = 0;
        m_fMonitorPowerOffCountdown = 0.0f;
        LogPrintf(&MainLog, "PM: Disabling monitor sleep mode\n");
    }
}

void CD3DApplication::UpdateMonitorPowerCountdown(double now)
{
    if (!m_bMonitorClockStarted) {
        m_bMonitorClockStarted = true;
        m_fLastMonitorClock = now;
    }
    // The other program's event decides when the monitor goes off, unless the system
    // already asked for it (SC_MONITORPOWER leaves the countdown below 0): then it is not looked at.
    MonitorOffEvent event = MonitorOffEvent::None;
    if (m_hMonitorPowerOffEvent) {
        event = MonitorOffEvent::Clear;
        const bool asked = m_fMonitorPowerOffCountdown < 0.0f;
        if (!asked && WaitForSingleObject(m_hMonitorPowerOffEvent, 0) == WAIT_OBJECT_0) {
            event = MonitorOffEvent::Signalled;
            LogPrintf(&MainLog, "PM: m_hMonitorPowerOffEvent is signaling\n");
        }
    }
    m_fMonitorPowerOffCountdown = NextMonitorCountdown(m_fMonitorPowerOffCountdown, now - m_fLastMonitorClock, event);
    m_fLastMonitorClock = now;

    if (!m_bMonitorOff && m_fMonitorPowerOffCountdown < 0.0f) PowerMonitorOff();
}

void CD3DApplication::PowerMonitorOff()
{
    LogPrintf(&MainLog, "PM: sending SC_MONITORPOWER\n");
    m_bMonitorOff = true;

    if (m_pd3dDevice) {
        CResourceManager::Instance()->ApplyStates();
        m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
        if (m_bMultiMonitor) PresentToMonitors();
        IDirect3DSwapChain9* pChain = nullptr;
        if (SUCCEEDED(m_pd3dDevice->GetSwapChain(0, &pChain))) {
            while (pChain->Present(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_DONOTWAIT) == D3DERR_WASSTILLDRAWING)
                SleepPrecise(1);
            pChain->Release();
        }
    }

    SendMessageA(m_hWnd, WM_USER, 1, 0);
    StopStopwatch();
    m_pGlobalTimer->Pause();
    m_pPower->BroadcastMonitorPowerOff();

    m_bActive = false;
    if (m_hMonitorPowerTimerStopEvent) SetEvent(m_hMonitorPowerTimerStopEvent);
    Pause(false);
}

void CD3DApplication::UpdateSuspendCountdown(DWORD nowMs)
{
    if (!m_bSuspendClockStarted) {
        m_bSuspendClockStarted = true;
        m_dwLastSuspendClock = nowMs;
    }
    m_fSuspendCountdown = NextSuspendCountdown(m_fSuspendCountdown, nowMs - m_dwLastSuspendClock);
    m_dwLastSuspendClock = nowMs;
    if (m_fSuspendCountdown >= 0.0f) return;

    m_bActive = false;
    PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    LogPrintf(&MainLog, "PM: executing SetSuspendState\n");
    if (m_pPower->SetSuspendState()) return;
    LogPrintf(&MainLog, "PM: SetSuspendState call failed! Error code: %u\n", static_cast<unsigned>(GetLastError()));
    if (m_pPower->SetSystemPowerState()) return;
    LogPrintf(&MainLog, "PM: SetSystemPowerState call failed! Error code: %u\n", static_cast<unsigned>(GetLastError()));
    m_dwSuspendTimeout = 0;
}

void CD3DApplication::UpdateMonitorPowerState()
{
    if (m_hPowerNotify || !m_hMonitorDevice || m_hMonitorDevice == INVALID_HANDLE_VALUE) return;

    BOOL on = m_bMonitorOn;
    if (!m_pPower->GetDevicePowerState(m_hMonitorDevice, &on)) return;
    if (!on && m_bMonitorOn) {
        OnMonitorPowerReport(false, "GetDevicePowerState: Monitor Off\n", false);
    } else if (on && !m_bMonitorOn) {
        OnMonitorPowerReport(true, "GetDevicePowerState: Monitor On\n", false);
    }
}

void CD3DApplication::OnMonitorPowerReport(bool on, const char* logLine, bool notifyPause)
{
    if (notifyPause) LogPrintf(&MainLog, "%s", logLine);
    m_bMonitorOn = on;
    if (on) {
        StartStopwatch();
        m_pGlobalTimer->Resume();
        m_bActive = true;
    } else {
        StopStopwatch();
        m_pGlobalTimer->Pause();
        m_bActive = false;
    }
    if (!notifyPause) LogPrintf(&MainLog, "%s", logLine);
    if (notifyPause) Pause(on);
}

void CD3DApplication::OnSystemSleeps()
{
    LogPrintf(&MainLog, "PM: the system suspends: nothing is drawn until it wakes\n");
    m_bAsleep = true;
    m_dwAsleepRunMs = 0;
    m_dwAsleepLastMs = timeGetTime();
}

void CD3DApplication::OnSystemWakes(const char* how)
{
    // A wake is a wake even when its suspend went unheard: the suspend is sent with a bound (2 s) and a frame, a
    // device reset or loading may hold this thread past it, and a send that timed out may never be delivered. The
    // scene then stands at its last frame, and the time from that frame to the wake counts as the sleep.
    const double now = m_pAppTimer->GetTime();
    LogUnloggedWakes(false);
    if (m_WakeLines.Take(now))
        LogPrintf(&MainLog,
                m_bAsleep ? "PM: the system woke (%s): the scene goes on from where it stood\n"
                          : "PM: the system woke (%s): the scene goes on from its last frame\n",
                how);
    m_bAsleep = false;
    // The hardware clock counted the time asleep: the next frame's step starts now, and no gap from the last frame is
    // taken for a stop again.
    m_pGlobalTimer->Rebase();
    ForgetLastFrame();
}

void CD3DApplication::LogUnloggedWakes(bool atTheEnd)
{
    // Every pass of the loop asks: the clock is read only when there is something to say.
    if (!m_WakeLines.HasUnlogged()) return;
    const uint64_t unlogged
            = atTheEnd ? m_WakeLines.TakeAllUnlogged() : m_WakeLines.TakeUnlogged(m_pAppTimer->GetTime());
    if (unlogged)
        LogPrintf(&MainLog,
                "PM: the system told of its wake %llu more times within a second of the last line: each taken\n",
                static_cast<unsigned long long>(unlogged));
}

void CD3DApplication::LeaveStopOutOfTheScene()
{
    // The testing run's clock steps by a fixed amount a frame, whatever the real time.
    if (m_bTestingMode || !m_bLastFrameKnown) return;
    const double gap = m_pAppTimer->GetTime() - m_dLastFrameEnd;
    if (gap <= kStopBetweenFramesSeconds) return;
    LogPrintf(&MainLog,
            "PM: no frame for %.1f s while drawing (the machine stood still, or its sleep went untold): the scene goes "
            "on from its last frame\n",
            gap);
    m_pGlobalTimer->Rebase();
}

void CD3DApplication::NoteFrameEnd()
{
    m_dLastFrameEnd = m_pAppTimer->GetTime();
    m_bLastFrameKnown = true;
}

void CD3DApplication::UpdateAsleep(DWORD nowMs)
{
    m_dwAsleepRunMs += std::min<DWORD>(nowMs - m_dwAsleepLastMs, kAsleepPassMostMs);
    m_dwAsleepLastMs = nowMs;
    if (m_dwAsleepRunMs >= kWakeUntoldAfterMs) OnSystemWakes("no word of the wake within 30 s of running");
}
