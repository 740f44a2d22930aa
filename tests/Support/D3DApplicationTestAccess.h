// The Direct3D framework's state and operations as the tests read, set and drive them: one static accessor per field
// and per operation, so that the class keeps them to itself and its subclasses.
#pragma once

#include "D3DApplication/d3dapp/D3DApp.h"

#include <utility>

struct CD3DApplicationTestAccess {
    static auto& WallpaperMode(CD3DApplication& app) { return app.m_bWallpaperMode; }
    static auto& WallpaperActive(CD3DApplication& app) { return app.m_bWallpaperActive; }
    static auto& CompositionChild(CD3DApplication& app) { return app.m_bCompositionChild; }
    static auto& VSync(CD3DApplication& app) { return app.m_bVSync; }
    static auto& MinPixelShaderVersion(CD3DApplication& app) { return app.m_dwMinPixelShaderVersion; }
    static auto& MultiSample(CD3DApplication& app) { return app.m_bMultiSample; }
    static auto& MaxMultiSampleQuality(CD3DApplication& app) { return app.m_dwMaxMultiSampleQuality; }
    static auto& Active(CD3DApplication& app) { return app.m_bActive; }
    static auto& Ready(CD3DApplication& app) { return app.m_bReady; }
    static auto& Windowed(CD3DApplication& app) { return app.m_bWindowed; }
    static auto& FrameMoving(CD3DApplication& app) { return app.m_bFrameMoving; }
    static auto& SingleStep(CD3DApplication& app) { return app.m_bSingleStep; }
    static auto& ResetBeforeRelease(CD3DApplication& app) { return app.m_bResetBeforeRelease; }
    static auto& Window(CD3DApplication& app) { return app.m_hWnd; }
    static auto& FocusWindow(CD3DApplication& app) { return app.m_hWndFocus; }
    static auto& ParentWindow(CD3DApplication& app) { return app.m_hWndParent; }
    static auto& D3D(CD3DApplication& app) { return app.m_pD3D; }
    static auto& Device(CD3DApplication& app) { return app.m_pd3dDevice; }
    static auto& PresentParameters(CD3DApplication& app) { return app.m_d3dpp; }
    static auto& PresentParamsInUse(CD3DApplication& app) { return app.m_pPresentParams; }
    static auto& DeviceCaps(CD3DApplication& app) { return app.m_d3dCaps; }
    static auto& BackBufferDesc(CD3DApplication& app) { return app.m_d3dsdBackBuffer; }
    static auto& WindowStyle(CD3DApplication& app) { return app.m_dwWindowStyle; }
    static auto& WindowClient(CD3DApplication& app) { return app.m_rcWindowClient; }
    static auto& MonitorWindowRect(CD3DApplication& app) { return app.m_rcMonitorWindow; }
    static auto& AdditionalSwapChainCount(CD3DApplication& app) { return app.m_wAdditionalSwapChains; }
    static auto& AdditionalSwapChains(CD3DApplication& app) { return app.m_pAdditionalSwapChains; }
    static auto& DeviceStats(CD3DApplication& app) { return app.m_strDeviceStats; }
    static auto& ScaleX(CD3DApplication& app) { return app.m_fScaleX; }
    static auto& ScaleY(CD3DApplication& app) { return app.m_fScaleY; }
    static auto& Adapters(CD3DApplication& app) { return app.m_Adapters; }
    static auto& Monitors(CD3DApplication& app) { return app.m_Monitors; }
    static auto& NumAdapters(CD3DApplication& app) { return app.m_dwNumAdapters; }
    static auto& NumMonitors(CD3DApplication& app) { return app.m_dwNumMonitors; }
    static auto& Adapter(CD3DApplication& app) { return app.m_dwAdapter; }
    static auto& MultiMonitor(CD3DApplication& app) { return app.m_bMultiMonitor; }
    static auto& CoverOtherMonitors(CD3DApplication& app) { return app.m_bCoverOtherMonitors; }
    static auto& WindowTitle(CD3DApplication& app) { return app.m_strWindowTitle; }
    static auto& CreationWidth(CD3DApplication& app) { return app.m_dwCreationWidth; }
    static auto& CreationHeight(CD3DApplication& app) { return app.m_dwCreationHeight; }
    static auto& UseDepthBuffer(CD3DApplication& app) { return app.m_bUseDepthBuffer; }
    static auto& HwVpNeedsVertexShaders(CD3DApplication& app) { return app.m_bHwVpNeedsVertexShaders; }
    static auto& GlobalTimer(CD3DApplication& app) { return app.m_pGlobalTimer; }
    static auto& AppTimer(CD3DApplication& app) { return app.m_pAppTimer; }
    static auto& RefreshRate(CD3DApplication& app) { return app.m_fRefreshRate; }
    static auto& FpsLimit(CD3DApplication& app) { return app.m_fFpsLimit; }
    static auto& TimerResolution(CD3DApplication& app) { return app.m_dwTimerResolution; }
    static auto& FrameCount(CD3DApplication& app) { return app.m_dwFrameCount; }
    static auto& Fps(CD3DApplication& app) { return app.m_fFPS; }
    static auto& MonitorPowerOffTimeout(CD3DApplication& app) { return app.m_dwMonitorPowerOffTimeout; }
    static auto& MonitorPowerOffCountdown(CD3DApplication& app) { return app.m_fMonitorPowerOffCountdown; }
    static auto& MonitorOff(CD3DApplication& app) { return app.m_bMonitorOff; }
    static auto& SuspendTimeout(CD3DApplication& app) { return app.m_dwSuspendTimeout; }
    static auto& SuspendCountdown(CD3DApplication& app) { return app.m_fSuspendCountdown; }
    static auto& MonitorOn(CD3DApplication& app) { return app.m_bMonitorOn; }
    static auto& DisableMonitorSleep(CD3DApplication& app) { return app.m_bDisableMonitorSleep; }
    static auto& IdleSeconds(CD3DApplication& app) { return app.m_fIdleSeconds; }
    static auto& Splash(CD3DApplication& app) { return app.m_pSplash; }
    static auto& SplashFade(CD3DApplication& app) { return app.m_fSplashFade; }
    static auto& FadeColour(CD3DApplication& app) { return app.m_FadeColour; }
    static auto& VideoMemory(CD3DApplication& app) { return app.m_dwVideoMemory; }
    static auto& DirectDrawVideoMemory(CD3DApplication& app) { return app.m_dwDirectDrawVideoMemory; }
    static auto& Statistics(CD3DApplication& app) { return app.m_pStatistics; }
    static auto& LastStatisticsHit(CD3DApplication& app) { return app.m_fLastStatisticsHit; }
    static auto& OverlayShader(CD3DApplication& app) { return app.m_WallpaperOutput.m_pOverlayShader; }
    static auto& DesktopOutput(CD3DApplication& app) { return app.m_WallpaperOutput.m_pDesktopOutput; }
    static auto& CompositionSwitchedOff(CD3DApplication& app) { return app.m_WallpaperOutput.m_bCompositionSwitchedOff; }

