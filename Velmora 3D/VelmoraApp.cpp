/*
 * Names the product, picks settings defaults for the machine, reports an empty load and paints a
 * two-colour gradient as the picture. The constructor fills in the strings and clear colour, and
 * SetDefaultSettings measures the machine and writes its choices over the settings entries.
 * FrameMove takes the splash fade from the local timer and then updates the sounds. RenderScene
 * draws four pre-transformed vertices between a push and a pop of the cached device states.
 */
#include "VelmoraApp.h"

#include "SceneDefaultSettings.h"
#include "Graphics/ResourceManager.h"
#include "Utils/Log.h"

#include <cmath>

namespace {

// The empty scene's picture: an evening sky fading into the forest floor.
constexpr D3DCOLOR kSkyColour = D3DCOLOR_XRGB(58, 84, 92);
constexpr D3DCOLOR kFloorColour = D3DCOLOR_XRGB(16, 34, 24);

// The field order must match D3DFVF_XYZRHW | D3DFVF_DIFFUSE: four position floats, then the
// colour. The struct's size is also the stride of the draw call.
struct GradientVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};

} // namespace

CVelmoraApp::CVelmoraApp(const std::string& commandLine) : CScreensaverApp(commandLine)
{
    m_strProductName = "Velmora";
    m_strAppName = m_strProductName + " 3D Screensaver";
    m_strWallpaperAppName = m_strProductName + " 3D Animated Wallpaper";
    m_strProductKey = "velmora";
    m_strVersion = "1.1";
    // The same colour as the gradient's lower edge.
    m_dwClearColor = kFloorColour;
}

void CVelmoraApp::SetDefaultSettings()
{
    // The shell's defaults go in first, so that the entries written below win.
    CScreensaverApp::SetDefaultSettings();

    MachineMeasures machine = {};
    // Bytes to MiB: 268435456 >> 20 gives 256.
    machine.videoMemoryMiB = static_cast<unsigned>(GetTotalVideoMemory() >> 20);
    machine.vendorId = m_Adapters[0].d3dAdapterIdentifier.VendorId;
    // Major times ten plus minor, so shader model 2.0 becomes 20 and 3.0 becomes 30.
    machine.pixelShader = D3DSHADER_VERSION_MAJOR(m_d3dCaps.PixelShaderVersion) * 10
            + D3DSHADER_VERSION_MINOR(m_d3dCaps.PixelShaderVersion);
    machine.maxTextureWidth = m_d3dCaps.MaxTextureWidth;
    const SceneDefaults defaults = ChooseSceneDefaults(machine);

    m_Settings.Get("GraphicsQuality") = CSettingsValue(defaults.graphicsQuality);
    m_Settings.Get("UseDesktopRes") = CSettingsValue(defaults.useDesktopRes);
    m_Settings.Get("ModeWidth") = CSettingsValue(defaults.modeWidth);
    m_Settings.Get("ModeHeight") = CSettingsValue(defaults.modeHeight);
    m_Settings.Get("ModeFormat") = CSettingsValue(defaults.modeFormat);
    m_Settings.Get("MusicVolumePercentage") = CSettingsValue(50);
    m_Settings.Get("SoundsVolumePercentage") = CSettingsValue(80);
    m_Settings.Get("CameraRockingPercentage") = CSettingsValue(100);
}

HRESULT CVelmoraApp::LoadScene()
{
    LogPrintf(&MainLog, "Loading scene...\n");
    m_nLoadingSteps = kLoadingSteps;
    for (unsigned step = 0; step < kLoadingSteps; ++step) OnSceneLoadingProgress(step, kLoadingSteps);
    return S_OK;
}

HRESULT CVelmoraApp::FrameMove()
{
    // The splash fades out along a sine over the first three seconds.
    const double t = m_LocalTimer.GetTime();
    // The factor climbs from 0 towards 1: at 1.5 seconds it is sin(45 degrees), about 0.71. From 3
    // seconds on it is no longer written.
    if (t < 3.0) m_fSplashFade = static_cast<float>(std::sin(t / 3.0 * 3.14159265358979 / 2.0));
    UpdateSounds();
    return S_OK;
}

void CVelmoraApp::ReleaseSceneExtras() { }

void CVelmoraApp::RenderScene()
{
    D3DVIEWPORT9 viewport = {};
    m_pd3dDevice->GetViewport(&viewport);
    // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift lines the quad's
    // edges up with the pixel borders.
    const float left = static_cast<float>(viewport.X) - 0.5f;
    const float top = static_cast<float>(viewport.Y) - 0.5f;
    const float right = left + static_cast<float>(viewport.Width);
    const float bottom = top + static_cast<float>(viewport.Height);
    const GradientVertex vertices[4] = {
            {left, top, 0.0f, 1.0f, kSkyColour},
            {right, top, 0.0f, 1.0f, kSkyColour},
            {left, bottom, 0.0f, 1.0f, kFloorColour},
            {right, bottom, 0.0f, 1.0f, kFloorColour},
    };

    CResourceManager* cache = CResourceManager::Instance();
    cache->PushStates();
    cache->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    cache->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // Stage 0 passes on the interpolated vertex colour alone, which is what makes the gradient.
    cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    m_pd3dDevice->SetTexture(0, nullptr);
    m_pd3dDevice->SetVertexShader(nullptr);
    m_pd3dDevice->SetPixelShader(nullptr);
    m_pd3dDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    // The vertex order top left, top right, bottom left, bottom right lets one strip of two
    // triangles fill the viewport.
    m_pd3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(GradientVertex));
    cache->PopStates();
}
