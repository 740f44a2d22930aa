// A screensaver application with an empty scene, and the scaffolding to drive
// it in the test process: registry keys of its own, a window whose messages go
// to the application, and a real device on that window.
#pragma once

#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"
#include "ScreensaverTestHelpers.h"

#include <windows.h>
#include <d3d9.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class CScreensaverTestApp : public CScreensaverApp {
public:
    explicit CScreensaverTestApp(
            const std::string& commandLine = std::string(), const std::string& appName = "Velmora Test 3D Screensaver")
        : CScreensaverApp(commandLine)
    {
        m_strAppName = appName;
    }

    HRESULT FrameMove() override { return S_OK; }
    HRESULT LoadScene() override
    {
        m_nLoadingSteps = loadingSteps;
        for (unsigned i = 0; i < loadingCallbacks; ++i) {
            if (duringLoading) duringLoading();
            OnSceneLoadingProgress(i, loadingSteps);
        }
        return S_OK;
    }
    void ReleaseSceneExtras() override { }
    void DrawLoadingExtras() override
    {
        if (duringLoadingFrame) duringLoadingFrame();
    }
    void RenderScene() override
    {
        ++scenesRendered;
        if (duringScene) duringScene();
    }
    // Each idle pass of the framework's main loop, before it decides whether to draw.
    void CheckExitEvent() override
    {
        CScreensaverApp::CheckExitEvent();
        if (eachIdlePass) eachIdlePass();
    }
    void SaveScreenshot() override
    {
        ++screenshots;
        if (screenshotFails)
            throw std::runtime_error("Function \"Screenshot\": IDirect3DDevice8::GetFrontBuffer failed.");
    }

    // The application's own screenshot, past the counting stand-in above.
    void SaveRealScreenshot() { CScreensaverApp::SaveScreenshot(); }

    // Protected steps the tests drive one by one.
    using CScreensaverApp::AddTrayIcon;
    using CScreensaverApp::ApplySoundsVolume;
    using CScreensaverApp::CheckWallpaperChanged;
    using CScreensaverApp::DeleteSounds;
    using CScreensaverApp::DrawLoadingScreen;
    using CScreensaverApp::EndWallpaperPause;
    using CScreensaverApp::EndWallpaperRun;
    using CScreensaverApp::FindExternalScenePack;
    using CScreensaverApp::GetInstallPath;
    using CScreensaverApp::GetIntSetting;
    using CScreensaverApp::GetSettingsKey;
    using CScreensaverApp::GetTrayMenuOwner;
    using CScreensaverApp::GetVolumeSetting;
    using CScreensaverApp::HandleCameraKeys;
    using CScreensaverApp::InitSounds;
    using CScreensaverApp::IsMusicInWallpaper;
    using CScreensaverApp::IsSoundsInWallpaper;
    using CScreensaverApp::LoadSound;
    using CScreensaverApp::LogPendingResume;
    using CScreensaverApp::m_strServiceCommandLine;
    using CScreensaverApp::OnHotkey;
    using CScreensaverApp::OnTuningConsoleKey;
    using CScreensaverApp::OnUserMessage;
    using CScreensaverApp::OnWindowResized;
    using CScreensaverApp::OpenSettingsAfterRun;
    using CScreensaverApp::PendingCrashReportFiles;
    using CScreensaverApp::ReadRunAtStartup;
    using CScreensaverApp::ReadSettings;
    using CScreensaverApp::RemoveTrayIcon;
    using CScreensaverApp::SetDefaultSettings;
    using CScreensaverApp::SetTextureFiltering;
    using CScreensaverApp::SetUpWallpaperOutput;
    using CScreensaverApp::SetUpWallpaperPause;
    using CScreensaverApp::SetupFont;
    using CScreensaverApp::ShowHotkeyHelp;
    using CScreensaverApp::ToggleMusicInWallpaper;
    using CScreensaverApp::ToggleSoundsInWallpaper;
    using CScreensaverApp::TrayWndProc;
    using CScreensaverApp::UpdateSoundListener;
    using CScreensaverApp::UpdateSounds;

    std::function<void()> duringLoading;
    std::function<void()> duringLoadingFrame; // inside each loading frame, before its texts are drawn
    std::function<void()> eachIdlePass;
    std::function<void()> duringScene; // inside each frame of the scene, after the clock moved for it
    unsigned loadingSteps = 4;
    unsigned loadingCallbacks = 4;
    int scenesRendered = 0;
    int screenshots = 0;
    bool screenshotFails = false;
};

// A hidden test window whose messages go to the process's application object,
// and a windowed device on it, handed to the application as the framework would.
class CAppWindow {
public:
    CAppWindow(CScreensaverApp& app, UINT width = 640, UINT height = 480);
    ~CAppWindow();
    HWND Window() const { return m_hWnd; }
    // Removes a WM_CLOSE that the application posted to its window; true when there was one.
    bool TakePostedClose();

private:
    CScreensaverApp& m_App;
    HWND m_hWnd = nullptr;
};

#include <gtest/gtest.h>

// A test application with a device on a test window; the tear-down runs the
// application's clean-up and checks that nothing still holds the device.
class AppWithDevice : public ::testing::Test {
protected:
    static constexpr const char* kAppName = "Velmora Test 3D Screensaver";

    void SetUp() override;
    void TearDown() override;
    // Runs the one-time initialisation as device creation does.
    void Initialise();

    std::unique_ptr<CScreensaverTestApp> app;
    std::unique_ptr<CAppWindow> window;
};
