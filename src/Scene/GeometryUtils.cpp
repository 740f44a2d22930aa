// Box overlap tests, sphere reach and direction conversions on plain vectors.
#include "Scene/GeometryUtils.h"

#include "Utils/VectorMath.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace {

// Direction components smaller than this count as parallel to the slab's planes, which keeps
// near-zero values out of the divisions in both slab tests.
constexpr float ParallelLimit = 1e-5f;

} // namespace

// Moves the triangle into the frame where the box is the unit cube about the origin. Shifting and
// scaling each axis keeps any overlap intact, so the cube test answers for the box. The box needs
// some extent on every axis, because toCube divides by it.
bool TriangleIntersectsBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, const D3DXVECTOR3& v1,
        const D3DXVECTOR3& v2, const D3DXVECTOR3& v3)
{
    const D3DXVECTOR3 centre = (boxMin + boxMax) * 0.5f;
    const D3DXVECTOR3 size = boxMax - boxMin;
    auto toCube = [&](const D3DXVECTOR3& v) {
        const D3DXVECTOR3 d = v - centre;
        // For an axis running from 2 to 6 the centre is 4 and the size 4, so a coordinate of 6
        // maps to 0.5, the cube's face.
        return D3DXVECTOR3(d.x / size.x, d.y / size.y, d.z / size.z);
    };
    return TriangleCubeIntersection(toCube(v1), toCube(v2), toCube(v3));
}

bool TriangleIntersectsBox(const float box[6], const D3DXVECTOR3& v1, const D3DXVECTOR3& v2, const D3DXVECTOR3& v3)
{
    return TriangleIntersectsBox(D3DXVECTOR3(box[0], box[1], box[2]), D3DXVECTOR3(box[3], box[4], box[5]), v1, v2, v3);
}

bool RayIntersectsBox(
        const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax)
{
    // The range of ray parameters inside all slabs so far starts unlimited, and each axis can only
    // narrow it.
    float fNear = -FLT_MAX, fFar = FLT_MAX;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis], d = direction[axis];
        const float lo = boxMin[axis], hi = boxMax[axis];
        if (std::fabs(d) < ParallelLimit) {
            // A parallel ray never crosses these planes, so its origin must already lie between
            // them; the axis then puts no limit on the range.
            if (o < lo || o > hi) return false;
            continue;
        }
        if ((o < lo && d < 0.0f) || (o > hi && d > 0.0f)) return false;
        float t1 = (lo - o) / d, t2 = (hi - o) / d;
        // With a negative direction the ray meets the upper plane first, so the two are put in
        // order.
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > fNear) fNear = t1;
        if (t2 < fFar) fFar = t2;
        // An empty range means the slabs are crossed at separate times; a negative far end puts
        // the box behind the origin. A start inside gives a negative near end and a positive far
        // one, which passes.
        if (fNear > fFar || fFar < 0.0f) return false;
    }
    return true;
}

// The caller seeds fNear and fFar with the widest range and passes the same pair for each axis. A
// parallel axis leaves them unchanged, and a false result may come after they have been narrowed.
bool SlabTest(float& fNear, float& fFar, float fOrigin, float fDirection, float fMin, float fMax)
{
    if (std::fabs(fDirection) < ParallelLimit) return fOrigin >= fMin && fOrigin <= fMax;
    if ((fOrigin < fMin && fDirection < 0.0f) || (fOrigin > fMax && fDirection > 0.0f)) return false;
    float t1 = (fMin - fOrigin) / fDirection, t2 = (fMax - fOrigin) / fDirection;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > fNear) fNear = t1;
    if (t2 < fFar) fFar = t2;
    if (fNear > fFar) return false;
    return fFar >= 0.0f;
}

// Sums the squared distance from the centre to the nearest point of the box; an axis on which the
// centre lies within the box adds nothing. Box 0 to 1 with centre (4, 5, 0.5) gives 9 + 16 = 25,
// so a radius of 5 just touches.
bool SphereIntersectsBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float fRadius, const D3DXVECTOR3& centre)
{
    float fSum = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float c = centre[axis];
        if (c < boxMin[axis])
            fSum += (c - boxMin[axis]) * (c - boxMin[axis]);
        else if (c > boxMax[axis])
            fSum += (c - boxMax[axis]) * (c - boxMax[axis]);
    }
    return fSum <= fRadius * fRadius;
}

bool SphereIntersectsTransformedBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float fRadius,
        const D3DXMATRIX& objectToWorld, const D3DXVECTOR3& centre)
{
    static const D3DXVECTOR3 RadiusDirection(0.0f, 0.0f, 1.0f);
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &objectToWorld)) return false; // a flattened object reaches nothing
    D3DXVECTOR3 localCentre, localEdge;
    const D3DXVECTOR3 edge = centre + fRadius * RadiusDirection;
    D3DXVec3TransformCoord(&localCentre, &centre, &inverse);
    D3DXVec3TransformCoord(&localEdge, &edge, &inverse);
    // Subtracting two transformed points cancels the translation and leaves only the scaled
    // offset: under a uniform scale of 2, a world radius of 4 becomes 2.
    const D3DXVECTOR3 radius = localEdge - localCentre;
    return SphereIntersectsBox(boxMin, boxMax, D3DXVec3Length(&radius), localCentre);
}

// Either output may be null. Yaw works for a direction of any length, but pitch takes z as a sine
// and so needs a unit vector.
void DirectionToYawPitch(const D3DXVECTOR3& direction, float* pYaw, float* pPitch)
{
    if (pYaw) {
        const float fHorizontal = std::sqrt(direction.x * direction.x + direction.y * direction.y);
        // Straight up or down: no yaw to find, keep 0 rather than NaN.
        float fYaw = fHorizontal > 0.0f ? std::asin(direction.y / fHorizontal) : 0.0f;
        // asin only covers the half with x >= 0, so the other half is mirrored: (-1, 0) gives pi.
        // Yaw therefore runs from -pi/2 to 3pi/2.
        if (direction.x < 0.0f) fYaw = kPi - fYaw;
        *pYaw = fYaw;
    }
    if (pPitch) {
        // Rounding can leave a normalised z slightly beyond 1, where asin would return NaN.
        const float fZ = direction.z > 1.0f ? 1.0f : (direction.z < -1.0f ? -1.0f : direction.z);
        *pPitch = -std::asin(fZ);
    }
}

void YawPitchToDirection(D3DXVECTOR3* pOut, float fYaw, float fPitch)
{
    D3DXMATRIX pitch, yaw, rotation;
    D3DXMatrixRotationY(&pitch, fPitch);
    D3DXMatrixRotationZ(&yaw, fYaw);
    // D3DX multiplies row vectors from the left, so pitch is applied before yaw. The x axis ends
    // at (cosP cosY, cosP sinY, -sinP), which matches the negated asin in DirectionToYawPitch.
    D3DXMatrixMultiply(&rotation, &pitch, &yaw);
    const D3DXVECTOR3 axis(1.0f, 0.0f, 0.0f);
    D3DXVec3TransformCoord(pOut, &axis, &rotation);
}

float LerpAngle(float a, float b, float t)
{
    float d = b - a;
    // A gap over half a turn is replaced by the remainder in the other direction: from 170 to -170
    // degrees, -340 becomes +20, and t = 0.5 gives 180. The result is not wrapped back into a
    // range.
    if (std::fabs(d) > kPi) d = (kTwoPi - std::fabs(d)) * (d < 0.0f ? 1.0f : -1.0f);
    return a + d * t;
}

// Blends yaw and pitch separately, so the path is not generally the great circle between the two
// directions. Both inputs are copied before pOut is written, so pOut may point at either of them.
void InterpolateDirection(const D3DXVECTOR3& from, D3DXVECTOR3* pOut, const D3DXVECTOR3& to, float t)
{
    D3DXVECTOR3 a, b;
    D3DXVec3Normalize(&a, &from);
    D3DXVec3Normalize(&b, &to);
    float fYawA = 0.0f, fPitchA = 0.0f, fYawB = 0.0f, fPitchB = 0.0f;
    DirectionToYawPitch(a, &fYawA, &fPitchA);
    DirectionToYawPitch(b, &fYawB, &fPitchB);
    YawPitchToDirection(pOut, LerpAngle(fYawA, fYawB, t), LerpAngle(fPitchA, fPitchB, t));
}

bool IsNearZero(float x)
{
    return x > 0.0f ? x < 1e-5f : x > -1e-5f;
}

D3DXVECTOR3* MultiplyComponents(const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* pOut)
{
    *pOut = D3DXVECTOR3(a.x * b.x, a.y * b.y, a.z * b.z);
    return pOut;
}

D3DXVECTOR3* AddVectors(const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* pOut)
{
    *pOut = a + b;
    return pOut;
}

D3DXVECTOR3* CopyVector(const D3DXVECTOR3& a, D3DXVECTOR3* pOut)
{
    *pOut = a;
    return pOut;
}
