// A geometry object seen as the ground a surface grid is laid over: its world
// box, vertical ray hits against its meshes and its meshes' vertex positions.
#pragma once

#include "Scene/SurfaceSource.h"

class GeomObject;

class GeomObjectSurfaceSource : public SurfaceSource {
public:
    // The object is not owned and must outlive this source.
    explicit GeomObjectSurfaceSource(const GeomObject* object) : m_pObject(object) { }

    D3DXVECTOR3 GetWorldBoundsMin() const override;
    D3DXVECTOR3 GetWorldBoundsMax() const override;
    bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, D3DXVECTOR3* pHit) const override;
    unsigned GetMeshCount() const override;
    std::vector<D3DXVECTOR3> GetMeshPositions(unsigned nMesh) const override;

private:
    const GeomObject* m_pObject;
};
