// The surface-grid view of a geometry object.
#include "Scene/GeomObjectSurfaceSource.h"

#include <cstring>

#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"

// Presents one scene object to the surface grid by forwarding queries to it, with a null object
// reading as an empty surface: a zero box, no hits and no meshes. The pointer is the only state,
// so the queries can come in any order.
D3DXVECTOR3 GeomObjectSurfaceSource::GetWorldBoundsMin() const
{
    D3DXVECTOR3 v(0, 0, 0);
    if (m_pObject) m_pObject->GetWorldBoundsMin(&v, false);
    return v;
}

D3DXVECTOR3 GeomObjectSurfaceSource::GetWorldBoundsMax() const
{
    D3DXVECTOR3 v(0, 0, 0);
    if (m_pObject) m_pObject->GetWorldBoundsMax(&v, false);
    return v;
}

bool GeomObjectSurfaceSource::IntersectRay(
        const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, D3DXVECTOR3* pHit) const
{
    return m_pObject && m_pObject->IntersectRay(pHit, origin, direction);
}

unsigned GeomObjectSurfaceSource::GetMeshCount() const
{
    return m_pObject ? m_pObject->GetMeshCount() : 0u;
}

std::vector<D3DXVECTOR3> GeomObjectSurfaceSource::GetMeshPositions(unsigned nMesh) const
{
    std::vector<D3DXVECTOR3> positions;
    const Mesh* mesh = m_pObject && nMesh < m_pObject->GetMeshCount() ? m_pObject->GetMesh(nMesh) : nullptr;
    // A stride under 12 bytes cannot hold a position. The signed comparison also stops zero and
    // negative strides before the cast and the division below.
    if (!mesh || mesh->GetStride() < int32_t(sizeof(D3DXVECTOR3))) return positions;
    // Every vertex format of the scene file begins with the position.
    const std::vector<uint8_t>& bytes = mesh->GetVertexData();
    const size_t stride = size_t(mesh->GetStride());
    // The stored bytes cap the declared count: 100 bytes at stride 32 give 3 whole vertices.
    const size_t count = std::min(size_t(mesh->GetVertexCount()), bytes.size() / stride);
    positions.resize(count);
    for (size_t i = 0; i < count; ++i) std::memcpy(&positions[i], bytes.data() + i * stride, sizeof(D3DXVECTOR3));
    return positions;
}
