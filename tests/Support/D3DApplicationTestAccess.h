// The Direct3D framework's state and operations as the tests read, set and drive them: what only the class shows.
// The tables and the arithmetic behind it are functions tested on their own (DeviceList, MonitorTable, ModeChoice...),
// the wallpaper's output an object of its own (WallpaperOutputTestAccess.h).
#pragma once

#include "D3DApplication/d3dapp/D3DApp.h"

// Gives tests direct access to a framework object through stateless static functions that take the
// app as their first argument. The `auto&` accessors return the member itself, so a write changes
// the running object at once and passes through no setter. The other functions forward to the
// class's own methods and hand back their result unchanged. A test typically sets state by
// reference, calls one operation, then reads the state back. Members the class does not make
// public compile here only while it names this struct a friend.
struct CD3DApplicationTestAccess {
    using App = CD3DApplication;

    // The run's mode and state.
    static auto& WallpaperMode(App& app) { return app.m_bWallpaperMode; }
    // Callers must bind the result with `auto&` to change the member: `auto active =
    // WallpaperActive(app)` makes a copy, and setting that copy leaves the app as it was. The
    // reference is valid only while the app lives.
    static auto& WallpaperActive(App& app) { return app.m_bWallpaperActive; }
    static auto& CompositionChild(App& app) { return app.m_bCompositionChild; }
    static auto& Active(App& app) { return app.m_bActive; }
    static auto& Ready(App& app) { return app.m_bReady; }
    static auto& Windowed(App& app) { return app.m_bWindowed; }
    static auto& FrameMoving(App& app) { return app.m_bFrameMoving; }
    static auto& SingleStep(App& app) { return app.m_bSingleStep; }
    static auto& ResetBeforeRelease(App& app) { return app.m_bResetBeforeRelease; }
    static auto& RunEndBound(App& app) { return app.m_dwRunEndBoundMs; }
    static auto& TestingMode(App& app) { return app.m_bTestingMode; }
    static auto& TestShots(App& app) { return app.m_dwTestShots; }
    static auto& TestStartSeconds(App& app) { return app.m_dwTestStartSeconds; }
    static void SetPlatform(App& app, IFrameworkPlatform* pPlatform) { app.SetPlatform(pPlatform); }
    static void SetPowerPlatform(App& app, IPowerPlatform* pPower) { app.SetPowerPlatform(pPower); }
    static void SetDesktopPlatform(App& app, IDesktopPlatform* pDesktop) { app.SetDesktopPlatform(pDesktop); }
    static void SetDisplayDeviceSource(App& app, const IDisplayDeviceSource* p) { app.SetDisplayDeviceSource(p); }
    // Runs the handler synchronously on the calling thread, without the window's message queue, so
    // its effects can be checked as soon as the call returns. The result is the handler's own
    // answer to the message.
    static LRESULT MsgProc(App& app, HWND hWnd, UINT msg, WPARAM w, LPARAM l) { return app.MsgProc(hWnd, msg, w, l); }
    static HRESULT ReportFatalError(App& app, HRESULT hr) { return app.ReportFatalError(hr); }

    // Windows, Direct3D and the device.
    static auto& Window(App& app) { return app.m_hWnd; }
    static auto& FocusWindow(App& app) { return app.m_hWndFocus; }
    static auto& ParentWindow(App& app) { return app.m_hWndParent; }
    static auto& WindowStyle(App& app) { return app.m_dwWindowStyle; }
    static auto& WindowClient(App& app) { return app.m_rcWindowClient; }
    static auto& MonitorWindowRect(App& app) { return app.m_rcMonitorWindow; }
    static auto& WindowTitle(App& app) { return app.m_strWindowTitle; }
    static auto& D3D(App& app) { return app.m_pD3D; }
    // Returning the member by reference takes no COM reference of its own, so a test that keeps
    // the device beyond the app's use of it has to add one.
    static auto& Device(App& app) { return app.m_pd3dDevice; }
    // A separate member from PresentParamsInUse below: assigning one accessor's member does not
    // assign the other.
    static auto& PresentParameters(App& app) { return app.m_d3dpp; }
    static auto& PresentParamsInUse(App& app) { return app.m_pPresentParams; }
    static auto& DeviceCaps(App& app) { return app.m_d3dCaps; }
    static auto& BackBufferDesc(App& app) { return app.m_d3dsdBackBuffer; }
    static auto& VSync(App& app) { return app.m_bVSync; }
    static auto& MultiSample(App& app) { return app.m_bMultiSample; }
    static auto& MaxMultiSampleQuality(App& app) { return app.m_dwMaxMultiSampleQuality; }
    // Writing the count touches neither the swap chains nor their storage, so a test that sets it
    // has to keep it in step with AdditionalSwapChains itself.
    static auto& AdditionalSwapChainCount(App& app) { return app.m_wAdditionalSwapChains; }
    static auto& AdditionalSwapChains(App& app) { return app.m_pAdditionalSwapChains; }
    static auto& DeviceStats(App& app) { return app.m_strDeviceStats; }
    static auto& ScaleX(App& app) { return app.m_fScaleX; }
    static auto& ScaleY(App& app) { return app.m_fScaleY; }
    // The HRESULT is passed on unchecked: a test has to look at it before relying on what the
    // set-up makes. Cleanup3DEnvironment returns nothing, so its effect shows only in the state
    // read afterwards.
    static HRESULT Initialize3DEnvironment(App& app) { return app.Initialize3DEnvironment(); }
    static void Cleanup3DEnvironment(App& app) { app.Cleanup3DEnvironment(); }
    static HRESULT Render3DEnvironment(App& app) { return app.Render3DEnvironment(); }
    static HRESULT PresentToMonitors(App& app) { return app.PresentToMonitors(); }
    static bool CanRender(App& app) { return app.CanRender(); }

