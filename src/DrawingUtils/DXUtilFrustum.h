#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

// Frustum tests and projection to the screen.
namespace DXUtil {

// True when a.x + b.y + c.z + d >= 0 for every plane.
bool IsPointInFrustum(const D3DXPLANE planes[6], const D3DXVECTOR3& point);
// True when any corner of the cube (centre +- half size) is inside every plane.
bool IsCubeInFrustum(const D3DXPLANE planes[6], const D3DXVECTOR3& centre, float halfSize);
// Pixel position of a world-space point through the cached view and
// projection and the device's viewport size; z is the clip-space z (> 0 in
// front of the camera), not divided by w.
void ProjectToScreen(D3DXVECTOR3* out, const D3DXVECTOR3& point);

} // namespace DXUtil
