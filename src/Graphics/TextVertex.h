#pragma once

#include <windows.h>
#include <d3d9.h>

// A screen-space vertex of a text glyph quad (pixels, colour, page texel).
struct TextVertex {
    static const DWORD FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
static_assert(sizeof(TextVertex) == 28, "text vertices are 28 bytes");

// Quads per draw call that 16-bit indices can address (four vertices each).
const int MaxQuadsPer16BitDraw = 65536 / 4;

// Writes six 16-bit indices for each of quads 0 .. count - 1 (at most
// MaxQuadsPer16BitDraw): two triangles given as corner numbers 0-3 of the quad.
void WriteQuadIndices(WORD* out, int count, const int (&corners)[6]);
