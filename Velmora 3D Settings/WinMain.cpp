// The screensaver module's process entry.
#include "ModuleEntry.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR szCommandLine, int nShowCommand)
{
    return ModuleWinMain(hInstance, hPrevInstance, szCommandLine, nShowCommand);
}
