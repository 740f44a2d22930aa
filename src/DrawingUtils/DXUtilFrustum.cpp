// Frustum tests and projection to the screen.
#include "DrawingUtils/DXUtilFrustum.h"

#include "Graphics/ResourceManager.h"

namespace DXUtil {

// Tests points and cubes against six planes whose positive side is the inside, a point on a plane
// counting as inside, and maps world points to pixels with the matrices cached in
// CResourceManager.
bool IsPointInFrustum(const D3DXPLANE planes[6], const D3DXVECTOR3& point)
{
    for (int i = 0; i < 6; ++i)
        if (planes[i].a * point.x + planes[i].b * point.y + planes[i].c * point.z + planes[i].d < 0.0f) return false;
    return true;
}

bool IsCubeInFrustum(const D3DXPLANE planes[6], const D3DXVECTOR3& centre, float halfSize)
{
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of the corner number picks a side on one axis: corner 5 is +x, -y, +z.
        const D3DXVECTOR3 point(centre.x + ((corner & 1) ? halfSize : -halfSize),
                centre.y + ((corner & 2) ? halfSize : -halfSize), centre.z + ((corner & 4) ? halfSize : -halfSize));
        if (IsPointInFrustum(planes, point)) return true;
    }
    return false;
}

void ProjectToScreen(D3DXVECTOR3* out, const D3DXVECTOR3& point)
{
    CResourceManager* rm = CResourceManager::Instance();
    D3DVIEWPORT9 viewport = {};
    // Without a device the viewport stays zero, and so do its width and height below.
    if (IDirect3DDevice9* device = rm->GetDevice()) device->GetViewport(&viewport);

    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, rm->GetTransform(D3DTS_VIEW), rm->GetTransform(D3DTS_PROJECTION));
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &point, &viewProjection);

    // From -1..1 to pixels, with y turned over because screen rows grow downwards: 0.5 on both
    // axes in an 800 by 600 viewport lands at (600, 150).
    out->x = (clip.x / clip.w * 0.5f + 0.5f) * float(viewport.Width);
    out->y = (0.5f - clip.y / clip.w * 0.5f) * float(viewport.Height);
    out->z = clip.z;
}

} // namespace DXUtil
