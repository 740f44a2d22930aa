// Frustum planes from a view-projection matrix and small plane and vector
// helpers.
#pragma once

#include "Utils/VectorMath.h"

#include <d3dx9math.h>

// Left, right, top, bottom, near, far; not normalised; inside is positive.
void ExtractFrustumPlanes(D3DXPLANE planes[6], const D3DXMATRIX& m);
// Scales to about unit length with a refined reciprocal square-root estimate.
void NormalizeFast(D3DXVECTOR3* pVector);
