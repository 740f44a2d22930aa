// Reading, writing, filling and copying texels of uncompressed textures and
// surfaces in memory, without D3DX. A texel unpacks into four floats in
// [0, 1] and packs back from them; a write keeps the texel's alpha.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <functional>
#include <vector>

struct TexelColour {
    float r, g, b, a;
};

struct ColourTriple {
    float r, g, b;
};

// Indexed [x][y]: an outer sequence over columns, each over rows.
typedef std::vector<std::vector<ColourTriple>> ColourArray;
typedef std::function<ColourTriple(unsigned level, unsigned x, unsigned y)> ColourFunction;

// False (and the colour untouched) for a format outside the supported ones.
bool ReadTexel(const void* row, D3DFORMAT format, unsigned x, TexelColour& colour);
// False (and nothing written) for a format outside the supported ones.
bool WriteTexel(void* row, D3DFORMAT format, unsigned x, const TexelColour& colour);

// Copies the common rectangle; true when both surfaces have the same size.
bool CopyTextureLevel(IDirect3DSurface9* destination, IDirect3DSurface9* source);
// Copies the colour of every common level, keeping the destination's alpha;
// true when sizes and level counts match and every level copied.
bool CopyTexture(IDirect3DTexture9* destination, IDirect3DTexture9* source);

// Fills every level from the array (alpha from the colour's average).
void FillTexture(IDirect3DTexture9* texture, const ColourArray& colours);
void FillTextureWithFunction(IDirect3DTexture9* texture, const ColourFunction& function);
HRESULT FillSurface(IDirect3DSurface9* surface, const ColourArray& colours);
// Every texel one colour, alpha included.
HRESULT FillSurfaceWithColour(IDirect3DSurface9* surface, const TexelColour& colour);

// Alpha := the average of the texel's own colour.
void SetSurfaceAlphaFromColour(IDirect3DSurface9* surface);
void SetTextureAlphaFromColour(IDirect3DTexture9* texture);
