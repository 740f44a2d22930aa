// Bark of the two kinds of tree: pine (grey-brown plates split by deep red-brown fissures) and birch (chalk-white
// with dark horizontal lenticels and black rough patches). Both tile in u (around the trunk) and v (up the trunk).
#include "Recipes.h"

namespace woodtex {

// Height and colour are built in one pass from the same plate, crack and flake masks, so the
// relief applied at the end lines up with the painted fissures.
Canvas PineBark(int size)
{
    Canvas c(size, size);
    HeightMap hm(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            // The same warped coordinates feed both Worley lookups, so plate edges and the
            // secondary cracks bend together.
            const float wu = u + 0.05f * Fbm(u, v, 4, 4, 4, 5), wv = v + 0.06f * Fbm(u, v, 4, 4, 4, 6);
            const Cell cell = Worley(wu, wv, 6, 3, 21, 1.0f);
            // Fissures of uneven width; narrower secondary cracks cut the plates across.
            const float width = 0.05f + 0.16f * Clamp01(0.5f + Fbm(u, v, 3, 6, 3, 9));
            // f2 - f1 falls to 0 on a cell border, so plate is 0 in a fissure and 1 on a plate.
            // The clamp keeps width within 0.05..0.21, above the lower edge of 0.01.
            const float plate = Smooth(0.01f, width, cell.f2 - cell.f1);
            const Cell small = Worley(wu, wv, 8, 16, 23, 1.0f);
            // A full crack gives 0.5, no crack 1. At 0.5 the height factor below is 0.875 and the
            // colour factor 0.925, so these cracks stay shallower than fissures.
            const float crack = 1.0f
                    - 0.5f * (1.0f - Smooth(0.0f, 0.05f, small.f2 - small.f1))
                            * Smooth(0.1f, 0.4f, Fbm(u, v, 4, 4, 3, 27) + 0.3f);
            // One tone per plate, used for height and colour alike: higher plates also lean
            // towards red-brown.
            const float cellTone = float(cell.id & 0xff) / 255.0f;
            const float flakes = Ridged(u, v, 8, 24, 4, 31);
            const float grain = Fbm(u, v, 32, 64, 3, 41) + 0.8f * (Ridged(u, v, 40, 6, 3, 43) - 0.5f);
            const float h
                    = plate * (0.55f + 0.2f * cellTone + 0.25f * flakes) * (0.75f + 0.25f * crack) + 0.06f * grain;
            hm.At(x, y) = h;

            const Rgba greyBrown = Hex(104, 88, 76), redBrown = Hex(128, 78, 52), ash = Hex(138, 130, 122);
            Rgba plateColour = Lerp(greyBrown, redBrown, Clamp01(cellTone * 0.6f + 0.4f * Fbm(u, v, 6, 8, 3, 51)));
            plateColour = Lerp(plateColour, ash, 0.6f * Smooth(0.05f, 0.45f, Fbm(u, v, 6, 12, 4, 61)));
            plateColour
                    = Scale(plateColour, (0.7f + 0.45f * flakes) * (0.85f + 0.15f * crack) * (0.92f + 0.16f * grain));
            const Rgba fissure = Lerp(Hex(26, 18, 14), Hex(84, 44, 28), Smooth(0.0f, width * 0.8f, cell.f2 - cell.f1));
            c.At(x, y) = Lerp(fissure, plateColour, plate);
        }
    ApplyRelief(c, hm, 0.35f, 0.3f);
    return c;
}

Canvas BirchBark(int size)
{
    Canvas c(size, size);
    HeightMap hm(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const float tone = Fbm(u, v, 2, 8, 5, 101) + 0.3f * Fbm(u, v, 2, 48, 3, 103);
            Rgba base = Lerp(Hex(236, 233, 224), Hex(206, 202, 194), Smooth(-0.4f, 0.6f, tone));
            // Thin papery layers peel off in warm patches.
            base = Lerp(base, Hex(226, 200, 180), 0.6f * Smooth(0.25f, 0.55f, Fbm(u, v, 3, 10, 4, 111)));
            // Black rough patches, wider than tall, as on an older trunk.
            const float patchNoise = Fbm(u + 0.05f * Fbm(u, v, 4, 4, 2, 3), v, 2, 6, 5, 121);
            const float patch = Smooth(0.24f, 0.36f, patchNoise);
            const float rough = Ridged(u, v, 8, 40, 3, 131);
            const Rgba dark = Lerp(Hex(28, 26, 25), Hex(88, 82, 76), rough * 0.7f);
            c.At(x, y) = Lerp(base, dark, patch);
            // A patch sinks the surface and its roughness lifts part of it back: patch 1 with
            // rough 0.5 gives -0.6 + 0.175 = -0.425.
            hm.At(x, y) = 0.2f * tone - 0.6f * patch + 0.35f * patch * rough;
        }
    // Lenticels: short dark horizontal dashes, slightly raised.
    Rng rng(7);
    // Dashes must follow the pixel loop, which overwrites both maps. Size 512 gives 128 dashes and
    // 1024 gives 256, with length and radius growing in proportion.
    for (int i = 0; i < size / 4; ++i) {
        const float x = rng.Uniform() * size, y = rng.Uniform() * size;
        const float len = rng.Range(0.02f, 0.12f) * size, r = rng.Range(1.0f, 2.6f) * size / 512.0f;
        const float slope = rng.Range(-0.02f, 0.02f) * len;
        const Rgba col = Lerp(Hex(52, 44, 40), Hex(120, 104, 92), rng.Uniform() * 0.7f);
        const float strength = rng.Range(0.7f, 1.0f);
        // Wrapping carries a dash over the border to the opposite side, which keeps the tile
        // seamless. The 0.6 power blunts the ends: a tenth of the way along, the half width is
        // already about 0.49 r.
        c.Leaf(
                x, y, x + len, y + slope,
                [&](float t) { return r * std::pow(std::max(0.0f, std::sin(3.14159f * t)), 0.6f); }, r,
                [&](float, float s) {
                    // At the thin ends s can exceed 1; with s = 3 the alpha turns negative and
                    // Over paints nothing.
                    return Rgba {col.r, col.g, col.b, strength * (1.0f - 0.4f * std::fabs(s))};
                },
                true);
        for (int k = 0; k <= int(len); ++k) hm.At(int(x) + k, int(y + slope * k / len)) -= 0.1f;
    }
    ApplyRelief(c, hm, 0.35f, 0.15f);
    return c;
}

} // namespace woodtex
