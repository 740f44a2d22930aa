// COccluderManager: occluder rectangles and their per-frame occlusion volumes.
#include "Scene/OccluderManager.h"

#include <algorithm>
#include <cstring>

#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Utils/VectorMath.h"

// Keeps occluder rectangles in object space and turns those in view into world-space volumes that
// cover what lies behind them. Update rebuilds the volume list from the occluder list for the
// current eye, so the camera's position and the active frustum planes must be up to date before it
// runs. Each volume is bounded by the rectangle's own plane and four planes through the eye and
// one edge each, with the normals pointing out of the volume.
void COccluderManager::AddOccluder(GeomObject* object)
{
    if (!object || object->GetMeshCount() == 0) return;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXVECTOR3 lo, hi;
    object->GetMesh(0)->GetBoundsMax(&hi, identity);
    object->GetMesh(0)->GetBoundsMin(&lo, identity);
    OccluderRecord record;
    for (D3DXPLANE& plane : record.planes) plane = D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);
    record.corners[0] = D3DXVECTOR3(lo.x, lo.y, lo.z);
    record.corners[1] = D3DXVECTOR3(lo.x, hi.y, hi.z);
    record.corners[2] = D3DXVECTOR3(hi.x, hi.y, hi.z);
    record.corners[3] = D3DXVECTOR3(hi.x, lo.y, hi.z);
    record.object = object;
    m_Occluders.push_back(record);
    m_bHasOccluders = true;
}

void COccluderManager::RemoveOccluder(GeomObject* object)
{
    auto gone = [object](const OccluderRecord& record) { return record.object == object; };
    m_Occluders.erase(std::remove_if(m_Occluders.begin(), m_Occluders.end(), gone), m_Occluders.end());
    // A volume copies its occluder's object pointer, so it has to go now and not at the next
    // Update.
    m_Volumes.erase(std::remove_if(m_Volumes.begin(), m_Volumes.end(), gone), m_Volumes.end());
}

void COccluderManager::Update(Camera* camera)
{
    if (!m_bHasOccluders) return;
    m_Volumes.clear();
    m_pCamera = camera;
    m_pFrustumPlanes = Camera::GetActiveFrustumPlanes();
    if (camera) m_Eye = *camera->GetPosition();

    for (const OccluderRecord& occluder : m_Occluders) {
        D3DXVECTOR3 w[4];
        for (int i = 0; i < 4; ++i)
            D3DXVec3TransformCoord(&w[i], &occluder.corners[i], &occluder.object->GetWorldMatrix());
        bool inView = true;
        // A rectangle is dropped only when all four corners fail against one and the same plane,
        // so one that merely straddles the view's edge is kept.
        for (int p = 0; p < 6 && inView; ++p) {
            bool anyInside = false;
            for (int i = 0; i < 4; ++i)
                if (PlaneDotCoord(m_pFrustumPlanes[p], w[i]) > 0.0f) anyInside = true;
            inView = anyInside;
        }
        if (!inView) continue;

        D3DXPLANE facing;
        D3DXPlaneFromPoints(&facing, &w[0], &w[3], &w[1]);
        const bool eyeInFront = PlaneDotCoord(facing, m_Eye) > 0.0f;
        const D3DXVECTOR3& a = w[0];
        // Swapping b and d by the eye's side turns plane 0 towards an eye off the rectangle's
        // plane, which leaves the hidden space on its negative side.
        const D3DXVECTOR3& b = eyeInFront ? w[3] : w[1];
        const D3DXVECTOR3& c = w[2];
        const D3DXVECTOR3& d = eyeInFront ? w[1] : w[3];

        OccluderRecord volume;
        std::memcpy(volume.corners, w, sizeof(w));
        volume.object = occluder.object;
        D3DXPlaneFromPoints(&volume.planes[0], &a, &b, &d);
        if (eyeInFront) {
            D3DXPlaneFromPoints(&volume.planes[1], &m_Eye, &d, &a);
            D3DXPlaneFromPoints(&volume.planes[2], &m_Eye, &b, &c);
            D3DXPlaneFromPoints(&volume.planes[3], &m_Eye, &c, &d);
            D3DXPlaneFromPoints(&volume.planes[4], &m_Eye, &a, &b);
        } else {
            // The same four edges in the same direction as above, only stored in other slots, so a
            // test against all the planes gives the same answer.
            D3DXPlaneFromPoints(&volume.planes[1], &m_Eye, &c, &d);
            D3DXPlaneFromPoints(&volume.planes[2], &m_Eye, &a, &b);
            D3DXPlaneFromPoints(&volume.planes[3], &m_Eye, &b, &c);
            D3DXPlaneFromPoints(&volume.planes[4], &m_Eye, &d, &a);
        }
        m_Volumes.push_back(volume);
    }
}
