// The self-check of a generated mesh.
#include "GeometryMath.h"

#include <cstdio>

namespace woodland {

namespace {
Vec3 Pos(const Vertex274& v)
{
    return V(v.px, v.py, v.pz);
}
Vec3 Pos(const Vertex530& v)
{
    return V(v.px, v.py, v.pz);
}
Vec3 Nrm(const Vertex274& v)
{
    return V(v.nx, v.ny, v.nz);
}
Vec3 Nrm(const Vertex530& v)
{
    return V(v.nx, v.ny, v.nz);
}
bool Finite(const Vertex274& v)
{
    // One test covers all the numbers: a NaN or an infinity in any of them leaves the sum NaN or
    // infinite too.
    return std::isfinite(v.px + v.py + v.pz + v.nx + v.ny + v.nz + v.u + v.v);
}
bool Finite(const Vertex530& v)
{
    return std::isfinite(v.px + v.py + v.pz + v.nx + v.ny + v.nz + v.u0 + v.v0 + v.u1 + v.v1);
}
std::string Say(const char* format, size_t a, double b = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}
} // namespace

// Returns the first problem found, or an empty string when the mesh passes. The order matters: the
// index range is checked before a triangle's vertices are read.
template <typename V> std::string CheckMesh(const MeshOf<V>& mesh)
{
    if (mesh.vertices.empty() || mesh.indices.empty()) return "empty mesh";
    // AddTriangle casts its indices to 16 bits, so one past 65535 would silently wrap round to a
    // wrong vertex.
    if (mesh.vertices.size() > 65535) return Say("%zu vertices, more than 16-bit indices reach", mesh.vertices.size());
    if (mesh.indices.size() % 3 != 0) return Say("%zu indices, not whole triangles", mesh.indices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        if (!Finite(mesh.vertices[i])) return Say("vertex %zu is not finite", i);
        const float len = Length(Nrm(mesh.vertices[i]));
        if (std::fabs(len - 1.0f) > 1e-3f) return Say("vertex %zu normal length %g", i, len);
    }
    size_t against = 0;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        const uint16_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        if (a >= mesh.vertices.size() || b >= mesh.vertices.size() || c >= mesh.vertices.size())
            return Say("triangle %zu indexes past the vertices", t / 3);
        const Vec3 pa = Pos(mesh.vertices[a]), pb = Pos(mesh.vertices[b]), pc = Pos(mesh.vertices[c]);
        const Vec3 face = Cross(pb - pa, pc - pa);
        // The cross product's length is twice the area, so this also catches corners that differ
        // by index but share a position.
        if (a == b || b == c || a == c || Length(face) < 1e-9f) return Say("triangle %zu is degenerate", t / 3);
        const Vec3 n = Nrm(mesh.vertices[a]) + Nrm(mesh.vertices[b]) + Nrm(mesh.vertices[c]);
        // Meshes that are not solid are exempt, as foliage normals follow the crown and not the
        // face. Counting instead of returning lets the message tell how many triangles are turned.
        if (mesh.solid && Dot(face, n) <= 0) ++against;
    }
    if (against) return Say("%zu triangles face against their normals", against);
    return "";
}

// The template's body is here, so other files can link only the vertex types instantiated below.
template std::string CheckMesh(const MeshOf<Vertex274>&);
template std::string CheckMesh(const MeshOf<Vertex530>&);

} // namespace woodland
