// Free geometry tests and conversions shared by meshes, geometry objects and
// the scripted units: triangle/box and ray/box overlap, sphere/box reach and
// direction <-> yaw/pitch.
#pragma once

#include <d3dx9math.h>

// The triangle touches the cube [-0.5, 0.5]^3; its vertices are given in the
// cube's frame already.
bool TriangleCubeIntersection(const D3DXVECTOR3& v1, const D3DXVECTOR3& v2, const D3DXVECTOR3& v3);
// The box as six floats: min x, min y, min z, max x, max y, max z.
bool TriangleIntersectsBox(const float box[6], const D3DXVECTOR3& v1, const D3DXVECTOR3& v2, const D3DXVECTOR3& v3);
bool TriangleIntersectsBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, const D3DXVECTOR3& v1,
        const D3DXVECTOR3& v2, const D3DXVECTOR3& v3);

// Slab test; a ray that starts inside the box hits.
bool RayIntersectsBox(
        const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax);
// One axis of the slab test on the caller's near and far ray parameters.
bool SlabTest(float& fNear, float& fFar, float fOrigin, float fDirection, float fMin, float fMax);

bool SphereIntersectsBox(
        const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float fRadius, const D3DXVECTOR3& centre);
// The box is in object space, the sphere in world space; the radius is carried
// into object space along the image of the world z axis.
bool SphereIntersectsTransformedBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float fRadius,
        const D3DXMATRIX& objectToWorld, const D3DXVECTOR3& centre);

// Yaw about world z from the x axis, pitch down from the horizontal plane.
// A vertical direction has no defined yaw.
void DirectionToYawPitch(const D3DXVECTOR3& direction, float* pYaw, float* pPitch);
void YawPitchToDirection(D3DXVECTOR3* pOut, float fYaw, float fPitch);
// Moves from a toward b along the shorter arc.
float LerpAngle(float a, float b, float t);
void InterpolateDirection(const D3DXVECTOR3& from, D3DXVECTOR3* pOut, const D3DXVECTOR3& to, float t);

bool IsNearZero(float x);
D3DXVECTOR3* MultiplyComponents(const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* pOut);
D3DXVECTOR3* AddVectors(const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* pOut);
D3DXVECTOR3* CopyVector(const D3DXVECTOR3& a, D3DXVECTOR3* pOut);
