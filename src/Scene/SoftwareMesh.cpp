// SoftwareMesh: reading a mesh record's positions and normals by its stride.
#include "Scene/SoftwareMesh.h"

#include <d3dx9mesh.h>

#include <cstring>

#include "Scene.pb/Scene.pb.h"
#include "Utils/Log.h"

// Copies the leading 24 bytes of each vertex into m_Vertices, stepping by the stride its vertex
// format gives. Every check comes before the resize, so a refused record leaves the vector empty.
SoftwareMesh::SoftwareMesh(const ScenePack::Mesh& record)
{
    const uint32_t stride = D3DXGetFVFVertexSize(DWORD(record.vertexformat()));
    const int32_t count = record.numvertices();
    const std::string& bytes = record.vertices();
    if (count <= 0) return;
    if (stride < sizeof(SoftwareVertex)) {
        LogPrintf(&MainLog, "Mesh frame refused: its vertices of %u bytes hold no position and normal\n", stride);
        return;
    }
    // Dividing avoids overflow in count times stride: at stride 32, 100 bytes hold 3 vertices, so
    // a count of 4 is refused.
    if (bytes.size() / stride < size_t(count)) {
        LogPrintf(&MainLog, "Mesh frame refused: %zu vertex bytes don't hold %d vertices of %u bytes\n", bytes.size(),
                count, stride);
        return;
    }
    m_Vertices.resize(size_t(count));
    for (size_t i = 0; i < m_Vertices.size(); ++i)
        std::memcpy(&m_Vertices[i], bytes.data() + i * stride, sizeof(SoftwareVertex));
}
