// CD3DApplication: the Direct3D 9 application framework of the player. It owns
// the main window (one per monitor in use), Direct3D and the device, the
// adapter, mode and monitor tables, the frame clock and limiter, power
// management and the testing mode, and drives the application through its
// virtual operations.
#pragma once

#include "D3DApplication/d3dapp/D3DAppTables.h"
#include "D3DApplication/d3dapp/FrameRateLimiter.h"
#include "D3DApplication/d3dapp/RepeatLineBudget.h"
#include "D3DApplication/d3dapp/RunEndGuard.h"
#include "D3DApplication/d3dapp/SleepWindow.h"
#include "D3DApplication/d3dapp/WallpaperOutput.h"

#include <windows.h>
#include <d3d9.h>

#include <memory>
#include <string>
#include <vector>

class CTimer;
class CMultimediaTimer;
class CRenderToTexture;
class IFrameworkPlatform;
class IPowerPlatform;
class IDisplayDeviceSource;
class GoogleAnalytics;
class IDesktopPlatform;

// Failure codes of the framework.
constexpr HRESULT D3DAPPERR_NODIRECT3D = static_cast<HRESULT>(0x82000001);
constexpr HRESULT D3DAPPERR_NOCOMPATIBLEDEVICES = static_cast<HRESULT>(0x82000003);
constexpr HRESULT D3DAPPERR_NOHARDWAREDEVICE = static_cast<HRESULT>(0x82000005);
constexpr HRESULT D3DAPPERR_NOWALLPAPERHOST = static_cast<HRESULT>(0x8200000D);

// Exit code of the process when start-up fails for good. Non-zero: the
// screensaver module waits on the player and must see that it failed.
constexpr UINT kFatalStartupExitCode = 1;
// Exit code of a run whose end was asked (WM_CLOSE): the quit message carries it, and the end's guard ends the process
// with it should the clean-up outlast its bound. A testing run ended that way before its last shot exits with
// kTestingRunCutShortExitCode.
constexpr UINT kRunEndExitCode = 0;
constexpr UINT kTestingRunCutShortExitCode = 1;

// The window class of every player window.
constexpr const char kD3DWindowClass[] = "Direct3D Window";
// The program's icon (Resources/Icon.rc): the windows' class and the notification-area icon show it.
constexpr int kAppIconResource = 100;

class CD3DApplication {
public:
    explicit CD3DApplication(const std::string& commandLine);
    CD3DApplication(const CD3DApplication&) = delete;
    CD3DApplication& operator=(const CD3DApplication&) = delete;

    // The one application object of the process (null before construction and after destruction).
    static CD3DApplication* Instance();
    virtual ~CD3DApplication();

    // The program's run: create the windows and the device, run the main loop, then release what is left.
    virtual HRESULT Create(HINSTANCE hInstance);
    virtual int Run();
    // The program's last step after Run: resets the device when the driver needs it, hides the window, asks the
    // desktop for its layers again when the wallpaper was a composition child, and releases what the run's own
    // shut-down left (device, Direct3D, window).
    void ReleaseAtExit();
    // The whole program behind one frame: Create, Run and ReleaseAtExit. An exception that leaves them is logged
    // ("FAILED: ..."), the desktop is given back, and the crash path takes over (dump, display mode and windows,
    // report); no exception leaves the program to the C run-time's abort(). Work of ours still running after the
    // clean-up (a song's opening in a read, a driver's release: WorkLeftRunning.h) is named in the log, and the
    // process ends at once with the run's exit code instead of waiting for it.
    int RunProgram(HINSTANCE hInstance);

protected:
    // Tests reach the operations and the state below through their accessor (tests/Support).
    friend struct CD3DApplicationTestAccess;

