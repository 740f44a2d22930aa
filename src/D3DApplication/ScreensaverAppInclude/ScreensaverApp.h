// CScreensaverApp: the screensaver application on the Direct3D framework. It
// adds what makes the player a screensaver and an animated wallpaper: the run
// modes of the command line, the typed settings, the tuning tree, the loading
// screen, hotkeys, the frame overlay, widescreen emulation, the single-instance
// rules and the clean-up. The scene application derives from it and supplies
// the scene (loading, per-frame update, drawing, settings defaults).
#pragma once

#include "D3DApplication/d3dapp/D3DApp.h"
#include "D3DApplication/ScreensaverAppInclude/RunStartInput.h"
#include "D3DApplication/ScreensaverAppInclude/Hotkey.h"
#include "D3DApplication/ScreensaverAppInclude/ScreensaverAppValues.h"
#include "D3DApplication/ScreensaverAppInclude/SoundRestDelay.h"
#include "Graphics/TexMap/Map.h"
#include "Scene/SceneLoadingProgress.h"
#include "Sound/SoundObject.h"
#include "Utils/LiveSettingsWatch.h"
#include "Utils/SettingsContract.h"
#include "Utils/SettingsTree.h"
#include "Utils/Timer.h"
#include "Utils/TuningControl/TuningControl.h"

#include <windows.h>
#include <shellapi.h>
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <string>
#include <memory>
#include <vector>

class CachedText;
class CMusicPlayer;
class CResourceManager;
class CWallpaperPauseWatch;
class ISettingsModuleLauncher;
class PackedFont;
class Scene;

