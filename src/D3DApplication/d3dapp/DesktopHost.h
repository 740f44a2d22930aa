// The shell's desktop layers, apart from the framework: the window the composition child lives in, behind the
// desktop icons, and the message that makes the shell create its layers.
#pragma once

#include <windows.h>

// Asks the shell for its layers, then finds the one behind the icons; null without a shell or an icon layer.
// Windows 7 keeps that layer hidden (it is hidden here once more) and the wallpaper lives in Progman itself.
HWND FindDesktopHostWindow(bool windows8OrLater);

// Asks Progman (13, 1) to create the desktop layers again; a shell that does not answer within the bound is logged
// and left alone. False when Progman is missing or did not answer.
bool RequestDesktopLayers(DWORD timeoutMs);