    // The adapter and monitor tables as the class holds and uses them.
    static auto& Adapters(App& app) { return app.m_Adapters; }
    static auto& Monitors(App& app) { return app.m_Monitors; }
    // Only the number changes on a write here; the entries in Adapters stay as they are. A test
    // that fills the table by hand sets both.
    static auto& NumAdapters(App& app) { return app.m_dwNumAdapters; }
    static auto& NumMonitors(App& app) { return app.m_dwNumMonitors; }
    static auto& Adapter(App& app) { return app.m_dwAdapter; }
    static auto& MultiMonitor(App& app) { return app.m_bMultiMonitor; }
    static auto& CoverOtherMonitors(App& app) { return app.m_bCoverOtherMonitors; }
    static auto& MinPixelShaderVersion(App& app) { return app.m_dwMinPixelShaderVersion; }
    static HRESULT BuildDeviceList(App& app) { return app.BuildDeviceList(); }
    // Gives no result code, unlike BuildDeviceList, so a test can judge it only by the state it
    // leaves.
    static void EnumerateMonitors(App& app) { app.EnumerateMonitors(); }

    // Timing and frame rate.
    static auto& GlobalTimer(App& app) { return app.m_pGlobalTimer; }
    static auto& AppTimer(App& app) { return app.m_pAppTimer; }
    static auto& RefreshRate(App& app) { return app.m_fRefreshRate; }
    static auto& FpsLimit(App& app) { return app.m_fFpsLimit; }
    static auto& TimerResolution(App& app) { return app.m_dwTimerResolution; }
    static auto& FrameCount(App& app) { return app.m_dwFrameCount; }
    static auto& Fps(App& app) { return app.m_fFPS; }

    // Power management.
    static auto& MonitorPowerOffTimeout(App& app) { return app.m_dwMonitorPowerOffTimeout; }
    static auto& MonitorPowerOffCountdown(App& app) { return app.m_fMonitorPowerOffCountdown; }
    static auto& MonitorOff(App& app) { return app.m_bMonitorOff; }
    static auto& SuspendTimeout(App& app) { return app.m_dwSuspendTimeout; }
    static auto& SuspendCountdown(App& app) { return app.m_fSuspendCountdown; }
    // Stored apart from MonitorOff, not derived from it: setting one leaves the other, so a test
    // that needs them consistent writes both.
    static auto& MonitorOn(App& app) { return app.m_bMonitorOn; }
    static auto& DisableMonitorSleep(App& app) { return app.m_bDisableMonitorSleep; }
    static auto& IdleSeconds(App& app) { return app.m_fIdleSeconds; }
    static void SetupPowerManagement(App& app) { app.SetupPowerManagement(); }
    static void UpdateMonitorPowerState(App& app) { app.UpdateMonitorPowerState(); }
    // The caller supplies the time, so a test can step it without waiting. This one takes a double
    // and UpdateSuspendCountdown takes DWORD milliseconds; the compiler converts between them
    // implicitly, so a value in the wrong unit still compiles.
    static void UpdateMonitorPowerCountdown(App& app, double now) { app.UpdateMonitorPowerCountdown(now); }
    // DWORD milliseconds wrap after about 49.7 days, and a test can pass values on either side of
    // that: from 0xFFFFFF00 to 0x00000100 is 512 ms in unsigned subtraction.
    static void UpdateSuspendCountdown(App& app, DWORD nowMs) { app.UpdateSuspendCountdown(nowMs); }
    static auto& Asleep(App& app) { return app.m_bAsleep; }
    static auto& AsleepLastMs(App& app) { return app.m_dwAsleepLastMs; }
    static void UpdateAsleep(App& app, DWORD nowMs) { app.UpdateAsleep(nowMs); }

    // The splash fade, the display facts and the usage statistics.
    static auto& Splash(App& app) { return app.m_pSplash; }
    static auto& SplashFade(App& app) { return app.m_fSplashFade; }
    static auto& FadeColour(App& app) { return app.m_FadeColour; }
    static auto& VideoMemory(App& app) { return app.m_dwVideoMemory; }
    static auto& DirectDrawVideoMemory(App& app) { return app.m_dwDirectDrawVideoMemory; }
    static auto& Statistics(App& app) { return app.m_pStatistics; }
    static auto& LastStatisticsHit(App& app) { return app.m_fLastStatisticsHit; }
    // Keep the result in 64 bits: 4,294,967,296 stored in a DWORD becomes 0.
    static UINT64 GetTotalVideoMemory(App& app) { return app.GetTotalVideoMemory(); }
    static void LogSystemInfo(App& app) { app.LogSystemInfo(); }
    static void StartStatistics(App& app) { app.StartStatistics(); }
    // One call runs the method once and nothing here repeats it, so a test makes each further call
    // itself.
    static void KeepStatisticsAlive(App& app) { app.KeepStatisticsAlive(); }

    // The wallpaper's output (the object the framework owns) set up with the framework's device, the desktop host.
    static auto& WallpaperOutput(App& app) { return app.m_WallpaperOutput; }
    static HRESULT SetupRenderToDesktop(App& app) { return app.SetupRenderToDesktop(); }
    static void FindDesktopHost(App& app) { app.FindDesktopHost(); }
};