class CScreensaverApp : public CD3DApplication,
                        public TuningControl::CChangeHandler,
                        public CSceneLoadingProgressHandler,
                        public SoundObject::CLoadingProgressHandler,
                        public Map::CTextureSizeModifier {
public:
    // The process error callback: restarts the player with "/SHOWEXCEPTION"
    // and the minidump's name unless a report was sent today (a record per
    // user); ends the process with exit code 1.
    [[noreturn]] static void OnUnhandledException();
    // The report-sent callback: remembers today as the day of the last report.
    static void RecordErrorReportTime();
    // The crash cleanup: the desktop the wallpaper changed and the notification icon go back.
    static void CleanUpAfterCrash();
    // The process-wide DirectSound object; null before InitDirectSound succeeded.
    static IDirectSound8* GetDirectSoundObject();
    // A position multiplied, component by component, by the sound objects' position scale.
    static D3DXVECTOR3 ScaleSoundPosition(const D3DXVECTOR3& position);
    // The Run value's command for the player at that path; empty when the path is (a path the ANSI code page
    // can't name): a bare "/w" would start nothing.
    static std::string RunAtStartupCommandFor(const std::string& programPath);

    explicit CScreensaverApp(const std::string& commandLine);
    ~CScreensaverApp() override;

    // --- Framework slots ----------------------------------------------------------
    HRESULT SetGraphicsQuality() override;
    HRESULT InitDeviceObjects() override;
    HRESULT RestoreDeviceObjects() override;
    HRESULT FrameMove() override = 0;
    HRESULT Render() override;
    HRESULT DeleteDeviceObjects() override;
    void CheckExitEvent() override;
    void SelectVideoMode(DWORD adapter) override;
    HRESULT Create(HINSTANCE hInstance) override;
    int Run() override;
    LRESULT MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    std::string Translate(const std::string& text) override;
    std::string GetProductName() override { return m_strProductName; }
    std::string GetProductKey() override { return m_strProductKey; }
    std::string GetVersionString() override { return m_strVersion; }
    std::string GetLanguage() override;
    std::string GetBuildHash() override;
    bool IsDrawingPaused() const override;
    DWORD GetPausedWakeHandles(HANDLE* handles) override;
    void OnPausedWake(HANDLE handle) override;

    // --- The interfaces the scene, sound and texture loaders call ------------------------
    // TuningControl::CChangeHandler: a console edit; the scene application re-runs its set-up.
    void OnValueChanged(const std::string& name, float& value) override;
    // Scene and sound loading progress: advances and redraws the loading screen and
    // pumps window messages. Both values are ignored.
    void OnSceneLoadingProgress(int32_t a, int32_t b) override;
    // SoundObject::CLoadingProgressHandler: long sound decoding keeps the loading screen drawn.
    int OnLoadingProgress(int a, int b) override;
    // Called before a texture file becomes a texture: halves it unless full-size textures are on.
    void ModifyTextureSize(const char* name, unsigned& width, unsigned& height) override;

    // --- Wallpaper mode ----------------------------------------------------------------
    // Commands of the notification-area menu (WM_COMMAND identifiers).
    enum WallpaperCommand : WORD {
        kMenuExit = 1001,
        kMenuStart = 1002,
        kMenuStop = 1003,
        kMenuSettings = 1004,
        kMenuRunAtStartup = 1006,
        kMenuRestart = 1007,
        kMenuSounds = 1008,
        kMenuMusic = 1009,
    };
    bool IsWallpaperStopped() const;
    // The pause (ScreensaverAppPause.cpp, its watch in WallpaperPauseWatch.*): not the user's Stop; the menu and the
    // tip say why it holds.
    bool IsWallpaperPaused() const;
    // "Paused: ..." in the user's language; empty while not paused.
    std::string GetPauseLine();

    // Where the settings module is started from after a run, and how; tests replace it.
    void SetSettingsModuleLauncher(ISettingsModuleLauncher* pLauncher);

protected:
    // --- The scene application's operations, in slot order -------------------------------------
    virtual void UpdateSounds() { }
    virtual HRESULT LoadScene() = 0;
    virtual void InitSounds();
    virtual void SetDefaultSettings();
    virtual void ApplySoundsVolume(int percent, bool positionalOnly);
    virtual void ReleaseSceneExtras() = 0;
    virtual void RenderScene() = 0;
    // Loads a sound of the program's resources into a new sound kept in m_Sounds; never null.
    SoundObject* LoadSound(const char* name, bool positional, bool frequencyControl);
    SoundObject* LoadSound(const std::string& name, bool positional, bool frequencyControl);

    // --- Steps of the run that the test application drives one by one ---------------------------
    virtual void DrawLoadingScreen(unsigned steps);
    virtual void ShowHotkeyHelp();
    virtual std::string GetInstallPath(const std::string& name);
    virtual std::string FindExternalScenePack();
    virtual bool OnUserMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual bool HandleCameraKeys(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual bool OnTuningConsoleKey(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual int ReadSettings();
    virtual void DeleteSounds();
    virtual void UpdateSoundListener();
    virtual void SetTextureFiltering();
    virtual bool OnHotkey(void* param);
    bool IsSoundsInWallpaper();
    bool IsMusicInWallpaper();
    // Loads the shell font and sets the text scale.
    void SetupFont();
    // A windowed device follows its window's new client size (the window is never resized by the program itself).
    void OnWindowResized();
    // True when the desktop picture value changed since the last check.
    bool CheckWallpaperChanged();
    void ToggleSoundsInWallpaper();
    void ToggleMusicInWallpaper();
    // The notification-area icon.
    void AddTrayIcon();
    void RemoveTrayIcon();
    HWND GetTrayMenuOwner() const;
    // Run at start-up: the user's Run value.
    void ReadRunAtStartup();

    // --- What the scene application reads and sets ----------------------------------------
    std::string m_strProductName = "Simple";
    std::string m_strAppName;
    std::string m_strWallpaperAppName;
    std::string m_strProductKey = "simple";
    std::string m_strVersion;
    Scene* m_pMainScene = nullptr;
    CMusicPlayer* m_pMusicPlayer = nullptr;
    bool m_bMusicReady = false;
    bool m_bSoundsReady = false;
    CSettingsTree m_Settings;
    CLocalTimer m_LocalTimer;
    unsigned m_nLoadingSteps = 0;
    float m_fAspectRatio = 4.0f / 3.0f;
    D3DCOLOR m_dwClearColor = 0xFF000000;
    int m_bFullSizeTextures = 1;
    TuningControl m_TuningControl;
    // The shell's tuning values (ScreensaverAppValues.h), looked up in m_TuningControl when first asked for: at the
    // start, right after the values are loaded.
    const ScreensaverAppValues& TuningValues();

    // An int setting: 0 when missing or of another type. Creates nothing.
    int GetIntSetting(const IntSetting& setting);
    // A volume setting (Setting::SoundsVolumePercentage, Setting::MusicVolumePercentage) held to 0..100:
    // a stored 150 must not become a loudness DirectSound refuses on every frame.
    unsigned GetVolumeSetting(const IntSetting& setting);
    // The registry key of the typed settings: `Software\Quorlin\` + the application name.
    std::string GetSettingsKey() const;
    // Saves what the monitor shows into the user's pictures (the P hotkey); throws on failure.
    virtual void SaveScreenshot();
    // Starts the settings module after the run, or opens the product page when it can't.
    void OpenSettingsAfterRun();
    // Wallpaper mode: its output and its end.
    void EndWallpaperRun();
    void SetUpWallpaperOutput();
    // 0 when the message was handled here, -1 when the window procedure goes on with it.
    LRESULT TrayWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The pause's watch set up with what a pause does here, fed the window's messages, and ended.
    void SetUpWallpaperPause();
    void EndWallpaperPause();
    // Logs "Wallpaper resumed" once, with the first frame drawn after a pause.
    void LogPendingResume();
    // Crash handling and reports (ScreensaverAppCrash.cpp).
    void InstallCrashHandling();
    // The previous run's log (placed by the same rule as the main log) and the
    // minidump the command line names after "/SHOWEXCEPTION", when that is a
    // crash dump of ours and belongs to the crash.
    std::vector<std::string> PendingCrashReportFiles(const std::string& commandLine) const;

    // The process command line the service switches are searched in.
    std::string m_strServiceCommandLine;

private:
    // Tests reach the private state through their accessor (tests/Support).
    friend struct CScreensaverAppTestAccess;

    ScreensaverAppValues m_TuningValues;

    // --- Own operations no other class calls ----------------------------------------------------
    virtual int DrawHotkeyList(D3DCOLOR colour, int x, int y, int lineHeight);
    virtual void DrawLoadingExtras() { }
    virtual int GetMessageAlpha();
    virtual bool OnKeyDown(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual bool OnMouseMove(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void AddHotkey(int key, int reserved, int message, const std::string& keyName,
            const std::string& description, const CHotkey::HandlerFunction& handler, void* param);
    // One turn of the loading screen: a frame when one is due, the window's messages answered (a close is held).
    void KeepLoadingScreenAlive(unsigned steps);
    void OnSoundLoadingProgress(uint32_t a, uint32_t b) { OnSceneLoadingProgress(int32_t(a), int32_t(b)); }
    // Ends the run: the application goes inactive and the window is asked to close.
    void EndRun(HWND hWnd);
    // Input from the run's start until its window could hear it (ScreensaverAppEarlyInput.cpp): noted at the start,
    // looked at once when loading begins, where a key or a click ends a screensaver run as one while loading does.
    // What the start held down is watched from the first instant: its release is no input of the user's.
    void WatchHeldInput();
    void NoteRunStart();
    void EndRunOnEarlyInput();
    // The session ends while loading (the framework ends it whole otherwise, OnSessionEnds): the remembered toggles
    // written and the log's lines in its file before the answer, the run's end held until loading is over.
    void OnSessionEndsWhileLoading(HWND hWnd);
    // Writes back the toggles a run remembers ("ShowFPS", "WidescreenMode") when the user changed them.
    void WriteBackToggles();
    // Toggles widescreen emulation (the W hotkey); false when it may not.
    bool ToggleWidescreen();
    // Registers the shell's hotkeys (step 17 of the one-time initialisation).
    void RegisterHotkeys();
    // The aspect ratio of the "MonitorAspectRatio" setting (read each call).
    float GetMonitorAspectRatio();
    // Audio (ScreensaverAppSound.cpp).
    void PublishSoundLoadingHandler();
    void ReleaseDirectSound();
    void StopMusic();
    void SetMusicVolume(int percent);
    void ToggleMuteAll();
    void MuteWallpaperAudio();
    void ToggleSoundsMute(); // the sound effects only
    void ToggleMusicMute();  // the music player only
    // Stops every playing sound and the music where they are, or continues them: while the
    // monitor is off no audio stream stays open, so Windows may sleep.
    void PauseAudio(bool paused);
    // Stops them where they are, the device left open (PauseAudio(false) continues them).
    void StopAudioWhereItIs();
    // Scene model (ScreensaverAppScene.cpp), debug camera and vectors (ScreensaverAppDebugCamera.cpp,
    // ScreensaverAppDebugVectors.cpp), texture maps (ScreensaverAppTextures.cpp), effects
    // (ScreensaverAppEffects.cpp) and the splash target (ScreensaverAppSplash.cpp).
    // The world position of the main scene's object of that exact name; false when there is none.
    bool GetSceneObjectPosition(const char* name, D3DXVECTOR3* pPosition);
    // The active camera's position, front (view matrix third column) and up vectors; false without one.
    bool GetListenerFrame(D3DXVECTOR3* pPosition, D3DXVECTOR3* pFront, D3DXVECTOR3* pTop);
    void DeleteMainScene();
    void SetAllCameraAspects(float* pAspect);
    bool IsDebugCameraKey(WPARAM key);
    void SetDebugVectorsLength(float length);
    void PublishTextureSizeModifier();
    void SetMapMipLevels(unsigned levels);
    void SetMultipassDepthBias(float bias);
    void DeleteEffectManager();
    void CreateSplashTarget();
    // Redirects the loading frame into the splash target; false when there is none.
    bool BeginSplashFrame();
    void EndSplashFrame();
    // Tuning console (ScreensaverAppConsole.cpp).
    void DrawTuningConsole();
    void SaveTuningValues();
    void PassKeyToTuningConsole(unsigned key);
    // Wallpaper mode: Running <-> Stopped; the process, window, device and scene stay alive while stopped.
    void StartWallpaper();
    void StopWallpaper();
    // Starts a new wallpaper process and ends this one (this one keeps running when none starts).
    void RestartWallpaper();
    void ExitWallpaper();
    // The composition child and its device follow their monitor's size after a mode change (ScreensaverAppWallpaper
    // .cpp); looked at on WM_DISPLAYCHANGE and on the pause watch's tick, since the shell's child may get no message.
    void FollowMonitorSize();
    // The device's viewport, the widescreen one and the aspect, taken from the device and the monitor.
    void TakeViewport();
    void TakeAspect();
    void OnCompositionChanged();
    void OnWallpaperCommand(WORD command);
    // True when the message was one of the pause's (its timers, session and power notifications).
    bool OnWallpaperPauseMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // The run's seconds spent paused (up to now while paused), which drew no frame.
    double GetPausedSeconds();
    void ShowPauseInTip();
    // Stops a running wallpaper whose desktop picture changed and says so in a balloon.
    void StopOnWallpaperChange();
    // The notification-area icon's tip and balloon, and its menu.
    void RefreshTrayIcon();
    void ShowBalloon(const std::string& text, float seconds);
    void ShowTrayMenu();
    // The menu's thread: shows the menu from the state the main thread took
    // when the icon was clicked (its argument, which the thread frees) and
    // posts the chosen command to the window that was clicked.
    static DWORD WINAPI TrayMenuThread(LPVOID parameter);
    // Run at start-up (the user's Run value), and the settings dialog of the screensaver module.
    std::string GetRunAtStartupCommand();
    void SetRunAtStartup();
    bool IsRunAtStartup() const { return m_bRunAtStartup; }
    void SetRunAtStartupFlag(bool runAtStartup) { m_bRunAtStartup = runAtStartup; }
    // The value is written by the next SetRunAtStartup (the menu's command, the end of the run).
    void MarkRunAtStartupDirty() { m_bRunAtStartupDirty = true; }
    void LaunchSettings();
    // Crash reports (ScreensaverAppCrash.cpp).
    void InstallReportSentCallback();
    void SendPendingCrashReport(const std::vector<std::string>& files);
    bool IsStartedByExplorer();

    std::string m_strBuildHash;
    HANDLE m_hInstanceMutex = nullptr;
    HANDLE m_hInstanceEvent = nullptr;
    // Never null; a font file beside the program is shared with the overlays that draw with it.
    std::shared_ptr<PackedFont> m_Font;
    std::unique_ptr<CachedText> m_Text;
    float m_fTextScale = 1.0f;
    bool m_bSplashEnabled = true;
    std::vector<SoundObject*> m_Sounds;
    // What the last ApplySoundsVolume gave the sounds of m_Sounds (percent -1: nothing yet). Past the fade-in the
    // frame asks for the same volume every frame, and each sound's goes to DirectSound: the same again sets nothing.
    // A sound loaded or the sounds deleted start it over.
    struct SoundsVolume {
        int percent = -1;
        bool positionalOnly = false;
        int userVolume = 0;
    } m_AppliedSoundsVolume;
    bool m_bMusicWanted = true;
    bool m_bSoundsWanted = true;
    bool m_bSoundsMutedByStop = false;
    bool m_bMusicMutedByStop = false;
    bool m_bOfferSoundsItem = true;
    bool m_bOfferMusicItem = true;
    float m_fGamma = 1.0f;
    int m_nShowFps = 0;
    bool m_bShowFpsChanged = false;
    bool m_bWidescreenChanged = false;
    CResourceManager* m_pResourceManager = nullptr;
    bool m_bWideMonitor = false;
    bool m_bFpsKeyDisabled = true;
    unsigned m_nLoadingStep = 0;
    bool m_bWidescreenMode = false;
    float m_fWidescreenAspect = 1.6f;
    bool m_bUltraWide = false;
    D3DVIEWPORT9 m_FullViewport = {};
    D3DVIEWPORT9 m_WideViewport = {};
    int m_nHelpOffsetY = 0;
    float m_fTextScale640 = 1.5f;
    float m_fTextScale800 = 1.35f;
    float m_fTextScale1024 = 1.2f;
    float m_fTextScale1280 = 1.1f;
    bool m_bFrameRendered = false;
    bool m_bSettingsRequested = false;
    int m_nFirstMouseX = -1;
    int m_nFirstMouseY = -1;
    std::vector<CHotkey> m_Hotkeys;
    int m_nFpsFrames = 0;
    float m_fMinFps = 0.0f;
    float m_fMaxFps = 0.0f;
    float m_fFpsStatsStart = 0.0f;
    HWND m_hTrayMenuOwner = nullptr;
    NOTIFYICONDATAA m_NotifyIcon = {};
    UINT m_uTaskbarCreatedMsg = 0;
    bool m_bRunAtStartup = false;
    bool m_bRunAtStartupDirty = false;
    bool m_bRunAtStartupSwitch = false; // "/a" with "/w": the log-on start is written once the wallpaper runs
    std::string m_strDesktopWallpaper;
    HANDLE m_hWallpaperWatchEvent = nullptr;
    HKEY m_hWallpaperWatchKey = nullptr;
    // The wallpaper's live settings, taken at once while it runs; declared before the pause watch, which gives up its
    // rows there as it is destroyed.
    CLiveSettingsWatch m_LiveSettings;
    // Never null: the pause's reasons, notifications and checks.
    std::unique_ptr<CWallpaperPauseWatch> m_pPauseWatch;
    // The sound device rests only once a pause has lasted a few seconds.
    CSoundRestDelay m_SoundRest;

    void DrawLoadingFrame(BYTE percent);
    void LoadLoadingLogo(float sy);
    void ReleaseLoadingLogo();
    void DrawFrameRateText();
    void LogVideoMemoryOnce();

    // The loading screen's own state, fixed at its first use.
    struct LoadingScreenState {
        bool bColoursRead = false;
        float HelpColour[4], ProgressTextColour[4], BarBackground[4], BarForeground[4];
        BYTE nLastPercent = 255;
        double fLastFrameTime = -1.0; // seconds (timeGetTime); -1: no frame yet
        IDirect3DTexture9* pLogo = nullptr;
        bool bLogoAttempted = false;
        RECT rcLogo = {};
        bool bLowestBottomSet = false;
        int nLowestBottom = 0;
    } m_Loading;

    // The hotkey help's own state.
    struct HotkeyHelpState {
        CLocalTimer* pTimer = nullptr;
        bool bFirstHelp = true;
        float fDuration = 7.0f;
        float fLastDelay = 0.0f;
    } m_Help;

    // The overlay's values read once.
    struct OverlayState {
        bool bFirstFrame = true;
        bool bFirstStatistics = true;
        bool bConsoleSwitchesRead = false;
        bool bConsoleEnabled = false;
        bool bShadowRead = false;
        float fShadowX = 0.0f, fShadowY = 0.0f;
        bool bFpsColourRead = false;
        float FpsColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    } m_Overlay;

    // A WM_CLOSE taken from the queue while loading: delivered once loading is over.
    bool m_bLoadingInProgress = false;
    HWND m_hDeferredCloseWindow = nullptr;
    bool m_bCloseDeferred = false;
    // The run's start, the pointer's place then and what the start held (RunStartInput.h); unset until noted.
    CRunStartInput m_RunStartInput;
    ISettingsModuleLauncher* m_pSettingsLauncher = nullptr;
};
