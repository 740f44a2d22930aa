// The create step: Direct3D, the hardware tables, the window of the monitor in
// use, the device, and power management.
#include "D3DApplication/d3dapp/D3DApp.h"

#include "Utils/CpuSpeedAhead.h"
#include "Utils/DisplayFacts.h"
#include "Utils/NotedVideoMemory.h"
#include "D3DApplication/d3dapp/DirectInputKeyboard.h"
#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "D3DApplication/d3dapp/SystemInfo.h"
#include "Utils/DXUtil.h"
#include "Utils/Log.h"
#include "Utils/SafeRelease.h"

#include "Utils/DXErrorName.h"
#include <mmsystem.h>

#include <algorithm>

// Brings the application from nothing to a running device, each stage feeding the next. The
// adapter and monitor tables are filled first, because the wallpaper and multi-monitor choices and
// the adapter index are settled against them. CreateMainWindow then places the window on the
// chosen adapter's monitor, and its client area is measured before Initialize3DEnvironment sizes
// the back buffer from it. Stages that fail return early with an error code, and m_bReady is set
// only once the device, statistics and power management are up.
HRESULT CD3DApplication::Create(HINSTANCE hInstance)
{
    // Handed over now because CreateDirectInput, called once the device exists, takes no instance
    // of its own.
    SetDirectInputInstance(hInstance);

    LASTINPUTINFO lastInput = {};
    lastInput.cbSize = sizeof(lastInput);
    if (GetLastInputInfo(&lastInput)) {
        // The unsigned subtraction stays right when the tick count wraps: last input at 0xFFFFFF00
        // and now 0x100 gives 0x200, so 512 ms or 0.512 s.
        m_fIdleSeconds = static_cast<float>(static_cast<DWORD>(GetTickCount() - lastInput.dwTime) * 0.001);
    } else {
        LogPrintf(
                &MainLog, "PM: GetLastInputInfo call failed! Error code: %u\n", static_cast<unsigned>(GetLastError()));
        m_fIdleSeconds = 0.0f;
    }

    TIMECAPS timeCaps = {};
    if (timeGetDevCaps(&timeCaps, sizeof(timeCaps)) == TIMERR_NOERROR) {
        m_dwTimerResolution = timeCaps.wPeriodMin;
        LogPrintf(&MainLog, "Multimedia timer resolution: %u\n", static_cast<unsigned>(m_dwTimerResolution));
    } else {
        m_dwTimerResolution = 0;
    }

    // The processor's clock is a busy wait of 50 ms, first of the system's lines: Direct3D is created meanwhile.
    {
        // Must be built before CreateDirect3D and asked after it, or the two waits would add up
        // instead of overlapping.
        CCpuSpeedAhead cpuSpeed;
        m_pD3D = m_pPlatform->CreateDirect3D();
        LogSystemInfo(cpuSpeed.GetMHz());
    }
    if (!m_pD3D) {
        ReportFatalError(D3DAPPERR_NODIRECT3D);
        EndProcessAfterFatalError();
        return E_FAIL;
    }

    if (BuildDeviceList() == D3DAPPERR_NOCOMPATIBLEDEVICES) {
        LogPrintf(&MainLog, "\nNo hardware-accelerated Direct3D devices");
        const UINT adapterCount = m_pD3D->GetAdapterCount();
        for (UINT ordinal = 0; ordinal < adapterCount; ++ordinal) {
            LogPrintf(&MainLog, "\n");
            LogPrintf(&MainLog, "\nDevice %u:", ordinal);
            LogPrintf(&MainLog, "\n");
            D3DADAPTER_IDENTIFIER9 identifier = {};
            m_pD3D->GetAdapterIdentifier(ordinal, 0, &identifier);
            LogAdapterInfo(identifier);
        }
        SafeRelease(m_pD3D);
        ReportFatalError(D3DAPPERR_NOHARDWAREDEVICE);
        EndProcessAfterFatalError();
        return E_FAIL;
    }

    EnumerateMonitors();
    // Provisional caps of the first adapter, needed for the group test below; FinishDeviceCreation
    // replaces them with those of the real device.
    m_d3dCaps = m_Adapters[0].devices[0].d3dCaps;

    if (m_bWallpaperMode) {
        // Settled before the window is made, since CreateMainWindow reads both the flag and the
        // adapter. Without composition the wallpaper is tied to the first adapter.
        m_bCompositionChild = IsWindows7OrLater() && IsCompositionEnabled();
        if (!m_bCompositionChild) m_dwAdapter = 0;
        m_bMultiMonitor = false;
        m_bCoverOtherMonitors = false;
    }

    if (m_d3dCaps.NumberOfAdaptersInGroup < 2) m_bMultiMonitor = false;
    // The adapter comes from the settings: an index past either table falls back to the first adapter.
    if (m_dwAdapter >= m_dwNumMonitors || m_dwAdapter >= m_dwNumAdapters) m_dwAdapter = 0;

    if (!m_hWnd) {
        const HRESULT hr = CreateMainWindow(hInstance);
        if (FAILED(hr)) return hr;
    }

    if (m_pD3D) {
        LogPrintf(&MainLog, "\n");
        LogAdapterInfo(m_Adapters[0].d3dAdapterIdentifier);
        LogDeviceCaps();
    }

    if (!m_hWndFocus) m_hWndFocus = m_hWnd;
    // CreateMainWindow also returns S_OK when no monitor matched or the window call failed, so the
    // handle itself has to be tested.
    if (!m_hWnd) {
        LogPrintf(&MainLog, "Failed to create window.\n");
        EndProcessAfterFatalError();
        return E_FAIL;
    }

    m_dwWindowStyle = static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_STYLE));
    GetWindowRect(m_hWnd, &m_rcWindowBounds);
    GetClientRect(m_hWnd, &m_rcWindowClient);

    if (FAILED(SetGraphicsQuality())) {
        SafeRelease(m_pD3D);
        CallProcessErrorCallback(__FILE__, __LINE__);
    }

    const HRESULT hr = Initialize3DEnvironment();
    if (FAILED(hr)) {
        // The device may still exist here, for instance when the wallpaper set-up failed after its
        // creation. A windowed reset takes it out of full screen before the message appears;
        // CloseWindow only minimizes the window. A lost device is reported neither way.
        m_d3dpp.Windowed = TRUE;
        if (m_pd3dDevice) m_pd3dDevice->Reset(&m_d3dpp);
        CloseWindow(m_hWnd);
        if (hr == D3DERR_OUTOFVIDEOMEMORY || hr == E_OUTOFMEMORY) {
            ReportFatalError(hr);
        } else if (hr != D3DERR_DEVICELOST) {
            CallProcessErrorCallback(__FILE__, __LINE__);
        }
        EndProcessAfterFatalError();
        return hr;
    }

    StartStatistics();
    SetupPowerManagement();

    DXUtil::Timer(DXUtil::TIMER_START);
    m_bReady = true;
    return S_OK;
}

