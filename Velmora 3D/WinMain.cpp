// The player's program entry: one application object for the whole run.
#include "App/VelmoraApp.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int)
{
    CVelmoraApp app(lpCmdLine ? lpCmdLine : "");
    return app.RunProgram(hInstance);
}
