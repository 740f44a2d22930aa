// Small vector and plane helpers by value over D3DX's pointer functions, for
// the scene model, the units and the woodland alike.
#pragma once

#include <d3dx9math.h>

#include <cmath>

// π, π/2 and 2π as floats.
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;

inline D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 out;
    D3DXVec3Cross(&out, &a, &b);
    return out;
}

inline D3DXVECTOR3 Normalized(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &v);
    return out;
}

// The angle between two directions, 0 … π: atan2(|a × b|, a · b); 0 when either has no length.
inline float AngleBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 cross = Cross(a, b);
    return std::atan2(D3DXVec3Length(&cross), D3DXVec3Dot(&a, &b));
}

inline float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return D3DXVec3Length(&d);
}

// a·x + b·y + c·z + d: the signed distance to a normalised plane, positive on
// its normal's side (mingw-w64's D3DXPlaneDotCoord takes a four-component vector).
inline float PlaneDotCoord(const D3DXPLANE& plane, const D3DXVECTOR3& point)
{
    return plane.a * point.x + plane.b * point.y + plane.c * point.z + plane.d;
}