    // Called first by every device creation, before the device is made; its result is not used.
    virtual HRESULT Hook1();
    // The application's word on a vertex-processing behaviour for a back-buffer format: a negative result rejects it.
    virtual HRESULT Hook2(D3DCAPS9* pCaps, DWORD dwBehavior, D3DFORMAT format);
    virtual HRESULT SetGraphicsQuality();
    virtual HRESULT InitDeviceObjects();
    virtual HRESULT RestoreDeviceObjects();
    virtual HRESULT FrameMove();
    virtual HRESULT Render();
    virtual HRESULT InvalidateDeviceObjects();
    virtual HRESULT DeleteDeviceObjects();
    virtual HRESULT FinalCleanup();
    virtual bool IsFrameDue();
    virtual bool CanRender();
    virtual void UpdateMonitorPowerState();
    // A slot the framework never calls; kept so that the operations' order stays the framework's.
    virtual void Hook14();
    virtual void CheckExitEvent();
    virtual void SelectVideoMode(DWORD monitor);
    virtual int RunTestingMode();
    virtual LRESULT MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // A slot the framework never calls; kept so that the operations' order stays the framework's.
    virtual void Hook21(DWORD value);
    virtual std::string Translate(const std::string& text);
    virtual void Pause(bool monitorOn);
    virtual void OnResumeFromSuspend();
    virtual std::string GetProductName();
    virtual std::string GetProductKey();
    virtual std::string GetVersionString();
    virtual std::string GetLanguage();
    virtual std::string GetBuildHash();
    // True while the application holds its frames back without being inactive (the wallpaper's pause):
    // the main loop then draws nothing and idles as it does while inactive.
    virtual bool IsDrawingPaused() const { return false; }
    // Handles that wake the paused loop as a message does (at most kMaxPausedWakeHandles), and what is done when one
    // of them woke it: the wait takes an auto-reset event's signal, so OnPausedWake is the only one to see it.
    static constexpr DWORD kMaxPausedWakeHandles = 4;
    virtual DWORD GetPausedWakeHandles(HANDLE* /*handles*/) { return 0; }
    virtual void OnPausedWake(HANDLE /*handle*/) { }

    // Shows the error box for a framework code and starts the orderly end; returns the code.
    HRESULT ReportFatalError(HRESULT hr);
    // Total video memory in bytes (0 when it cannot be learned).
    UINT64 GetTotalVideoMemory();
    // Sleep with the timer resolution raised for its duration only.
    void SleepPrecise(DWORD milliseconds);

    // Device list, monitors and device.
    void EnumerateMonitors();
    HRESULT BuildDeviceList();
    bool FindDepthStencilFormat(
            UINT ordinal, D3DDEVTYPE deviceType, D3DFORMAT targetFormat, D3DFORMAT* pDepthStencilFormat);
    DWORD FindModeIndex(DWORD adapter, DWORD width, DWORD height, D3DFORMAT format);
    DWORD FindLargestModeIndex(DWORD adapter);
    HRESULT Initialize3DEnvironment();
    void Cleanup3DEnvironment();
    bool CanUseDepthFormat(D3DFORMAT adapterFormat, D3DFORMAT format);
    bool CanUseTextureFormat(D3DFORMAT adapterFormat, DWORD usage, D3DFORMAT format);
    int FindAdapterByDeviceName(const char* deviceName);
    int FindMonitorByAdapter(DWORD adapter);
    bool HasDisplayModeChanged(DWORD adapter);
    // The Direct3D ordinal of an adapter-table entry.
    UINT AdapterOrdinal(DWORD adapter) const;

    // Frames.
    HRESULT Render3DEnvironment();
    HRESULT Present();
    HRESULT PresentToMonitors();
    void DrawFadeQuad(IDirect3DDevice9* pDevice, const float colour[4], DWORD width, DWORD height);
    // The splash image (or the fade colour without one) over the frame at the
    // fade's alpha; the splash is deleted once the fade has ended.
    void DrawSplashFade();
    // True until a frame was drawn with the loading screen faded out (or while a fade runs without it).
    bool IsSplashFading() const;
    // Deletes the splash target; needed before the device goes.
    void DeleteSplash();

    // Power management: set-up at the end of the create step and the two countdowns of the main loop.
    void SetupPowerManagement();
    void UpdateMonitorPowerCountdown(double now);
    void UpdateSuspendCountdown(DWORD nowMs);

