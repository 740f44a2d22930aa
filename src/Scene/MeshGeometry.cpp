// Mesh: bounds under a matrix, vertex and index copies (with format
// conversion) and the distance sort of its triangles.
#include "Scene/Mesh.h"

#include <d3dx9mesh.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "Scene/VertexLayout.h"

// Each vertex is transformed before it is compared, so the box fits the mesh tightly along the
// axes of the matrix's target space, which a transformed stored box wouldn't do after a rotation.
// With no vertices, or a stride too short for a position, the result stays at FLT_MAX.
D3DXVECTOR3* Mesh::GetBoundsMin(D3DXVECTOR3* out, const D3DXMATRIX& matrix) const
{
    *out = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
    if (m_nStride < 12) return out;
    for (int32_t i = 0; i < m_nVertexCount; ++i) {
        D3DXVECTOR3 p;
        D3DXVec3TransformCoord(
                &p, reinterpret_cast<const D3DXVECTOR3*>(m_pVertexData->data() + size_t(i) * m_nStride), &matrix);
        D3DXVec3Minimize(out, out, &p);
    }
    return out;
}

// Mirrors GetBoundsMin. The start is -FLT_MAX rather than FLT_MIN, which is a tiny positive number
// and would spoil meshes lying wholly below 0. For an empty mesh the two results form an inverted
// box, minimum above maximum, that a caller can recognize.
D3DXVECTOR3* Mesh::GetBoundsMax(D3DXVECTOR3* out, const D3DXMATRIX& matrix) const
{
    *out = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    if (m_nStride < 12) return out;
    for (int32_t i = 0; i < m_nVertexCount; ++i) {
        D3DXVECTOR3 p;
        D3DXVec3TransformCoord(
                &p, reinterpret_cast<const D3DXVECTOR3*>(m_pVertexData->data() + size_t(i) * m_nStride), &matrix);
        D3DXVec3Maximize(out, out, &p);
    }
    return out;
}

// The size is in bytes. An fvf of 0, or the mesh's own, asks for the bytes as they are; another
// one converts field by field, matching position, normal, diffuse and texture coordinates between
// the two layouts.
void Mesh::GetVertices(void* destination, size_t size, uint32_t fvf) const
{
    const std::vector<uint8_t>& source = *m_pVertexData;
    if (!destination) return;
    if (fvf == 0 || fvf == m_nFVF) {
        // A raw copy stops at the shorter of the two, possibly inside a vertex, and leaves the
        // rest of the destination untouched, unlike the conversion below, which clears it first.
        const size_t bytes = std::min(size, source.size());
        if (bytes) std::memcpy(destination, source.data(), bytes);
        return;
    }
    // Fields the target has and the mesh lacks read as 0 afterwards, as do the bytes behind the
    // last whole vertex.
    std::memset(destination, 0, size);
    const size_t targetStride = D3DXGetFVFVertexSize(fvf);
    // Also guards the division by targetStride below.
    if (targetStride == 0) return;
    VertexLayout from, to;
    DecodeFVF(&from, m_nFVF);
    DecodeFVF(&to, fvf);
    uint8_t* target = static_cast<uint8_t*>(destination);
    // Only whole vertices that fit the destination are written.
    const size_t count = std::min(size_t(m_nVertexCount), size / targetStride);
    // Both layouts must have a set for it to be copied: a mesh with one set and a target with two
    // give one copied set, and the second stays 0.
    const unsigned sets = std::min<unsigned>(3, std::min(from.nTexCoordSets, to.nTexCoordSets));
    // Skips a field that would run over the end of either vertex, so a decoded offset that doesn't
    // fit the real stride can't touch the neighbouring vertex.
    auto copyField = [&](size_t vertex, size_t fromOffset, size_t toOffset, size_t bytes) {
        if (fromOffset + bytes > size_t(m_nStride) || toOffset + bytes > targetStride) return;
        std::memcpy(target + vertex * targetStride + toOffset, source.data() + vertex * m_nStride + fromOffset, bytes);
    };
    for (size_t i = 0; i < count; ++i) {
        copyField(i, 0, 0, 12);
        if (from.bHasNormal && to.bHasNormal) copyField(i, from.nNormalOffset, to.nNormalOffset, 12);
        if (from.bHasDiffuse && to.bHasDiffuse) copyField(i, from.nAfterNormalOffset, to.nAfterNormalOffset, 4);
        // A set is taken as two floats, so set k starts 8 * k bytes after the first.
        for (unsigned k = 0; k < sets; ++k) copyField(i, from.nTexCoordOffset + 8 * k, to.nTexCoordOffset + 8 * k, 8);
    }
}

