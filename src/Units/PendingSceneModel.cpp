// Stand-in answers for the placement surface until the surface grid is built:
// no surface can exist yet, so every surface counts as not initialised.
#include "Units/PendingSceneModel.h"

#include <algorithm>
#include <cmath>

bool IsSurfaceInitialised(const Surface*)
{
    return false;
}

bool SurfaceIsValidPosition(Surface*, float, float, D3DXVECTOR3&)
{
    return true;
}

NetNode* SurfaceGetNodeAt(Surface*, float, float)
{
    return nullptr;
}

float SurfaceMeanCellSize(const Surface*)
{
    return 0.0f;
}

bool SurfaceFindPath(Surface*, NetNode*, NetNode*, std::vector<NetNode*>&, bool)
{
    return false;
}

bool SurfaceFindPathFromPosition(Surface*, const D3DXVECTOR3&, NetNode*, std::vector<NetNode*>&, bool)
{
    return false;
}

D3DXVECTOR3 GetNodePosition(const NetNode*)
{
    return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void DirectionToYawPitch(const D3DXVECTOR3& direction, float& yaw, float& pitch)
{
    const float horizontal = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    yaw = horizontal > 0.0f ? std::asin(std::max(-1.0f, std::min(1.0f, direction.y / horizontal))) : 0.0f;
    if (direction.x < 0.0f) yaw = 3.1415927f - yaw;
    pitch = -std::asin(std::max(-1.0f, std::min(1.0f, direction.z)));
}