    // System information log; the first form measures the processor's clock itself.
    void LogSystemInfo();
    void LogSystemInfo(int cpuMHz);
    void LogAdapterInfo(const D3DADAPTER_IDENTIFIER9& identifier);
    void LogDeviceCaps();
    DWORD LogTextureFormats(D3DFORMAT adapterFormat, DWORD usage);
    DWORD LogDepthFormats(D3DFORMAT adapterFormat);

    // Wallpaper output and usage statistics; they live in files of their own.
    // The shell's desktop layers (DesktopHost.h): the host of the composition child into m_hWndParent, null when
    // there is none, and the message that asks the shell for its layers again, within a bound.
    void FindDesktopHost();
    static bool SendDesktopLayerMessage(DWORD timeoutMs = kDesktopLayerMessageMs);
    static constexpr DWORD kDesktopLayerMessageMs = 3000;
    HRESULT SetupRenderToDesktop();
    bool IsRenderingToDesktop();     // frames go to the desktop renderer rather than the device
    void RedirectToDesktopTexture(); // makes the desktop texture the render target of the frame
    HRESULT PresentToDesktop();
    // Gives the desktop back its picture, style, colour and composition and releases the renderers.
    void RestoreDesktopOutput();
    // The same, only when this run changed the desktop and has not put it back yet.
    void RestoreChangedDesktop();
    // The crash cleanup: the application object's desktop goes back (best effort, the process is failing).
    static void RestoreDesktopAfterCrash();
    // Releases the desktop path's device objects (before the device goes).
    void ReleaseDesktopDeviceObjects();
    void ReleaseDesktopOutput();
    // Switches composition when its state differs from the request; true when it changed something.
    bool SetComposition(bool enable);
    bool IsCompositionEnabled();
    static bool IsWindows8OrLater();
    void StartStatistics(); // unless the statistics are switched off
    void SendStatisticsHit(bool newScreenView);
    // The main loop's keep-alive: a hit when more than 300 s of the application timer passed since the last.
    void KeepStatisticsAlive();