    // The framework's operations, driven one by one.
    template <typename... Args> static decltype(auto) CanRender(CD3DApplication& app, Args&&... args)
    {
        return app.CanRender(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) UpdateMonitorPowerState(CD3DApplication& app, Args&&... args)
    {
        return app.UpdateMonitorPowerState(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) MsgProc(CD3DApplication& app, Args&&... args)
    {
        return app.MsgProc(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) ReportFatalError(CD3DApplication& app, Args&&... args)
    {
        return app.ReportFatalError(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) GetTotalVideoMemory(CD3DApplication& app, Args&&... args)
    {
        return app.GetTotalVideoMemory(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) EnumerateMonitors(CD3DApplication& app, Args&&... args)
    {
        return app.EnumerateMonitors(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) BuildDeviceList(CD3DApplication& app, Args&&... args)
    {
        return app.BuildDeviceList(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) Initialize3DEnvironment(CD3DApplication& app, Args&&... args)
    {
        return app.Initialize3DEnvironment(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) Cleanup3DEnvironment(CD3DApplication& app, Args&&... args)
    {
        return app.Cleanup3DEnvironment(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) FindAdapterByDeviceName(CD3DApplication& app, Args&&... args)
    {
        return app.FindAdapterByDeviceName(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) FindMonitorByAdapter(CD3DApplication& app, Args&&... args)
    {
        return app.FindMonitorByAdapter(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) AdapterOrdinal(CD3DApplication& app, Args&&... args)
    {
        return app.AdapterOrdinal(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) Render3DEnvironment(CD3DApplication& app, Args&&... args)
    {
        return app.Render3DEnvironment(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) PresentToMonitors(CD3DApplication& app, Args&&... args)
    {
        return app.PresentToMonitors(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) SetupPowerManagement(CD3DApplication& app, Args&&... args)
    {
        return app.SetupPowerManagement(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) UpdateMonitorPowerCountdown(CD3DApplication& app, Args&&... args)
    {
        return app.UpdateMonitorPowerCountdown(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) UpdateSuspendCountdown(CD3DApplication& app, Args&&... args)
    {
        return app.UpdateSuspendCountdown(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) LogSystemInfo(CD3DApplication& app, Args&&... args)
    {
        return app.LogSystemInfo(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) LogAdapterInfo(CD3DApplication& app, Args&&... args)
    {
        return app.LogAdapterInfo(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) LogTextureFormats(CD3DApplication& app, Args&&... args)
    {
        return app.LogTextureFormats(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) LogDepthFormats(CD3DApplication& app, Args&&... args)
    {
        return app.LogDepthFormats(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) FindDesktopHost(CD3DApplication& app, Args&&... args)
    {
        return app.FindDesktopHost(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) SetupRenderToDesktop(CD3DApplication& app, Args&&... args)
    {
        return app.SetupRenderToDesktop(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) RedirectToDesktopTexture(CD3DApplication& app, Args&&... args)
    {
        return app.RedirectToDesktopTexture(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) PresentToDesktop(CD3DApplication& app, Args&&... args)
    {
        return app.PresentToDesktop(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) RestoreDesktopOutput(CD3DApplication& app, Args&&... args)
    {
        return app.RestoreDesktopOutput(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) ReleaseDesktopOutput(CD3DApplication& app, Args&&... args)
    {
        return app.ReleaseDesktopOutput(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) StartStatistics(CD3DApplication& app, Args&&... args)
    {
        return app.StartStatistics(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) KeepStatisticsAlive(CD3DApplication& app, Args&&... args)
    {
        return app.KeepStatisticsAlive(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) SetPlatform(CD3DApplication& app, Args&&... args)
    {
        return app.SetPlatform(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) SetPowerPlatform(CD3DApplication& app, Args&&... args)
    {
        return app.SetPowerPlatform(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) SetDesktopPlatform(CD3DApplication& app, Args&&... args)
    {
        return app.SetDesktopPlatform(std::forward<Args>(args)...);
    }
    template <typename... Args> static decltype(auto) SetDisplayDeviceSource(CD3DApplication& app, Args&&... args)
    {
        return app.SetDisplayDeviceSource(std::forward<Args>(args)...);
    }
    static bool IsWindows8OrLater() { return CD3DApplication::IsWindows8OrLater(); }
    static bool SendDesktopLayerMessage(DWORD timeoutMs = CD3DApplication::kDesktopLayerMessageMs)
    {
        return CD3DApplication::SendDesktopLayerMessage(timeoutMs);
    }
};
