// Where things are in our woodland: the ground's height function, the clearing, the pond, the grass patch, the
// viewpoints and the fallen logs. Shared by the geometry (terrain, water, tree placement) and the texture generator
// (the grass and fern density pictures), so the pictures line up with the ground they cover. Z is up, metres, origin
// at the clearing's centre.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace woodland {

constexpr float TerrainHalfSize = 90.0f; // the ground is a square of 180 m
constexpr int TerrainCells = 160;        // per side: 161 x 161 vertices
constexpr float ClearingRadius = 20.0f;  // open grass around the origin
constexpr float PondX = 5.0f, PondY = -6.0f;
constexpr float PondRadius = 6.5f; // water's edge
constexpr float PondDepth = 1.4f;
constexpr float WaterLevel = -0.25f;         // the water disc's height
constexpr float GrassHalfSize = 26.0f;       // "Grass_Surface01" covers x, y in -26..26
constexpr float SunAzimuthDegrees = 215.0f;  // measured from +X towards +Y
constexpr float SunElevationDegrees = 11.0f; // a low late-afternoon sun
constexpr float SkyRadius = 400.0f;
// The scene keeps the trees within this distance of the clearing's centre: farther ones would only add to the scene
// file's size behind the nearer trunks and the fog.
constexpr float TreeReach = 50.0f;
// Beyond them, the rings of far-forest cards close every view out of the clearing (FarForest.cpp).
constexpr float FarForestRadii[3] = {54.0f, 66.0f, 79.0f};

// Where each viewpoint stands (eye height above the ground) and what it frames, the sun low to the south-west.
struct Viewpoint {
    float eyeX, eyeY, eyeHeight;
    float atX, atY, atZ;
};
constexpr Viewpoint Viewpoints[8] = {
        {15.0f, 13.0f, 2.0f, -6.0f, -9.0f, 2.6f},   // across the clearing and the pond toward the low sun
        {12.5f, -2.5f, 1.1f, -3.0f, -13.0f, 2.6f},  // over the pond from its shore toward the sun
        {-16.0f, -13.0f, 1.8f, 8.0f, 8.0f, 3.5f},   // the sunlit treeline, sun at the back
        {-5.0f, 7.0f, 0.8f, 6.0f, -5.0f, 0.4f},     // low in the grass, toward the pond
        {27.0f, 17.0f, 1.7f, -10.0f, -14.0f, 4.0f}, // from inside the wood, through the trunks at the sun
        {-17.0f, 19.0f, 8.5f, 4.0f, -4.0f, 0.0f},   // high over the clearing and the pond
        {-6.0f, -8.0f, 1.6f, -24.0f, -6.0f, 5.0f},  // the backlit birches at the clearing's western edge
        {3.0f, -15.5f, 1.1f, 7.0f, 6.0f, 3.6f},     // over the water to the far shore
};

// How near a point comes to where the camera can be: at a viewpoint or gliding on the straight line between two.
inline float DistanceToCameraPaths(float x, float y)
{
    float nearest = 1e9f;
    for (const Viewpoint& a : Viewpoints)
        for (const Viewpoint& b : Viewpoints) {
            const float dx = b.eyeX - a.eyeX, dy = b.eyeY - a.eyeY;
            const float lengthSq = dx * dx + dy * dy;
            float t = lengthSq > 0 ? ((x - a.eyeX) * dx + (y - a.eyeY) * dy) / lengthSq : 0;
            t = std::min(1.0f, std::max(0.0f, t));
            nearest = std::min(nearest, std::hypot(a.eyeX + t * dx - x, a.eyeY + t * dy - y));
        }
    return nearest;
}

// The fallen logs at the clearing's edge: the middle of each, its heading (radians from +X), length and radius.
struct FallenLog {
    float x, y, heading, length, radius;
};
constexpr FallenLog FallenLogs[2] = {
        {-20.2f, -1.2f, 1.45f, 5.2f, 0.27f}, // the western edge, beside the backlit birches
        {-5.2f, -19.6f, 0.12f, 4.4f, 0.23f}, // the south-western edge, under the low sun
};

// How far (x, y) lies from the axis of the nearest fallen log, less its radius: negative inside one.
inline float FallenLogDistance(float x, float y)
{
    float nearest = 1e9f;
    for (const FallenLog& log : FallenLogs) {
        const float ux = std::cos(log.heading), uy = std::sin(log.heading);
        const float along = std::min(log.length / 2, std::max(-log.length / 2, (x - log.x) * ux + (y - log.y) * uy));
        nearest = std::min(nearest, std::hypot(log.x + along * ux - x, log.y + along * uy - y) - log.radius);
    }
    return nearest;
}
// Smooth deterministic value noise (not tileable; the terrain is finite).
inline float LatticeValue(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h & 0xffff) / 65535.0f * 2.0f - 1.0f;
}

