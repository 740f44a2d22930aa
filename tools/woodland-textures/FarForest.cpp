// The far forest: two strips of treeline seen from across the clearing, one above the other, for the rings of cards
// that close the view all round. Each strip repeats along u without a seam (trees are painted with wrap-around), is
// opaque from its middle down (the dark wood between the trunks) and cut out against the sky above: pines with
// ragged tiers, birches with round light crowns and white stems, of mixed heights and a little lean, a hazier row
// behind a darker one.
#include "Recipes.h"

#include <cmath>

namespace woodtex {

namespace {

struct StripStyle {
    float birchShare; // of the front row
    uint32_t seed;
};

// Coverage of a point by a pine of the given top, base line and half width at the crown's foot (pixels).
float PineCover(float dx, float y, float top, float base, float halfWidth, uint32_t seed)
{
    if (y < top - 1 || y > base) return 0;
    const float t = (y - top) / std::max(base - top, 1.0f); // 0 at the tip, 1 at the crown's foot
    // Tiers: each whorl juts out and tucks in under the next.
    const float tiers = 7 + float(seed % 4);
    const float phase = t * tiers;
    const float tier = 0.7f + 0.3f * (phase - std::floor(phase));
    const float ragged = 0.85f + 0.3f * HashFloat(uint32_t(y * 0.5f), seed, 9001);
    const float w = halfWidth * std::pow(t, 0.85f) * tier * ragged + 0.8f;
    return Clamp01(w - std::fabs(dx) + 0.5f);
}

// A birch crown: many small leafy lobes, ragged at the edge; returns coverage and how lit the lobe is (its top).
float BirchCover(float dx, float y, float top, float base, float halfWidth, uint32_t seed, float* lit)
{
    float cover = 0;
    *lit = 0;
    for (int k = 0; k < 28; ++k) {
        const float fy01 = 0.12f + 0.8f * HashFloat(uint32_t(k), seed, 9102);
        // Narrower at the top, widest two thirds down.
        const float spread = 0.5f + 0.8f * std::sin(3.14159f * std::min(fy01 * 1.1f, 1.0f));
        const float fx = (HashFloat(uint32_t(k), seed, 9101) - 0.5f) * spread * halfWidth;
        const float fy = top + fy01 * (base - top);
        const float r = halfWidth * (0.2f + 0.16f * HashFloat(uint32_t(k), seed, 9103));
        const float d = std::sqrt((dx - fx) * (dx - fx) + (y - fy) * (y - fy));
        // Leafy edge: holes and tufts a couple of pixels across.
        const float leafy = HashFloat(uint32_t(dx * 0.6f + 512), uint32_t(y * 0.6f), seed + uint32_t(k));
        const float edge = r * (0.75f + 0.4f * leafy);
        const float c = Clamp01(edge - d + 0.5f);
        if (c > cover) {
            cover = c;
            *lit = Clamp01(0.5f + (fy - y) / std::max(r, 1.0f) * 0.5f);
        }
    }
    return cover;
}

void PaintStrip(Canvas& c, int y0, int height, const StripStyle& style)
{
    const int w = c.w;
    Rng rng(style.seed);
    const float solidFrom = y0 + height * 0.55f; // opaque from here down
    // The deep wood: dark, a little lighter and bluer towards the top of the mass.
    for (int y = int(solidFrom); y < y0 + height; ++y)
        for (int x = 0; x < w; ++x) {
            const float t = (y - solidFrom) / (y0 + height - solidFrom);
            const float n = Fbm(float(x) / w, float(y - y0) / height, 16, 4, 3, style.seed + 1);
            Rgba col = Lerp(Hex(40, 52, 44), Hex(22, 28, 22), t);
            col = Scale(col, 0.85f + 0.3f * n);
            c.Over(x, y, col, 1);
        }
    // Two rows: a hazier, shorter one behind, then the front row over it.
    for (int row = 0; row < 2; ++row) {
        const bool back = row == 0;
        const int count = back ? w / 9 : w / 13;
        bool lastWasBirch = false;
        for (int i = 0; i < count; ++i) {
            const float cx = (float(i) + rng.Range(-0.4f, 0.4f)) * float(w) / float(count);
            // Never two birches side by side: their bare stems, a stem's width apart, made a pale wall that
            // read from the clearing as a block in the haze.
            const bool birch = !back && rng.Uniform() < style.birchShare && !lastWasBirch;
            lastWasBirch = birch;
            // Heights in pixels of the strip: back row 45-65 %, front row 60-95 %.
            const float tall = (back ? rng.Range(0.42f, 0.62f) : rng.Range(0.6f, 0.95f)) * height;
            const float baseY = y0 + height - 1;
            const float topY = baseY - tall;
            const float lean = rng.Range(-0.06f, 0.06f);
            const uint32_t seed = rng.Next();
            const float crownFoot = birch ? topY + tall * rng.Range(0.55f, 0.7f) : topY + tall * rng.Range(0.8f, 0.95f);
            const float halfWidth = birch ? tall * rng.Range(0.16f, 0.22f) : tall * rng.Range(0.13f, 0.19f);
            const float shade = rng.Range(0.8f, 1.15f);
            Rgba needle = back ? Hex(58, 74, 66) : Hex(34, 52, 38);
            Rgba leaf = Lerp(Hex(62, 84, 40), Hex(112, 110, 50), rng.Uniform() * 0.5f);
            needle = Scale(needle, shade);
            leaf = Scale(leaf, shade);
            // The stem: white for a birch, dark for a pine; only where the crown leaves it bare.
            // A birch's stem is thinner than a pine's and greyed by the distance.
            const float stemHalf = std::max(1.0f, tall * (birch ? 0.008f : 0.016f));
            const Rgba stem = birch ? Hex(168, 166, 154) : Hex(52, 40, 32);
            const int bx0 = int(std::floor(cx - halfWidth * 1.5f - tall * std::fabs(lean))) - 2;
            const int bx1 = int(std::ceil(cx + halfWidth * 1.5f + tall * std::fabs(lean))) + 2;
            for (int y = int(topY) - 2; y < y0 + height; ++y) {
                if (y < y0) continue;
                const float shift = lean * (baseY - float(y)); // leaning away from the foot
                for (int x = bx0; x <= bx1; ++x) {
                    const float dx = float(x) + 0.5f - cx - shift;
                    const float fy = float(y) + 0.5f;
                    float lit = 0.5f;
                    float cover = birch ? BirchCover(dx, fy, topY, crownFoot, halfWidth, seed, &lit)
                                        : PineCover(dx, fy, topY, crownFoot, halfWidth, seed);
                    if (cover > 0) {
                        // Lit tips towards the top, darker inside the crown.
                        const float t = Clamp01((fy - topY) / std::max(crownFoot - topY, 1.0f));
                        const float n = HashFloat(uint32_t(x * 3 + 7), uint32_t(y * 5), seed);
                        Rgba col = Scale(birch ? leaf : needle, (1.1f - 0.35f * t) * (0.85f + 0.3f * n));
                        if (birch) col = Scale(col, 0.7f + 0.45f * lit);
                        if (back) col = Lerp(col, Hex(92, 104, 104), 0.3f);
                        c.Over(x, y, col, cover, true);
                        continue;
                    }
                    if (fy > topY + tall * 0.1f) {
                        const float s = Clamp01(stemHalf - std::fabs(dx) + 0.5f);
                        if (s > 0) {
                            Rgba col = stem;
                            if (birch && HashFloat(uint32_t(y / 3), seed, 9201) > 0.8f) col = Hex(40, 36, 32);
                            // Stems fade into the dark of the wood below the middle of the strip.
                            const float deep = Smooth(solidFrom, float(y0 + height), fy);
                            col = Lerp(col, Hex(30, 36, 30), 0.35f + 0.5f * deep);
                            c.Over(x, y, back ? Lerp(col, Hex(70, 80, 78), 0.5f) : col, s, true);
                        }
                    }
                }
            }
        }
    }
}

} // namespace

Canvas FarForest(int width, int height)
{
    Canvas c(width, height);
    PaintStrip(c, 0, height / 2, StripStyle {0.12f, 1701});
    PaintStrip(c, height / 2, height / 2, StripStyle {0.3f, 1801});
    // Nothing between the strips: the top rows of each strip stay clear so mip levels keep them apart.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < width; ++x) {
            c.At(x, y).a = 0;
            c.At(x, height / 2 + y).a = 0;
        }
    return c;
}

} // namespace woodtex
