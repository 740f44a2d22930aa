// The surface's node path as a spline, for units that follow a smooth curve over the ground grid. A Surface member
// built here, a layer above the scene, beside the spline it fills.
#include "Scene/Surface.h"
#include "Units/Spline.h"

bool Surface::FindSplinePath(NetNode* pStart, NetNode* pTarget, CSpline& spline, bool bSmooth)
{
    std::list<NetNode*> path;
    if (!FindPath(pStart, pTarget, path, bSmooth)) return false;
    spline.Clear();
    for (const NetNode* node : path) spline.AddPoint(node->GetPosition());
    return true;
}
