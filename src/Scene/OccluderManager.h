// COccluderManager: a scene's occluders, flat rectangles that are never drawn
// themselves, and once a frame, for the active camera, the occlusion volume
// behind each one in view. Meshes of occludable objects whose world box lies
// inside one volume are not drawn.
#pragma once

#include <d3dx9math.h>

#include <vector>

class Camera;
class GeomObject;

struct OccluderRecord {
    D3DXVECTOR3 corners[4]; // object space in the occluder list, world space in the volumes
    GeomObject* object;     // not owned
    D3DXPLANE planes[5];    // a point is inside when it is on no plane's positive side
};

class COccluderManager {
public:
    // Keeps the first mesh's box of an object with meshes as its rectangle.
    void AddOccluder(GeomObject* object);
    // Drops the records of an object that leaves the scene.
    void RemoveOccluder(GeomObject* object);
    void Update(Camera* camera);

    void Enable() { m_bHasOccluders = true; }
    void Disable() { m_bHasOccluders = false; }
    bool IsActive() const { return m_bHasOccluders && m_pCamera; }
    Camera* GetCamera() const { return m_pCamera; }
    const std::vector<OccluderRecord>& GetOccluders() const { return m_Occluders; }
    const std::vector<OccluderRecord>& GetVolumes() const { return m_Volumes; }

private:
    std::vector<OccluderRecord> m_Occluders;
    std::vector<OccluderRecord> m_Volumes;
    bool m_bHasOccluders = false;
    const D3DXPLANE* m_pFrustumPlanes = nullptr;
    D3DXVECTOR3 m_Eye = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    Camera* m_pCamera = nullptr;
};
