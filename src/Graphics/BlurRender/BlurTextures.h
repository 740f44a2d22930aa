#pragma once

// The render-target textures of the blur passes: made once, made again by
// themselves after a device reset, held with one reference each.

#include <windows.h>
#include <d3d9.h>

class CManagedTexture;

// A one-level D3DPOOL_DEFAULT render-target texture with one reference taken.
CManagedTexture* MakeBlurTarget(UINT width, UINT height, D3DFORMAT format);
// Gives the reference back and clears the pointer; null is fine.
void ReleaseBlurTexture(CManagedTexture*& texture);
