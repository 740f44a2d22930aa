// The product of two matrices computed inline, for the per-frame walk of the
// object tree: a call into D3DX for each of hundreds of objects costs more
// than the arithmetic. Each element sums its four products in the order
// D3DXMatrixMultiply does, so the result is the same to the bit.
#pragma once

#include <d3dx9math.h>

// *out = a * b; out may be a or b.
inline void MultiplyMatrices(D3DXMATRIX* out, const D3DXMATRIX& a, const D3DXMATRIX& b)
{
    D3DXMATRIX product;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            product.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j]
                    + a.m[i][3] * b.m[3][j];
    *out = product;
}
