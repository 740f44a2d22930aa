// Frustum planes from a view-projection matrix and small plane and vector
// helpers.
#pragma once

#include <d3dx9math.h>

// Left, right, top, bottom, near, far; not normalised; inside is positive.
void ExtractFrustumPlanes(D3DXPLANE planes[6], const D3DXMATRIX& m);
float PlaneDotCoord(const D3DXPLANE& plane, const D3DXVECTOR3& point);
// Scales to about unit length with a refined reciprocal square-root estimate.
void NormalizeFast(D3DXVECTOR3* pVector);
