// The triangle tree of a mesh's ray tests: cubes split in eight down to six
// levels, leaves holding the triangles that touch them, searched nearer
// children first. Built only on request; without it a mesh tests every
// triangle.
#pragma once

#include <d3dx9math.h>

#include <array>
#include <cstdint>
#include <vector>

typedef std::array<uint32_t, 3> TriangleIndices;

struct TriangleTreeNode {
    std::vector<TriangleIndices> triangles; // only leaves hold triangles
    std::vector<TriangleTreeNode> children; // none or eight
    D3DXVECTOR3 centre = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float edge = 0.0f;

    bool IsEmpty() const { return triangles.empty() && children.empty(); }
    // The first hit the search meets (not necessarily the nearest).
    bool IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
            const std::vector<D3DXVECTOR3>& positions, D3DXVECTOR3* hit) const;
    // Queues the twelve edges of every cube that holds triangles.
    void Draw(const D3DXMATRIX& matrix) const;
};

constexpr int TriangleTreeMaxDepth = 6;

// Triangles whose indices reach past the positions, or with corners that are not finite numbers, are left out.
// A node splits only while the budget (triangle references its children may still hold, when given) allows:
// triangles that overlap every cube would otherwise fill all eight children at every level.
TriangleTreeNode BuildTriangleTreeNode(float edge, const D3DXVECTOR3& centre,
        const std::vector<TriangleIndices>& candidates, const std::vector<D3DXVECTOR3>& positions, int depth,
        size_t* budget = nullptr);

// Möller-Trumbore; both faces count and hits behind the origin count too.
bool IntersectRayTriangle(D3DXVECTOR3* out, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
        const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);

// -1 behind the plane, 1 in front, 0 on it.
int ClassifyPointPlane(float a, float b, float c, float d, const D3DXVECTOR3& point);
