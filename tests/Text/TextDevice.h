#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>

#include "PixelCompare.h"

// One Direct3D 9 device for every drawing test of this program, given to the
// render-state cache. It is made on first use and released at the end of the
// run, after the buffer pools, with its reference count checked there.
class TextDevice {
public:
    static const UINT Width = 640;
    static const UINT Height = 480;

    static IDirect3DDevice9* Get();
    // Releases the pools and the device; the count must come back to 0.
    static void Shutdown();

    // Clears the back buffer to the colour and opens a scene.
    static void BeginFrame(D3DCOLOR clear);
    // Ends the scene and copies the back buffer to system memory.
    static void EndFrame();
    // A pixel of the last copied frame (X8R8G8B8).
    static D3DCOLOR Pixel(int x, int y);
    // Saves the last frame as an image in the current folder (a test artifact).
    static void SaveFrame(const char* fileName);
};

using TestSupport::Rgb;
using TestSupport::ToRgb;

// Text edges are blended: a wider default tolerance than flat fills need.
inline ::testing::AssertionResult ColorNear(D3DCOLOR actual, Rgb expected, int tolerance = 10)
{
    return TestSupport::Near(actual, expected, tolerance);
}
