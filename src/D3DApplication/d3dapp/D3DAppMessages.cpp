// The framework's window procedure: user activity for the power countdowns,
// power broadcasts, full-screen window behaviour, the shut-down and the
// session's end.
#include "D3DApplication/d3dapp/D3DApp.h"

#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "Utils/Log.h"
#include "Utils/LogWriter.h"
#include "Utils/Timer.h"

#include <cstring>

namespace {

LRESULT CompositionChildMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The wallpaper child of the desktop layer never takes focus or input.
    switch (msg) {
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case WM_NCPAINT: return 0;
    // Without validating the area, Windows would go on sending WM_PAINT for it.
    case WM_PAINT: ValidateRect(hWnd, nullptr); return 0;
    // Says that the background is erased, so nothing is painted over the picture.
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_WINDOWPOSCHANGING:
        // The window may still be moved and resized, but keeps its place in the stacking order and
        // is not activated.
        if (lParam) reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_NOZORDER | SWP_NOACTIVATE;
        return 0;
    case WM_NCHITTEST: return HTTRANSPARENT;
    default: return DefWindowProcA(hWnd, msg, wParam, lParam);
    }
}

} // namespace

// Closing and the session's end come before the branch for the composition child, so both kinds of
// window end the run the same way. Cases that break go on to DefWindowProcA; those that return
// replace its handling.
LRESULT CD3DApplication::MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CLOSE) {
        EndRunNow(hWnd);
        return 0;
    }
    if (msg == WM_ENDSESSION) {
        if (wParam) OnSessionEnds(lParam);
        return 0;
    }

    if (m_bCompositionChild) return CompositionChildMessage(hWnd, msg, wParam, lParam);

    const bool fullScreen = m_pd3dDevice && !m_d3dpp.Windowed;
    switch (msg) {
    case WM_SETCURSOR:
        if (m_bActive && m_bReady && fullScreen) {
            if (!m_bWallpaperMode && !m_bShowCursorWhenFullscreen) SetCursor(nullptr);
            return TRUE;
        }
        break;

    case WM_NCHITTEST:
        if (fullScreen) return HTCLIENT;
        break;

    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam itself: sizing by the right edge arrives as
        // 0xF002 and only matches SC_SIZE, 0xF000, after the mask.
        switch (wParam & 0xFFF0) {
        case SC_SIZE:
        case SC_MOVE:
        case SC_KEYMENU:
            if (fullScreen) return TRUE;
            break;
        case SC_MONITORPOWER:
            LogPrintf(&MainLog, "SC_MONITORPOWER received.\n");
            // A countdown below 0 is the sign that the monitor is to go off: the next
            // UpdateMonitorPowerCountdown acts on it without looking at the other program's event.
            m_fMonitorPowerOffCountdown = -1.0f;
            break;
        default: break;
        }
        break;

    case WM_MOUSEMOVE: {
        // The cast to short keeps the sign: 0xFFFE is -2, a position left of or above the client
        // area, not 65534.
        const int x = static_cast<short>(LOWORD(lParam));
        const int y = static_cast<short>(HIWORD(lParam));
        // Windows also sends WM_MOUSEMOVE when the mouse has not moved. Only a changed position
        // counts as activity, and the first message merely records where the pointer is; otherwise
        // the countdowns could restart with nobody there.
        const bool moved = m_bMousePositionKnown && (x != m_nMouseX || y != m_nMouseY);
        m_bMousePositionKnown = true;
        m_nMouseX = x;
        m_nMouseY = y;
        if (moved) OnUserActivity();
        if (m_bActive && m_bReady && m_pd3dDevice) {
            POINT cursor;
            GetCursorPos(&cursor);
            ScreenToClient(hWnd, &cursor);
        }
        break;
    }

    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: OnUserActivity(); break;

    case WM_POWERBROADCAST:
        if (OnSleepBroadcast(wParam)) return TRUE;
        switch (wParam) {
        case PBT_POWERSETTINGCHANGE: {
            const auto* pSetting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
            // The length is checked before four bytes are copied out of the setting's byte array.
            if (pSetting && IsEqualGUID(pSetting->PowerSetting, GUID_MONITOR_POWER_ON)
                    && pSetting->DataLength >= sizeof(DWORD)) {
                DWORD state = 0;
                std::memcpy(&state, pSetting->Data, sizeof(state));
                // Only a change is passed on. A repeated state, such as the current one Windows
                // reports on registration, would otherwise pause or resume the clocks again.
                if (state == 0 && m_bMonitorOn)
                    OnMonitorPowerReport(false, "PBT_POWERSETTINGCHANGE received: Monitor Off\n", true);
                else if (state == 1 && !m_bMonitorOn)
                    OnMonitorPowerReport(true, "PBT_POWERSETTINGCHANGE received: Monitor On\n", true);
            }
            break;
        }
        default: break;
        }
        break;

    default: break;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

// Ends the run in a fixed order: the guard starts before the clean-up it limits, the window is
// destroyed only after the 3D environment is released, and WM_QUIT is posted last so that the loop
// ends.
void CD3DApplication::EndRunNow(HWND hWnd)
{
    // From here nothing the clean-up waits for holds the user's screen or the process: the run's windows go out of
    // sight first, and the guard ends the process should the clean-up outlast its bound.
    IFrameworkPlatform* platform = m_pPlatform;
    m_RunEndGuard.Start(
            m_dwRunEndBoundMs, EndedRunExitCode(), [platform](UINT exitCode) { platform->EndProcessAtOnce(exitCode); });
    HideRunWindows();
    LogUnloggedWakes(true);
    Cleanup3DEnvironment();
    m_pPlatform->SetScreensaverRunning(FALSE);
    DestroyWindow(hWnd);
    PostQuitMessage(static_cast<int>(kRunEndExitCode));
}

void CD3DApplication::OnSessionEnds(LPARAM how)
{
    // The flags can be combined, so the close of a single program is tested first; neither flag
    // set means a shut-down or restart.
    const char* what = (how & ENDSESSION_CLOSEAPP) ? "the system closes the program"
            : (how & ENDSESSION_LOGOFF)            ? "a log-off"
                                                   : "a shut-down or restart";
    LogPrintf(&MainLog, "The session ends (%s): the run ends before Windows ends the process\n", what);
    // An end already asked has its guard running: its clean-up goes on where it stands.
    if (!m_RunEndGuard.IsStarted() && m_hWnd && IsWindow(m_hWnd)) EndRunNow(m_hWnd);
    RestoreChangedDesktop();
    // The process may be ended once WM_ENDSESSION has been answered, so the log is written out
    // here, within a time limit.
    MainLog.FlushOrNoteUnfinished(kLogDrainBoundMs);
}

UINT CD3DApplication::EndedRunExitCode() const
{
    // The testing run ends by itself after its last shot, without a WM_CLOSE: one asked to end stopped short.
    return m_bTestingMode ? kTestingRunCutShortExitCode : kRunEndExitCode;
}

// True makes MsgProc answer TRUE at once; false lets the message go on to the default handling. A
// wake by the user brings both resume events, so OnSystemWakes can run twice for one sleep, while
// OnResumeFromSuspend runs only for the second.
bool CD3DApplication::OnSleepBroadcast(WPARAM event)
{
    switch (event) {
    case PBT_APMQUERYSUSPEND: return true;
    case PBT_APMSUSPEND: OnSystemSleeps(); return false;
    case PBT_APMRESUMEAUTOMATIC: OnSystemWakes("PBT_APMRESUMEAUTOMATIC"); return false;
    case PBT_APMRESUMESUSPEND:
        OnSystemWakes("PBT_APMRESUMESUSPEND");
        OnResumeFromSuspend();
        return true;
    default: return false;
    }
}

// Sets both countdowns back to their full timeouts and, if the monitor was switched off, undoes
// PowerMonitorOff: drawing allowed again, WM_USER with 0 against its 1, stopwatch and scene clock
// running.
void CD3DApplication::OnUserActivity()
{
    m_fMonitorPowerOffCountdown = static_cast<float>(m_dwMonitorPowerOffTimeout);
    m_fSuspendCountdown = static_cast<float>(m_dwSuspendTimeout);
    if (m_bMonitorOff) {
        LogPrintf(&MainLog, "PM: monitor power on\n");
        m_bActive = true;
        m_bMonitorOff = false;
        SendMessageA(m_hWnd, WM_USER, 0, 0);
        StartStopwatch();
        m_pGlobalTimer->Resume();
        // Answers the stop event that PowerMonitorOff set. While the monitor is on, the restart
        // event is signalled instead.
        if (m_hMonitorPowerTimerStartEvent) SetEvent(m_hMonitorPowerTimerStartEvent);
    } else if (m_hMonitorPowerTimerRestartEvent) {
        SetEvent(m_hMonitorPowerTimerRestartEvent);
    }
}
