// The ground meshes: the terrain over the whole square and the grass patch over the clearing, both sampled from the
// layout's height function with normals from its slopes, so the two meet without a crack.
#include "GeometryMath.h"

namespace woodland {

namespace {

Vec3 GroundNormal(float x, float y)
{
    const float e = 0.25f;
    const float dx = TerrainHeight(x + e, y) - TerrainHeight(x - e, y);
    const float dy = TerrainHeight(x, y + e) - TerrainHeight(x, y - e);
    return Normalize(V(-dx, -dy, 2 * e));
}

// Grid quads: row j runs along +x, rows step along -y (so the picture's v grows with j); triangles face up.
template <typename M> void GridIndices(M& m, int cells)
{
    const size_t row = size_t(cells) + 1;
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const size_t a = size_t(j) * row + size_t(i), b = a + 1, c = a + row + 1, d = a + row;
            // Split along the diagonal that alternates, so the ground shows no combing.
            if ((i + j) % 2 == 0) {
                m.indices.insert(m.indices.end(),
                        {uint16_t(a), uint16_t(c), uint16_t(b), uint16_t(a), uint16_t(d), uint16_t(c)});
            } else {
                m.indices.insert(m.indices.end(),
                        {uint16_t(a), uint16_t(d), uint16_t(b), uint16_t(b), uint16_t(d), uint16_t(c)});
            }
        }
}

} // namespace

Mesh2 MakeTerrain()
{
    Mesh2 m;
    m.texture = "ForestGround01.dds";
    const int n = TerrainCells;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = -TerrainHalfSize + 2 * TerrainHalfSize * float(i) / n;
            const float y = TerrainHalfSize - 2 * TerrainHalfSize * float(j) / n;
            const Vec3 nrm = GroundNormal(x, y);
            m.vertices.push_back(Vertex530 {
                    x, y, TerrainHeight(x, y), nrm.x, nrm.y, nrm.z, x / 8, -y / 8, float(i) / n, float(j) / n});
        }
    GridIndices(m, n);
    return m;
}

Mesh MakeGrassSurface()
{
    Mesh m;
    m.texture = "Grass_Surface01_01.jpg";
    const int n = 52;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float x = -GrassHalfSize + 2 * GrassHalfSize * float(i) / n;
            const float y = GrassHalfSize - 2 * GrassHalfSize * float(j) / n;
            AddVertex(m, V(x, y, TerrainHeight(x, y) + 0.02f), GroundNormal(x, y), float(i) / n, float(j) / n);
        }
    GridIndices(m, n);
    return m;
}

} // namespace woodland
