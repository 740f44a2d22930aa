// Where a world point lands on the screen for the units' debug labels: the
// render-state cache's view and projection and the device's viewport.
#pragma once

#include <d3dx9math.h>

// False without a device or when the point lies outside the view (or behind it).
bool ProjectDebugPoint(const D3DXVECTOR3& point, unsigned& x, unsigned& y);
