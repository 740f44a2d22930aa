// Projecting world points to screen positions for debug labels.
#include "Units/DebugProjection.h"

#include "Graphics/ResourceManager.h"

#include <algorithm>

// Takes a world point through the cached view and projection transforms and scales the result to
// the device's viewport. On failure x and y are left untouched, so they may be used only after a
// true result.
bool ProjectDebugPoint(const D3DXVECTOR3& point, unsigned& x, unsigned& y)
{
    CResourceManager* cache = CResourceManager::Existing();
    IDirect3DDevice9* device = cache != nullptr ? cache->GetDevice() : nullptr;
    if (device == nullptr) return false;
    const D3DXMATRIX* view = cache->GetTransform(D3DTS_VIEW);
    const D3DXMATRIX* projection = cache->GetTransform(D3DTS_PROJECTION);
    D3DVIEWPORT9 viewport;
    if (view == nullptr || projection == nullptr || FAILED(device->GetViewport(&viewport))) return false;
    D3DXVECTOR3 inView, projected;
    D3DXVec3TransformCoord(&inView, &point, view);
    D3DXVec3TransformCoord(&projected, &inView, projection);
    // A point behind the camera can still land within -1 to 1 after the perspective divide, so its
    // view depth is tested too. The negated form also refuses NaN.
    if (!(projected.x > -1.0f && projected.x < 1.0f && projected.y > -1.0f && projected.y < 1.0f && inView.z > 0.0f)) {
        return false;
    }
    const float width = static_cast<float>(viewport.Width), height = static_cast<float>(viewport.Height);
    // A viewport offset can take y below 0; a negative float cast to unsigned is undefined.
    x = static_cast<unsigned>(std::max(0.0f, (width * 0.5f + static_cast<float>(viewport.X)) * (projected.x + 1.0f)));
    // Screen y grows downwards: with height 600 and no offset, a projected y of 0.5 gives 600 -
    // 300 * 1.5 = 150.
    y = static_cast<unsigned>(
            std::max(0.0f, height - (height * 0.5f + static_cast<float>(viewport.Y)) * (projected.y + 1.0f)));
    return true;
}
