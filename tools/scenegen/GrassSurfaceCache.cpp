// The grass surface's cache file: the player's surface file format (a 52-byte header and 20-byte node records, column
// by column), filled the way the player builds the grid: cells of the mesh box's extent over the counts, one vertical
// ray a grid point from above the box, the node at the highest hit. Single-precision arithmetic as the player's.
#include "GrassSurfaceCache.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "SceneGeometry.h"

namespace scenegen {

namespace {

struct Point {
    float x, y, z;
};

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void Put(std::string* bytes, const void* data, size_t size)
{
    bytes->append(static_cast<const char*>(data), size);
}

// The height where the vertical line through (x, y) meets the triangle, when it does (edges included).
bool HeightInTriangle(const Point& a, const Point& b, const Point& c, float x, float y, float* z)
{
    const double d = double(b.y - c.y) * (a.x - c.x) + double(c.x - b.x) * (a.y - c.y);
    if (d == 0.0) return false;
    const double l1 = (double(b.y - c.y) * (x - c.x) + double(c.x - b.x) * (y - c.y)) / d;
    const double l2 = (double(c.y - a.y) * (x - c.x) + double(a.x - c.x) * (y - c.y)) / d;
    const double l3 = 1.0 - l1 - l2;
    if (l1 < 0.0 || l2 < 0.0 || l3 < 0.0) return false;
    *z = float(l1 * a.z + l2 * b.z + l3 * c.z);
    return true;
}

} // namespace

bool WriteGrassSurfaceCache(
        const ScenePack::Scene& scene, const std::string& objectName, const std::string& path, std::string* problem)
{
    const ScenePack::Mesh* mesh = nullptr;
    float offset[3] = {0, 0, 0};
    for (const ScenePack::GeomObject& geom : scene.geomobject()) {
        if (geom.object().name() != objectName) continue;
        if (geom.meshframe_size() == 0 || geom.meshframe(0).mesh_size() != 1) {
            *problem = objectName + " needs exactly one mesh for its surface cache";
            return false;
        }
        mesh = &geom.meshframe(0).mesh(0);
        // Placed by translation only: the world box is the mesh box moved.
        if (geom.object().matrixframe_size() > 0 && geom.object().matrixframe(0).matrix().values_size() == 16)
            for (int i = 0; i < 3; ++i) offset[i] = geom.object().matrixframe(0).matrix().values(12 + i);
    }
    if (!mesh) {
        *problem = "no object " + objectName + " for the grass surface cache";
        return false;
    }
    const int stride = VertexStride(mesh->vertexformat());
    if (stride == 0 || mesh->vertices().size() < size_t(mesh->numvertices()) * size_t(stride)) {
        *problem = objectName + ": vertex data the surface cache cannot read";
        return false;
    }

    // The hash folds the mesh's own positions; the grid lies over the placed ones.
    uint32_t hash[3] = {0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC};
    std::vector<Point> points(size_t(mesh->numvertices()));
    Point lo
            = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Point hi = {-lo.x, -lo.y, -lo.z};
    for (size_t i = 0; i < points.size(); ++i) {
        Point p;
        std::memcpy(&p, mesh->vertices().data() + i * size_t(stride), sizeof(p));
        hash[0] ^= Bits(p.x);
        hash[1] ^= Bits(p.y);
        hash[2] ^= Bits(p.z);
        p = Point {p.x + offset[0], p.y + offset[1], p.z + offset[2]};
        points[i] = p;
        lo = Point {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = Point {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
    std::vector<uint16_t> indices(size_t(mesh->numindices()));
    if (mesh->indices().size() < indices.size() * 2) {
        *problem = objectName + ": index data the surface cache cannot read";
        return false;
    }
    std::memcpy(indices.data(), mesh->indices().data(), indices.size() * 2);

    const int columns = kGrassSurfaceColumns, rows = kGrassSurfaceRows;
    const float extentX = hi.x - lo.x, extentY = hi.y - lo.y;
    const float cellX = extentX / float(columns), cellY = extentY / float(rows);
    std::string bytes;
    const uint32_t marker = 0, version = 1;
    Put(&bytes, &marker, 4);
    Put(&bytes, &version, 4);
    Put(&bytes, hash, 12);
    for (float value : {extentX, extentY, cellX, cellY, lo.x, lo.y}) Put(&bytes, &value, 4);
    for (int32_t count : {columns, rows}) Put(&bytes, &count, 4);
    for (int32_t c = 0; c <= columns; ++c) {
        for (int32_t r = 0; r <= rows; ++r) {
            const float x = lo.x + float(c) * cellX, y = lo.y + float(r) * cellY;
            bool found = false;
            float best = 0.0f;
            for (size_t t = 0; t + 2 < indices.size(); t += 3) {
                float z;
                if (HeightInTriangle(points[indices[t]], points[indices[t + 1]], points[indices[t + 2]], x, y, &z)
                        && (!found || z > best)) {
                    best = z;
                    found = true;
                }
            }
            if (!found) continue;
            const float nodeX = float(c) * cellX + lo.x, nodeY = float(r) * cellY + lo.y;
            Put(&bytes, &r, 4);
            Put(&bytes, &c, 4);
            for (float value : {nodeX, nodeY, best}) Put(&bytes, &value, 4);
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file) written = std::fclose(file) == 0 && written;
    if (!written) *problem = "cannot write " + path;
    return written;
}

} // namespace scenegen
