// The small vector helpers of the units' steering: normalising that leaves a
// zero vector zero (never NaN), angles between directions and distances in
// the ground plane.
#pragma once

#include "Units/Path.h"
#include "Units/Spline.h"
#include "Utils/VectorMath.h"

#include <d3dx9math.h>

#include <cmath>

// v / |v|, or the zero vector when v has no length (or is not finite).
inline D3DXVECTOR3 SafeNormalize(const D3DXVECTOR3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0f) || !std::isfinite(length)) return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return v / length;
}

inline D3DXVECTOR3 Flattened(const D3DXVECTOR3& v)
{
    return D3DXVECTOR3(v.x, v.y, 0.0f);
}

inline float PlanarDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

inline bool IsUnset(const D3DXVECTOR3& v)
{
    return v.x == UnsetValue && v.y == UnsetValue && v.z == UnsetValue;
}

// One smooth-rotation step of heading toward wanted (both in [0, 2π]) by at
// most step radians, the short way round; wanted itself once within reach.
inline float StepHeadingToward(float heading, float wanted, float step)
{
    const float diff = std::fabs(wanted - heading);
    if (step >= diff || step >= std::fabs(kTwoPi - diff)) return wanted;
    if (wanted < heading) {
        if (heading - wanted >= kPi) return heading + step;
        return heading - step < wanted ? wanted : heading - step;
    }
    if (wanted > heading) {
        if (wanted - heading >= kPi) return heading - step;
        return heading + step > wanted ? wanted : heading + step;
    }
    return heading;
}
