// Device creation with its fallbacks, the other monitors' windows and swap
// chains, and the clean-up.
#include "D3DApplication/d3dapp/D3DApp.h"

#include "D3DApplication/BenchStats.h"
#include "D3DApplication/d3dapp/DirectInputKeyboard.h"
#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "Graphics/PassMarker.h"
#include "Graphics/ResourceManager.h"
#include "Utils/ComPtr.h"
#include "Utils/DXUtil.h"
#include "Utils/Log.h"
#include "Utils/SafeRelease.h"
#include "Utils/Timer.h"

#include "Utils/DXErrorName.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Creates the Direct3D device, retreating step by step to humbler settings when that fails, and
// later takes everything down again. Initialize3DEnvironment fills m_d3dpp from the chosen mode,
// CreateDeviceWithFallbacks tries it in several forms, and FinishDeviceCreation does the work that
// needs a live device. They share m_d3dpp, the monitor table's window handles and
// m_pPresentParams, which points either at m_d3dpp or at the array with one entry per head. Swap
// chains are released before the device they belong to, and the device before the Direct3D
// interface. This helper empties the thread's message queue between two creation attempts.
void PumpWaitingMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// One CreateDevice call as the fallbacks repeat it.
struct DeviceRequest {
    // Direct3D's own adapter ordinal, obtained from an index into m_Adapters through
    // AdapterOrdinal.
    UINT ordinal;
    D3DDEVTYPE deviceType;
    HWND hFocus;
    // The fallbacks edit these flags in place, so a flag added for one attempt stays for the next
    // unless it is cleared.
    DWORD behaviour;
};

} // namespace

// Gives null both when no monitor belongs to the adapter and when its monitor has no window yet,
// so callers must allow for null.
HWND CD3DApplication::MonitorWindowOfAdapter(DWORD adapter)
{
    const int monitor = FindMonitorByAdapter(adapter);
    return monitor >= 0 ? m_Monitors[monitor].hWnd : nullptr;
}

// Relies on the window class registered by CreateMainWindow and on the style that Create read back
// from the main window.
void CD3DApplication::CreateOtherMonitorWindows()
{
    const int mainMonitor = FindMonitorByAdapter(m_dwAdapter);
    HINSTANCE hInstance = GetModuleHandleA(nullptr);
    for (DWORD m = 0; m < m_dwNumMonitors; ++m) {
        D3DMonitorInfo& monitor = m_Monitors[m];
        // Monitors that already have a window are passed over, so a second call adds only what is
        // lacking.
        if (!monitor.hMonitor || static_cast<int>(m) == mainMonitor || monitor.hWnd) continue;
        const RECT& rc = monitor.rcMonitor;
        monitor.hWnd = CreateWindowExA(WS_EX_TOPMOST, kD3DWindowClass, m_strWindowTitle.c_str(), m_dwWindowStyle,
                rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr, hInstance, nullptr);
    }
}

// Walks the whole array rather than the count and clears each entry, so it can be called
// repeatedly or after only some chains were made. The zeroed count also tells FinishDeviceCreation
// that no extra chains exist.
void CD3DApplication::ReleaseAdditionalSwapChains()
{
    for (IDirect3DSwapChain9*& pChain : m_pAdditionalSwapChains) {
        if (pChain) {
            pChain->Release();
            pChain = nullptr;
        }
    }
    m_wAdditionalSwapChains = 0;
}

