// Cosine-eased interpolation of points.
#include "Cameras/CosineInterpolate.h"

#include <cmath>

D3DXVECTOR3* CosineInterpolate(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float x)
{
    const float w = float((std::cos(double((1.0f - x) * -D3DX_PI)) + 1.0) / 2.0);
    const D3DXVECTOR3 from = *a, to = *b; // out may alias a or b
    out->x = from.x + (to.x - from.x) * w;
    out->y = from.y + (to.y - from.y) * w;
    out->z = from.z + (to.z - from.z) * w;
    return out;
}
