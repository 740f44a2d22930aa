// The one-time initialisation after the device exists: viewports and aspect,
// gamma, texture size and filtering, hotkeys, the frame-rate cap, the scene and
// the last loading-screen frame.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/CommandLineSwitches.h"
#include "D3DApplication/ScreensaverAppInclude/WidescreenMath.h"
#include "DrawingUtils/DebugInfo.h"
#include "Graphics/ResourceManager.h"
#include "Utils/DXUtil.h"
#include "Utils/Log.h"
#include "Utils/ProductIdentity.h"
#include "Utils/SettingsContract.h"
#include "Utils/StartDeadline.h"
#include "Utils/SystemUtils.h"

namespace {

// A mode with no height would divide by zero, so the caller's fallback is returned instead. A
// 1920x1080 desktop gives about 1.778.
float DesktopAspect(const D3DAdapterInfo& adapter, float fallback)
{
    const D3DDISPLAYMODE& mode = adapter.d3ddmDesktop;
    return mode.Height ? static_cast<float>(mode.Width) / static_cast<float>(mode.Height) : fallback;
}

} // namespace

float CScreensaverApp::GetMonitorAspectRatio()
{
    // Whether the setting exists is passed on beside its code, so that MonitorAspectForCode can
    // tell an absent value from a stored one.
    const bool hasCode = HasSetting(m_Settings, Setting::MonitorAspectRatio);
    const int code = GetIntSetting(Setting::MonitorAspectRatio);
    // An adapter number past the end of the table reads entry 0.
    const DWORD adapter = m_dwAdapter < kMaxAdapters ? m_dwAdapter : 0;
    return MonitorAspectForCode(hasCode, code, DesktopAspect(m_Adapters[adapter], m_fAspectRatio), m_fAspectRatio);
}

// m_fWidescreenAspect goes into the calculation and is replaced by its result. m_bUltraWide is
// only ever raised here, never cleared. TakeAspect reads both, so this has to run first.
void CScreensaverApp::TakeViewport()
{
    m_pd3dDevice->GetViewport(&m_FullViewport);
    const WideViewportResult wide = ComputeWideViewport(m_FullViewport, GetMonitorAspectRatio(), m_fWidescreenAspect);
    m_WideViewport = wide.viewport;
    m_fWidescreenAspect = wide.widescreenAspect;
    if (wide.ultraWide) m_bUltraWide = true;
}

void CScreensaverApp::TakeAspect()
{
    m_fAspectRatio = (m_bWidescreenMode || m_bUltraWide) ? m_fWidescreenAspect : GetMonitorAspectRatio();
    // The bound lies just under 1.6 so that a 16:10 monitor counts as wide despite float rounding:
    // 1280x800 passes, 1280x1024 (1.25) does not. A wide monitor gets no W hotkey, and
    // ToggleWidescreen refuses to switch.
    m_bWideMonitor = GetMonitorAspectRatio() > 1.599999f;
}