    // Seams: tests replace the system's calls with effects beyond the process, its power calls, the display-device
    // list and the desktop settings (null: the system's own).
    void SetPlatform(IFrameworkPlatform* pPlatform);
    void SetPowerPlatform(IPowerPlatform* pPower);
    void SetDesktopPlatform(IDesktopPlatform* pDesktop);
    void SetDisplayDeviceSource(const IDisplayDeviceSource* pSource);

protected:
    // Step 10 of the create step: the window class and the window of the monitor in use.
    HRESULT CreateMainWindow(HINSTANCE hInstance);
    // The rest of device creation after CreateDevice succeeded.
    HRESULT FinishDeviceCreation(const D3DModeInfo& mode, D3DDEVTYPE deviceType);
    HRESULT CreateDeviceWithFallbacks(const D3DModeInfo& mode, D3DDEVTYPE deviceType);
    HWND MonitorWindowOfAdapter(DWORD adapter);
    void CreateOtherMonitorWindows();
    void ReleaseAdditionalSwapChains();
    // The run's windows out of sight at once, when its end is asked: the screen is the user's before any call of the
    // clean-up can wait.
    void HideRunWindows();
    // The run's end, once asked (WM_CLOSE): the guard started with the run's exit code, the windows hidden, the
    // clean-up, the screensaver flag cleared, the window destroyed and the loop told to quit.
    void EndRunNow(HWND hWnd);
    // What the run will exit with once its end was asked: what Run returns then.
    UINT EndedRunExitCode() const;
    // The session ends (WM_ENDSESSION, a log-off, a shut-down): Windows ends the process once the message is
    // answered, so the run's end happens before the answer, whole: the clean-up (with the remembered toggles), the
    // wallpaper's desktop back, the log's last lines in its file; the end's guard bounds it as it bounds any end.
    void OnSessionEnds(LPARAM how);
    void EndProcessAfterFatalError();
    void CallProcessErrorCallback(const char* file, unsigned line);
    void PowerMonitorOff();
    void OnUserActivity();
    void OnMonitorPowerReport(bool on, const char* logLine, bool notifyPause);
    // The system's sleep: nothing is drawn from its suspend notification to its wake's, and the scene's clock goes on
    // from where it stood, not by the time asleep. A wake nobody told of is taken once the loop has run a while.
    void OnSystemSleeps();
    void OnSystemWakes(const char* how);
    // The wakes told since the last one logged, once a second has passed since it (or at the end, all): said in one
    // line.
    void LogUnloggedWakes(bool atTheEnd);
    // Before a frame's step: a gap since the last frame drawn while drawing went on far longer than any frame (the
    // machine stood still, a sleep whose word came late or never) goes on from the last frame, as a heard sleep does.
    void LeaveStopOutOfTheScene();
    // After a frame: when it ended on the real clock. A pass that draws nothing for a reason of its own (inactive,
    // asleep, paused) forgets it: the time until the next frame is no stop.
    void NoteFrameEnd();
    void ForgetLastFrame() { m_bLastFrameKnown = false; }
    // A WM_POWERBROADCAST's sleep and wake events, from the main window or the sleep window; true where the message
    // answers TRUE (a suspend allowed, a resume taken).
    bool OnSleepBroadcast(WPARAM event);
    void UpdateAsleep(DWORD nowMs);
    void StopStopwatch();
    void StartStopwatch();
    static LRESULT CALLBACK StaticMsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // Run mode and state
    bool m_bWallpaperMode = false;
    bool m_bWallpaperActive = false;
    bool m_bCompositionChild = false;
    bool m_bVSync = true;
    DWORD m_dwMinPixelShaderVersion = 0;
    bool m_bMultiSample = false;
    DWORD m_dwMaxMultiSampleQuality = 1;
    bool m_bActive = false;
    bool m_bReady = false;
    bool m_bWindowed = false;
    bool m_bFrameMoving = true;
    bool m_bSingleStep = false;
    bool m_bResetBeforeRelease = false;
    bool m_bTestingMode = false;
    DWORD m_dwTestShots = 0;
    DWORD m_dwTestStartSeconds = 0;
    DWORD m_dwTestIntervalSeconds = 0;

    // Windows and Direct3D objects
    HWND m_hWnd = nullptr;
    HWND m_hWndFocus = nullptr;
    HWND m_hWndParent = nullptr;
    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pd3dDevice = nullptr;
    D3DPRESENT_PARAMETERS m_d3dpp = {};
    D3DPRESENT_PARAMETERS* m_pPresentParams = nullptr;
    std::unique_ptr<D3DPRESENT_PARAMETERS[]> m_pHeadPresentParams; // one block per head of an adapter group
    UINT m_nHeadPresentParams = 0;
    D3DCAPS9 m_d3dCaps = {};
    D3DSURFACE_DESC m_d3dsdBackBuffer = {};
    DWORD m_dwCreateFlags = 0;
    DWORD m_dwWindowStyle = 0;
    RECT m_rcWindowBounds = {};
    RECT m_rcWindowClient = {};
    RECT m_rcMonitorWindow = {};
    WORD m_wAdditionalSwapChains = 0;
    IDirect3DSwapChain9* m_pAdditionalSwapChains[kMaxAdditionalSwapChains] = {};
    char m_strDeviceStats[90] = {};
    std::string m_strFrameStats;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;

    D3DAdapterInfo m_Adapters[kMaxAdapters];
    D3DMonitorInfo m_Monitors[kMaxMonitors];
    DWORD m_dwNumAdapters = 0;
    DWORD m_dwNumMonitors = 0;
    DWORD m_dwAdapter = 0; // adapter-table index of the adapter in use
    bool m_bMultiMonitor = false;
    bool m_bCoverOtherMonitors = true;

    // Window creation defaults
    std::string m_strWindowTitle = "D3D9 Application";
    DWORD m_dwCreationWidth = 400;
    DWORD m_dwCreationHeight = 300;
    bool m_bUseDepthBuffer = true;
    DWORD m_dwMinDepthBits = 16;
    DWORD m_dwMinStencilBits = 0;
    bool m_bShowCursorWhenFullscreen = false;
    bool m_bHwVpNeedsVertexShaders = true;

