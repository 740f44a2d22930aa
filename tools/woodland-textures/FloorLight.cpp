// The forest floor's large scale: a light map over the whole terrain (u along +x, v from +y down to -y, the terrain's
// second texture set) that the ground's tiling detail texture is multiplied by. It lays patches of moss, needle carpet
// and leaf litter metres across over the tile's small scale, so the 8 m repeat does not show; the open clearing is
// green and light, the ground under every crown darker and browner, the pond's shore damp and dark, the long shadows
// of the trees away from the low sun, and the wood beyond the scene's trees dim. White is the detail texture as it is.
#include "Recipes.h"

#include "../scenegen/woodland/WoodlandGeometry.h"
#include "../scenegen/woodland/WoodlandLayout.h"

namespace woodtex {

namespace {
constexpr float Pi = 3.14159265f;
// The scene generator's tree variants and placement count: the same trees.
constexpr int kTreeVariants = 4;
constexpr int kTreeCount = 260;
} // namespace

Canvas FloorLight(int size)
{
    using namespace woodland;
    const float sunAz = SunAzimuthDegrees * Pi / 180, sunEl = SunElevationDegrees * Pi / 180;
    const float sx = -std::cos(sunAz), sy = -std::sin(sunAz);
    const float reachPerMetre = 1.0f / std::tan(sunEl);
    std::vector<TreePlacement> trees;
    for (const TreePlacement& t : PlaceTrees(kTreeCount, kTreeVariants))
        if (std::sqrt(t.x * t.x + t.y * t.y) <= TreeReach) trees.push_back(t);
    Canvas c(size, size);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            const float x = -TerrainHalfSize + (i + 0.5f) / size * 2 * TerrainHalfSize;
            const float y = TerrainHalfSize - (j + 0.5f) / size * 2 * TerrainHalfSize;
            const float r = std::sqrt(x * x + y * y);
            // Patches a few metres across: moss where the ground is damp, needles and old leaves elsewhere.
            const float patch = ValueNoise(x / 9.0f, y / 9.0f, 501) + 0.5f * ValueNoise(x / 3.1f, y / 3.1f, 502);
            const float mossy = SmoothStep(-0.2f, 0.5f, patch);
            const float litter = SmoothStep(0.1f, 0.6f, ValueNoise(x / 6.0f, y / 6.0f, 503));
            Rgba col = Lerp(RgbaOf(0.84f, 0.78f, 0.66f), RgbaOf(0.74f, 0.88f, 0.6f), mossy);
            col = Lerp(col, RgbaOf(0.96f, 0.82f, 0.62f), 0.5f * litter * (1 - mossy));
            // The clearing: greener, lighter, with the grass's colour.
            const float open = 1 - SmoothStep(ClearingRadius * 0.7f, ClearingRadius * 1.25f, r);
            col = Lerp(col, RgbaOf(0.86f, 1.0f, 0.70f), 0.7f * open);
            // Crowns: the ground under each tree darker, browner and damper towards the trunk.
            float under = 0, shadow = 0;
            for (const TreePlacement& t : trees) {
                const float dx = x - t.x, dy = y - t.y;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float crown = (t.species == Species::Pine ? 3.6f : 2.8f) * t.scale;
                under = std::max(under, 1 - SmoothStep(crown * 0.3f, crown * 1.3f, d));
                const float height = (t.species == Species::Pine ? 17.0f : 13.0f) * t.scale;
                // The long shadows across the open ground; in the wood they merge into its general shade.
                const float along = dx * sx + dy * sy, length = std::min(height * reachPerMetre, 30.0f);
                if (along < 0 || along > length) continue;
                const float across = std::fabs(dx * sy - dy * sx), t01 = along / length;
                const float halfWidth = 0.4f + 2.6f * SmoothStep(0.15f, 0.6f, t01);
                shadow = std::max(shadow,
                        (1 - SmoothStep(halfWidth * 0.6f, halfWidth * 1.3f, across)) * (0.55f + 0.45f * (1 - t01)));
            }
            col = Lerp(col, RgbaOf(0.58f, 0.52f, 0.42f), 0.75f * under);
            col = Scale(col, 1 - 0.25f * std::min(shadow, 1.0f) * (0.4f + 0.6f * open));
            // The deep wood beyond the scene's trees, under the far treeline: dim.
            col = Scale(col, 1 - 0.35f * SmoothStep(TreeReach * 0.9f, TreeReach * 1.3f, r));
            // The pond's shore: damp, dark earth a metre or two wide.
            const float pd = PondDistance(x, y);
            col = Lerp(col, RgbaOf(0.5f, 0.5f, 0.42f), 0.7f * (1 - SmoothStep(0.0f, 2.2f, pd)));
            // A fine mottle, so no two tiles of the detail texture look alike.
            col = Scale(col, 0.94f + 0.06f * ValueNoise(x * 0.9f, y * 0.9f, 504));
            col.a = 1;
            c.At(i, j) = col;
        }
    return c;
}

} // namespace woodtex
