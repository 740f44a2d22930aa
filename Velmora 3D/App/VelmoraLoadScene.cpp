// Scene loading: the main scene from the program's resources, the units scene from beside the program, the optional
// environment cube map and the gates the graphics quality opens, then the woodland's set-up steps under the loading
// screen (WoodlandSteps.cpp).
#include "App/VelmoraApp.h"

#include "App/EnvironmentMapFile.h"
#include "BirdCalls/BirdCallsFeature.h"
#include "BirdCalls/SoundLoadingSteps.h"
#include "Woodland/PlayerFolderMount.h"

#include "Scene/Material/MapSlots.h"
#include "Graphics/ResourceManager.h"
#include "Scene/LightManager.h"
#include "Scene/Object.h"
#include "Scene/Scene.h"
#include "Scene/SceneFileAhead.h"
#include "Scene/SceneLimits.h"
#include "Scene/GeomObject.h"
#include "Scene/TangentCache.h"
#include "Utils/Log.h"
#include "Utils/PlayerDataFiles.h"
#include "Utils/Storage/MainStorage.h"

#include <algorithm>
#include <vector>

namespace {

const char kMainSceneFile[] = "Velmora.SSS";
using PlayerDataFiles::kUnitsSceneFile;
// The units scene anyone can drop beside the player: ours takes 40 KB. A larger one is refused unread; what it may
// hold within this is bounded by the scene's counts.
const uint32_t kMostUnitsSceneBytes = 4u << 20;
// What its records may make: ours are a few dozen. A 4 MB file of two-byte materials reaches the count in about
// 20 s of loading; the default's 200,000 took 80 s and 1.9 GB here.
const uint64_t kMostUnitsSceneRecords = 50000;

} // namespace

HRESULT CVelmoraApp::Create(HINSTANCE hInstance)
{
    // The woodland's file parses beside the start: Direct3D, the display probes and the window hold the drawing
    // thread for a second or more before the scene loads.
    m_MainSceneFileAhead = std::make_unique<CSceneFileAhead>();
    m_MainSceneFileAhead->Start(kMainSceneFile, kMaxSceneFileBytes);
    return CScreensaverApp::Create(hInstance);
}

HRESULT CVelmoraApp::LoadScene()
{
    DisableTangentCache();
    // The units scene, the cube map and the leaves groups come from beside the player when it has them.
    const CPlayerFolderMount playerFolder;
    m_pMainScene = new Scene(m_pd3dDevice);
    m_pUnitsScene = new Scene(m_pd3dDevice);
    m_pUnitsScene->SetMostFileBytes(kMostUnitsSceneBytes);
    m_pUnitsScene->SetLoadBudget(CLoadBudget::DefaultBytes, kMostUnitsSceneRecords);
    LogPrintf(&MainLog, "Loading scene...\n");

    // A negative stored quality would count as huge: the value is held to the valid range.
    m_nStoredGraphicsQuality = GetIntSetting(Setting::GraphicsQuality);
    m_nGraphicsQuality
            = static_cast<uint32_t>(std::clamp(m_nStoredGraphicsQuality, 0, static_cast<int>(kMaxGraphicsQuality)));
    const unsigned pixelShader = D3DSHADER_VERSION_MAJOR(m_d3dCaps.PixelShaderVersion) * 10
            + D3DSHADER_VERSION_MINOR(m_d3dCaps.PixelShaderVersion);
    m_bFullSizeTextures = m_nGraphicsQuality >= 2 ? 1 : 0;
    m_bAdvancedMaterials = m_nGraphicsQuality >= 3 && pixelShader >= 20;
    SetBumpMapsEnabled(m_bAdvancedMaterials);
    m_bGlowEnabled = m_nGraphicsQuality >= 3;

    // The sounds decode on a worker while the scenes load; their steps are counted when InitSounds takes them.
    const bool sounds = GetIntSetting(Setting::DisableSound) == 0;
    if (sounds) BirdCallsFeature::DecodeSoundsAhead();
    // The main file first: its worker is done with the parser before the units file uses it.
    int total = m_pMainScene->ParseSceneFile(kMainSceneFile, m_MainSceneFileAhead.get());
    total += m_pUnitsScene->ParseSceneFile(kUnitsSceneFile);
    if (sounds) total += kSoundLoadingSteps;
    m_nLoadingSteps = static_cast<unsigned>(std::max(total, 0));

    m_pMainScene->LoadScene(kMainSceneFile, this);
    m_pMainScene->RegisterTuningValues(&m_TuningControl, kSceneTuningPrefix);
    m_pUnitsScene->LoadScene(kUnitsSceneFile, this);
    m_pUnitsScene->GetRoot()->UpdateHierarchy();
    m_pUnitsScene->SetLightManager(m_pMainScene->GetLightManager());

    m_pEnvironmentMap = CreateEnvironmentMap(m_pd3dDevice, ReadEnvironmentMapBeforeDeadline());
    const std::vector<Scene*> scenes = {m_pMainScene, m_pUnitsScene};

    RunSetupSteps(scenes);
    return S_OK;
}
