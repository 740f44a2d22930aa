// The bare Direct3D 9 programs' screen: a topmost window over the whole screen and a full-screen HAL device at the
// desktop's mode, as the player's screensaver run has them.
#pragma once

#include <windows.h>

#include <d3d9.h>

struct BenchScreen {
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DDISPLAYMODE mode = {};
};

// 0 when the window and the device are made, else the program's exit code for what failed.
int OpenBenchScreen(HINSTANCE instance, const char* title, BenchScreen& screen);
void CloseBenchScreen(BenchScreen& screen);

// Dispatches the waiting messages; false once the quit message came.
bool PumpBenchMessages();

// The frame count of the command line, 500 when it names none.
long BenchFrameCount(const char* commandLine);

// The floor's own frame: a clear and one coloured quad in a scene of their own.
void DrawFloorWork(const BenchScreen& screen);