// Translates the settings and the adapter's current mode into presentation parameters. It needs
// the adapter tables, the main window and, for windowed mode, an up-to-date m_rcWindowClient.
HRESULT CD3DApplication::Initialize3DEnvironment()
{
    if (!m_pD3D) return D3DAPPERR_NODIRECT3D;

    D3DAdapterInfo& adapterInfo = m_Adapters[m_dwAdapter];
    D3DDeviceInfo& deviceInfo = adapterInfo.devices[adapterInfo.dwCurrentDevice];
    // A copy, because the fallbacks may change the current mode in the table while they still need
    // the one first chosen.
    const D3DModeInfo mode = deviceInfo.modes[deviceInfo.dwCurrentMode];

    Hook1();
    if (m_bMultiMonitor) m_bVSync = false;

    m_d3dpp = {};
    m_d3dpp.Windowed = m_bWindowed;
    m_d3dpp.BackBufferCount = 1;
    m_d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // With several monitors the depth surface is not left to Direct3D; FinishDeviceCreation
    // creates it.
    m_d3dpp.EnableAutoDepthStencil = m_bUseDepthBuffer && !m_bMultiMonitor;
    m_d3dpp.AutoDepthStencilFormat = mode.DepthStencilFormat;
    m_d3dpp.hDeviceWindow = m_hWnd;
    if (m_bMultiSample) {
        // Only ask for multisampling that the adapter reports; a request it cannot meet fails every device.
        DWORD qualityLevels = 0;
        if (SUCCEEDED(m_pD3D->CheckDeviceMultiSampleType(adapterInfo.nOrdinal, deviceInfo.DeviceType,
                    adapterInfo.d3ddmDesktop.Format, m_bWindowed, D3DMULTISAMPLE_NONMASKABLE, &qualityLevels))
                && qualityLevels > 0) {
            m_d3dpp.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
            // Direct3D reports a number of levels, and valid qualities run from 0 to one less.
            // With 4 levels, a setting of 8 becomes 3 and a setting of 2 stays 2.
            m_d3dpp.MultiSampleQuality = std::min(m_dwMaxMultiSampleQuality, qualityLevels - 1);
        }
    }
    m_d3dpp.PresentationInterval = m_bVSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;

    // An active wallpaper takes the size of the whole desktop, a window that of its client area,
    // both in the desktop's format because they share the screen with it. Only full screen uses
    // the size and format of the chosen mode.
    if (m_bWallpaperMode && m_bWallpaperActive) {
        m_d3dpp.BackBufferWidth = adapterInfo.d3ddmDesktop.Width;
        m_d3dpp.BackBufferHeight = adapterInfo.d3ddmDesktop.Height;
        m_d3dpp.BackBufferFormat = adapterInfo.d3ddmDesktop.Format;
    } else if (m_bWindowed) {
        m_d3dpp.BackBufferWidth = static_cast<UINT>(m_rcWindowClient.right - m_rcWindowClient.left);
        m_d3dpp.BackBufferHeight = static_cast<UINT>(m_rcWindowClient.bottom - m_rcWindowClient.top);
        m_d3dpp.BackBufferFormat = adapterInfo.d3ddmDesktop.Format;
    } else {
        m_d3dpp.BackBufferWidth = mode.Width;
        m_d3dpp.BackBufferHeight = mode.Height;
        m_d3dpp.BackBufferFormat = mode.Format;
    }

    return CreateDeviceWithFallbacks(mode, deviceInfo.DeviceType);
}

