/*
 * Collects vertices and indices in memory, then copies them to pooled dynamic buffers and draws
 * them in one call. A frame runs Clear, then AddVertex and AddIndex, then Render, which calls
 * UpdateBuffers, which in turn calls EnsureCapacity. Bindings go through CResourceManager, while
 * the draw itself goes straight to the device.
 */
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <memory>
#include <vector>

#include "Graphics/BufferManager.h"
#include "Graphics/ResourceManager.h"

// A coloured vertex positioned by the device's transforms.
struct SimpleMeshVertex {
    // The flags must describe the members below in Direct3D's fixed order, position before diffuse
    // colour, because the same struct size is passed as the stream stride.
    static const DWORD FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
    float x, y, z;
    D3DCOLOR color;
};

// A coloured vertex in screen coordinates.
struct SimpleMeshScreenVertex {
    // XYZRHW marks the position as already transformed, so the device's view and projection do not
    // touch these vertices.
    static const DWORD FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
    float x, y, z, rhw;
    D3DCOLOR color;
};

// Lines or triangles rebuilt every frame and drawn with one indexed call from a
// pair of dynamic pooled buffers that grow by 20 % whenever the content
// outgrows them (and never shrink). The caller sets the states, transforms
// and textures the drawing needs.
template <class TVertex, D3DPRIMITIVETYPE Primitive> class SimpleMesh {
public:
    static_assert(Primitive == D3DPT_TRIANGLELIST || Primitive == D3DPT_LINELIST, "lists of lines or triangles");

    SimpleMesh() = default;

    // Empties the lists only; the pooled buffers and their capacities stay for the next frame.
    void Clear()
    {
        m_vertices.clear();
        m_indices.clear();
    }
    // Returns the new vertex's position in the list, which is the value to hand to AddIndex until
    // the next Clear.
    int AddVertex(const TVertex& vertex)
    {
        m_vertices.push_back(vertex);
        return int(m_vertices.size()) - 1;
    }
    void AddIndex(DWORD index) { m_indices.push_back(index); }
    int GetVertexCount() const { return int(m_vertices.size()); }
    const std::vector<TVertex>& GetVertices() const { return m_vertices; }
    const std::vector<DWORD>& GetIndices() const { return m_indices; }
    int GetIndexCount() const { return int(m_indices.size()); }
    int GetVertexCapacity() const { return m_vertexCapacity; }
    int GetIndexCapacity() const { return m_indexCapacity; }

    // Capacities count elements, not bytes. A request for 100 vertices reserves 120, so later
    // frames with up to 120 keep the same buffer. The product is cut to a whole number, so small
    // requests get no spare room: 4 gives 4.8 and reserves 4.
    void EnsureCapacity(int vertexCount, int indexCount)
    {
        if (!m_pManager) m_pManager = CResourceManager::Instance();
        if (m_vertexCapacity < vertexCount) {
            m_vertexCapacity = int(float(vertexCount) * 1.2f);
            m_vertexBuffer.reset(); // its memory goes back before the larger one is placed
            m_vertexBuffer = CVertexBufferManager::Instance()->CreateBuffer(UINT(m_vertexCapacity) * sizeof(TVertex),
                    TVertex::FVF, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true, "SimpleMesh");
        }
        if (m_indexCapacity < indexCount) {
            m_indexCapacity = int(float(indexCount) * 1.2f);
            m_indexBuffer.reset();
            m_indexBuffer = CIndexBufferManager::Instance()->CreateBuffer(UINT(m_indexCapacity) * 4, D3DFMT_INDEX32,
                    D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, "SimpleMesh");
        }
    }

    // Copies the vertices and indices into the pooled buffers without drawing.
    void UpdateBuffers()
    {
        if (m_vertices.empty() || m_indices.empty()) return;
        EnsureCapacity(GetVertexCount(), GetIndexCount());
        std::memcpy(m_vertexBuffer->Lock(true), m_vertices.data(), m_vertices.size() * sizeof(TVertex));
        std::memcpy(m_indexBuffer->Lock(true), m_indices.data(), m_indices.size() * sizeof(DWORD));
    }

    void Render()
    {
        // An indexed draw needs both lists, so a mesh with vertices but no indices draws nothing.
        if (m_vertices.empty() || m_indices.empty()) return;
        if (!m_pDevice) m_pDevice = CResourceManager::Instance()->GetDevice();
        if (!m_pDevice) return;
        UpdateBuffers();

        IDirect3DVertexBuffer9* vertexBuffer = m_vertexBuffer->GetBuffer();
        IDirect3DIndexBuffer9* indexBuffer = m_indexBuffer->GetBuffer();
        if (!vertexBuffer || !indexBuffer) return; // the pools could not make their buffers
        // The stream offset already points at this mesh's first vertex inside the shared buffer,
        // which lets the indices count from 0 and the draw use a base vertex of 0.
        CResourceManager::Instance()->SetStreamSource(0, vertexBuffer, m_vertexBuffer->GetOffset(), sizeof(TVertex));
        CResourceManager::Instance()->SetIndices(indexBuffer);
        CResourceManager::Instance()->SetVertexShader(nullptr);
        CResourceManager::Instance()->SetFVF(TVertex::FVF);
        // Comes after all the bindings and right before the draw, which bypasses the manager.
        CResourceManager::Instance()->ApplyStates();
        // The start index is counted in indices, so the byte offset is divided by the stride:
        // offset 4096 with stride 4 starts at index 1024.
        m_pDevice->DrawIndexedPrimitive(Primitive, 0, 0, UINT(m_vertices.size()),
                m_indexBuffer->GetOffset() / m_indexBuffer->GetStride(), PrimitiveCount());
    }

private:
    // Whole division leaves out an unfinished primitive at the end: 7 indices make 2 triangles, or
    // 3 lines.
    UINT PrimitiveCount() const
    {
        return Primitive == D3DPT_TRIANGLELIST ? UINT(m_indices.size() / 3) : UINT(m_indices.size() / 2);
    }

    std::vector<TVertex> m_vertices;
    std::vector<DWORD> m_indices;
    // Fetched at the first Render that finds a device and kept from then on; the mesh takes no
    // reference to it.
    IDirect3DDevice9* m_pDevice = nullptr;
    std::shared_ptr<CManagedVertexBuffer> m_vertexBuffer;
    std::shared_ptr<CManagedIndexBuffer> m_indexBuffer;
    CResourceManager* m_pManager = nullptr;
    int m_vertexCapacity = 0;
    int m_indexCapacity = 0;
};

typedef SimpleMesh<SimpleMeshVertex, D3DPT_TRIANGLELIST> SimpleTriangleMesh;
typedef SimpleMesh<SimpleMeshVertex, D3DPT_LINELIST> SimpleLineMesh;
typedef SimpleMesh<SimpleMeshScreenVertex, D3DPT_LINELIST> SimpleScreenLineMesh;
