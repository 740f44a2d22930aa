// Mesh records of scene files: one serialized mesh built into a mesh of a
// geometry object, then read back, ray-tested and morphed as the scene does.

#include "FuzzTarget.h"

#include "Scene.pb/Scene.pb.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/SoftwareMesh.h"

#include <vector>

namespace TargetMeshRecord {

void Run(const std::string& input)
{
    ScenePack::Mesh record;
    if (!record.ParsePartialFromString(input)) return;
    GeomObject owner("Fuzz%s%n");
    Mesh* mesh = new Mesh(record, nullptr, &owner, 0, true);
    mesh->AddRef();
    // A mesh that was built must keep its indices inside its vertices.
    for (int i = 0; i < mesh->GetIndexCount(); ++i)
        if (mesh->GetIndex(i) >= mesh->GetVertexCount()) __builtin_trap();
    if (mesh->GetVertexData().size() != size_t(mesh->GetVertexCount()) * size_t(mesh->GetStride())) __builtin_trap();

    std::vector<unsigned char> small(40);
    mesh->GetVertices(small.data(), small.size(), 0);
    mesh->GetVertices(small.data(), small.size(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXVECTOR3 hit;
    uint32_t triangle = 0;
    mesh->IntersectRay(&hit, &triangle, D3DXVECTOR3(0.1f, 0.2f, 10.0f), D3DXVECTOR3(0.0f, 0.0f, -1.0f), identity);
    mesh->PrepareRayTests();
    mesh->IntersectRay(&hit, &triangle, D3DXVECTOR3(0.1f, 0.2f, 10.0f), D3DXVECTOR3(0.0f, 0.0f, -1.0f), identity);
    SoftwareMesh* frame = new SoftwareMesh(record);
    frame->AddRef();
    mesh->MorphVertices(*frame, *frame, 0.5f);
    frame->Release();
    mesh->Release();
}

const Fuzz::Registration Registered({"mesh-record", Fuzz::Format::Binary, {}, Run, {}, 64 * 1024});

} // namespace TargetMeshRecord
