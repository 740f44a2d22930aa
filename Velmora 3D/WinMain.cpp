// The player's program entry: one application object for the whole run.
#include "App/VelmoraApp.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int)
{
    int exitCode = 0;
    {
        CVelmoraApp app(lpCmdLine ? lpCmdLine : "");
        if (SUCCEEDED(app.Create(hInstance))) exitCode = app.Run();

        app.ReleaseAtExit(); // what the run's own shut-down has not released yet
    }
    return exitCode;
}
