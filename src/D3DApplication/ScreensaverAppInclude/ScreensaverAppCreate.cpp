// The create step and the run of the screensaver application, its language
// operations and the checks of the main loop's idle pass.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/CommandLineSwitches.h"
#include "D3DApplication/ScreensaverAppInclude/ModuleResources.h"
#include "D3DApplication/ScreensaverAppInclude/SettingsModuleLauncher.h"
#include "D3DApplication/ScreensaverAppInclude/SingleInstance.h"
#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "Graphics/ResourceManager.h"
#include "Utils/FormatString.h"
#include "Utils/InstallPathLookup.h"
#include "Utils/LanguageManager.h"
#include "Utils/Log.h"
#include "Utils/MainLogPlacement.h"
#include "Utils/StartDeadline.h"
#include "Utils/StartupGlobals.h"
#include "Utils/SystemUtils.h"

#include <cstdlib>
#include <ctime>

namespace {

const int kMainLogMessageBudget = 100000;

// The maker's notice that follows the application name in the window title.
const char kCopyrightNotice[] = " (c) %u Quorlin";

// Seconds the started settings module is waited for.
constexpr DWORD kSettingsModuleWaitMs = 60000;

} // namespace

HRESULT CScreensaverApp::Create(HINSTANCE hInstance)
{
    g_StartupGlobals.CrashAppName = m_strAppName;
    InstallReportSentCallback();

    if (HasCommandLineSwitch(m_strServiceCommandLine, "/SHOWNORES")) {
        m_pPlatform->ShowMessageBox(Translate("Can't find the resource file! Please reinstall screensaver.").c_str(),
                Translate("Error!").c_str(), MB_ICONERROR);
        m_pPlatform->EndProcess(0);
        return E_FAIL;
    }
    if (HasCommandLineSwitch(m_strServiceCommandLine, "/SHOWEXCEPTION")) {
        ReadSettings();
        SendPendingCrashReport(PendingCrashReportFiles(m_strServiceCommandLine));
        return E_FAIL;
    }

    if (!AcquireSingleInstance(m_bWallpaperMode, m_strAppName, m_hInstanceMutex, m_hInstanceEvent)) {
        // A second screensaver run ends quietly; a wallpaper ends because the running one did not.
        if (m_bWallpaperMode) {
            OpenPlacedMainLogFile(m_strProductName);
            LogPrintf(&MainLog, "The running wallpaper did not end within %u s; this one ends\n",
                    static_cast<unsigned>(kWallpaperTakeOverMs / 1000));
        }
        return E_FAIL;
    }

    NoteRunStart();
    if (!m_bTestingMode) std::srand(static_cast<unsigned>(std::time(nullptr)));

    SYSTEMTIME now;
    GetSystemTime(&now);
    const std::string& titleName = m_bWallpaperMode ? m_strWallpaperAppName : m_strAppName;
    m_strWindowTitle = titleName + FormatString(kCopyrightNotice, static_cast<unsigned>(now.wYear));

    OpenPlacedMainLogFile(m_strProductName);
    // A run writes a few thousand lines; a flood from damaged files beside the player stops here instead of filling
    // the disk (the last messages are written out at teardown and by the crash handler).
    MainLog.SetMaxLines(kMainLogMessageBudget);
    LogPrintf(&MainLog, "%s %s (%s %s)\n", titleName.c_str(), m_strVersion.c_str(), __DATE__, __TIME__);
    LogPrintf(&MainLog, "Build Hash: %s\n", GetBuildHash().c_str());

    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    InstallCrashHandling();

    m_TuningControl.LoadFromResource();

    LogPrintf(&MainLog, "Installation directory: %s\n", ReadAppPath(m_strAppName).c_str());

    m_TuningControl.SetChangeHandler(this);
    // The shell's own values are looked up once, here: the log says each one the values file lacks.
    TuningValues();
    // The start's deadline counts from here: the settings key is the first thing the start takes from outside, and a
    // huge one must not hold the start before any window.
    CStartDeadline::Instance().Begin(CStartDeadline::ConfiguredSeconds());
    ReadSettings();

    m_dwAdapter = static_cast<DWORD>(GetIntSetting(Setting::CurMonitor));
    m_bMultiMonitor = GetIntSetting(Setting::EnableMultiMonitorMode) != 0;
    m_bCoverOtherMonitors = GetIntSetting(Setting::ShowBlackScreens) != 0;
    m_bMultiSample = GetIntSetting(Setting::EnableAntialiasing) != 0;
    m_dwMaxMultiSampleQuality = static_cast<DWORD>(GetIntSetting(Setting::AntialiasingQualityLevel));
    if (GetIntSetting(Setting::DisableMonitorSleep) != 0) m_bDisableMonitorSleep = true;

    if (m_bWallpaperMode && IsStartedByExplorer()) {
        // A start at log-on: let the desktop settle first.
        LogPrintf(&MainLog, "Autorun\n");
        SleepPrecise(5000);
    }

    const HRESULT hr = CD3DApplication::Create(hInstance);
    // The device's objects ended the start when they were made; a create that failed before them ends it here.
    CStartDeadline::Instance().End();
    return FAILED(hr) ? hr : S_OK;
}

