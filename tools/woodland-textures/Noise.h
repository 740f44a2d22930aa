// Periodic noise for tileable textures: gradient noise, fractal sums and cellular (Worley) noise whose lattice wraps
// at a whole period, so a texture built from them repeats without a seam.
#pragma once

#include <cmath>
#include <cstdint>

namespace woodtex {

inline uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

inline float HashFloat(uint32_t x, uint32_t y, uint32_t seed)
{
    return float(Hash(x, y, seed) & 0xffffff) / 16777215.0f;
}

inline int Wrap(int i, int period)
{
    int r = i % period;
    return r < 0 ? r + period : r;
}

inline float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// Gradient noise in about -1..1 over a lattice of `px` by `py` cells that wraps.
inline float GradientNoise(float x, float y, int px, int py, uint32_t seed)
{
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const float fx = x - float(ix), fy = y - float(iy);
    auto grad = [&](int cx, int cy, float dx, float dy) {
        const float a = HashFloat(uint32_t(Wrap(cx, px)), uint32_t(Wrap(cy, py)), seed) * 6.2831853f;
        return std::cos(a) * dx + std::sin(a) * dy;
    };
    const float n00 = grad(ix, iy, fx, fy), n10 = grad(ix + 1, iy, fx - 1, fy);
    const float n01 = grad(ix, iy + 1, fx, fy - 1), n11 = grad(ix + 1, iy + 1, fx - 1, fy - 1);
    const float u = Fade(fx), v = Fade(fy);
    const float a = n00 + (n10 - n00) * u, b = n01 + (n11 - n01) * u;
    return (a + (b - a) * v) * 1.41421356f;
}

// Fractal sum on the unit square (u, v in 0..1), tileable: octave k has (base << k) cells across.
inline float Fbm(float u, float v, int baseX, int baseY, int octaves, uint32_t seed, float gain = 0.5f)
{
    float sum = 0, amp = 1, norm = 0;
    for (int k = 0; k < octaves; ++k) {
        const int px = baseX << k, py = baseY << k;
        sum += amp * GradientNoise(u * float(px), v * float(py), px, py, seed + uint32_t(k) * 101u);
        norm += amp;
        amp *= gain;
    }
    return sum / norm;
}

// Ridged variant: sharp creases where the noise crosses zero (cracks, veins).
inline float Ridged(float u, float v, int baseX, int baseY, int octaves, uint32_t seed)
{
    float sum = 0, amp = 1, norm = 0;
    for (int k = 0; k < octaves; ++k) {
        const int px = baseX << k, py = baseY << k;
        const float n = 1.0f - std::fabs(GradientNoise(u * float(px), v * float(py), px, py, seed + uint32_t(k) * 57u));
        sum += amp * n * n;
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

struct Cell {
    float f1 = 1e9f, f2 = 1e9f; // distances to the nearest and second nearest feature point, in cells
    uint32_t id = 0;            // hash of the nearest cell, for a per-cell colour
};

// Cellular noise over `px` by `py` cells that wraps; `jitter` 0..1 moves the points off the grid.
inline Cell Worley(float u, float v, int px, int py, uint32_t seed, float jitter = 0.9f, float stretchY = 1.0f)
{
    const float x = u * float(px), y = v * float(py);
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    Cell c;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int cx = ix + dx, cy = iy + dy;
            const uint32_t wx = uint32_t(Wrap(cx, px)), wy = uint32_t(Wrap(cy, py));
            const float fx = float(cx) + 0.5f + (HashFloat(wx, wy, seed) - 0.5f) * jitter;
            const float fy = float(cy) + 0.5f + (HashFloat(wx, wy, seed + 7) - 0.5f) * jitter;
            const float ddx = fx - x, ddy = (fy - y) * stretchY;
            const float d = std::sqrt(ddx * ddx + ddy * ddy);
            if (d < c.f1) {
                c.f2 = c.f1;
                c.f1 = d;
                c.id = Hash(wx, wy, seed + 13);
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    return c;
}

// Small deterministic generator for scattering shapes.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed * 2654435761u + 1u) { }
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

inline float Clamp01(float x)
{
    return x < 0 ? 0 : (x > 1 ? 1 : x);
}
inline float Smooth(float e0, float e1, float x)
{
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
inline float Mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

} // namespace woodtex
