// Matrix products computed inline for the per-frame work on every object (the
// tree's world matrices, the meshes' bounding corners against the frustum):
// a call into D3DX for each of hundreds of objects costs more than the
// arithmetic. Each sum takes its products in the order D3DXMatrixMultiply and
// D3DXVec3TransformCoord do, so the results are the same to the bit.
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

// *out = the point (v, 1) times m, divided by its w; out may be v.
inline void TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3& v, const D3DXMATRIX& m)
{
    const float w = m.m[0][3] * v.x + m.m[1][3] * v.y + m.m[2][3] * v.z + m.m[3][3];
    const float x = (m.m[0][0] * v.x + m.m[1][0] * v.y + m.m[2][0] * v.z + m.m[3][0]) / w;
    const float y = (m.m[0][1] * v.x + m.m[1][1] * v.y + m.m[2][1] * v.z + m.m[3][1]) / w;
    const float z = (m.m[0][2] * v.x + m.m[1][2] * v.y + m.m[2][2] * v.z + m.m[3][2]) / w;
    *out = D3DXVECTOR3(x, y, z);
}
