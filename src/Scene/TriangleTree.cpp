// The triangle tree of mesh ray tests, the ray/triangle test and the
// point/plane classification.
#include "Scene/TriangleTree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "DrawingUtils/DebugInfo.h"
#include "Scene/GeometryUtils.h"

namespace {

constexpr float Epsilon = 1.1920929e-07f;

bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

bool IntersectRayTriangle(D3DXVECTOR3* out, const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
        const D3DXVECTOR3& origin, const D3DXVECTOR3& direction)
{
    const D3DXVECTOR3 e1 = p1 - p0, e2 = p2 - p0;
    D3DXVECTOR3 p;
    D3DXVec3Cross(&p, &direction, &e2);
    const float det = D3DXVec3Dot(&e1, &p);
    // Rays parallel to the triangle and triangles without area stop here, before the division. The
    // test is absolute, so the lengths of the edges and of direction influence it.
    if (det > -Epsilon && det < Epsilon) return false;
    const float inv = 1.0f / det;
    const D3DXVECTOR3 s = origin - p0;
    const float u = D3DXVec3Dot(&s, &p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    D3DXVECTOR3 q;
    D3DXVec3Cross(&q, &s, &e1);
    const float v = D3DXVec3Dot(&direction, &q) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    // The sign of t is not looked at, which is why points behind the origin are reported. *out is
    // written only once both barycentric tests have passed.
    const float t = D3DXVec3Dot(&e2, &q) * inv;
    *out = origin + direction * t;
    return true;
}

int ClassifyPointPlane(float a, float b, float c, float d, const D3DXVECTOR3& point)
{
    // Only the sign is used, so the plane need not be normalised. For the plane (0, 1, 0, -2) a
    // point at y = 5 gives 3 and returns 1, while y = 2 gives exactly 0. There is no tolerance
    // around the plane.
    const float distance = a * point.x + b * point.y + c * point.z + d;
    if (distance < 0.0f) return -1;
    return distance > 0.0f ? 1 : 0;
}

TriangleTreeNode BuildTriangleTreeNode(float edge, const D3DXVECTOR3& centre,
        const std::vector<TriangleIndices>& candidates, const std::vector<D3DXVECTOR3>& positions, int depth,
        size_t* budget)
{
    TriangleTreeNode node;
    node.centre = centre;
    node.edge = edge;
    std::vector<TriangleIndices> kept;
    // Multiplying by the inverse edge brings the cube to edge 1 around the origin, the space in
    // which the cube test is made: with edge 4, a corner 2 units from the centre lands at 0.5. A
    // zero edge would divide by zero, so it collapses all corners to the origin instead.
    const float inv = edge != 0.0f ? 1.0f / edge : 0.0f;
    for (const TriangleIndices& triangle : candidates) {
        // The range check must come before the finiteness check, which already reads the
        // positions. IntersectRay indexes without checking and relies on this filter, so it needs
        // the same positions the tree was built from.
        if (triangle[0] >= positions.size() || triangle[1] >= positions.size() || triangle[2] >= positions.size())
            continue;
        if (!IsFinite(positions[triangle[0]]) || !IsFinite(positions[triangle[1]]) || !IsFinite(positions[triangle[2]]))
            continue;
        const D3DXVECTOR3 a = (positions[triangle[0]] - centre) * inv;
        const D3DXVECTOR3 b = (positions[triangle[1]] - centre) * inv;
        const D3DXVECTOR3 c = (positions[triangle[2]] - centre) * inv;
        if (TriangleCubeIntersection(a, b, c)) kept.push_back(triangle);
    }
    // The worst case, every child keeping every triangle, is charged in advance: 10 kept triangles
    // cost 80. Nothing is given back when the children keep fewer, and one budget is shared by the
    // whole recursion, so earlier children may use up what later ones would need.
    const size_t children = 8 * kept.size();
    // A single triangle gains nothing from a split. A node refused for depth or budget becomes a
    // leaf with all its triangles, which makes searches slower but loses no hits.
    if (kept.size() > 1 && depth < TriangleTreeMaxDepth && (!budget || *budget >= children)) {
        if (budget) *budget -= children;
        // Child centres lie a quarter edge from this centre on each axis: a cube of edge 8 yields
        // cubes of edge 4 centred 2 units away.
        const float q = edge / 4.0f;
        const D3DXVECTOR3 offsets[8]
                = {{q, q, q}, {q, q, -q}, {-q, q, -q}, {-q, q, q}, {q, -q, q}, {q, -q, -q}, {-q, -q, -q}, {-q, -q, q}};
        node.children.reserve(8);
        // Children choose from the kept triangles only. One that crosses a dividing plane goes to
        // each child it touches, so the same triangle may sit in several leaves.
        for (const D3DXVECTOR3& offset : offsets)
            node.children.push_back(
                    BuildTriangleTreeNode(edge / 2.0f, centre + offset, kept, positions, depth + 1, budget));
    } else {
        node.triangles = std::move(kept);
    }
    return node;
}

bool TriangleTreeNode::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
        const std::vector<D3DXVECTOR3>& positions, D3DXVECTOR3* hit) const
{
    const D3DXVECTOR3 half(edge / 2.0f, edge / 2.0f, edge / 2.0f);
    // Missing the cube rules out the whole branch, which is where the tree saves its triangle
    // tests.
    if (!RayIntersectsBox(origin, direction, centre - half, centre + half)) return false;
    if (!triangles.empty()) {
        // The first triangle in list order that is hit ends the search, even when a later one in
        // this leaf is nearer.
        for (const TriangleIndices& triangle : triangles)
            if (IntersectRayTriangle(
                        hit, positions[triangle[0]], positions[triangle[1]], positions[triangle[2]], origin, direction))
                return true;
        return false;
    }
    if (children.empty()) return false;
    std::vector<std::pair<float, const TriangleTreeNode*>> order;
    order.reserve(children.size());
    for (const TriangleTreeNode& child : children) {
        // The distance runs from the origin to the child's centre, not along the ray, so the order
        // only approximates the order in which the ray meets the cubes.
        const D3DXVECTOR3 d = child.centre - origin;
        order.emplace_back(D3DXVec3Length(&d), &child);
    }
    // Children at equal distance keep their build order, so the same ray gives the same hit each
    // time.
    std::stable_sort(order.begin(), order.end(),
            [](const std::pair<float, const TriangleTreeNode*>& a, const std::pair<float, const TriangleTreeNode*>& b) {
                return a.first < b.first;
            });
    for (const auto& entry : order)
        if (entry.second->IntersectRay(origin, direction, positions, hit)) return true;
    return false;
}

void TriangleTreeNode::Draw(const D3DXMATRIX& matrix) const
{
    if (!triangles.empty()) {
        const float h = edge / 2.0f;
        D3DXVECTOR3 corners[8];
        FillBoxCorners(corners, centre - D3DXVECTOR3(h, h, h), centre + D3DXVECTOR3(h, h, h));
        // The box is built in the tree's own space and its corners are transformed afterwards, so
        // a rotating matrix turns the box instead of enlarging it.
        for (D3DXVECTOR3& corner : corners) D3DXVec3TransformCoord(&corner, &corner, &matrix);
        CDebugInfo::Instance()->DrawBoxCorners(corners, D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    }
    for (const TriangleTreeNode& child : children) child.Draw(matrix);
}