// The buffer's own description picks the format: GetVertices converts to its FVF, and a buffer
// created without one reports 0 and gets the raw bytes.
void Mesh::CopyVerticesTo(IDirect3DVertexBuffer9* buffer) const
{
    if (!buffer) return;
    D3DVERTEXBUFFER_DESC desc;
    if (FAILED(buffer->GetDesc(&desc))) return;
    void* locked = nullptr;
    // Offset and size 0 lock the whole buffer, which matches the desc.Size passed on.
    if (FAILED(buffer->Lock(0, 0, &locked, 0))) return;
    GetVertices(locked, desc.Size, desc.FVF);
    buffer->Unlock();
}

void Mesh::CopyIndicesTo(IDirect3DIndexBuffer9* buffer) const
{
    if (!buffer) return;
    D3DINDEXBUFFER_DESC desc;
    if (FAILED(buffer->GetDesc(&desc))) return;
    void* locked = nullptr;
    if (FAILED(buffer->Lock(0, 0, &locked, 0))) return;
    GetIndices(locked, desc.Size);
    buffer->Unlock();
}

// Copies at most size bytes and leaves the destination's remainder as it was; a null destination
// is ignored.
void Mesh::GetIndices(void* destination, size_t size) const
{
    const size_t bytes = std::min(size, m_pIndexData->size() * sizeof(uint16_t));
    if (destination && bytes) std::memcpy(destination, m_pIndexData->data(), bytes);
}

namespace {

// The comparison reads the distances through this pointer; sorts don't run concurrently.
const float* g_pSortDistances = nullptr;

// Three 16-bit indices without padding, 6 bytes, so an index array can be viewed as triangles and
// sorted whole, keeping each one's winding.
struct Triangle16 {
    uint16_t v[3];
};

// The mean of the corners' distances, not the distance of the centre: corners at 3, 4 and 5 give
// about 4.
float TriangleKey(const Triangle16& t)
{
    return (g_pSortDistances[t.v[0]] + g_pSortDistances[t.v[1]] + g_pSortDistances[t.v[2]]) * 0.33333334f;
}

} // namespace

// Measures each vertex once, then sorts the triangles in place by the mean of their corners. The
// eye must be in the space the matrix leads to. Triangles with equal means may change places,
// since std::sort isn't stable.
void SortTrianglesByDistance(const D3DXVECTOR3& eye, const D3DXMATRIX& matrix, bool farFirst, const uint8_t* positions,
        int32_t vertexCount, int32_t stride, uint16_t* triangles, int32_t triangleCount)
{
    if (!positions || !triangles || vertexCount <= 0 || triangleCount <= 0 || stride < 12) return;
    std::vector<float> distances(static_cast<size_t>(vertexCount));
    for (int32_t i = 0; i < vertexCount; ++i) {
        D3DXVECTOR3 p;
        D3DXVec3TransformCoord(&p, reinterpret_cast<const D3DXVECTOR3*>(positions + size_t(i) * stride), &matrix);
        const D3DXVECTOR3 d = p - eye;
        distances[size_t(i)] = D3DXVec3Length(&d);
    }
    Triangle16* list = reinterpret_cast<Triangle16*>(triangles);
    // An index past the vertices would read past the table: such a list is left as it is.
    for (int32_t t = 0; t < triangleCount; ++t)
        for (uint16_t v : list[t].v)
            if (v >= vertexCount) return;
    // Set just for the sort, as the table is a local that dies with this call; each path out after
    // this line has to clear it.
    g_pSortDistances = distances.data();
    if (farFirst)
        std::sort(list, list + triangleCount,
                [](const Triangle16& a, const Triangle16& b) { return TriangleKey(a) > TriangleKey(b); });
    else
        std::sort(list, list + triangleCount,
                [](const Triangle16& a, const Triangle16& b) { return TriangleKey(a) < TriangleKey(b); });
    g_pSortDistances = nullptr;
}

// Sorts nearest first within the index buffer's range. IntersectRay numbers triangles by that same
// range, so a triangle number obtained before a sort may name another triangle after it.
void Mesh::SortTrianglesByDistance(const D3DXVECTOR3& eye, const D3DXMATRIX& matrix)
{
    if (!m_pIndexBuffer || !m_pVertexBuffer) return;
    uint16_t* indices = static_cast<uint16_t*>(m_pIndexBuffer->Lock(true));
    const uint8_t* vertices = static_cast<const uint8_t*>(m_pVertexBuffer->Lock(false));
    // A triangle takes 6 bytes of indices; the smaller count keeps the sort inside the range.
    const int32_t triangles = std::min<int32_t>(m_nTriangleCount, int32_t(m_pIndexBuffer->GetSize() / 6));
    ::SortTrianglesByDistance(eye, matrix, false, vertices, m_nVertexCount, m_nStride, indices, triangles);
}
