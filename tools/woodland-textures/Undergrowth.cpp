// The undergrowth: a fern frond card for the fern layer of the grass, the ferns' density picture over the grass patch,
// and the weathered, moss-grown bark of the fallen logs.
#include "Recipes.h"

#include "../scenegen/woodland/WoodlandGeometry.h"
#include "../scenegen/woodland/WoodlandLayout.h"

namespace woodtex {

namespace {
constexpr float Pi = 3.14159265f;
// The scene generator's rock count: ferns keep clear of the same rocks.
constexpr int kRockCount = 14;
} // namespace

Canvas FernFrond(int width, int height)
{
    // One frond, stalk at the bottom middle (v = 1), tip at the top: a rachis bending a little to one side with pinnae
    // in pairs, longest a third of the way up, each pinna a row of rounded lobes.
    Canvas c(width, height);
    Rng rng(61);
    const float baseX = width * 0.5f, baseY = height - 2.0f, length = height * 0.96f;
    auto rachis = [&](float t, float* x, float* y) {
        *x = baseX + width * 0.05f * std::sin(t * 2.2f) - width * 0.02f * t;
        *y = baseY - length * t;
    };
    const Rgba stalk = Hex(58, 64, 28), young = Hex(88, 116, 38), old = Hex(44, 72, 24), dry = Hex(124, 104, 52);
    const int pairs = 24;
    for (int i = 0; i < pairs; ++i) {
        const float t = 0.05f + 0.93f * float(i) / float(pairs - 1);
        float x, y;
        rachis(t, &x, &y);
        // The frond's outline: short pinnae at the foot, longest a third up, tapering to the tip.
        const float outline = std::sin(Pi * std::pow((t - 0.02f) / 0.98f, 0.6f));
        const float reach = width * 0.46f * std::max(0.08f, outline);
        for (const float side : {-1.0f, 1.0f}) {
            const float angle = side * (1.25f - 0.35f * t) + rng.Range(-0.06f, 0.06f);
            const float ex = x + std::sin(angle) * reach, ey = y - std::cos(angle) * reach * 0.55f - reach * 0.12f;
            const float lobeWidth = std::max(1.6f, reach * 0.16f);
            const bool browned = rng.Uniform() < 0.06f;
            const Rgba tone = Lerp(Lerp(old, young, t * 0.8f + rng.Range(0.0f, 0.2f)), dry, browned ? 0.7f : 0.0f);
            c.Leaf(
                    x, y, ex, ey,
                    [&](float s) {
                        // Lobes: a scalloped edge over a blade that narrows to the pinna's tip.
                        const float scallop = 0.78f + 0.22f * std::fabs(std::sin(s * Pi * 6.0f));
                        return lobeWidth * (1.0f - 0.75f * s) * scallop * Smooth(0.0f, 0.08f, s);
                    },
                    lobeWidth,
                    [&](float s, float across) {
                        // Darker along the pinna's midrib, lighter at the lobes' edges.
                        return Scale(tone, 0.82f + 0.25f * std::fabs(across) + 0.1f * s);
                    });
        }
    }
    for (int k = 0; k < 40; ++k) {
        const float t0 = float(k) / 40, t1 = float(k + 1) / 40;
        float x0, y0, x1, y1;
        rachis(t0, &x0, &y0);
        rachis(t1, &x1, &y1);
        const float r = width * 0.012f;
        c.Stroke(x0, y0, x1, y1, r * (1.2f - t0), r * (1.2f - t1),
                [&](float, float s) { return Scale(stalk, 0.9f + 0.2f * (1 - std::fabs(s))); });
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (y < 2 || x < 2 || x >= width - 2) c.At(x, y).a = 0;
    return c;
}

Canvas FernDensity(int size)
{
    const std::vector<woodland::RockPlacement> rocks = woodland::PlaceRocks(kRockCount);
    Canvas c(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // u runs along +x, v from +y down to -y, over the grass patch.
            const float wx = -woodland::GrassHalfSize + (x + 0.5f) / size * 2 * woodland::GrassHalfSize;
            const float wy = woodland::GrassHalfSize - (y + 0.5f) / size * 2 * woodland::GrassHalfSize;
            float d = woodland::FernDensity(wx, wy);
            for (const woodland::RockPlacement& r : rocks)
                d *= woodland::SmoothStep(r.radius + 0.3f, r.radius + 0.9f, std::hypot(wx - r.x, wy - r.y));
            c.At(x, y) = Rgba {d, d, d, 1};
        }
    return c;
}

Canvas LogBark(int size)
{
    // Pine bark gone grey with weather, its plates softened, moss and lichen creeping over it in patches.
    Canvas c = PineBark(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            Rgba p = c.At(x, y);
            const float grey = 0.3f * p.r + 0.5f * p.g + 0.2f * p.b;
            p = Lerp(p, Rgba {grey * 1.02f, grey, grey * 0.95f, 1}, 0.45f);
            const float moss = Smooth(0.0f, 0.3f, Fbm(u, v, 3, 5, 5, 171) + 0.15f * Fbm(u, v, 16, 24, 3, 173));
            const float tuft = 0.8f + 0.4f * Fbm(u, v, 48, 48, 2, 177);
            p = Lerp(p, Scale(Lerp(Hex(70, 96, 36), Hex(104, 124, 50), Fbm(u, v, 8, 8, 3, 179) + 0.5f), tuft), moss);
            const float lichen = Smooth(0.42f, 0.5f, Fbm(u, v, 10, 10, 3, 181));
            p = Lerp(p, Hex(168, 172, 140), 0.6f * lichen * (1 - moss));
            p.a = 1;
            c.At(x, y) = p;
        }
    return c;
}

} // namespace woodtex
