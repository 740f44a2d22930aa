// The woodland's frame: the fade-in of splash, sounds and music before drawing, then the frame steps of the steps
// table (WoodlandSteps.cpp) and the steps of the scenes themselves; after the last frame, the releases.
#include "App/VelmoraApp.h"
#include "Scene/Glow/Glow.h"

#include "D3DApplication/BenchStats.h"
#include "DrawingUtils/DebugInfo.h"
#include "Graphics/ResourceManager.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Sound/MusicPlayer.h"
#include "Sound/MusicTrack.h"
#include "Utils/Log.h"
#include "Utils/SafeRelease.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kFadeInSeconds = 3.0;
constexpr double kHalfPi = 1.5707963267948966;

DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The player's volume and the current track's, as the fade sets them.
void SetMusicVolumeNow(CMusicPlayer* player, int percent)
{
    const unsigned volume = static_cast<unsigned>(percent < 0 ? 0 : percent);
    player->SetVolume(volume);
    const int current = player->GetCurrentTrack();
    if (current >= 0 && static_cast<size_t>(current) < player->GetTrackCount())
        player->GetTrack(static_cast<size_t>(current))->SetVolume(volume);
}

} // namespace

HRESULT CVelmoraApp::FrameMove()
{
    const double t = m_LocalTimer.GetTime();
    if (!m_bMusicVolumeRead) {
        m_nMusicVolume = static_cast<int>(GetVolumeSetting(Setting::MusicVolumePercentage));
        m_bMusicVolumeRead = true;
    }
    const bool musicActive = m_bMusicReady && m_pMusicPlayer;
    if (t < kFadeInSeconds) {
        // Sounds rise linearly, the splash and the music along a quarter sine.
        const double f = t / kFadeInSeconds;
        m_fSplashFade = static_cast<float>(std::sin(f * kHalfPi));
        if (m_bSoundsReady) ApplySoundsVolume(static_cast<int>(f * 100.0), false);
        if (musicActive) SetMusicVolumeNow(m_pMusicPlayer, static_cast<int>(m_nMusicVolume * m_fSplashFade));
    } else {
        // Past the fade-in everything is at full strength, however long the last frame was: a slow machine's
        // last frame before three seconds would otherwise leave the splash half faded for ever.
        m_fSplashFade = 1.0f;
        ApplySoundsVolume(100, false);
        if (m_pMusicPlayer) SetMusicVolumeNow(m_pMusicPlayer, m_nMusicVolume);
    }
    // The music starts on the first frame drawn while the wallpaper is not paused, however late the clock already is
    // (a slow start may pass the three seconds before the first frame; the music would otherwise never play). Under a
    // pause the sound device may rest: a track or a sound started on it fails and would stay silent for the run.
    const bool audible = !IsWallpaperPaused();
    if (musicActive && !m_bMusicStarted && audible) {
        m_bMusicStarted = true;
        if (t < kFadeInSeconds) SetMusicVolumeNow(m_pMusicPlayer, 0);
        // The embedded track loops, also in place of a playlist given up at the start; a playlist plays through.
        m_pMusicPlayer->Play(GetIntSetting(Setting::UsePlaylist) == 0 || m_bPlaylistGivenUp, false);
    }
    if (audible) UpdateSounds();
    if (m_pMusicPlayer) m_pMusicPlayer->Update();
    return S_OK;
}

void CVelmoraApp::RenderScene()
{
    CDebugInfo::Instance()->Clear();
    CResourceManager* cache = CResourceManager::Instance();
    for (DWORD sampler = 0; sampler < 4; ++sampler)
        cache->SetSamplerState(sampler, D3DSAMP_MIPMAPLODBIAS, FloatBits(m_fMipMapLodBias));
    cache->SetRenderState(D3DRS_AMBIENT, m_dwAmbientColor);
    if (!m_pMainScene) return;

    RunFrameSteps();
}

void CVelmoraApp::ActivateCamera()
{
    m_pMainScene->GetRoot()->UpdateHierarchy();
    if (Camera* camera = m_pMainScene->GetActiveCamera()) camera->Activate();
}

void CVelmoraApp::UpdateScenes()
{
    m_pMainScene->Update();
    if (m_pUnitsScene) m_pUnitsScene->Update();
}

void CVelmoraApp::RenderGlow()
{
    if (m_Glow->IsCreated() && !GetBenchSwitches().skipGlow) m_Glow->Render();
    if (m_pBenchGlowAim && !m_bBenchGlowRectangleLogged) {
        // For the benchmark's twin of the glow pass, which then works on the same rectangle.
        const float* r = m_Glow->GetDrawnRectangle();
        if (r[2] > r[0]) {
            LogPrintf(&MainLog, "Bench glow rectangle: %.4f %.4f %.4f %.4f\n", r[0], r[1], r[2], r[3]);
            m_bBenchGlowRectangleLogged = true;
        }
    }
}

void CVelmoraApp::ReleaseGlow()
{
    // The glow's target holds a reference to the device, which must reach none when the shell releases it.
    m_Glow->Release();
    m_pBenchGlowAim = nullptr;
}

void CVelmoraApp::ReleaseSceneExtras()
{
    RunReleaseSteps();
    SafeRelease(m_pEnvironmentMap);
    // After the last frame: the units scene goes before the main scene, whose light manager it shares, so that
    // nothing holds the device's textures and buffers when it is released.
    delete m_pUnitsScene;
    m_pUnitsScene = nullptr;
}
