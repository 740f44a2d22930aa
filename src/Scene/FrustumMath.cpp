// Frustum planes from a matrix, plane distances and a fast normalisation.
#include "Scene/FrustumMath.h"

#include <xmmintrin.h>

void ExtractFrustumPlanes(D3DXPLANE planes[6], const D3DXMATRIX& m)
{
    // Column k of the matrix as (m1k, m2k, m3k, m4k); signs pick the sum or difference with column 4.
    auto combine = [&](int k, float fSign) {
        return D3DXPLANE(m(0, 3) + fSign * m(0, k), m(1, 3) + fSign * m(1, k), m(2, 3) + fSign * m(2, k),
                m(3, 3) + fSign * m(3, k));
    };
    planes[0] = combine(0, 1.0f);
    planes[1] = combine(0, -1.0f);
    planes[2] = combine(1, -1.0f);
    planes[3] = combine(1, 1.0f);
    planes[4] = D3DXPLANE(m(0, 2), m(1, 2), m(2, 2), m(3, 2));
    planes[5] = combine(2, -1.0f);
}

void NormalizeFast(D3DXVECTOR3* pVector)
{
    const float fLengthSq = D3DXVec3LengthSq(pVector);
    if (!(fLengthSq > 0.0f)) return;
    const float fEstimate = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(fLengthSq)));
    // One Newton-Raphson step.
    const float fInverse = fEstimate * (1.5f - 0.5f * fLengthSq * fEstimate * fEstimate);
    *pVector *= fInverse;
}