// Tries in turn the adapter-group device if several monitors are wanted, one windowed device with
// extra swap chains, the same without them, a windowed device, and finally a small 16-bit one. The
// first success ends the search. D3DERR_DEVICELOST ends it too, since other parameters would not
// cure a lost device.
HRESULT CD3DApplication::CreateDeviceWithFallbacks(const D3DModeInfo& mode, D3DDEVTYPE deviceType)
{
    DeviceRequest request = {AdapterOrdinal(m_dwAdapter), deviceType, m_hWndFocus, mode.dwBehavior};

    // A performance-analysis adapter takes over when present.
    const UINT adapterCount = m_pD3D->GetAdapterCount();
    for (UINT ordinal = 0; ordinal < adapterCount; ++ordinal) {
        D3DADAPTER_IDENTIFIER9 identifier = {};
        if (SUCCEEDED(m_pD3D->GetAdapterIdentifier(ordinal, 0, &identifier))
                && std::strstr(identifier.Description, "PerfHUD")) {
            // All three values change together, and the changed type is also what
            // FinishDeviceCreation later receives for the statistics text.
            request.ordinal = ordinal;
            request.deviceType = D3DDEVTYPE_REF;
            request.behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING;
            break;
        }
    }

    // Has to come before the per-head parameters, which look up these windows.
    if (m_bCoverOtherMonitors || m_bMultiMonitor) CreateOtherMonitorWindows();

    // ReleaseAtExit resets the device through this pointer, so it must not be left pointing into a
    // head array that has been freed.
    m_pPresentParams = &m_d3dpp;
    m_pHeadPresentParams.reset();
    m_nHeadPresentParams = 0;
    if (m_bMultiMonitor) {
        request.behaviour |= D3DCREATE_ADAPTERGROUP_DEVICE;
        // An adapter-group device reads one parameter set per head, so the array must match the
        // group's size. The floor of 1 covers adapters that report 0.
        const UINT heads = std::max<UINT>(1, m_Adapters[m_dwAdapter].devices[0].d3dCaps.NumberOfAdaptersInGroup);
        m_pHeadPresentParams.reset(new D3DPRESENT_PARAMETERS[heads]);
        m_nHeadPresentParams = heads;
        // Every head starts as a copy of the main settings; the main adapter's entry stays that
        // way.
        for (UINT head = 0; head < heads; ++head) m_pHeadPresentParams[head] = m_d3dpp;
        for (UINT head = 0; head < heads; ++head) {
            if (head == m_dwAdapter) continue;
            // Comes before the head's current mode is read below, so that the selection can take
            // effect.
            SelectVideoMode(head);
            D3DPRESENT_PARAMETERS& params = m_pHeadPresentParams[head];
            params.hDeviceWindow = MonitorWindowOfAdapter(head);
            // A head past the adapter table keeps the size and format copied from the main
            // settings.
            if (head < m_dwNumAdapters) {
                const D3DAdapterInfo& headAdapter = m_Adapters[head];
                const D3DDeviceInfo& headDevice = headAdapter.devices[headAdapter.dwCurrentDevice];
                const D3DModeInfo& headMode = headDevice.modes[headDevice.dwCurrentMode];
                params.BackBufferWidth = headMode.Width;
                params.BackBufferHeight = headMode.Height;
                params.BackBufferFormat = headMode.Format;
            }
        }
        request.hFocus = MonitorWindowOfAdapter(0);
        m_pPresentParams = m_pHeadPresentParams.get();
    }

    // Without this flag Direct3D 9 may lower the calling thread's floating-point precision, which
    // would affect double arithmetic elsewhere in the program.
    request.behaviour |= D3DCREATE_FPU_PRESERVE;
    HRESULT hr = m_pD3D->CreateDevice(
            request.ordinal, request.deviceType, request.hFocus, request.behaviour, m_pPresentParams, &m_pd3dDevice);

    if (FAILED(hr) && hr != D3DERR_DEVICELOST && m_bMultiMonitor) {
        // One windowed device on the adapter in use, with a swap chain for every other head.
        LogPrintf(&MainLog, "ERROR: Failed to create multihead device %s\n", GetDXErrorName(hr));
        // From here on the run counts as windowed, also for later code that reads the member.
        m_bWindowed = true;
        // Lets the windows handle what the failed attempt left in the queue before they are
        // resized.
        PumpWaitingMessages();
        for (UINT head = 0; head < m_nHeadPresentParams; ++head) {
            D3DDISPLAYMODE headMode = {};
            m_pD3D->GetAdapterDisplayMode(AdapterOrdinal(head), &headMode);
            HWND hHeadWindow = MonitorWindowOfAdapter(head);
            if (hHeadWindow) {
                // Only the size changes; the zero position is ignored because of SWP_NOMOVE.
                SetWindowPos(hHeadWindow, nullptr, 0, 0, static_cast<int>(headMode.Width),
                        static_cast<int>(headMode.Height), SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
            }
            D3DPRESENT_PARAMETERS& params = m_pHeadPresentParams[head];
            params.Windowed = TRUE;
            params.BackBufferWidth = headMode.Width;
            params.BackBufferHeight = headMode.Height;
            params.BackBufferFormat = headMode.Format;
            params.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
        }
        // Measured again because the resizing above may have changed the main window.
        RECT rcClient = {};
        GetClientRect(m_hWnd, &rcClient);
        m_rcWindowClient = rcClient;
        // An ordinary single device can have its depth buffer made automatically, which
        // Initialize3DEnvironment had turned off for several monitors.
        m_d3dpp.EnableAutoDepthStencil = m_bUseDepthBuffer;
        m_d3dpp.BackBufferWidth = static_cast<UINT>(rcClient.right - rcClient.left);
        m_d3dpp.BackBufferHeight = static_cast<UINT>(rcClient.bottom - rcClient.top);
        m_d3dpp.Windowed = TRUE;
        m_d3dpp.BackBufferFormat = m_Adapters[m_dwAdapter].d3ddmDesktop.Format;
        m_d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
        m_d3dpp.MultiSampleType = D3DMULTISAMPLE_NONE;
        m_d3dpp.MultiSampleQuality = 0;
        request.ordinal = AdapterOrdinal(m_dwAdapter);
        request.hFocus = MonitorWindowOfAdapter(m_dwAdapter);
        // The flag must go, since this attempt passes a single parameter set instead of one per
        // head.
        request.behaviour &= ~static_cast<DWORD>(D3DCREATE_ADAPTERGROUP_DEVICE);
        hr = m_pD3D->CreateDevice(
                request.ordinal, request.deviceType, request.hFocus, request.behaviour, &m_d3dpp, &m_pd3dDevice);
        if (SUCCEEDED(hr)) {
            for (UINT head = 0; head < m_nHeadPresentParams; ++head) {
                // The main adapter is served by the device's own swap chain. The array's size
                // limits how many others can follow.
                if (head == m_dwAdapter || m_wAdditionalSwapChains >= kMaxAdditionalSwapChains) continue;
                hr = m_pd3dDevice->CreateAdditionalSwapChain(
                        &m_pHeadPresentParams[head], &m_pAdditionalSwapChains[m_wAdditionalSwapChains]);
                if (FAILED(hr)) {
                    LogPrintf(&MainLog, "ERROR: Failed to create additional swap chain\n");
                    ReleaseAdditionalSwapChains();
                } else {
                    ++m_wAdditionalSwapChains;
                }
            }
        }

        if (FAILED(hr) && hr != D3DERR_DEVICELOST) {
            LogPrintf(&MainLog, "ERROR: Failed to create device in multi head mode: %s\n", GetDXErrorName(hr));
            LogPrintf(&MainLog, "       Trying to create device when multi head mode is disabled\n");
            m_bMultiMonitor = false;
            // The device may exist here, when it was a swap chain that failed. The chains go first
            // because they belong to it, and the device must be gone before another is created
            // into the same pointer.
            ReleaseAdditionalSwapChains();
            SafeRelease(m_pd3dDevice);
            m_pPresentParams = &m_d3dpp;
            m_d3dpp.EnableAutoDepthStencil = m_bUseDepthBuffer;
            hr = m_pD3D->CreateDevice(
                    request.ordinal, request.deviceType, request.hFocus, request.behaviour, &m_d3dpp, &m_pd3dDevice);
        }
    }

    // Skipped when the parameters are already windowed, as they are after the multi-head attempts,
    // because the same request would only be repeated.
    if (FAILED(hr) && hr != D3DERR_DEVICELOST && !m_d3dpp.Windowed) {
        LogPrintf(&MainLog, "ERROR: Failed to create device %s\n", GetDXErrorName(hr));
        LogPrintf(&MainLog, "       Trying to create device in windowed mode\n");
        m_d3dpp.Windowed = TRUE;
        m_pPresentParams = &m_d3dpp;
        hr = m_pD3D->CreateDevice(
                request.ordinal, request.deviceType, request.hFocus, request.behaviour, &m_d3dpp, &m_pd3dDevice);
    }

    if (FAILED(hr) && hr != D3DERR_DEVICELOST) {
        LogPrintf(&MainLog, "ERROR: Failed to create device %s\n", GetDXErrorName(hr));
        LogPrintf(&MainLog, "       Trying to create device in 640x480x16 mode\n");
        // By now the parameters are windowed on every path, so this sets the size of the back
        // buffer and not a display mode.
        m_d3dpp.BackBufferWidth = 640;
        m_d3dpp.BackBufferHeight = 480;
        m_d3dpp.BackBufferFormat = D3DFMT_R5G6B5;
        m_d3dpp.SwapEffect = D3DSWAPEFFECT_COPY;
        m_pPresentParams = &m_d3dpp;
        // The last try is the adapter's own device, whatever an analysis adapter asked for.
        request.ordinal = AdapterOrdinal(m_dwAdapter);
        request.deviceType = deviceType;
        request.behaviour = mode.dwBehavior;
        hr = m_pD3D->CreateDevice(
                request.ordinal, request.deviceType, request.hFocus, request.behaviour, &m_d3dpp, &m_pd3dDevice);
        if (SUCCEEDED(hr)) {
            // Keeps the table's current mode in step with the buffer that was really created.
            D3DAdapterInfo& adapterInfo = m_Adapters[m_dwAdapter];
            adapterInfo.devices[adapterInfo.dwCurrentDevice].dwCurrentMode
                    = FindModeIndex(m_dwAdapter, 640, 480, D3DFMT_R5G6B5);
        }
    }

    if (FAILED(hr)) {
        // Other methods take a non-null pointer as proof of a device.
        m_pd3dDevice = nullptr;
        LogPrintf(&MainLog, "Can't CreateDevice: %s!\n", GetDXErrorName(hr));
        return hr;
    }
    return FinishDeviceCreation(mode, request.deviceType);
}

// Runs once after whichever attempt succeeded; deviceType is the type of that attempt, which may
// differ from the table's. If InitDeviceObjects fails, everything is undone here and the device
// released.
HRESULT CD3DApplication::FinishDeviceCreation(const D3DModeInfo& mode, D3DDEVTYPE deviceType)
{
    const int mainMonitor = FindMonitorByAdapter(m_dwAdapter);
    for (DWORD m = 0; m < m_dwNumMonitors; ++m) {
        if (static_cast<int>(m) != mainMonitor && m_Monitors[m].hMonitor && m_Monitors[m].hWnd)
            ShowWindow(m_Monitors[m].hWnd, SW_SHOWMAXIMIZED);
    }

    // The resource manager must know the device before InitDeviceObjects runs, so that resources
    // can be created through it.
    CResourceManager::Instance()->SetDevice(m_pd3dDevice);
    CResourceManager::Instance()->SetDeviceOwned(true);
    CResourceManager::Instance()->SetRedundantStatesPassed(GetBenchSwitches().passRedundantStates);
    SetPassMarkersEnabled(GetBenchSwitches().markFrames);

    DirectInputKeyboard* pKeyboard = CreateDirectInput();
    if (pKeyboard->pDevice) {
        // DirectInput needs the data format before the keyboard can be acquired. Without a
        // keyboard device both steps are skipped.
        pKeyboard->pDevice->SetDataFormat(&c_dfDIKeyboard);
        pKeyboard->pDevice->Acquire();
    }

    m_pd3dDevice->GetDeviceCaps(&m_d3dCaps);
    m_dwCreateFlags = mode.dwBehavior;
    // Scale against a 1024 by 768 layout: a 1920 by 1080 back buffer gives 1.875 and 1.40625, so
    // the two factors can differ.
    m_fScaleX = static_cast<float>(m_d3dpp.BackBufferWidth) / 1024.0f;
    m_fScaleY = static_cast<float>(m_d3dpp.BackBufferHeight) / 768.0f;

    const bool simulated = deviceType != D3DDEVTYPE_HAL;
    std::string stats = deviceType == D3DDEVTYPE_REF ? "REF" : (deviceType == D3DDEVTYPE_HAL ? "HAL" : "SW");
    const DWORD behaviour = m_dwCreateFlags;
    // The pure case is tested first because such a device also has the hardware flag and would
    // otherwise be reported as plain hardware.
    if ((behaviour & D3DCREATE_HARDWARE_VERTEXPROCESSING) && (behaviour & D3DCREATE_PUREDEVICE))
        stats += simulated ? " (simulated pure hw vp)" : " (pure hw vp)";
    else if (behaviour & D3DCREATE_HARDWARE_VERTEXPROCESSING)
        stats += simulated ? " (simulated hw vp)" : " (hw vp)";
    else if (behaviour & D3DCREATE_MIXED_VERTEXPROCESSING)
        stats += simulated ? " (simulated mixed vp)" : " (mixed vp)";
    else if (behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING)
        stats += " (sw vp)";
    if (deviceType == D3DDEVTYPE_HAL) {
        stats += ": ";
        stats += m_Adapters[m_dwAdapter].d3dAdapterIdentifier.Description;
    }
    // A long adapter description is cut to the buffer and still ends with a terminator.
    std::snprintf(m_strDeviceStats, sizeof(m_strDeviceStats), "%s", stats.c_str());
    LogPrintf(&MainLog, "Using device: %s\n", m_strDeviceStats);
    LogPrintf(&MainLog, "Available texture memory: %.2f MB\n", m_pd3dDevice->GetAvailableTextureMem() / 1048576.0);
    LogPrintf(&MainLog, "\n");

    {
        // Let go of at once: a reference to the back buffer held on would make the device's reset fail.
        CComPtr<IDirect3DSurface9> pBackBuffer;
        if (SUCCEEDED(m_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer)))
            pBackBuffer->GetDesc(&m_d3dsdBackBuffer);
    }

    if (m_bMultiMonitor) {
        if (m_bUseDepthBuffer) {
            RECT rcMonitor = {};
            if (mainMonitor >= 0) rcMonitor = m_Monitors[mainMonitor].rcMonitor;
            CComPtr<IDirect3DSurface9> pDepth;
            // The multisample settings repeat those of the back buffer, because Direct3D requires
            // a depth surface to match its render target.
            const HRESULT hr
                    = m_pd3dDevice->CreateDepthStencilSurface(static_cast<UINT>(rcMonitor.right - rcMonitor.left),
                            static_cast<UINT>(rcMonitor.bottom - rcMonitor.top), mode.DepthStencilFormat,
                            m_d3dpp.MultiSampleType, m_d3dpp.MultiSampleQuality, TRUE, &pDepth, nullptr);
            if (FAILED(hr)) {
                LogPrintf(&MainLog, "ERROR: Failed to create depth stencil surface: %s\n", GetDXErrorName(hr));
                EndProcessAfterFatalError();
                return hr;
            }
            // The device takes its own reference, so the local one may end with this block.
            m_pd3dDevice->SetDepthStencilSurface(pDepth.Get());
        }
        const UINT mainOrdinal = AdapterOrdinal(m_dwAdapter);
        // Rendering goes to the first head by default, so the target is redirected only for
        // another ordinal.
        if (mainOrdinal != 0) {
            CComPtr<IDirect3DSwapChain9> pMainChain;
            CComPtr<IDirect3DSurface9> pMainBackBuffer;
            // An adapter-group device numbers its chains by head, so ordinal 1 means chain 1. A
            // device with additional chains keeps its own at 0, whatever the adapter. Failures in
            // this sequence are logged and the start goes on.
            HRESULT hr = m_pd3dDevice->GetSwapChain(m_wAdditionalSwapChains ? 0 : mainOrdinal, &pMainChain);
            if (FAILED(hr)) {
                LogPrintf(&MainLog, "ERROR: Failed to get main swap chain: %s\n", GetDXErrorName(hr));
            } else if (FAILED(hr = pMainChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pMainBackBuffer))) {
                LogPrintf(&MainLog, "ERROR: Failed to get main swap chain back buffer: %s\n", GetDXErrorName(hr));
            } else if (FAILED(hr = m_pd3dDevice->SetRenderTarget(0, pMainBackBuffer.Get()))) {
                LogPrintf(&MainLog, "ERROR: Failed to set render target for main chain: %s\n", GetDXErrorName(hr));
            }
        }
    }

    if (m_bWallpaperMode) {
        // The composition child already sits in the desktop's window and needs only the flag; the
        // other way has to set up drawing to the desktop first.
        if (m_bCompositionChild) {
            m_bWallpaperActive = true;
        } else if (FAILED(SetupRenderToDesktop())) {
            m_pPlatform->ShowMessageBox("Failed to setup wallpaper", "Error", MB_ICONERROR);
            EndProcessAfterFatalError();
            return E_FAIL;
        }
    }

    if (m_bShowCursorWhenFullscreen && !m_d3dpp.Windowed) {
        // The cursor comes from the window class, where CreateMainWindow put the arrow.
        HCURSOR hCursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(m_hWnd, GCLP_HCURSOR));
        DXUtil::SetDeviceCursor(m_pd3dDevice, hCursor);
        m_pd3dDevice->ShowCursor(TRUE);
    }

    const HRESULT hr = InitDeviceObjects();
    // Done after InitDeviceObjects, so that the time spent loading does not count; the timer stays
    // paused at zero.
    m_pGlobalTimer->SetTime(0.0f);
    m_pGlobalTimer->Pause();
    LogPrintf(&MainLog, "Available texture memory: %.2f MB\n", m_pd3dDevice->GetAvailableTextureMem() / 1048576.0);

    if (SUCCEEDED(hr)) {
        m_bActive = true;
        return S_OK;
    }
    LogPrintf(&MainLog, "Error: InitDeviceObjects FAILED!\n");
    // Undone in dependency order: the objects, the splash and the chains before the device. The
    // resource manager is then told, so that it does not keep a pointer to a released device.
    InvalidateDeviceObjects();
    DeleteDeviceObjects();
    DeleteSplash();
    ReleaseAdditionalSwapChains();
    SafeRelease(m_pd3dDevice);
    CResourceManager::Instance()->SetDevice(nullptr);
    return hr;
}

