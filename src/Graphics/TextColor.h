#pragma once

#include <windows.h>
#include <d3d9.h>

// One colour channel as a byte: 0 at or below 0 (and for not a number), 255
// at or above 1, else rounded to the nearest step.
BYTE PackColorChannel(float c);

// Four floats r, g, b, a (nominally 0 to 1) as an A8R8G8B8 colour.
D3DCOLOR PackColor(float r, float g, float b, float a);
inline D3DCOLOR PackColor(const float (&rgba)[4])
{
    return PackColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}