    // Timing and frame rate
    CTimer* m_pGlobalTimer = nullptr;
    CTimer* m_pAppTimer = nullptr; // real time, from the first frame
    float m_fRefreshRate = 30.0f;
    float m_fFpsLimit = 100000.0f;
    DWORD m_dwTimerResolution = 0;
    DWORD m_dwFrameCount = 0;
    float m_fFPS = 0.0f;

    // Power management
    DWORD m_dwMonitorPowerOffTimeout = 0;
    float m_fMonitorPowerOffCountdown = 0.0f;
    bool m_bMonitorOff = false;
    DWORD m_dwSuspendTimeout = 0;
    float m_fSuspendCountdown = 0.0f;
    bool m_bMonitorOn = true;
    bool m_bDisableMonitorSleep = false;
    bool m_bAsleep = false;     // the system said it suspends, and has not said it woke
    DWORD m_dwAsleepRunMs = 0;  // how long the loop has run since, each pass counted up to a bound
    DWORD m_dwAsleepLastMs = 0; // the loop's last pass while asleep (timeGetTime)
    // The wakes' lines: a resume broadcast hundreds of times writes one a second, the others counted.
    CRepeatLineBudget m_WakeLines {1.0};
    // The real clock (m_pAppTimer) at the end of the last frame drawn while drawing went on.
    bool m_bLastFrameKnown = false;
    double m_dLastFrameEnd = 0.0;
    HANDLE m_hMonitorPowerTimerStopEvent = nullptr;
    HANDLE m_hMonitorPowerTimerStartEvent = nullptr;
    HANDLE m_hMonitorPowerTimerRestartEvent = nullptr;
    HANDLE m_hMonitorPowerOffEvent = nullptr;
    HPOWERNOTIFY m_hPowerNotify = nullptr;
    HANDLE m_hMonitorDevice = nullptr;
    // The wallpaper's child window never hears the system's sleep: this window of ours does (SleepWindow.h).
    CSleepWindow m_SleepWindow;
    // Started when the run's end is asked (WM_CLOSE), stood down when the program's frame is done (RunEndGuard.h).
    CRunEndGuard m_RunEndGuard;
    DWORD m_dwRunEndBoundMs = kRunEndBoundMs;
    float m_fIdleSeconds = 0.0f; // the user's idle time when the create step ran

    // Splash fade
    CRenderToTexture* m_pSplash = nullptr;
    float m_fSplashFade = 1.0f;
    float m_FadeColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    // Display facts and statistics
    UINT64 m_dwVideoMemory = ~UINT64(0);           // all ones until the display facts supply it
    UINT64 m_dwDirectDrawVideoMemory = ~UINT64(0); // DirectDraw's answer once asked, all ones before
    std::shared_ptr<GoogleAnalytics> m_pStatistics;
    float m_fLastStatisticsHit = 0.0f;
    std::string m_strStatisticsScreen;

    IFrameworkPlatform* m_pPlatform;
    IPowerPlatform* m_pPower;
    IDesktopPlatform* m_pDesktop;
    const IDisplayDeviceSource* m_pDisplayDevices;

    // The wallpaper's output without composition (its frames, the desktop it switches).
    CWallpaperOutput m_WallpaperOutput;

    // Main-loop state
    bool m_bRenderNext = true; // the previous idle pass presented a frame
    bool m_bResumeTimersOnFirstFrame = true;
    CFrameRateLimiter m_FrameLimiter;
    bool m_bFpsClockStarted = false;
    DWORD m_dwFpsFrames = 0;
    DWORD m_dwLastFpsMs = 0;

    // Power-countdown state
    bool m_bMousePositionKnown = false;
    int m_nMouseX = 0;
    int m_nMouseY = 0;
    bool m_bMonitorClockStarted = false;
    double m_fLastMonitorClock = 0.0;
    bool m_bSuspendClockStarted = false;
    DWORD m_dwLastSuspendClock = 0;
};
