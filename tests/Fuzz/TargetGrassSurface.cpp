// The grass surface's cache file as the grass reads it: opened by name through
// the main storage for a ground of the grass grid's counts, then the queries
// the grass planting makes of the grid (its box and heights, the ground point
// under a lattice of places over it and just outside it).

#include "FuzzTarget.h"

#include "Scene/Surface.h"

#include <cstring>

namespace TargetGrassSurface {

const TriangleSurfaceSource& Ground()
{
    static TriangleSurfaceSource* ground = [] {
        TriangleSurfaceSource* source = new TriangleSurfaceSource;
        source->AddMesh({{-26, -26, 0}, {26, -26, 1}, {26, 26, 0}, {-26, -26, 0}, {26, 26, 0}, {-26, 26, 1}});
        return source;
    }();
    return *ground;
}

void Run(const std::string& input)
{
    Fuzz::LetStorageOpenAbsolutePaths();
    // The ground's own hash in place of the file's, so that the grid behind the header is read.
    std::string bytes = input;
    if (bytes.size() >= 20) {
        const GeometryHash hash = ComputeObjectHash(&Ground());
        std::memcpy(&bytes[8], hash.words, 12);
    }
    const std::string path = Fuzz::WriteInputFile(bytes, "Grass_Surface01.bin");
    Surface surface;
    if (!surface.Load(path.c_str(), &Ground(), 35, 35)) return;
    const float minX = surface.GetMinX(), minY = surface.GetMinY();
    const float rangeX = surface.GetMaxX() - minX, rangeY = surface.GetMaxY() - minY;
    volatile float sink = surface.GetMinHeight() + surface.GetMaxHeight();
    for (int j = -1; j <= 33; ++j)
        for (int i = -1; i <= 33; ++i) {
            D3DXVECTOR3 point;
            if (surface.GetSurfacePoint(minX + rangeX * float(i) / 32.0f, minY + rangeY * float(j) / 32.0f, &point))
                sink = sink + point.z;
        }
    (void)sink;
}

const Fuzz::Registration Registered({"grass-surface", Fuzz::Format::Binary,
        {"Velmora 3D/Resources/Scene/GRASS_SURFACE01.BIN"}, Run, {}, 64 * 1024});

} // namespace TargetGrassSurface
