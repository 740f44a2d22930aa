#pragma once

#include <windows.h>
#include <d3d9.h>

// The byte counts behind the device-memory counters. Formats outside the few
// the player uses count 0.
int GetFormatBytesPerPixel(D3DFORMAT format);
// One surface: DXT1 takes 8 bytes per 4x4 block, DXT2 to DXT5 one byte per texel.
int GetSurfaceBytes(UINT width, UINT height, D3DFORMAT format);
