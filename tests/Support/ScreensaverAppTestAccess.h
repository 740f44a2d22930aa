// The screensaver application's state as the tests read and set it: one static accessor per field, so that the
// class keeps its fields to itself and its subclasses.
#pragma once

#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"
#include "Graphics/CachedText.h"
#include "Graphics/PackedFont.h"

// Opens the application's non-public state to tests through static functions that take the
// application as an argument and keep nothing themselves. A field accessor returns a reference
// into the application, so a test can read the field, assign to it or call its methods in place,
// as AppWithDevice::Initialise does with LoadFromResource on the tuning control. Bind the result
// with auto&, since plain auto would copy the value and leave the application unchanged. The void
// functions run a method of the application instead. As the struct does not derive from
// CScreensaverApp, its access to protected members depends on friendship.
struct CScreensaverAppTestAccess {
    static auto& ProductName(CScreensaverApp& app) { return app.m_strProductName; }
    static auto& ProductKey(CScreensaverApp& app) { return app.m_strProductKey; }
    static auto& Version(CScreensaverApp& app) { return app.m_strVersion; }
    static auto& Sounds(CScreensaverApp& app) { return app.m_Sounds; }
    static auto& RunAtStartup(CScreensaverApp& app) { return app.m_bRunAtStartup; }
    // The fixture deletes the settings key of kAppName, not of this field, so a test that changes
    // the name does not change which key is deleted.
    static auto& AppName(CScreensaverApp& app) { return app.m_strAppName; }
    static auto& WallpaperAppName(CScreensaverApp& app) { return app.m_strWallpaperAppName; }
    // The reference is to the member, not to the scene: an assignment changes which scene the
    // application holds.
    static auto& MainScene(CScreensaverApp& app) { return app.m_pMainScene; }
    static auto& MusicPlayer(CScreensaverApp& app) { return app.m_pMusicPlayer; }
    static auto& MusicReady(CScreensaverApp& app) { return app.m_bMusicReady; }
    static auto& SoundsReady(CScreensaverApp& app) { return app.m_bSoundsReady; }
    static auto& Settings(CScreensaverApp& app) { return app.m_Settings; }
    static auto& LocalTimer(CScreensaverApp& app) { return app.m_LocalTimer; }
    // The total that LoadScene sets (4 by default in CScreensaverTestApp); LoadingStep below is a
    // separate field.
    static auto& LoadingSteps(CScreensaverApp& app) { return app.m_nLoadingSteps; }
    static auto& AspectRatio(CScreensaverApp& app) { return app.m_fAspectRatio; }
    static auto& ClearColor(CScreensaverApp& app) { return app.m_dwClearColor; }
    static auto& FullSizeTextures(CScreensaverApp& app) { return app.m_bFullSizeTextures; }
    static auto& TuningControl(CScreensaverApp& app) { return app.m_TuningControl; }
    static auto& InstanceMutex(CScreensaverApp& app) { return app.m_hInstanceMutex; }
    static auto& InstanceEvent(CScreensaverApp& app) { return app.m_hInstanceEvent; }
    // A call, not a field: it runs the application's own NoteRunStart, with whatever that changes.
    static void NoteRunStart(CScreensaverApp& app) { app.NoteRunStart(); }
    static auto& RunStartInput(CScreensaverApp& app) { return app.m_RunStartInput; }
    // Follows m_Font, which must be set before the call; the test gets the font itself and cannot
    // replace the pointer. Text does the same with m_Text.
    static PackedFont& Font(CScreensaverApp& app) { return *app.m_Font; }
    static CachedText& Text(CScreensaverApp& app) { return *app.m_Text; }
    static auto& TextScale(CScreensaverApp& app) { return app.m_fTextScale; }
    static auto& SplashEnabled(CScreensaverApp& app) { return app.m_bSplashEnabled; }
    static auto& SoundsMutedByStop(CScreensaverApp& app) { return app.m_bSoundsMutedByStop; }
    static auto& MusicMutedByStop(CScreensaverApp& app) { return app.m_bMusicMutedByStop; }
    static auto& ShowFps(CScreensaverApp& app) { return app.m_nShowFps; }
    static auto& ShowFpsChanged(CScreensaverApp& app) { return app.m_bShowFpsChanged; }
    static auto& WidescreenChanged(CScreensaverApp& app) { return app.m_bWidescreenChanged; }
    static auto& FpsKeyDisabled(CScreensaverApp& app) { return app.m_bFpsKeyDisabled; }
    static auto& LoadingStep(CScreensaverApp& app) { return app.m_nLoadingStep; }
    static auto& LoadingLogo(CScreensaverApp& app) { return app.m_Loading.pLogo; }
    static auto& WidescreenMode(CScreensaverApp& app) { return app.m_bWidescreenMode; }
    static auto& WideViewport(CScreensaverApp& app) { return app.m_WideViewport; }
    static auto& TextScale800(CScreensaverApp& app) { return app.m_fTextScale800; }
    static auto& FrameRendered(CScreensaverApp& app) { return app.m_bFrameRendered; }
    static auto& SettingsRequested(CScreensaverApp& app) { return app.m_bSettingsRequested; }
    static auto& FirstMouseX(CScreensaverApp& app) { return app.m_nFirstMouseX; }
    static auto& FirstMouseY(CScreensaverApp& app) { return app.m_nFirstMouseY; }
    static auto& Hotkeys(CScreensaverApp& app) { return app.m_Hotkeys; }
    static auto& FpsFrames(CScreensaverApp& app) { return app.m_nFpsFrames; }
    static auto& MinFps(CScreensaverApp& app) { return app.m_fMinFps; }
    static auto& MaxFps(CScreensaverApp& app) { return app.m_fMaxFps; }
    static auto& NotifyIcon(CScreensaverApp& app) { return app.m_NotifyIcon; }
    static void ShowPauseInTip(CScreensaverApp& app) { app.ShowPauseInTip(); }
    static void ShowBalloon(CScreensaverApp& app, const std::string& text, float seconds)
    {
        app.ShowBalloon(text, seconds);
    }
    static auto& TaskbarCreatedMsg(CScreensaverApp& app) { return app.m_uTaskbarCreatedMsg; }
    static auto& DesktopWallpaper(CScreensaverApp& app) { return app.m_strDesktopWallpaper; }
    static auto& WallpaperWatchEvent(CScreensaverApp& app) { return app.m_hWallpaperWatchEvent; }
    // Follows m_pPauseWatch as Font follows m_Font: call it only once the application has a pause
    // watch.
    static auto& PauseWatch(CScreensaverApp& app) { return *app.m_pPauseWatch; }
    // Another member than the m_Settings that Settings returns; take care which of the two a test
    // sets.
    static auto& LiveSettings(CScreensaverApp& app) { return app.m_LiveSettings; }
    // The sounds' release, for a fixture that made them through a scene application.
    static void DeleteSounds(CScreensaverApp& app) { app.DeleteSounds(); }
    // What the one-time initialisation does first for the sounds' loading progress.
    static void PublishSoundLoadingHandler(CScreensaverApp& app) { app.PublishSoundLoadingHandler(); }
};
