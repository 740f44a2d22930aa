#pragma once
// The module's entry: reads the process's command line and serves one mode.
#include <windows.h>

// Always returns 0, the process's exit code in every mode.
int ModuleWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR szCommandLine, int nShowCommand);

// COM for the dialog modes: the settings dialog's WMI queries and the preview's picture.
void InitDialogCom();
