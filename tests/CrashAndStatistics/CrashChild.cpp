#include "CrashChild.h"

#include "D3DApplication/Crash/CrashFilters.h"
#include "D3DApplication/DesktopRenderers/RenderToDesktop.h"
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"
#include "D3DApplication/d3dapp/D3DApp.h"
#include "RegistryDesktop.h"
#include "Utils/StartupGlobals.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

const char kCrashChildSwitch[] = "--crash-child";
const char kWallpaperCrashChildSwitch[] = "--crash-child-wallpaper";
const char kTwiceCrashChildSwitch[] = "--crash-child-twice";
const char kCrashChildAppName[] = "Velmora Crash Test";

namespace {

// What the player's create step does first.
void InstallCrashHandling()
{
    g_StartupGlobals.CrashAppName = kCrashChildAppName;
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(WriteMinidump);
    SetProcessErrorCallback(&CScreensaverApp::OnUnhandledException);
}

[[noreturn]] void Fail()
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    std::abort();
}

} // namespace

std::string RestartMarkerPath()
{
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "velmora-crash-restart.txt";
}

int RecordRestart()
{
    // One line per restarted copy: a second reporter shows as a second line.
    std::FILE* file = std::fopen(RestartMarkerPath().c_str(), "ab");
    if (file) {
        std::fputs(GetCommandLineA(), file);
        std::fputs("\n", file);
        std::fclose(file);
    }
    return 7;
}

int RunCrashChild()
{
    InstallCrashHandling();

    // A topmost window, as a screensaver run has, that the crash must take away.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VelmoraCrashChild";
    RegisterClassA(&wc);
    CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "crash child", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
            nullptr, wc.hInstance, nullptr);
    Fail();
}

int RunWallpaperCrashChild()
{
    InstallCrashHandling();
    SetCrashCleanup(&CD3DApplication::RestoreDesktopAfterCrash);

    // A wallpaper run without composition, as far as the desktop sees it: picture, style and key colour
    // applied, composition switched off. The crash ends the process: nothing here is freed.
    static CRegistryDesktop desktop;
    auto* app = new CD3DApplication("/w");
    app->m_bWallpaperMode = true;
    app->SetDesktopPlatform(&desktop);
    app->m_pDesktopOutput = new RenderToDesktop(&desktop);
    app->m_pDesktopOutput->SaveDesktop();
    app->m_pDesktopOutput->CreateOverlayRenderer(64, 32);
    app->m_pDesktopOutput->ApplyDesktopWallpaper();
    app->m_pDesktopOutput->ApplyColorKey();
    desktop.EnableComposition(false);
    app->m_bCompositionSwitchedOff = true;
    Fail();
}

int RunTwiceCrashChild()
{
    InstallCrashHandling();
    // The crash handling ends through the C run-time's exit: this fails once more in there.
    std::atexit([] { Fail(); });
    Fail();
}
