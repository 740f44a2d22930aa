#include "Units/SurfaceSplinePath.h"

#include "Units/Spline.h"

bool FindSplinePath(Surface& surface, NetNode* pStart, NetNode* pTarget, CSpline& spline, bool bSmooth)
{
    std::list<NetNode*> path;
    if (!surface.FindPath(pStart, pTarget, path, bSmooth)) return false;
    spline.Clear();
    for (const NetNode* node : path) spline.AddPoint(node->GetPosition());
    return true;
}
