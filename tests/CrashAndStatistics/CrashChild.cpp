#include "CrashChild.h"

#include "D3DApplication/Crash/CrashFilters.h"
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"
#include "D3DApplication/d3dapp/D3DApp.h"
#include "Utils/StartupGlobals.h"

#include <windows.h>

#include <cstdio>

const char kCrashChildSwitch[] = "--crash-child";
const char kCrashChildAppName[] = "Velmora Crash Test";

std::string RestartMarkerPath()
{
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "velmora-crash-restart.txt";
}

int RecordRestart()
{
    std::FILE* file = std::fopen(RestartMarkerPath().c_str(), "wb");
    if (file) {
        std::fputs(GetCommandLineA(), file);
        std::fclose(file);
    }
    return 7;
}

int RunCrashChild()
{
    g_StartupGlobals.CrashAppName = kCrashChildAppName;
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(WriteMinidump);
    SetProcessErrorCallback(&CScreensaverApp::OnUnhandledException);

    // A topmost window, as a screensaver run has, that the crash must take away.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VelmoraCrashChild";
    RegisterClassA(&wc);
    CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "crash child", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
            nullptr, wc.hInstance, nullptr);

    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
