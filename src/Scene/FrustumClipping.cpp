// FrustumClipping: the output ranges and the per-update cut of the source
// triangles against the camera's frustum in the mesh's own space.
#include "Scene/FrustumClipping.h"

#include <cstring>

#include "Scene/Camera.h"
#include "Scene/FrustumClipper.h"
#include "Scene/FrustumMath.h"

// Must succeed before Update can cut anything. The source vertices are held by shared ownership
// and read again on each Update, while the indices are copied, so the index buffer is not needed
// afterwards.
bool FrustumClipping::Create(const std::shared_ptr<CManagedVertexBuffer>& vertices, CManagedIndexBuffer* indices)
{
    if (!vertices || !indices || vertices->GetElementCount() == 0 || indices->GetElementCount() == 0) return false;
    DecodeFVF(&m_Layout, vertices->GetFormat());
    m_nStride = vertices->GetStride();
    m_nSourceVertices = vertices->GetElementCount();
    m_nSourceIndices = indices->GetElementCount();
    // The fraction is cut off: 5 source vertices leave room for 7, so two new ones.
    m_nMaxVertices = uint32_t(double(m_nSourceVertices) * 1.5);
    m_nMaxIndices = uint32_t(double(m_nSourceIndices) * 1.5);
    m_pSourceVertices = vertices;
    m_pOutputVertices = CVertexBufferManager::Instance()->CreateBuffer(m_nMaxVertices * m_nStride,
            vertices->GetFormat(), D3DUSAGE_DYNAMIC, D3DPOOL_SYSTEMMEM, false, "FrustumClipping", m_nStride);
    m_pOutputIndices = CIndexBufferManager::Instance()->CreateBuffer(m_nMaxIndices * sizeof(uint16_t),
            D3DFMT_INDEX16, D3DUSAGE_DYNAMIC, D3DPOOL_SYSTEMMEM, false, "FrustumClipping");
    const uint16_t* source = static_cast<const uint16_t*>(indices->Lock(false));
    m_SourceIndices.assign(source, source + m_nSourceIndices);
    return true;
}

uint32_t FrustumClipping::Update(const D3DXMATRIX& world)
{
    // Set before the early returns, so a failed Update reports no indices instead of those of the
    // previous one.
    m_nVertexWrite = m_nSourceVertices;
    m_nOutputIndices = 0;
    if (!m_pSourceVertices || !m_pCamera) return 0;
    // Row vectors pass through world, view and projection in this order. Planes taken from the
    // whole product lie in the mesh's own space, so the source vertices are tested without being
    // transformed.
    const D3DXMATRIX toClip = world * m_pCamera->GetViewMatrix() * m_pCamera->GetProjectionMatrix();
    D3DXPLANE planes[6];
    ExtractFrustumPlanes(planes, toClip);

    uint16_t* outputIndices = static_cast<uint16_t*>(m_pOutputIndices->Lock(true));
    uint8_t* outputVertices = static_cast<uint8_t*>(m_pOutputVertices->Lock(true));
    const uint8_t* sourceVertices = static_cast<const uint8_t*>(m_pSourceVertices->Lock(false));
    // Without all three ranges nothing is cut, and the index count stays zero.
    if (!outputIndices || !outputVertices || !sourceVertices) return 0;
    const ClipOutput output = {outputVertices, m_nMaxVertices, outputIndices, m_nMaxIndices};
    const ClipResult result = ClipTrianglesToFrustum(planes, m_Layout, m_nStride, sourceVertices, m_nSourceVertices,
            m_SourceIndices.data(), m_nSourceIndices, output);
    m_nVertexWrite = result.nVertices;
    m_nOutputIndices = result.nIndices;
    return m_nOutputIndices;
}