// Finds the first monitor that belongs to m_dwAdapter, makes the one main window there and takes
// the frame limit, refresh rate and video memory from the same adapter. E_FAIL means that no
// desktop host was found.
HRESULT CD3DApplication::CreateMainWindow(HINSTANCE hInstance)
{
    HICON hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(kAppIconResource));
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = StaticMsgProc;
    windowClass.hInstance = hInstance;
    windowClass.hIcon = hIcon;
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kD3DWindowClass;
    RegisterClassA(&windowClass); // a second application object in the process finds it registered

    DWORD style = WS_POPUP | WS_VISIBLE;
    // A wallpaper that is not a composition child starts with its window hidden.
    if (m_bWallpaperMode && !m_bCompositionChild) style = WS_POPUP;
    m_dwWindowStyle = style;
    RECT rcWindowed = {0, 0, static_cast<LONG>(m_dwCreationWidth), static_cast<LONG>(m_dwCreationHeight)};
    AdjustWindowRect(&rcWindowed, style, FALSE);

    // The virtual screen's origin, which a child of the desktop layer is placed against.
    LONG originX = 0;
    LONG originY = 0;
    if (m_bCompositionChild) {
        // Starting from zero keeps the origin at or below zero: monitors with left edges at 0 and
        // -1920 give -1920.
        for (DWORD m = 0; m < m_dwNumMonitors; ++m) {
            if (!m_Monitors[m].hMonitor) continue;
            originX = std::min(originX, m_Monitors[m].rcMonitor.left);
            originY = std::min(originY, m_Monitors[m].rcMonitor.top);
        }
    }

    for (DWORD m = 0; m < m_dwNumMonitors; ++m) {
        D3DMonitorInfo& monitor = m_Monitors[m];
        if (!monitor.hMonitor || monitor.nAdapter != static_cast<int>(m_dwAdapter)) continue;

        RECT rc = monitor.rcMonitor;
        // Only a plain window on the first adapter gets the creation size; otherwise the window
        // covers the monitor.
        if (m_dwAdapter == 0 && m_bWindowed && !m_bWallpaperMode) {
            rc.left = monitor.rcMonitor.left;
            rc.top = monitor.rcMonitor.top;
            rc.right = rc.left + (rcWindowed.right - rcWindowed.left);
            rc.bottom = rc.top + (rcWindowed.bottom - rcWindowed.top);
        }

        // Rates that 25 divides, such as 50, 75 or 100 Hz, get 25 frames per second; 60 or 144 Hz
        // get 30.
        m_fFpsLimit = (monitor.dwRefreshRate % 25 == 0) ? 25.0f : 30.0f;
        m_fRefreshRate = static_cast<float>(monitor.dwRefreshRate);

        const DWORD exStyle = m_bWindowed ? 0 : WS_EX_TOPMOST;
        HWND hParent = nullptr;
        if (m_bCompositionChild) {
            if (!m_hWndParent) FindDesktopHost();
            if (!m_hWndParent) {
                ReportFatalError(D3DAPPERR_NOWALLPAPERHOST);
                EndProcessAfterFatalError();
                return E_FAIL;
            }
            hParent = m_hWndParent;
            // Child coordinates count from the parent's corner: with an origin of -1920, a monitor
            // at 0 is placed at 1920.
            OffsetRect(&rc, -originX, -originY);
            style = WS_CHILD | WS_VISIBLE;
        }

        HWND hWnd = CreateWindowExA(exStyle, kD3DWindowClass, m_strWindowTitle.c_str(), style, rc.left, rc.top,
                rc.right - rc.left, rc.bottom - rc.top, hParent, nullptr, hInstance, nullptr);
        // Also kept in the monitor table, where MonitorWindowOfAdapter looks it up and
        // CreateOtherMonitorWindows sees that this monitor is served.
        monitor.hWnd = hWnd;
        m_hWnd = hWnd;
        m_rcMonitorWindow = rc;
        if (hWnd) SendMessageA(hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon));
        // Direct3D's table names the adapter's display, which DirectDraw would be enumerated for. The probes' answer
        // changes only with the adapter or its driver: an earlier start's for the same is taken as it noted it.
        const D3DADAPTER_IDENTIFIER9& adapter = m_Adapters[monitor.nAdapter].d3dAdapterIdentifier;
        m_dwVideoMemory = ReadNotedVideoMemory(adapter);
        // Zero means that nothing was noted, so the adapter is probed and the result noted for
        // later starts.
        if (m_dwVideoMemory != 0) {
            LogPrintf(&MainLog, "Video memory as an earlier start's probes found it for this adapter and driver\n");
        } else {
            GetAdapterRamWmi(adapter.DeviceName, &m_dwVideoMemory);
            NoteVideoMemory(adapter, GetTotalVideoMemory());
        }
        break;
    }
    return S_OK;
}
