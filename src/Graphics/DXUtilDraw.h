#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

// Screen rectangles drawn through the render-state cache, which sees every state
// they change.
namespace DXUtil {

// Draws a screen rectangle (pixel edges) with the texture, or with none, under
// the given blending. Stage 0 takes the texture's colour, and its alpha times
// the alpha byte; with DESTCOLOR/SRCCOLOR (modulate 2x) blending the colour is
// texture x vertex colour, faded towards mid grey (no change) where alpha is
// low. Every state it sets goes back afterwards.
void DrawTexturedRect(IDirect3DDevice9* device, const RECT& rect, IDirect3DBaseTexture9* texture, BYTE alpha,
        D3DBLEND srcBlend, D3DBLEND destBlend, bool blendEnable, D3DCOLOR color);
// Source alpha over inverse source alpha, or added (destination ONE).
void DrawTexturedRectAlpha(IDirect3DDevice9* device, const RECT& rect, IDirect3DBaseTexture9* texture, BYTE alpha,
        bool additive, bool blendEnable, D3DCOLOR color);
// Draws the texture over (0, 0)-(width, height) from pooled buffers, alpha
// blended; the states it sets stay set.
void DrwaRect(IDirect3DDevice9* device, int width, int height, IDirect3DBaseTexture9* texture);

} // namespace DXUtil
