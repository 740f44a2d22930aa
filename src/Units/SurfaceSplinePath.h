// The surface's node path as a spline, for units that follow a smooth curve
// over the ground grid.
#pragma once

#include "Scene/Surface.h"

class CSpline;

// The surface's FindPath node path as the points of the spline (emptied first; left as it was when no path
// is found). A free function over the surface rather than a Surface member: the spline is the units library's,
// a layer above the scene's Surface, which must not include it.
bool FindSplinePath(Surface& surface, NetNode* pStart, NetNode* pTarget, CSpline& spline, bool bSmooth);
