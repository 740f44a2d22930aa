// What the surface grid needs of the object it is laid over: its world box,
// vertical ray hits and its meshes' vertex positions for the geometry hash.
// Geometry objects answer it; tests and tools use the triangle form below.
#pragma once

#include <d3dx9math.h>

#include <vector>

class SurfaceSource {
public:
    virtual ~SurfaceSource() = default;
    // The world box of the object alone, without its children.
    virtual D3DXVECTOR3 GetWorldBoundsMin() const = 0;
    virtual D3DXVECTOR3 GetWorldBoundsMax() const = 0;
    // The hit nearest the ray's origin, in world space.
    virtual bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, D3DXVECTOR3* pHit) const = 0;
    virtual unsigned GetMeshCount() const = 0;
    // One mesh's vertex positions in object space, in vertex order.
    virtual std::vector<D3DXVECTOR3> GetMeshPositions(unsigned nMesh) const = 0;
};

// Meshes as triangle lists in object space, placed by a world matrix.
class TriangleSurfaceSource : public SurfaceSource {
public:
    TriangleSurfaceSource();

    // Every three positions make a triangle; returns the mesh's index.
    unsigned AddMesh(const std::vector<D3DXVECTOR3>& positions);
    void SetWorldMatrix(const D3DXMATRIX& world) { m_World = world; }

    D3DXVECTOR3 GetWorldBoundsMin() const override;
    D3DXVECTOR3 GetWorldBoundsMax() const override;
    bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, D3DXVECTOR3* pHit) const override;
    unsigned GetMeshCount() const override { return static_cast<unsigned>(m_Meshes.size()); }
    std::vector<D3DXVECTOR3> GetMeshPositions(unsigned nMesh) const override;

private:
    std::vector<D3DXVECTOR3> WorldPositions() const;

    std::vector<std::vector<D3DXVECTOR3>> m_Meshes;
    D3DXMATRIX m_World;
};
