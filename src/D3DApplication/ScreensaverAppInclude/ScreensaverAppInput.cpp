// Input of the screensaver application: what ends a screensaver run, the
// hotkeys, the mouse rule, the monitor-power message and the session's end
// while loading.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/WallpaperPauseWatch.h"
#include "Graphics/Screenshot.h"
#include "Utils/Log.h"
#include "Utils/LogWriter.h"
#include "Utils/StartDeadline.h"
#include "Utils/WideText.h"

#include <exception>

namespace {

bool IsCtrlDown()
{
    return (GetKeyState(VK_LCONTROL) & 0xF000) != 0 || (GetKeyState(VK_RCONTROL) & 0xF000) != 0;
}

} // namespace

LRESULT CScreensaverApp::MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CLOSE && m_bLoadingInProgress) {
        // The loaders cannot be interrupted: the close is delivered when loading is over.
        if (!m_bCloseDeferred) {
            m_bCloseDeferred = true;
            m_hDeferredCloseWindow = hWnd;
        }
        return 0;
    }
    if (msg == WM_ENDSESSION && wParam && m_bLoadingInProgress) {
        OnSessionEndsWhileLoading(hWnd);
        return 0;
    }
    if (!m_pd3dDevice) return DefWindowProcA(hWnd, msg, wParam, lParam);

    if (m_bWallpaperMode && m_bWallpaperActive) {
        if (msg == WM_DWMCOMPOSITIONCHANGED) {
            LogPrintf(&MainLog, "WM_DWMCOMPOSITIONCHANGED\n");
            OnCompositionChanged();
        } else if (msg == WM_COMMAND && HIWORD(wParam) == 0) {
            OnWallpaperCommand(LOWORD(wParam));
            return 0;
        }
        if (msg == WM_DISPLAYCHANGE || (msg == WM_TIMER && wParam == CWallpaperPauseWatch::kTickTimerId))
            FollowMonitorSize();
        if (OnWallpaperPauseMessage(msg, wParam, lParam)) return msg == WM_POWERBROADCAST ? TRUE : 0;
        if (TrayWndProc(hWnd, msg, wParam, lParam) == 0) return 0;
    }

    if (m_bCompositionChild) {
        if (msg == WM_DESTROY) EndRun(hWnd);
        return CD3DApplication::MsgProc(hWnd, msg, wParam, lParam);
    }

    switch (msg) {
    case WM_DESTROY: EndRun(hWnd); break;
    case WM_ACTIVATEAPP:
        if (!wParam && !(m_bWallpaperMode && m_bWallpaperActive)) {
            // Another program's title, in any script.
            wchar_t title[2048] = {};
            HWND foreground = GetForegroundWindow();
            if (foreground && GetWindowTextW(foreground, title, 2047) > 0)
                LogPrintf(&MainLog, "WM_ACTIVATE received. New foreground window: %s\n", Utf8FromWide(title).c_str());
            EndRun(hWnd);
        }
        break;
    case WM_SETCURSOR:
        if (!m_bWallpaperMode && !m_bShowCursorWhenFullscreen && !m_bWindowed) SetCursor(nullptr);
        return 1;
    // Alt and F10 come as system keys: they end a run as any other key does.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (!m_bWallpaperMode) OnKeyDown(hWnd, msg, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        if (!m_bWallpaperMode) OnMouseMove(hWnd, msg, wParam, lParam);
        break;
    case WM_SYSCOMMAND:
        // The system's own close and screensaver starts are refused.
        if ((wParam & 0xFFF0) == SC_CLOSE || (wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
        break;
    case WM_USER: OnUserMessage(hWnd, msg, wParam, lParam); break;
    default: break;
    }
    return CD3DApplication::MsgProc(hWnd, msg, wParam, lParam);
}

void CScreensaverApp::OnSessionEndsWhileLoading(HWND hWnd)
{
    // Windows ends the process once the message is answered. The loaders cannot be interrupted, nor the scene taken
    // from under them: what the run must not lose is kept now, and the run ends once loading is over, should Windows
    // not end the process first.
    LogPrintf(&MainLog, "The session ends while loading: the remembered toggles are kept; the run ends after it\n");
    WriteBackToggles();
    if (!m_bCloseDeferred) {
        m_bCloseDeferred = true;
        m_hDeferredCloseWindow = hWnd;
    }
    CStartDeadline::Instance().Abandon();
    RestoreChangedDesktop();
    MainLog.FlushOrNoteUnfinished(kLogDrainBoundMs);
}

bool CScreensaverApp::OnKeyDown(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!IsCtrlDown()) {
        for (CHotkey& hotkey : m_Hotkeys) {
            if (static_cast<WPARAM>(hotkey.nKey) == wParam && static_cast<UINT>(hotkey.nMessage) == msg
                    && hotkey.Handler && hotkey.Handler(hotkey.pParam))
                return true;
        }
    }
    if (IsDebugCameraKey(wParam)) return true;
    if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && m_RunStartInput.IsRepeatOfHeldKey(wParam, lParam)) return true;
    // Input is ignored between the end of loading and the first frame; a key or a click while loading ends the run.
    if (!m_bFrameRendered && !m_bLoadingInProgress) return true;
    if (wParam == VK_SNAPSHOT) return false; // Print Screen never ends the run
    if (m_bWallpaperMode && m_bWallpaperActive) return false;
    EndRun(hWnd);
    return false;
}

