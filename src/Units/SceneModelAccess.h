// What the units need of the placement surface and the scene model's helpers,
// as free functions over the scene model's types: the units keep their paths
// in vectors and tolerate a missing surface.
#pragma once

#include <d3dx9math.h>

#include <vector>

class Surface;
class NetNode;

// A path can only be searched on an initialised surface.
bool IsSurfaceInitialised(const Surface* surface);
// Surface::IsValidPosition: true for an uninitialised surface; on a complete
// cell sets position.z to the height there.
bool SurfaceIsValidPosition(Surface* surface, float x, float y, D3DXVECTOR3& position);
// Surface::GetNodeAt.
NetNode* SurfaceGetNodeAt(Surface* surface, float x, float y);
// Half-sum of the grid's cell width and height (0 without a surface).
float SurfaceMeanCellSize(const Surface* surface);
// RegularNet::FindPath and RegularNet::FindPathFromPosition on the surface's grid.
bool SurfaceFindPath(Surface* surface, NetNode* from, NetNode* to, std::vector<NetNode*>& nodes, bool thin);
bool SurfaceFindPathFromPosition(
        Surface* surface, const D3DXVECTOR3& position, NetNode* target, std::vector<NetNode*>& nodes, bool thin);
D3DXVECTOR3 GetNodePosition(const NetNode* node);

// An object's world position whether the object tree hands it out by value or
// by pointer (null gives the origin).
inline D3DXVECTOR3 AsPosition(const D3DXVECTOR3& position)
{
    return position;
}
inline D3DXVECTOR3 AsPosition(const D3DXVECTOR3* position)
{
    return position != nullptr ? *position : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

// The scene's yaw and pitch of a direction, by reference.
void DirectionToYawPitch(const D3DXVECTOR3& direction, float& yaw, float& pitch);