int CScreensaverApp::Run()
{
    const int result = CD3DApplication::Run();
    if (m_bWallpaperMode && m_bWallpaperActive) EndWallpaperRun();
    if (m_bSettingsRequested) OpenSettingsAfterRun();
    return result;
}

void CScreensaverApp::OpenSettingsAfterRun()
{
    // Quoted: the module's name holds blanks, and an unquoted path would start
    // the wrong program or none.
    const std::string modulePath = ModuleFileName(m_strAppName);
    const std::string commandLine = BuildCommandLine(modulePath, std::string());
    LogPrintf(&MainLog, "Opening settings window: %s ... ", commandLine.c_str());
    DWORD error = 0;
    if (m_pSettingsLauncher->StartAndWait(commandLine, kSettingsModuleWaitMs, error)) {
        LogPrintf(&MainLog, "succeeded\n");
        return;
    }
    LogPrintf(&MainLog, "failed (%u)\n", static_cast<unsigned>(error));
    m_pSettingsLauncher->OpenDocument(GetProductPagePath(m_strAppName));
}

std::string CScreensaverApp::Translate(const std::string& text)
{
    static bool languageChosen = false;
    if (!languageChosen) {
        languageChosen = true;
        CLanguageManager& languages = GetLanguageManager();
        languages.SetLanguage(GetLanguage().c_str());
        languages.SetTextBlock("Screensaver");
    }
    return ::Translate(text);
}

std::string CScreensaverApp::GetLanguage()
{
    std::string language;
    ReadRegistryString(HKEY_LOCAL_MACHINE, GetSettingsKey().c_str(), Setting::Language.name, language, true);
    if (language == "3: de") return "de";
    if (language == "3: fr") return "fr";
    if (language == "3: ru") return "ru";
    return "en";
}

std::string CScreensaverApp::GetBuildHash()
{
    if (m_strBuildHash.empty()) m_strBuildHash = ReadBuildHashResource(GetModuleHandleA(nullptr));
    return m_strBuildHash;
}

void CScreensaverApp::CheckExitEvent()
{
    // A newer instance asks this one to end.
    if (IsInstanceEventSignalled(m_hInstanceEvent)) EndRun(m_hWnd);
}

HRESULT CScreensaverApp::RestoreDeviceObjects()
{
    if (CResourceManager::Instance()->ResetDevice(&m_d3dpp)) m_pGlobalTimer->Resume();
    SetTextureFiltering();
    return S_OK;
}

void CScreensaverApp::OnWindowResized()
{
    if (!m_pd3dDevice) return;
    GetClientRect(m_hWnd, &m_rcWindowClient);
    if (m_bWindowed) {
        m_d3dpp.BackBufferWidth = static_cast<UINT>(m_rcWindowClient.right - m_rcWindowClient.left);
        m_d3dpp.BackBufferHeight = static_cast<UINT>(m_rcWindowClient.bottom - m_rcWindowClient.top);
    }
    CResourceManager::Instance()->ResetDevice(&m_d3dpp);
    SetTextureFiltering();
}