bool CScreensaverApp::OnMouseMove(HWND hWnd, UINT, WPARAM, LPARAM lParam)
{
    if (!m_bFrameRendered) return true;
    if (GetIntSetting(Setting::DisableOnMouseActivate) != 0 || (m_bWallpaperMode && m_bWallpaperActive)) return false;
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    if (m_nFirstMouseX == -1) m_nFirstMouseX = x;
    if (m_nFirstMouseY == -1) m_nFirstMouseY = y;
    if (x != m_nFirstMouseX || y != m_nFirstMouseY) EndRun(hWnd);
    return false;
}

bool CScreensaverApp::OnUserMessage(HWND, UINT, WPARAM wParam, LPARAM)
{
    // The framework powers the monitor off (1) or on again (0).
    if (wParam) {
        ApplySoundsVolume(0, false);
        SetMusicVolume(0);
        PauseAudio(true);
    } else {
        PauseAudio(false);
        ApplySoundsVolume(100, false);
        SetMusicVolume(static_cast<int>(GetVolumeSetting(Setting::MusicVolumePercentage)));
    }
    return false;
}

bool CScreensaverApp::OnTuningConsoleKey(HWND hWnd, UINT msg, WPARAM wParam, LPARAM)
{
    if (!TuningValues().consoleKeys.IsOn()) return false;
    if (msg != WM_KEYDOWN) return true;
    if (wParam == VK_ESCAPE) {
        if (m_TuningControl.IsModified()) SaveTuningValues();
        EndRun(hWnd);
    }
    PassKeyToTuningConsole(static_cast<unsigned>(wParam));
    return true;
}

bool CScreensaverApp::OnHotkey(void* param)
{
    switch (static_cast<int>(reinterpret_cast<INT_PTR>(param))) {
    case VK_F1: ShowHotkeyHelp(); return true;
    case 'W': return ToggleWidescreen();
    case 'F':
        if (m_bFpsKeyDisabled) return false;
        m_nShowFps = 1 - m_nShowFps;
        m_bShowFpsChanged = true;
        return true;
    case 'M': ToggleMuteAll(); return true;
    case 'P':
        m_pGlobalTimer->Pause();
        try {
            SaveScreenshot();
        } catch (const std::exception& error) {
            // A failed screenshot must not end the run.
            LogPrintf(&MainLog, "ERROR: %s\n", error.what());
        }
        m_pGlobalTimer->Resume();
        return true;
    case 'S':
        // The key ends the run; the settings open after it.
        m_bResetBeforeRelease = true;
        m_bSettingsRequested = true;
        return false;
    case VK_F9: return true;
    default: return false;
    }
}

void CScreensaverApp::SaveScreenshot()
{
    Screenshot(AdapterOrdinal(m_dwAdapter), m_bMultiMonitor, m_pd3dDevice, m_strProductName.c_str(), nullptr);
}

bool CScreensaverApp::ToggleWidescreen()
{
    if (m_bWideMonitor || TuningValues().consoleDrawn.IsOn() || m_bUltraWide) return false;
    m_bWidescreenMode = !m_bWidescreenMode;
    m_fAspectRatio = m_bWidescreenMode ? m_fWidescreenAspect : GetMonitorAspectRatio();
    SetAllCameraAspects(&m_fAspectRatio);
    m_bWidescreenChanged = true;
    return true;
}

void CScreensaverApp::AddHotkey(int key, int, int message, const std::string& keyName, const std::string& description,
        const CHotkey::HandlerFunction& handler, void* param)
{
    m_Hotkeys.push_back(CHotkey {key, message, handler, keyName, description, param});
}