// Hides the windows without destroying them, so the handles stay valid. The main window is also in
// the monitor table and is left out of the loop.
void CD3DApplication::HideRunWindows()
{
    if (m_hWnd) ShowWindow(m_hWnd, SW_HIDE);
    for (DWORD m = 0; m < m_dwNumMonitors; ++m)
        if (m_Monitors[m].hWnd && m_Monitors[m].hWnd != m_hWnd) ShowWindow(m_Monitors[m].hWnd, SW_HIDE);
}

// The full shutdown, which deletes the device's objects first. Without a device only the flags are
// cleared and FinalCleanup runs.
void CD3DApplication::Cleanup3DEnvironment()
{
    MainLog.SetMaxLines(-1);
    m_bActive = false;
    m_bReady = false;
    if (m_pd3dDevice) {
        InvalidateDeviceObjects();
        DeleteDeviceObjects();
        DeleteSplash(); // it holds the device
        DXUtil::RestoreGammaRamp(m_pd3dDevice); // the run's gamma must not outlive it
        // Comes after the objects are deleted, because Direct3D 9 refuses a reset while resources
        // in the default pool are alive.
        if (m_bResetBeforeRelease) m_pd3dDevice->Reset(&m_d3dpp);
        ShowWindow(m_hWnd, SW_HIDE);
        UpdateWindow(m_hWnd);
        ReleaseAdditionalSwapChains();
        LogPrintf(&MainLog, "Release m_pd3dDevice\n");
        m_pd3dDevice->Release();
        m_pd3dDevice = nullptr;
        CResourceManager::Instance()->SetDevice(nullptr); // the cache must not keep the released device
        LogPrintf(&MainLog, "Release m_pD3D\n");
        if (m_pD3D) {
            m_pD3D->Release();
            m_pD3D = nullptr;
        }
    }
    LogPrintf(&MainLog, "FinalCleanup\n");
    FinalCleanup();
}

// A shorter way out than Cleanup3DEnvironment: it deletes no device objects and does not call
// FinalCleanup. Each step checks its own pointer or handle, so it also works after a start that
// got only part of the way.
void CD3DApplication::ReleaseAtExit()
{
    // Uses the pointer instead of m_d3dpp, because an adapter-group device needs the parameters of
    // all its heads for a reset.
    if (m_pd3dDevice && m_bResetBeforeRelease && m_pPresentParams) m_pd3dDevice->Reset(m_pPresentParams);
    if (m_hWnd) {
        ShowWindow(m_hWnd, SW_HIDE);
        UpdateWindow(m_hWnd);
    }
    if (m_bCompositionChild) SendDesktopLayerMessage();
    if (m_pd3dDevice) {
        LogPrintf(&MainLog, "Release m_pd3dDevice\n");
        m_pd3dDevice->Release();
        m_pd3dDevice = nullptr;
    }
    if (m_pD3D) {
        LogPrintf(&MainLog, "Release m_pD3D\n");
        m_pD3D->Release();
        m_pD3D = nullptr;
    }
    // The window goes last, after the device that presents to it. It may already be gone, since
    // Windows destroys child windows along with their parent, hence the IsWindow test.
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}
