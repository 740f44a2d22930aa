// SoftwareMesh: the positions and normals of one mesh record of a mesh frame,
// kept in system memory for the mesh-frame animation, which blends two of
// them into a drawable mesh every frame. Shared by reference count between
// the key frames of an object and their copies.
#pragma once

#include <d3dx9math.h>

#include <vector>

#include "Engine/RefCounter.h"

namespace ScenePack {
class Mesh;
}

struct SoftwareVertex {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
};
static_assert(sizeof(SoftwareVertex) == 24, "software vertices are position and normal");

class SoftwareMesh : public RefCounter {
public:
    // Reads position and normal at the start of every vertex, one record's
    // stride apart. A record whose bytes don't hold its vertices, or whose
    // vertices are too short for a position and a normal, gives an empty
    // software mesh with a log line.
    explicit SoftwareMesh(const ScenePack::Mesh& record);

    const SoftwareVertex* GetVertices() const { return m_Vertices.empty() ? nullptr : m_Vertices.data(); }
    size_t GetVertexCount() const { return m_Vertices.size(); }

private:
    ~SoftwareMesh() override = default;

    std::vector<SoftwareVertex> m_Vertices;
};
