// The application's identity and the settings defaults it chooses for the machine it runs on.
#include "App/VelmoraApp.h"

#include "App/SceneDefaultSettings.h"
#include "Scene/Glow/Glow.h"
#include "Scene/SceneFileAhead.h"
#include "Utils/ProductIdentity.h"

CVelmoraApp::CVelmoraApp(const std::string& commandLine) : CScreensaverApp(commandLine)
{
    m_Glow = std::make_unique<Glow>();
    m_strProductName = kProductName;
    m_strAppName = kApplicationName;
    m_strWallpaperAppName = kWallpaperName;
    m_strProductKey = kProductKey;
    m_strVersion = kApplicationVersion;
}

// The scenes, like the sounds, belong to the shell's clean-up (the main scene) or to ReleaseSceneExtras (the units
// scene); the members go in reverse order of declaration.
CVelmoraApp::~CVelmoraApp() = default;

void CVelmoraApp::SetDefaultSettings()
{
    CScreensaverApp::SetDefaultSettings();
    PutProductDefaults(m_Settings);

    MachineMeasures machine = {};
    // The shell reads the settings once before Direct3D exists and again once its device list is built. The first
    // read sees no pixel shader, so its defaults are provisional and nothing reads them before the second: the video
    // memory is left unmeasured there rather than asking DirectDraw, which takes a good part of a second to answer.
    if (m_pD3D) machine.videoMemoryMiB = static_cast<unsigned>(GetTotalVideoMemory() >> 20);
    machine.vendorId = m_Adapters[0].d3dAdapterIdentifier.VendorId;
    machine.pixelShader = D3DSHADER_VERSION_MAJOR(m_d3dCaps.PixelShaderVersion) * 10
            + D3DSHADER_VERSION_MINOR(m_d3dCaps.PixelShaderVersion);
    machine.maxTextureWidth = m_d3dCaps.MaxTextureWidth;
    const SceneDefaults defaults = ChooseSceneDefaults(machine);

    PutSetting(m_Settings, Setting::GraphicsQuality, defaults.graphicsQuality);
    PutSetting(m_Settings, Setting::UseDesktopRes, defaults.useDesktopRes);
    PutSetting(m_Settings, Setting::ModeWidth, defaults.modeWidth);
    PutSetting(m_Settings, Setting::ModeHeight, defaults.modeHeight);
    PutSetting(m_Settings, Setting::ModeFormat, defaults.modeFormat);
}
