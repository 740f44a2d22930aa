// The units' calls into the surface grid and the scene's geometry helpers.
#include "Units/SceneModelAccess.h"

#include "Scene/GeometryUtils.h"
#include "Scene/RegularNet.h"
#include "Scene/Surface.h"

#include <list>

namespace {

bool CopyPath(bool found, const std::list<NetNode*>& path, std::vector<NetNode*>& nodes)
{
    nodes.assign(path.begin(), path.end());
    return found;
}

} // namespace

bool IsSurfaceInitialised(const Surface* surface)
{
    return surface != nullptr && surface->IsInitialised();
}

bool SurfaceIsValidPosition(Surface* surface, float x, float y, D3DXVECTOR3& position)
{
    return surface == nullptr || surface->IsValidPosition(x, y, &position);
}

NetNode* SurfaceGetNodeAt(Surface* surface, float x, float y)
{
    return IsSurfaceInitialised(surface) ? surface->GetNodeAt(x, y) : nullptr;
}

float SurfaceMeanCellSize(const Surface* surface)
{
    if (!surface) return 0.0f;
    const RegularNet& net = const_cast<Surface*>(surface)->GetNet();
    return 0.5f * (net.GetCellSizeX() + net.GetCellSizeY());
}

bool SurfaceFindPath(Surface* surface, NetNode* from, NetNode* to, std::vector<NetNode*>& nodes, bool thin)
{
    nodes.clear();
    if (!IsSurfaceInitialised(surface)) return false;
    std::list<NetNode*> path;
    return CopyPath(surface->FindPath(from, to, path, thin), path, nodes);
}

bool SurfaceFindPathFromPosition(
        Surface* surface, const D3DXVECTOR3& position, NetNode* target, std::vector<NetNode*>& nodes, bool thin)
{
    nodes.clear();
    if (!IsSurfaceInitialised(surface)) return false;
    std::list<NetNode*> path;
    return CopyPath(surface->FindPathFromPosition(position, target, path, thin), path, nodes);
}

D3DXVECTOR3 GetNodePosition(const NetNode* node)
{
    return node ? node->GetPosition() : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void DirectionToYawPitch(const D3DXVECTOR3& direction, float& yaw, float& pitch)
{
    DirectionToYawPitch(direction, &yaw, &pitch);
}
