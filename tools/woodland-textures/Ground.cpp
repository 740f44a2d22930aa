// The ground's textures: forest floor (soil, moss, fallen needles, birch leaves and twigs), a moss carpet and
// lichen-spotted granite, all tileable, and the pond's surface over the whole water disc.
#include "Recipes.h"

#include "../scenegen/woodland/WoodlandLayout.h"

#include <cmath>

namespace woodtex {

namespace {

// One small fallen birch leaf or needle cluster, painted with wrap-around so the floor stays tileable.
void PaintLitter(Canvas& c, HeightMap& hm, const std::function<float(float, float)>& moss, uint32_t seed)
{
    const float k = c.w / 1024.0f;
    Rng rng(seed);
    // Pine needles, densest where there is no moss.
    for (int i = 0; i < int(9000 * k * k); ++i) {
        const float x = rng.Uniform() * c.w, y = rng.Uniform() * c.h;
        if (rng.Uniform() < moss(x / c.w, y / c.h) * 1.3f) continue;
        const float a = rng.Uniform() * 6.2832f, len = rng.Range(12, 26) * k;
        const float age = rng.Uniform();
        const Rgba col = Lerp(Lerp(Hex(150, 104, 62), Hex(120, 88, 56), age), Hex(96, 84, 66), age * age);
        const float shade = rng.Range(0.75f, 1.1f);
        const float bend = rng.Range(-0.08f, 0.08f) * len;
        const float mx = x + std::cos(a) * len * 0.5f - std::sin(a) * bend,
                    my = y + std::sin(a) * len * 0.5f + std::cos(a) * bend;
        const float r = rng.Range(0.7f, 1.0f) * k * 1.2f;
        auto needle = [&](float, float s) { return Scale(col, shade * (1.05f - 0.35f * s * s)); };
        c.Stroke(x, y, mx, my, r, r, needle, true);
        c.Stroke(mx, my, x + std::cos(a) * len, y + std::sin(a) * len, r, r * 0.5f, needle, true);
        hm.At(int(mx), int(my)) += 0.25f;
        hm.At(int(x), int(y)) += 0.15f;
    }
    // Birch leaves from last autumn: yellow to brown, some half rotten.
    for (int i = 0; i < int(420 * k * k); ++i) {
        const float x = rng.Uniform() * c.w, y = rng.Uniform() * c.h;
        if (rng.Uniform() < moss(x / c.w, y / c.h)) continue;
        const float a = rng.Uniform() * 6.2832f, len = rng.Range(12, 22) * k;
        const float rot = rng.Uniform();
        const Rgba col = Lerp(Lerp(Hex(196, 150, 64), Hex(150, 96, 46), rng.Uniform()), Hex(86, 66, 48), rot * rot);
        const float w = len * rng.Range(0.32f, 0.42f);
        c.Leaf(
                x, y, x + std::cos(a) * len, y + std::sin(a) * len,
                [&](float t) { return w * std::pow(std::max(0.0f, std::sin(3.14159f * std::pow(t, 0.8f))), 0.8f); }, w,
                [&](float t, float s) {
                    const float vein = 1.0f - 0.25f * (1.0f - Smooth(0.0f, 0.12f, std::fabs(s)));
                    return Scale(col, vein * (0.85f + 0.2f * t));
                },
                true);
        for (int j = 0; j < int(len); j += 2) hm.At(int(x + std::cos(a) * j), int(y + std::sin(a) * j)) += 0.2f;
    }
    // Twigs.
    for (int i = 0; i < int(60 * k * k); ++i) {
        float x = rng.Uniform() * c.w, y = rng.Uniform() * c.h, a = rng.Uniform() * 6.2832f;
        const float r = rng.Range(1.2f, 2.4f) * k;
        const Rgba col = Lerp(Hex(70, 56, 44), Hex(118, 100, 82), rng.Uniform());
        for (int seg = 0; seg < 5; ++seg) {
            const float len = rng.Range(10, 22) * k;
            const float nx = x + std::cos(a) * len, ny = y + std::sin(a) * len;
            c.Stroke(
                    x, y, nx, ny, r, r * 0.85f, [&](float, float s) { return Scale(col, 1.1f - 0.5f * s * s); }, true);
            hm.At(int(nx), int(ny)) += 0.4f;
            x = nx;
            y = ny;
            a += rng.Range(-0.35f, 0.35f);
        }
    }
}

} // namespace

Canvas ForestGround(int size)
{
    Canvas c(size, size);
    HeightMap hm(size, size);
    auto moss = [](float u, float v) { return Smooth(-0.16f, 0.14f, Fbm(u, v, 3, 3, 5, 201)); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const float soilTone = Fbm(u, v, 4, 4, 6, 211);
            const Rgba soil = Lerp(Hex(54, 46, 34), Hex(92, 80, 58), Smooth(-0.5f, 0.5f, soilTone));
            const Cell clump = Worley(u + 0.01f * soilTone, v, 64, 64, 221, 1.0f);
            const float cushion = 0.6f * (1.0f - Smooth(0.1f, 0.8f, clump.f1)) + 0.4f * Fbm(u, v, 32, 32, 3, 222);
            const float fibre = Fbm(u, v, 96, 96, 2, 231);
            const Rgba mossCol = Scale(
                    Lerp(Hex(66, 86, 34), Hex(112, 128, 50), Clamp01(cushion + 0.3f * fibre)), 0.75f + 0.35f * cushion);
            const float m = moss(u, v);
            c.At(x, y) = Lerp(soil, mossCol, m);
            hm.At(x, y) = 0.3f * soilTone + m * (0.6f + 0.3f * cushion);
        }
    PaintLitter(c, hm, moss, 241);
    ApplyRelief(c, hm, 0.25f, 0.35f);
    return c;
}

Canvas Moss(int size)
{
    Canvas c(size, size);
    HeightMap hm(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const float wu = u + 0.03f * Fbm(u, v, 8, 8, 3, 305), wv = v + 0.03f * Fbm(u, v, 8, 8, 3, 306);
            const Cell small = Worley(wu, wv, 28, 28, 302, 1.0f);
            const float large = Fbm(u, v, 4, 4, 4, 307);
            const float tuft = 1.0f - Smooth(0.0f, 0.8f, small.f1);
            const float fibre = Fbm(u, v, 128, 128, 2, 303);
            const float h = 0.5f * Smooth(-0.6f, 0.6f, large) + 0.35f * tuft + 0.15f * fibre;
            hm.At(x, y) = h;
            const float hue = Fbm(u, v, 3, 3, 4, 304);
            Rgba col = Lerp(Hex(40, 54, 22), Hex(100, 124, 42), Smooth(0.05f, 0.55f, h));
            col = Lerp(col, Hex(142, 152, 62), 0.5f * Smooth(0.45f, 0.8f, h));
            col = Lerp(col, Hex(108, 110, 56), 0.5f * Smooth(0.0f, 0.5f, hue));
            c.At(x, y) = col;
        }
    ApplyRelief(c, hm, 0.3f, 0.3f);
    return c;
}

Canvas Rock(int size)
{
    Canvas c(size, size);
    HeightMap hm(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const float tone = Fbm(u, v, 3, 3, 6, 401);
            const float crack = Ridged(u + 0.03f * tone, v, 2, 2, 5, 402);
            const float crease = Smooth(0.78f, 0.95f, crack);
            const float grain = HashFloat(uint32_t(x), uint32_t(y), 403);
            const float grain2 = Fbm(u, v, 128, 128, 1, 404);
            Rgba col = Lerp(Hex(92, 90, 86), Hex(150, 146, 138), Smooth(-0.6f, 0.6f, tone));
            // Feldspar and mica grains.
            col = Scale(col, 0.9f + 0.2f * grain2);
            if (grain > 0.985f)
                col = Lerp(col, Hex(40, 38, 36), 0.7f);
            else if (grain < 0.02f)
                col = Lerp(col, Hex(214, 208, 198), 0.6f);
            // Crustose lichen: pale grey-green rosettes and a few orange ones.
            const float lichen = Smooth(0.22f, 0.34f, Fbm(u, v, 6, 6, 5, 405)) * (0.6f + 0.4f * grain2);
            const float orange = Smooth(0.38f, 0.46f, Fbm(u, v, 10, 10, 4, 406));
            col = Lerp(col, Lerp(Hex(150, 158, 132), Hex(186, 190, 164), grain2 * 0.5f + 0.5f), lichen * 0.7f);
            col = Lerp(col, Hex(176, 134, 74), orange * 0.6f);
            // Dark moss in the cracks.
            col = Lerp(col, Hex(46, 58, 30), crease * 0.85f);
            c.At(x, y) = col;
            hm.At(x, y) = 0.6f * tone - 0.5f * crease + 0.05f * grain2 + 0.08f * lichen;
        }
    ApplyRelief(c, hm, 0.4f, 0.3f);
    return c;
}

namespace {

// The open water's colours on a 4 m tile, as seen (the pond is drawn unlit): deep blue-green water, darker in wide
// calm patches, with long wind ripples whose crests mirror the sky, pale blue from above and warm where the low sun's
// haze shows. Ripples run along u in whole cycles across the tile; a noise mask breaks their crests into short
// glinting pieces.
Rgba OpenWater(float u, float v)
{
    constexpr float kTwoPi = 6.2831853f;
    const float ripple = std::sin(kTwoPi * (11.0f * v + 0.9f * Fbm(u, v, 3, 3, 3, 512)));
    const float pieces = Smooth(0.0f, 0.45f, Fbm(u, v, 5, 9, 3, 515));
    const float calm = Smooth(-0.35f, 0.35f, Fbm(u, v, 2, 2, 3, 513));
    const float crest = Smooth(0.7f, 0.98f, ripple) * pieces * (0.3f + 0.7f * calm);
    const float speck = Smooth(0.45f, 0.7f, Fbm(u, v, 16, 32, 2, 516)) * calm;
    const float warm = Smooth(-0.2f, 0.4f, Fbm(u, v, 2, 2, 2, 514));
    const Rgba sky = Lerp(Hex(112, 146, 172), Hex(206, 172, 132), warm);
    Rgba col = Lerp(Lerp(Hex(12, 34, 42), Hex(24, 60, 68), calm), sky, 0.1f * calm);
    return Lerp(col, sky, Clamp01(0.6f * crest + 0.45f * speck));
}

} // namespace

Canvas PondWater(int size)
{
    // The whole water disc (u along +x, v from +y to -y, over its diameter): the open water's tile every 4 m; along the
    // shore the water thins with its depth over the pond's bed, so the damp ground shows through and the edge has no
    // line; the shore's trees darken the water next to it.
    using namespace woodland;
    const float radius = PondRadius * 1.3f;
    Canvas c(size, size);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            const float x = PondX - radius + (i + 0.5f) / size * 2 * radius;
            const float y = PondY + radius - (j + 0.5f) / size * 2 * radius;
            const float tu = x / 4.0f, tv = -y / 4.0f;
            Rgba col = OpenWater(tu - std::floor(tu), tv - std::floor(tv));
            const float depth = WaterLevel - TerrainHeight(x, y);
            const float pd = PondDistance(x, y);
            col = Lerp(col, Hex(16, 30, 24), 0.35f * (1 - SmoothStep(-2.6f, -0.2f, pd)));
            col = Lerp(col, Hex(58, 62, 44), 0.45f * (1 - SmoothStep(0.04f, 0.35f, depth)));
            col.a = 0.92f * SmoothStep(0.0f, 0.2f, depth);
            c.At(i, j) = col;
        }
    return c;
}

} // namespace woodtex
