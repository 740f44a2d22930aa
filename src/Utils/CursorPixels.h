#pragma once

#include <windows.h>

#include <vector>

// An icon or cursor as A8R8G8B8 pixels, top row first: transparent (0) where
// the AND mask is set, else the colour with full alpha. A black-and-white
// cursor keeps its AND mask over its XOR mask in one bitmap of twice the height.
struct CursorPixels {
    UINT width = 0;
    UINT height = 0;
    POINT hotSpot = {0, 0};
    std::vector<DWORD> pixels;
};

// False when the icon's bitmaps cannot be read.
bool ReadCursorPixels(HICON icon, CursorPixels* out);
