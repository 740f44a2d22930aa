// Relief shading from a height field: a light from the upper left and darkened hollows.
#include "Recipes.h"

namespace woodtex {

// Two passes: the first finds the height range, the second scales each pixel's colour in place by
// slope light and hollow darkening, leaving alpha alone. Neighbour reads wrap, so shading carries
// on across tile edges.
void ApplyRelief(Canvas& c, const HeightMap& hm, float strength, float cavity)
{
    float lo = 1e9f, hi = -1e9f;
    for (float x : hm.v) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    // A flat map has hi equal to lo; this floor prevents division by zero.
    const float range = std::max(hi - lo, 1e-6f);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const float gx = (hm.At(x - 1, y) - hm.At(x + 1, y)) / range;
            const float gy = (hm.At(x, y - 1) - hm.At(x, y + 1)) / range;
            // With strength 1 and width 512, a gx of 0.05 gives 1 + 0.035 * 8 = 1.28.
            const float lit = std::clamp(1.0f + strength * (gx * 0.7f + gy * 0.7f) * float(c.w) / 64.0f, 0.45f, 1.6f);
            const float height = (hm.At(x, y) - lo) / range;
            const float ao = 1.0f - cavity * (1.0f - height);
            Rgba& p = c.At(x, y);
            p.r = Clamp01(p.r * lit * ao);
            p.g = Clamp01(p.g * lit * ao);
            p.b = Clamp01(p.b * lit * ao);
        }
}

} // namespace woodtex
