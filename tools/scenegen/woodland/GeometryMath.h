// Small vector helpers and a seeded generator for the woodland geometry.
#pragma once

#include "WoodlandGeometry.h"

#include <cmath>

namespace woodland {

constexpr float Pi = 3.14159265f;

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 V(float x, float y, float z)
{
    return Vec3 {x, y, z};
}
inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return V(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return V(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vec3 operator*(Vec3 a, float k)
{
    return V(a.x * k, a.y * k, a.z * k);
}
inline float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b)
{
    return V(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float Length(Vec3 a)
{
    return std::sqrt(Dot(a, a));
}
inline Vec3 Normalize(Vec3 a)
{
    const float l = Length(a);
    return l > 1e-12f ? a * (1.0f / l) : V(0, 0, 1);
}
// Any unit vector at right angles to a unit vector.
inline Vec3 Perpendicular(Vec3 d)
{
    return Normalize(std::fabs(d.z) < 0.9f ? Cross(d, V(0, 0, 1)) : Cross(d, V(1, 0, 0)));
}
// Rotates v about the unit axis by angle (Rodrigues).
inline Vec3 Rotate(Vec3 v, Vec3 axis, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1 - c));
}

struct Random {
    uint32_t s;
    explicit Random(uint32_t seed) : s(seed * 2654435761u + 0x9e3779b9u) { }
    uint32_t Next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    float Uniform() { return float(Next() & 0xffffff) / 16777215.0f; }
    float Range(float a, float b) { return a + (b - a) * Uniform(); }
};

inline void AddVertex(Mesh& m, Vec3 p, Vec3 n, float u, float v)
{
    n = Normalize(n);
    m.vertices.push_back(Vertex274 {p.x, p.y, p.z, n.x, n.y, n.z, u, v});
}
inline void AddTriangle(Mesh& m, size_t a, size_t b, size_t c)
{
    m.indices.push_back(uint16_t(a));
    m.indices.push_back(uint16_t(b));
    m.indices.push_back(uint16_t(c));
}
// A quad whose corners a, b, c, d run clockwise seen from its front.
inline void AddQuad(Mesh& m, size_t a, size_t b, size_t c, size_t d)
{
    AddTriangle(m, a, b, c);
    AddTriangle(m, a, c, d);
}

// A card's faces: the front alone for a two-sided material, which the device draws from both sides anyway.
enum class CardFaces { Front, Both };
// A card: the quad from `base` along `up` (height) and `side` (full width centred), its faces with the given normal
// (foliage takes the crown's normal, not the face's), UV rectangle u0..u1, v0 (top) .. v1 (bottom).
void AddCard(Mesh& m, Vec3 base, Vec3 up, Vec3 side, Vec3 normal, float u0, float u1, float v0, float v1,
        CardFaces faces);

// A tapered tube along a polyline with a radius per point; u around (0..uRepeat), v along by length / vScale.
void AddTube(Mesh& m, const std::vector<Vec3>& path, const std::vector<float>& radius, int sides, float uRepeat,
        float vScale, bool capEnd);

} // namespace woodland
