// Triangle lists as a surface source: world box and nearest ray hit.
#include "Scene/SurfaceSource.h"

#include <cfloat>
#include <cmath>

namespace {

// Both faces count; hits on an edge count too, so that rays cast exactly at
// shared vertices of the ground never fall through.
bool RayHitsTriangle(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& a,
        const D3DXVECTOR3& b, const D3DXVECTOR3& c, float* pT)
{
    // The slack is in barycentric units, so it grows with the triangle: along an edge 100 units
    // long it accepts hits up to about 0.001 units outside.
    constexpr float EdgeTolerance = 1e-5f;
    const D3DXVECTOR3 e1 = b - a, e2 = c - a;
    D3DXVECTOR3 p, q;
    D3DXVec3Cross(&p, &direction, &e2);
    const float det = D3DXVec3Dot(&e1, &p);
    // A determinant near zero means the ray runs parallel to the plane or the triangle has no
    // area; leaving here keeps the division below finite.
    if (std::fabs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    const D3DXVECTOR3 s = origin - a;
    const float u = D3DXVec3Dot(&s, &p) * inv;
    if (u < -EdgeTolerance || u > 1.0f + EdgeTolerance) return false;
    D3DXVec3Cross(&q, &s, &e1);
    const float v = D3DXVec3Dot(&direction, &q) * inv;
    // The sum must be tested too: u = 0.7 and v = 0.5 are each in range, yet the point lies beyond
    // the edge from b to c.
    if (v < -EdgeTolerance || u + v > 1.0f + EdgeTolerance) return false;
    *pT = D3DXVec3Dot(&e2, &q) * inv;
    // t counts lengths of direction, which need not be normalised. A hit behind the origin is
    // refused, though *pT has been written by then.
    return *pT >= 0.0f;
}

} // namespace

TriangleSurfaceSource::TriangleSurfaceSource()
{
    D3DXMatrixIdentity(&m_World);
}

unsigned TriangleSurfaceSource::AddMesh(const std::vector<D3DXVECTOR3>& positions)
{
    m_Meshes.push_back(positions);
    return static_cast<unsigned>(m_Meshes.size() - 1);
}

std::vector<D3DXVECTOR3> TriangleSurfaceSource::GetMeshPositions(unsigned nMesh) const
{
    // An unknown index gives an empty list instead of reading past the end.
    return nMesh < m_Meshes.size() ? m_Meshes[nMesh] : std::vector<D3DXVECTOR3>();
}

std::vector<D3DXVECTOR3> TriangleSurfaceSource::WorldPositions() const
{
    std::vector<D3DXVECTOR3> world;
    for (const auto& mesh : m_Meshes) {
        for (const auto& p : mesh) {
            D3DXVECTOR3 w;
            D3DXVec3TransformCoord(&w, &p, &m_World);
            world.push_back(w);
        }
    }
    return world;
}

D3DXVECTOR3 TriangleSurfaceSource::GetWorldBoundsMin() const
{
    const auto world = WorldPositions();
    // With no vertices the box collapses to the origin in both corner methods, so the result alone
    // does not tell an empty source from a single point there.
    if (world.empty()) return D3DXVECTOR3(0, 0, 0);
    // Starting from a real vertex matters: starting from zero would give a mesh spanning x = 5 to
    // 9 a minimum of 0.
    D3DXVECTOR3 m = world[0];
    for (const auto& p : world) D3DXVec3Minimize(&m, &m, &p);
    return m;
}

D3DXVECTOR3 TriangleSurfaceSource::GetWorldBoundsMax() const
{
    const auto world = WorldPositions();
    if (world.empty()) return D3DXVECTOR3(0, 0, 0);
    D3DXVECTOR3 m = world[0];
    for (const auto& p : world) D3DXVec3Maximize(&m, &m, &p);
    return m;
}

bool TriangleSurfaceSource::IntersectRay(
        const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, D3DXVECTOR3* pHit) const
{
    // FLT_MAX doubles as the mark for "nothing hit yet", which is tested after the loops.
    float fBest = FLT_MAX;
    for (const auto& mesh : m_Meshes) {
        // Three positions make a triangle and an incomplete tail is skipped: 7 positions give two
        // triangles. Adding to i, rather than subtracting from the size, keeps lists shorter than
        // three from wrapping round.
        for (size_t i = 0; i + 2 < mesh.size(); i += 3) {
            D3DXVECTOR3 a, b, c;
            D3DXVec3TransformCoord(&a, &mesh[i], &m_World);
            D3DXVec3TransformCoord(&b, &mesh[i + 1], &m_World);
            D3DXVec3TransformCoord(&c, &mesh[i + 2], &m_World);
            float t = 0.0f;
            if (RayHitsTriangle(origin, direction, a, b, c, &t) && t < fBest) fBest = t;
        }
    }
    if (fBest == FLT_MAX) return false;
    // The same unscaled direction that t was measured in gives the point back. On a miss *pHit is
    // left as it was.
    if (pHit) *pHit = origin + fBest * direction;
    return true;
}
