// Mesh records for the mesh and geometry-object tests: packed vertices of
// position, normal and texture coordinates, and objects holding them.
#pragma once

#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Scene.pb/Scene.pb.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"

namespace MeshRecords {

// FVF 274: position, normal, one texture set; 32 bytes.
struct PlainVertex {
    float x, y, z, nx, ny, nz, u, v;
};
const uint32_t PlainFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

template <class T> std::string Bytes(const std::vector<T>& values)
{
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

inline void FillMesh(ScenePack::Mesh* mesh, const std::string& material, uint32_t fvf, int32_t vertexCount,
        const std::string& vertices, const std::vector<uint16_t>& indices)
{
    mesh->set_materialname(material);
    mesh->set_vertexformat(int32_t(fvf));
    mesh->set_numvertices(vertexCount);
    mesh->set_vertices(vertices);
    mesh->set_numindices(int32_t(indices.size()));
    mesh->set_indices(Bytes(indices));
}

// A mesh of the material from vertices of the format and triangles' indices.
template <class Vertex>
ScenePack::Mesh MeshOf(const std::string& material, uint32_t fvf, const std::vector<Vertex>& vertices,
        const std::vector<uint16_t>& indices)
{
    ScenePack::Mesh mesh;
    FillMesh(&mesh, material, fvf, int32_t(vertices.size()), Bytes(vertices), indices);
    return mesh;
}

// A quad of two triangles on the XY plane from (x0, y0) to (x1, y1) at height z, facing +Z.
inline ScenePack::Mesh Quad(float x0, float y0, float x1, float y1, float z = 0.0f, const std::string& material = "")
{
    const std::vector<PlainVertex> vertices = {{x0, y0, z, 0, 0, 1, 0, 0}, {x1, y0, z, 0, 0, 1, 1, 0},
            {x0, y1, z, 0, 0, 1, 0, 1}, {x1, y1, z, 0, 0, 1, 1, 1}};
    ScenePack::Mesh mesh;
    FillMesh(&mesh, material, PlainFVF, 4, Bytes(vertices), {0, 2, 1, 1, 2, 3});
    return mesh;
}

// Two faces sharing vertex 0 whose texture directions run opposite ways: the
// tangent generator splits that vertex. Vertices past the fifth are unused.
inline ScenePack::Mesh MirroredFaces(int32_t vertexCount)
{
    std::vector<PlainVertex> vertices(static_cast<size_t>(vertexCount), PlainVertex {0, 0, 0, 0, 0, 1, 0, 0});
    vertices[1] = {1, 0, 0, 0, 0, 1, 1, 0};
    vertices[2] = {0, 1, 0, 0, 0, 1, 0, 1};
    vertices[3] = {0, 1, 0, 0, 0, 1, 0, 1};
    vertices[4] = {-1, 0, 0, 0, 0, 1, 1, 0};
    ScenePack::Mesh record;
    FillMesh(&record, "", PlainFVF, vertexCount, Bytes(vertices), {0, 1, 2, 0, 4, 3});
    return record;
}

// A geometry-object record with one mesh frame per list of meshes.
inline ScenePack::GeomObject ObjectRecord(const std::string& name, const D3DXMATRIX& world,
        const std::vector<std::vector<ScenePack::Mesh>>& frames, int frameStepMs = 1000)
{
    ScenePack::GeomObject record;
    record.mutable_object()->set_name(name);
    ScenePack::MatrixFrame* frame = record.mutable_object()->add_matrixframe();
    frame->set_time(0);
    for (int i = 0; i < 16; ++i) frame->mutable_matrix()->add_values(world[i]);
    int time = 0;
    for (const std::vector<ScenePack::Mesh>& meshes : frames) {
        ScenePack::MeshFrame* meshFrame = record.add_meshframe();
        meshFrame->set_time(time);
        time += frameStepMs;
        for (const ScenePack::Mesh& mesh : meshes) *meshFrame->add_mesh() = mesh;
    }
    return record;
}

// A geometry object made from its record and placed as a child of the origin would place it, its hierarchy updated.
inline std::unique_ptr<GeomObject> MakeObject(const ScenePack::GeomObject& record)
{
    std::unique_ptr<GeomObject> object(new GeomObject(record, nullptr));
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    object->UpdateWorldMatrix(identity);
    object->UpdateHierarchy();
    return object;
}

inline D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

// The positions of the first mesh's vertices as its vertex buffer holds them now.
inline std::vector<D3DXVECTOR3> VertexPositions(const GeomObject& object)
{
    CManagedVertexBuffer* range = object.GetMesh(0)->GetVertexRange();
    const uint8_t* data = static_cast<const uint8_t*>(range->Lock(false));
    std::vector<D3DXVECTOR3> positions(range->GetElementCount());
    for (size_t i = 0; i < positions.size(); ++i)
        std::memcpy(&positions[i], data + i * range->GetStride(), sizeof(D3DXVECTOR3));
    return positions;
}

} // namespace MeshRecords

// Readable vectors in assertion messages.
inline void PrintTo(const D3DXVECTOR3& v, std::ostream* os)
{
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
