// FrustumClipping: one mesh's triangles cut against a camera's view frustum
// into dynamic vertex and index ranges of their own, for geometry that must
// not reach past the frustum. The output holds 1.5 times the source counts;
// a triangle whose pieces would not fit is left out.
#pragma once

#include <d3dx9math.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Graphics/BufferManager.h"
#include "Scene/VertexLayout.h"

class Camera;

class FrustumClipping {
public:
    // The camera whose view and projection the frustum comes from (not owned).
    explicit FrustumClipping(Camera* camera) : m_pCamera(camera) { }
    FrustumClipping(const FrustumClipping&) = delete;
    FrustumClipping& operator=(const FrustumClipping&) = delete;

    // Keeps the source vertex range, copies the source indices and makes the
    // output ranges; false without a source.
    bool Create(const std::shared_ptr<CManagedVertexBuffer>& vertices, CManagedIndexBuffer* indices);
    // Cuts the source under the world matrix; returns the output index count.
    // The output vertices start with the source vertices, unchanged.
    uint32_t Update(const D3DXMATRIX& world);

    std::shared_ptr<CManagedVertexBuffer> GetVertexBuffer() const { return m_pOutputVertices; }
    std::shared_ptr<CManagedIndexBuffer> GetIndexBuffer() const { return m_pOutputIndices; }
    // The vertices the last Update wrote, the source's included.
    uint32_t GetVertexCount() const { return m_nVertexWrite; }

private:
    Camera* m_pCamera;
    uint32_t m_nMaxIndices = 0;
    uint32_t m_nMaxVertices = 0;
    uint32_t m_nSourceVertices = 0;
    uint32_t m_nSourceIndices = 0;
    std::shared_ptr<CManagedVertexBuffer> m_pSourceVertices;
    std::vector<uint16_t> m_SourceIndices;
    uint32_t m_nVertexWrite = 0;
    uint32_t m_nOutputIndices = 0;
    std::shared_ptr<CManagedIndexBuffer> m_pOutputIndices;
    std::shared_ptr<CManagedVertexBuffer> m_pOutputVertices;
    VertexLayout m_Layout = {};
    uint32_t m_nStride = 0;
};
