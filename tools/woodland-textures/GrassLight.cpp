// The light map of the grass patch (u along +x, v from +y down to -y, as the density picture): mid grey is the grass's
// own colour (the grass doubles it), the open clearing a little brighter in the low sun, the long shadows the trees
// around it cast away from the sun darker, the ground under every crown darker still (the ferns at the clearing's edge
// grow there), with soft edges and a faint mottle.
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

Canvas GrassLight(int size)
{
    const float sunAz = woodland::SunAzimuthDegrees * Pi / 180, sunEl = woodland::SunElevationDegrees * Pi / 180;
    // Shadows run away from the sun, along the ground.
    const float sx = -std::cos(sunAz), sy = -std::sin(sunAz);
    const float reachPerMetre = 1.0f / std::tan(sunEl);
    const std::vector<woodland::TreePlacement> trees = woodland::PlaceTrees(kTreeCount, kTreeVariants);
    Canvas c(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float wx = -woodland::GrassHalfSize + (x + 0.5f) / size * 2 * woodland::GrassHalfSize;
            const float wy = woodland::GrassHalfSize - (y + 0.5f) / size * 2 * woodland::GrassHalfSize;
            float shade = 0, under = 0;
            for (const woodland::TreePlacement& t : trees) {
                if (std::sqrt(t.x * t.x + t.y * t.y) > woodland::TreeReach) continue;
                const float crown = (t.species == woodland::Species::Pine ? 3.6f : 2.8f) * t.scale;
                under = std::max(under, 1 - woodland::SmoothStep(crown * 0.3f, crown * 1.3f, std::hypot(wx - t.x, wy - t.y)));
                const float height = (t.species == woodland::Species::Pine ? 17.0f : 13.0f) * t.scale;
                const float dx = wx - t.x, dy = wy - t.y;
                const float along = dx * sx + dy * sy;
                const float length = height * reachPerMetre;
                if (along < 0 || along > length) continue;
                const float across = std::fabs(dx * sy - dy * sx);
                // The crown's shadow: widest halfway along, a thin trunk near the foot, fading towards its end.
                const float t01 = along / length;
                const float halfWidth = 0.4f + 2.6f * woodland::SmoothStep(0.15f, 0.6f, t01);
                const float edge = 1 - woodland::SmoothStep(halfWidth * 0.6f, halfWidth * 1.3f, across);
                shade = std::max(shade, edge * (0.55f + 0.45f * (1 - t01)));
            }
            const float mottle = 0.04f * woodland::ValueNoise(wx * 0.35f, wy * 0.35f, 77);
            const float light = (0.56f + mottle - 0.24f * std::min(shade, 1.0f)) * (1 - 0.3f * under);
            c.At(x, y) = Rgba {light, light * 1.01f, light * 0.96f, 1};
        }
    return c;
}

} // namespace woodtex
