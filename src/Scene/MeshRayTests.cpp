// Mesh: ray queries (every triangle, or the triangle tree when one was built)
// and the mesh-frame morph of two software meshes into the vertex range.
#include "Scene/Mesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Scene/SoftwareMesh.h"
#include "Utils/Log.h"

// Without a tree, tests each triangle in world space and keeps the nearest hit. With one, takes
// the ray into object space and the hit back out. The triangle number may be null and is written
// by the first path alone; a miss leaves hit unwritten.
bool Mesh::IntersectRay(D3DXVECTOR3* hit, uint32_t* triangle, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
        const D3DXMATRIX& world) const
{
    if (m_TriangleTree.IsEmpty()) {
        if (!m_pVertexBuffer || !m_pIndexBuffer || m_nStride < 12) return false;
        const uint8_t* vertices = static_cast<const uint8_t*>(m_pVertexBuffer->Lock(false));
        const uint16_t* indices = static_cast<const uint16_t*>(m_pIndexBuffer->Lock(false));
        // Whole triangles present in both the index data and the buffer's range: 14 indices give 4
        // triangles, and the last two are ignored.
        const size_t triangles = std::min(m_pIndexData->size(), size_t(m_pIndexBuffer->GetSize() / 2)) / 3;
        const size_t vertexCount = m_pVertexBuffer->GetSize() / size_t(m_nStride);
        float nearest = FLT_MAX;
        bool found = false;
        for (size_t k = 0; k < triangles; ++k) {
            D3DXVECTOR3 p[3];
            bool inside = true;
            for (int c = 0; c < 3; ++c) {
                const uint16_t index = indices[k * 3 + c];
                // A triangle with an index past the vertices is skipped, and the others are still
                // tested.
                if (index >= vertexCount) {
                    inside = false;
                    break;
                }
                D3DXVec3TransformCoord(
                        &p[c], reinterpret_cast<const D3DXVECTOR3*>(vertices + size_t(index) * m_nStride), &world);
            }
            D3DXVECTOR3 point;
            if (!inside || !IntersectRayTriangle(&point, p[0], p[1], p[2], origin, direction)) continue;
            // Measured from the origin to the hit point, so the length of direction doesn't
            // matter. With the strict comparison, the first of two equally near triangles wins.
            const D3DXVECTOR3 d = point - origin;
            const float distance = D3DXVec3Length(&d);
            if (distance < nearest) {
                nearest = distance;
                *hit = point;
                if (triangle) *triangle = uint32_t(k);
                found = true;
            }
        }
        return found;
    }
    // A direction is a difference of points: into local space by the inverse
    // too (the transpose is only right for rotations).
    D3DXMATRIX inverse;
    // A world matrix that can't be inverted counts as a miss.
    if (!D3DXMatrixInverse(&inverse, nullptr, &world)) return false;
    D3DXVECTOR3 localOrigin, localDirection, localHit;
    D3DXVec3TransformCoord(&localOrigin, &origin, &inverse);
    // TransformNormal leaves out the translation, as a direction needs. Its length changes with
    // the object's scale and isn't restored.
    D3DXVec3TransformNormal(&localDirection, &direction, &inverse);
    if (!m_TriangleTree.IntersectRay(localOrigin, localDirection, m_RayTestPositions, &localHit)) return false;
    D3DXVec3TransformCoord(hit, &localHit, &world);
    return true;
}

bool Mesh::IntersectRay(
        D3DXVECTOR3* hit, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& world) const
{
    uint32_t triangle = 0;
    return IntersectRay(hit, &triangle, origin, direction, world);
}

// Copies positions and triangles out of the vertex and index data and builds the tree that
// IntersectRay then prefers. Vertices changed later in the vertex buffer, as by MorphVertices,
// don't reach the tree. ComputeBoundsAndCorners has to run first, because the tree's size comes
// from m_Corners.
void Mesh::PrepareRayTests()
{
    // Built anew each time, so a second build doesn't double the positions.
    m_RayTestPositions.clear();
    for (int32_t i = 0; i < m_nVertexCount && m_nStride >= 12; ++i)
        m_RayTestPositions.push_back(
                *reinterpret_cast<const D3DXVECTOR3*>(m_pVertexData->data() + size_t(i) * m_nStride));
    std::vector<TriangleIndices> triangles;
    const std::vector<uint16_t>& indices = *m_pIndexData;
    // Writing the test as t + 2 < size drops an incomplete last triangle and also holds for an
    // empty list, where size - 2 would wrap around.
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
        triangles.push_back({indices[t], indices[t + 1], indices[t + 2]});
    // The largest absolute coordinate of the corners: a cube about the origin with edge 2 * m
    // holds them all. A box from -1 to 3 gives m = 3 and edge 6.
    float m = 0.0f;
    for (const D3DXVECTOR3& corner : m_Corners)
        m = std::max({m, std::fabs(corner.x), std::fabs(corner.y), std::fabs(corner.z)});
    // An earlier tree is replaced too, so it can't outlive the positions it was built for.
    if (triangles.empty()) {
        m_TriangleTree = TriangleTreeNode();
        return;
    }
    // A tree of well-spread triangles holds each a few times per level; the budget only stops degenerate meshes.
    size_t budget = 64 * triangles.size() + 4096;
    m_TriangleTree
            = BuildTriangleTreeNode(2.0f * m, D3DXVECTOR3(0.0f, 0.0f, 0.0f), triangles, m_RayTestPositions, 0, &budget);
}

// Blends position and normal linearly: t = 0 gives a, t = 1 gives b, and 0.25 takes three quarters
// of a. The normals aren't normalized again. Both meshes must have at least as many vertices as
// this one, in the same order, since they are paired by index.
bool Mesh::MorphVertices(const SoftwareMesh& a, const SoftwareMesh& b, float t)
{
    if (a.GetVertexCount() < size_t(m_nVertexCount) || b.GetVertexCount() < size_t(m_nVertexCount)) {
        LogPrintf(&MainLog, "Mesh %s[%u]: mesh frames of %zu and %zu vertices can't morph its %d vertices\n",
                OwnerName(), m_nMeshIndex, a.GetVertexCount(), b.GetVertexCount(), m_nVertexCount);
        return false;
    }
    // A mesh with no vertices has nothing to morph and counts as success; a missing buffer or a
    // short stride fails.
    if (!m_pVertexBuffer || m_nStride < 24 || m_nVertexCount == 0) return m_nVertexCount == 0;
    uint8_t* locked = static_cast<uint8_t*>(m_pVertexBuffer->Lock(true));
    if (!locked) return false;
    const SoftwareVertex* va = a.GetVertices();
    const SoftwareVertex* vb = b.GetVertices();
    const float s = 1.0f - t;
    for (int32_t i = 0; i < m_nVertexCount; ++i) {
        SoftwareVertex blended;
        blended.position = va[i].position * s + vb[i].position * t;
        blended.normal = va[i].normal * s + vb[i].normal * t;
        // Overwrites just the head of each vertex, so texture coordinates and whatever else
        // follows keep their values.
        std::memcpy(locked + size_t(i) * m_nStride, &blended, sizeof(blended));
    }
    return true;
}