HRESULT CScreensaverApp::InitDeviceObjects()
{
    // While this is set, MsgProc holds back WM_CLOSE, and OnKeyDown lets a key end the run
    // although no frame has been rendered. It is raised before the early-input check, which may
    // itself end the run.
    m_bLoadingInProgress = true;
    EndRunOnEarlyInput();
    // One deadline for everything the start takes from outside; the loading screen lives on while it loads. It began
    // before the settings were read (Create); a device made again later starts one of its own.
    if (!CStartDeadline::Instance().IsStarted()) CStartDeadline::Instance().Begin(CStartDeadline::ConfiguredSeconds());
    CStartDeadline::Instance().SetWaiter([this] { KeepLoadingScreenAlive(0); });
    CDebugInfo::Instance();

    const ScreensaverAppValues& values = TuningValues();
    values.debugConsole.Bind([](float x, float y, float lineHeight) {
        CDebugInfo::Instance()->SetPrintArea(static_cast<int>(x), static_cast<int>(y), static_cast<int>(lineHeight));
    });
    values.debugVectorsLength.Bind([this](float length) { SetDebugVectorsLength(length); });
    values.debugTimerSpeed.Bind([](float) {});
    values.multipassDepthBias.Bind([this](float bias) { SetMultipassDepthBias(bias); });

    PublishSoundLoadingHandler();

    TakeViewport();

    const int curMonitor = GetIntSetting(Setting::CurMonitor);
    // A monitor index outside the adapter table reads the adapter in use.
    const DWORD curAdapter = curMonitor >= 0 && static_cast<DWORD>(curMonitor) < m_dwNumAdapters
            ? static_cast<DWORD>(curMonitor)
            : (m_dwAdapter < kMaxAdapters ? m_dwAdapter : 0);
    // Has to be settled between TakeViewport and TakeAspect, since the latter picks the aspect by
    // this flag. A desktop mode without a height is passed on as aspect 0.
    m_bWidescreenMode = IsWidescreenEmulationOn(m_bWallpaperMode, GetIntSetting(Setting::WidescreenMode),
            HasSetting(m_Settings, Setting::MonitorAspectRatio), GetIntSetting(Setting::MonitorAspectRatio),
            DesktopAspect(m_Adapters[curAdapter], 0.0f));
    TakeAspect();

    SetupFont();
    m_pResourceManager = CResourceManager::Instance();

    const int gammaControl = GetIntSetting(Setting::GammaControl);
    // A setting of 50 maps to gamma 1.0, which changes nothing and is not applied. 30 gives 0.8
    // and takes the linear curve; 80 gives 1.3 and takes the power curve.
    m_fGamma = static_cast<float>(gammaControl) / 100.0f + 0.5f;
    if (gammaControl != 50)
        DXUtil::ApplyGammaFunction(m_pd3dDevice, m_fGamma <= 1.0f ? DXUtil::GammaLinear : DXUtil::GammaPower, m_fGamma);

    // A stored GraphicsQuality wins, with 2 and above meaning full size; HighQualityTextures
    // counts only when it is absent.
    if (HasSetting(m_Settings, Setting::GraphicsQuality))
        m_bFullSizeTextures = GetIntSetting(Setting::GraphicsQuality) >= 2 ? 1 : 0;
    else
        m_bFullSizeTextures = GetIntSetting(Setting::HighQualityTextures);
    PublishTextureSizeModifier();

    if (!m_bWallpaperMode && !m_bShowCursorWhenFullscreen && !m_bWindowed) SetCursor(nullptr);

    SetTextureFiltering();
    // Needs m_bWideMonitor from TakeAspect, which decides whether W is offered.
    RegisterHotkeys();

    if (!m_bWallpaperMode) {
        std::string customLimit;
        // If the value cannot be read, m_fFpsLimit keeps what it held.
        if (SUCCEEDED(ReadRegistryString(
                    HKEY_LOCAL_MACHINE, kMakerKey, MakerSetting::CustomFPSLimit.name, customLimit, true)))
            ParseFpsLimitText(customLimit, m_fRefreshRate, m_fFpsLimit);
    }

    if (m_bWallpaperMode && m_bWallpaperActive) SetUpWallpaperOutput();

    if (m_bSplashEnabled) CreateSplashTarget();

    LoadScene();

    if (m_bSoundsWanted || m_bMusicWanted) {
        LogPrintf(&MainLog, "Sound initialization...\n");
        InitSounds();
        LogPrintf(&MainLog, "Sound initialization completed\n");
    }
    if (m_bWallpaperMode) MuteWallpaperAudio();
    // After the sounds exist: a pause from the start holds them too.
    if (m_bWallpaperMode && m_bWallpaperActive) SetUpWallpaperPause();

    // Kept to exactly 0 or 1, because the F hotkey flips it with 1 - m_nShowFps.
    m_nShowFps = (!m_bFpsKeyDisabled && GetIntSetting(Setting::ShowFPS) != 0) ? 1 : 0;

    // The cast shows a shortfall as a negative number: 98 steps of 100 logs -2.
    if (m_nLoadingStep != m_nLoadingSteps)
        LogPrintf(&MainLog, "Loading index: %u of %u (diff. %i)\n", m_nLoadingStep, m_nLoadingSteps,
                static_cast<int>(m_nLoadingStep - m_nLoadingSteps));
    DrawLoadingScreen(100000);

    // The waiter draws the loading screen through this object, so it is dropped once the last
    // loading frame is out.
    CStartDeadline::Instance().SetWaiter(nullptr);
    CStartDeadline::Instance().End();
    // Cleared before the close is posted; otherwise MsgProc could defer that WM_CLOSE again.
    m_bLoadingInProgress = false;
    if (m_bCloseDeferred) {
        // A close asked for while loading is delivered now, so that the run ends
        // through the ordinary shut-down and undoes what start-up changed.
        m_bCloseDeferred = false;
        PostMessageA(m_hDeferredCloseWindow ? m_hDeferredCloseWindow : m_hWnd, WM_CLOSE, 0, 0);
    }
    return S_OK;
}

// Fills the list that OnKeyDown searches. A handler returning true swallows the key; false lets it
// go on and normally end the run, which is how S leads to the settings. A key left out here ends
// the run like any other.
void CScreensaverApp::RegisterHotkeys()
{
    auto handler = [this](void* param) { return OnHotkey(param); };
    const auto add = [&](int key, const char* name, const char* description) {
        // The key code is stored twice: once to match the message, once as the parameter OnHotkey
        // switches on. Only WM_KEYDOWN matches, so a key pressed with Alt, which comes as
        // WM_SYSKEYDOWN, is no hotkey.
        AddHotkey(key, 0, WM_KEYDOWN, name, Translate(description), handler,
                reinterpret_cast<void*>(static_cast<INT_PTR>(key)));
    };
    add(VK_F1, "F1", "- Help");
    if (!m_bWideMonitor) add('W', "W", "- Widescreen emulation");
    if (!m_bFpsKeyDisabled) add('F', "F", "- Show FPS");
    add('M', "M", "- Mute");
    add('P', "P", "- Take a screenshot to My Pictures");
    if (!m_bWallpaperMode) add('S', "S", "- Open settings");
    std::string videoRecording;
    // F9 is registered only if the value can be read and counts as on.
    if (SUCCEEDED(ReadRegistryString(
                HKEY_LOCAL_MACHINE, kMakerKey, MakerSetting::EnableVideoRecording.name, videoRecording, true))
            && IsRegistrySwitchOn(videoRecording))
        add(VK_F9, "F9", "- Start/stop video recording");
}