inline float ValueNoise(float x, float y, uint32_t seed)
{
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - float(ix), fy = y - float(iy);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float a = LatticeValue(ix, iy, seed), b = LatticeValue(ix + 1, iy, seed);
    const float c = LatticeValue(ix, iy + 1, seed), d = LatticeValue(ix + 1, iy + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

inline float SmoothStep(float e0, float e1, float x)
{
    float t = (x - e0) / (e1 - e0);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return t * t * (3 - 2 * t);
}

inline float PondDistance(float x, float y)
{
    // A slightly irregular shore: the radius wobbles with the angle.
    const float dx = x - PondX, dy = y - PondY;
    const float a = std::atan2(dy, dx);
    const float r = PondRadius * (1.0f + 0.10f * std::sin(3 * a + 0.7f) + 0.06f * std::sin(5 * a + 2.1f));
    return std::sqrt(dx * dx + dy * dy) - r; // negative inside the water
}

// Ground height at (x, y): rolling hills rising away from a nearly flat clearing, with the pond's hollow.
inline float TerrainHeight(float x, float y)
{
    const float r = std::sqrt(x * x + y * y);
    float hills = 0, amp = 3.2f, freq = 1.0f / 38.0f;
    for (int k = 0; k < 4; ++k) {
        hills += amp * ValueNoise(x * freq, y * freq, 11u + uint32_t(k));
        amp *= 0.45f;
        freq *= 2.1f;
    }
    // The land climbs gently beyond the clearing, so the treeline frames the view.
    const float rise = SmoothStep(ClearingRadius * 0.8f, TerrainHalfSize, r) * 5.0f;
    const float open = SmoothStep(ClearingRadius * 0.6f, ClearingRadius * 1.4f, r);
    float h = hills * (0.2f + 0.8f * open) + rise;
    const float pd = PondDistance(x, y);
    const float bowl = SmoothStep(3.0f, -PondRadius * 0.7f, pd); // 0 on land, 1 in the middle of the pond
    const float pondFloor = WaterLevel - PondDepth;
    const float shore = WaterLevel + 0.15f;
    const float landNearPond = h * SmoothStep(0.0f, 6.0f, pd) + shore * (1 - SmoothStep(0.0f, 6.0f, pd));
    h = landNearPond * (1 - bowl) + pondFloor * bowl;
    return h;
}

// Clumps of grass: on a jittered 3 m lattice, a round clump of 1.2 to 2.2 m radius about each point, some points
// left bare; 1 in a clump's heart, falling to 0 in the gaps between them. The lattice is jittered by most of a cell,
// so the clumps stand in no rows.
inline float GrassClumps(float x, float y)
{
    const float cell = 3.0f;
    const int ix = int(std::floor(x / cell)), iy = int(std::floor(y / cell));
    float best = 0;
    for (int j = iy - 1; j <= iy + 1; ++j)
        for (int i = ix - 1; i <= ix + 1; ++i) {
            if (LatticeValue(i, j, 91u) < -0.6f) continue; // a bare spot
            const float cx = (float(i) + 0.5f + 0.42f * LatticeValue(i, j, 92u)) * cell;
            const float cy = (float(j) + 0.5f + 0.42f * LatticeValue(i, j, 93u)) * cell;
            const float radius = 1.7f + 0.5f * LatticeValue(i, j, 94u);
            const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            best = std::max(best, 1.0f - SmoothStep(radius * 0.3f, radius, d));
        }
    return best;
}

// Grass density 0..1 at (x, y): in clumps with gaps, thick in the clearing, none in the water or on the shore,
// thinning towards the trees.
inline float GrassDensity(float x, float y)
{
    const float r = std::sqrt(x * x + y * y);
    const float pd = PondDistance(x, y);
    const float shore = SmoothStep(0.3f, 1.6f, pd);
    const float edge = 1.0f - SmoothStep(ClearingRadius * 0.9f, GrassHalfSize * 0.98f, r);
    const float patches
            = 0.75f + 0.25f * ValueNoise(x / 3.5f, y / 3.5f, 77u) + 0.15f * ValueNoise(x / 1.3f, y / 1.3f, 78u);
    // The clumps' hearts carry the tall grass, their fringes the short; between them the ground is bare.
    // The lattice is warped, so the clumps are ragged, not round.
    const float wx = x + 0.9f * ValueNoise(x / 1.6f, y / 1.6f, 95u), wy = y + 0.9f * ValueNoise(x / 1.6f, y / 1.6f, 96u);
    const float clumps = 0.1f + 0.9f * GrassClumps(wx, wy);
    const float d = shore * edge * patches * clumps;
    return d < 0 ? 0 : (d > 1 ? 1 : d);
}

// Ferns 0..1 at (x, y): in patches a few metres across along the clearing's edge and under the first trees, none in
// the open grass, by the water, round the logs or where the camera passes low.
inline float FernDensity(float x, float y)
{
    const float r = std::sqrt(x * x + y * y);
    const float band = SmoothStep(ClearingRadius * 0.78f, ClearingRadius * 0.95f, r);
    const float patches = SmoothStep(-0.15f, 0.35f, ValueNoise(x / 4.2f, y / 4.2f, 121u) + 0.35f * ValueNoise(x / 1.7f, y / 1.7f, 122u));
    const float water = SmoothStep(2.0f, 3.5f, PondDistance(x, y));
    const float camera = SmoothStep(2.5f, 4.0f, DistanceToCameraPaths(x, y));
    const float logs = SmoothStep(0.15f, 0.6f, FallenLogDistance(x, y));
    const float d = band * patches * water * camera * logs;
    return d < 0 ? 0 : (d > 1 ? 1 : d);
}

} // namespace woodland
