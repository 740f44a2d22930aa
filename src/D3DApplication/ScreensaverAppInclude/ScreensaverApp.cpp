/*
 * Sets up the screensaver application from its command line and registry settings, and keeps its
 * window responsive while a scene loads. Each loading progress call draws the loading screen and
 * then empties the message queue, holding back a close until loading is over. The object also
 * serves as the texture size modifier and the sound loading handler, so the destructor takes it
 * out of those places. The rest are small services for settings, the message opacity and ending
 * the run.
 */
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/CommandLineSwitches.h"
#include "D3DApplication/ScreensaverAppInclude/MessageQueue.h"
#include "D3DApplication/ScreensaverAppInclude/ModuleResources.h"
#include "D3DApplication/ScreensaverAppInclude/SettingsModuleLauncher.h"
#include "D3DApplication/ScreensaverAppInclude/WallpaperPauseWatch.h"
#include "Graphics/CachedText.h"
#include "Graphics/PackedFont.h"
#include "Graphics/ResourceManager.h"
#include "Sound/SoundObject.h"
#include "Sound/SoundVolume.h"
#include "Utils/ProductIdentity.h"
#include "Utils/SettingsContract.h"
#include "Utils/ProgramFolder.h"
#include "Utils/StartDeadline.h"
#include "Utils/SystemUtils.h"
#include "Utils/WideText.h"

CScreensaverApp::CScreensaverApp(const std::string& commandLine)
    : CD3DApplication(commandLine), m_LocalTimer(1.0f, 0.0f, GetGlobalTimer()), m_Font(std::make_shared<PackedFont>()),
      m_Text(std::make_unique<CachedText>()), m_pPauseWatch(std::make_unique<CWallpaperPauseWatch>())
{
    // GetSettingsKey builds the registry key from this name, so other wording would look for the
    // settings elsewhere.
    m_strAppName = m_strProductName + " 3D Screensaver";
    // UTF-8 from the wide form: the crash's restart names its dump and log, whose folders may have no ANSI form.
    const wchar_t* processCommandLine = GetCommandLineW();
    m_strServiceCommandLine = processCommandLine ? Utf8FromWide(processCommandLine) : "";
    m_pSettingsLauncher = &GetSystemSettingsModuleLauncher();

    if (HasCommandLineSwitch(commandLine, "/w")) m_bWallpaperMode = true;
    WatchHeldInput();
    // The switch counts only together with "/w", so the mode has to be settled before this line.
    m_bRunAtStartupSwitch = m_bWallpaperMode && HasCommandLineSwitch(commandLine, "/a");

    m_dwCreationWidth = static_cast<DWORD>(GetSystemMetrics(SM_CXSCREEN));
    m_dwCreationHeight = static_cast<DWORD>(GetSystemMetrics(SM_CYSCREEN));

    if (m_bWallpaperMode) m_fFpsLimit = 25.0f;

    if (m_bWallpaperMode) {
        m_bFpsKeyDisabled = true;
    } else {
        std::string enableShowFps;
        // The key is enabled only if the value can be read and is on; a missing value leaves it
        // disabled.
        m_bFpsKeyDisabled = !(SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kMakerKey,
                                      MakerSetting::EnableShowFPS.name, enableShowFps, true))
                && IsRegistrySwitchOn(enableShowFps));
    }

    std::string enableVSync;
    // When the value can't be read, m_bVSync keeps the value it had.
    if (SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, MakerSetting::EnableVSync.name, enableVSync, true)))
        m_bVSync = IsRegistrySwitchOn(enableVSync);

    const std::wstring programPath = ProgramPathW();
    if (!programPath.empty()) ReadFileVersionText(programPath, m_strVersion);
}

CScreensaverApp::~CScreensaverApp()
{
    delete m_Help.pTimer;
    m_Help.pTimer = nullptr;
    // Each registration is cleared only if it still names this object: one set later by another
    // object stays, and no pointer to a destroyed one is left behind.
    if (Map::GetTextureSizeModifier() == this) Map::SetTextureSizeModifier(nullptr);
    if (SoundObject::GetLoadingProgressHandler() == static_cast<SoundObject::CLoadingProgressHandler*>(this))
        SoundObject::SetLoadingProgressHandler(nullptr);
    EndWallpaperPause(); // the window-event hook must not reach a gone object
}

void CScreensaverApp::OnValueChanged(const std::string&, float&) { }

void CScreensaverApp::OnSceneLoadingProgress(int32_t, int32_t)
{
    KeepLoadingScreenAlive(1);
}

// Runs on the loading thread between loading steps, so handlers dispatched from here run while the
// scene is only partly loaded.
void CScreensaverApp::KeepLoadingScreenAlive(unsigned steps)
{
    DrawLoadingScreen(steps);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_CLOSE) {
            // The close is delivered when loading is over; what still comes from outside is given up for the
            // built-in assets, so that is at once.
            CStartDeadline::Instance().Abandon();
            // Only the first close is remembered, with its window; later ones are dropped. A
            // message without a window falls back to the main one.
            if (!m_bCloseDeferred) {
                m_bCloseDeferred = true;
                m_hDeferredCloseWindow = msg.hwnd ? msg.hwnd : m_hWnd;
            }
            // Skips the dispatch: otherwise the window would get its close in the middle of
            // loading.
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void CScreensaverApp::ModifyTextureSize(const char*, unsigned& width, unsigned& height)
{
    // Halves both sides, so 1024 by 512 becomes 512 by 256, a quarter of the pixels.
    if (m_bFullSizeTextures == 0) {
        width >>= 1;
        height >>= 1;
    }
}

int CScreensaverApp::GetMessageAlpha()
{
    const CMessageQueue* pQueue = CMessageQueue::Instance();
    // The front message is the one added earliest, and its opacity dates from the last Draw that
    // showed it; it is 0 before that.
    return pQueue->Messages.empty() ? 0 : pQueue->Messages.front().nAlpha;
}

int CScreensaverApp::GetIntSetting(const IntSetting& setting)
{
    return GetSetting(m_Settings, setting);
}

unsigned CScreensaverApp::GetVolumeSetting(const IntSetting& setting)
{
    return ClampPercent(GetIntSetting(setting));
}

std::string CScreensaverApp::GetSettingsKey() const
{
    return SettingsKeyFor(m_strAppName);
}

void CScreensaverApp::EndRun(HWND hWnd)
{
    // The close is posted, not sent, so this returns before the window handles it; the flag is
    // already down in between.
    m_bActive = false;
    PostMessageA(hWnd, WM_CLOSE, 0, 0);
}

void CScreensaverApp::SetSettingsModuleLauncher(ISettingsModuleLauncher* pLauncher)
{
    // Null brings the system's launcher back, so the pointer is never null. A launcher passed in
    // stays the caller's and must outlive its use here.
    m_pSettingsLauncher = pLauncher ? pLauncher : &GetSystemSettingsModuleLauncher();
}
