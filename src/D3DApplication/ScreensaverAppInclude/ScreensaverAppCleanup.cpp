// The clean-up at the end of a run, in its fixed order: music off, frame-rate
// summary, remembered toggles written back, scene and sounds deleted, render
// managers deleted, device objects released, handles closed.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/SettingsWriteBack.h"
#include "Graphics/BufferManager.h"
#include "Graphics/PackedFont.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/CubeTextureCache.h"
#include "Utils/Log.h"

HRESULT CScreensaverApp::DeleteDeviceObjects()
{
    StopMusic();

    if (m_nFpsFrames > 0 && m_LocalTimer.GetTime() - m_fFpsStatsStart > 0.0) {
        // The frames drawn over the time spent drawing: a paused wallpaper draws none.
        const double seconds = m_pAppTimer->GetTime() - m_fFpsStatsStart - GetPausedSeconds();
        LogPrintf(&MainLog, "\n");
        LogPrintf(&MainLog, "Average FPS: %.1f (lowest: %.1f, highest: %.1f)\n",
                seconds > 0.0 ? m_nFpsFrames / seconds : 0.0, static_cast<double>(m_fMinFps),
                static_cast<double>(m_fMaxFps));
        LogPrintf(&MainLog, "\n");
    }

    WriteBackToggles();

    LogPrintf(&MainLog, "Deleting resources...\n");
    ReleaseSceneExtras();
    LogPrintf(&MainLog, "Delete m_pMainScene\n");
    DeleteMainScene();
    // Cubes outlive their scene in the cache; they must go before the device.
    ClearCubeTextureCache();
    LogPrintf(&MainLog, "Delete sounds\n");
    DeleteSounds();
    LogPrintf(&MainLog, "Releasing DirectSound\n");
    ReleaseDirectSound();

    LogPrintf(&MainLog, "Releasing managers\n");
    // The loading screen's logo is normally given back by a call after the last
    // loading frame; a run without one must not keep the texture past the device.
    ReleaseLoadingLogo();
    // The font's page and the splash target are made again with the device objects; kept, they would hold the
    // device past the shell's release of it.
    m_Font->ReleaseTexture();
    DeleteSplash();
    CVertexBufferManager::DeleteInstance();
    CIndexBufferManager::DeleteInstance();
    DeleteEffectManager();
    CResourceManager::Instance()->ReleaseDeviceObjects();
    ReleaseDesktopDeviceObjects();
    LogPrintf(&MainLog, "Deleting resources completed\n");

    m_strWindowTitle.clear();
    if (m_hInstanceEvent) {
        CloseHandle(m_hInstanceEvent);
        m_hInstanceEvent = nullptr;
    }
    if (m_hWallpaperWatchEvent) {
        CloseHandle(m_hWallpaperWatchEvent);
        m_hWallpaperWatchEvent = nullptr;
    }
    if (m_hWallpaperWatchKey) {
        RegCloseKey(m_hWallpaperWatchKey);
        m_hWallpaperWatchKey = nullptr;
    }
    return S_OK;
}

void CScreensaverApp::WriteBackToggles()
{
    if (m_bShowFpsChanged) WriteIntSetting(GetSettingsKey(), Setting::ShowFPS, m_nShowFps != 0 ? 1 : 0);
    if (m_bWidescreenChanged) WriteIntSetting(GetSettingsKey(), Setting::WidescreenMode, m_bWidescreenMode ? 1 : 0);
}
