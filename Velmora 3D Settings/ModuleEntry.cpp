// Mode dispatch of the module: configure, preview, run, change password.
#include "ModuleEntry.h"

#include "CommandLine.h"
#include "ModuleCrash.h"
#include "ModuleNames.h"
#include "PlayerRun.h"
#include "PreviewWnd.h"
#include "Resources/ModuleResources.h"
#include "SettingsDlg.h"

#include "Framework/MessageLoop.h"
#include "Utils/HeldInput.h"
#include "Utils/WideText.h"

#include "Utils/Log.h"
#include "Utils/MainLogPlacement.h"

#include <commctrl.h>
#include <objbase.h>

#include <memory>

namespace {

// One of each per process, made the first time the mode needs it.
std::unique_ptr<CSettingsDlg> g_pSettingsDialog;
std::unique_ptr<CPreviewWnd> g_pPreviewWindow;

HWND WindowFromNumber(int nWindow)
{
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(nWindow));
}

void InitDialogMode()
{
    InitDialogCom();
    INITCOMMONCONTROLSEX Controls = {sizeof(Controls), ICC_BAR_CLASSES};
    InitCommonControlsEx(&Controls);
}

void RunConfigure(int nWindow)
{
    // What the settings' load and the playlist's lists refuse or cut is said in the module's own log, placed as the
    // player's is. The other modes open none: a preview, started each time the control panel shows, empties no log.
    OpenPlacedMainLogFile(kModuleLogName);
    LogPrintf(&MainLog, "%s %s settings\n", kApplicationName, VELMORA_VERSION_TEXT);
    if (!g_pSettingsDialog) g_pSettingsDialog.reset(new CSettingsDlg(kApplicationName));
    // A number that names no window (one already gone) would keep the dialog from showing at all.
    const HWND hParent = WindowFromNumber(nWindow);
    g_pSettingsDialog->DoModal(hParent && IsWindow(hParent) ? hParent : nullptr, 0);
}

void RunPreview(HINSTANCE hInstance, int nWindow)
{
    const HWND hParent = WindowFromNumber(nWindow);
    RECT Rect = {};
    if (!hParent || !IsWindow(hParent) || !GetClientRect(hParent, &Rect)) return;
    AdjustWindowRect(&Rect, WS_CHILD | WS_VISIBLE, FALSE);

    if (!g_pPreviewWindow) g_pPreviewWindow.reset(new CPreviewWnd);
    const HWND hPreview = g_pPreviewWindow->Create(hParent, Rect, "", WS_CHILD | WS_VISIBLE);
    if (!hPreview) return;
    g_pPreviewWindow->LoadPicture(hInstance, IDR_PREVIEW);
    ShowWindow(hPreview, SW_SHOW);
    RunMessageLoop();
}

} // namespace

void InitDialogCom()
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
            EOAC_NONE, nullptr);
}

int ModuleWinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    // First of all: the Enter or the click that started a run may be released before the player begins.
    const CHeldInput HeldAtStart = CHeldInput::Now();
    InstallModuleCrashHandling();
    const ModuleCommand Command = ParseModuleCommandLine(Utf8FromWide(GetCommandLineW()).c_str());
    switch (Command.Mode) {
    case ModuleMode::Configure:
        InitDialogMode();
        RunConfigure(Command.nWindow);
        CoUninitialize();
        break;
    case ModuleMode::Preview:
        InitDialogMode();
        RunPreview(hInstance, Command.nWindow);
        CoUninitialize();
        break;
    case ModuleMode::Run:
        HeldAtStart.HandOn();
        RunPlayer();
        break;
    case ModuleMode::ChangePassword: ChangePassword(); break;
    case ModuleMode::Nothing: break;
    }
    return 0;
}
