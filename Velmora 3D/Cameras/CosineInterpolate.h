// Cosine-eased interpolation between two points: slow at both ends, fastest in the middle (camera moves, leaf-fall
// preset mixing).
#pragma once

#include <d3dx9math.h>

// out = a + (b - a) * (1 - cos(pi x)) / 2; x outside 0..1 follows the cosine on. Returns out.
D3DXVECTOR3* CosineInterpolate(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float x);
