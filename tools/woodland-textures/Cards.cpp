// Alpha cards: the leaf atlas (birch sprig, pine branch, aspen cluster, autumn birch sprig, one per quarter), grass
// blades, the falling leaf and the bat. Shapes keep a margin from the card's (and each quarter's) border so that mip
// levels do not bleed one picture into the next.
#include "Recipes.h"

#include <array>

namespace woodtex {

namespace {

// As a float this lies slightly above true pi, so sin(Pi) is a tiny negative number. The width
// profiles clamp it to 0 before the fractional pow, which would otherwise give NaN at t = 1.
constexpr float Pi = 3.14159265f;

struct LeafStyle {
    Rgba base, tip;
    float serration; // depth of the teeth, 0 for a smooth edge
    float teeth;     // teeth along the edge
    float roundness; // 0 pointed birch leaf .. 1 round aspen leaf
};

// Half width of the blade at t. The profiles and the teeth factor are at most 1 for roundness and
// serration in 0..1, so the result never exceeds w, and DrawLeaf can pass w as the bound for the
// painted box.
float LeafWidth(float t, float w, const LeafStyle& st)
{
    // Warping t moves the widest point towards the stalk: t^0.72 reaches 0.5 at t of about 0.38.
    const float pointed = std::pow(std::max(0.0f, std::sin(Pi * std::pow(t, 0.72f))), 0.95f);
    const float round = std::pow(std::max(0.0f, std::sin(Pi * t)), 0.6f);
    // Teeth only cut inwards: a serration of 0.07 takes the edge down to 93% of the profile at the
    // deepest point.
    const float teeth = 1.0f - st.serration * std::fabs(std::sin(t * st.teeth * Pi));
    return w * Mix(pointed, round, st.roundness) * teeth;
}

// One leaf with a short stalk from (x, y) in direction a (radians, image space).
void DrawLeaf(Canvas& c, float x, float y, float a, float len, const LeafStyle& st, Rng& rng)
{
    // The stalk comes on top of len, so a leaf reaches 1.16 * len from (x, y).
    const float stalk = len * 0.16f;
    const float sx = x + std::cos(a) * stalk, sy = y + std::sin(a) * stalk;
    c.Stroke(x, y, sx, sy, 0.9f, 0.7f, [&](float, float) { return Hex(96, 88, 50); });
    // A half width, not a full one. Roundness 0.8 multiplies it by 1.24, giving about 0.37 to 0.47
    // of the length.
    const float w = len * rng.Range(0.30f, 0.38f) * (1 + 0.3f * st.roundness);
    const float ex = sx + std::cos(a) * len, ey = sy + std::sin(a) * len;
    const float tone = rng.Uniform();
    const float fold = rng.Range(0.12f, 0.28f);
    // Tone, fold and seed are drawn once, before painting. Drawing from rng inside the shade
    // function would make the look depend on how many pixels the leaf covers, and would shift
    // every later leaf.
    const uint32_t seed = rng.Next();
    c.Leaf(
            sx, sy, ex, ey, [&](float t) { return LeafWidth(t, w, st); }, w,
            [&](float t, float s) {
                Rgba col = Lerp(st.base, st.tip, Clamp01(0.35f * t + 0.6f * tone));
                // Midrib, lateral veins running forward from it, one half in the shade of the fold, a lighter rim.
                const float as = std::fabs(s);
                const float midrib = 1.0f - Smooth(0.0f, 0.07f, as);
                // A vein lies where the phase is a whole number, that is t = k/9 + 0.35 * |s|. The
                // one for k = 3 leaves the midrib at t = 0.33 and meets the edge at 0.68, nearer
                // the tip.
                const float veinPhase = (t - 0.35f * as) * 9.0f;
                const float vein
                        = (1.0f - Smooth(0.0f, 0.12f, std::fabs(veinPhase - std::round(veinPhase)))) * (1 - midrib);
                float k = 1.0f + 0.22f * midrib + 0.08f * vein - (s < 0 ? fold : 0.0f)
                        + 0.08f * Smooth(0.75f, 1.0f, as);
                k *= 0.92f + 0.16f * HashFloat(uint32_t(t * 40), uint32_t((s + 1) * 10), seed);
                col = Scale(col, k);
                col.a = 1;
                return col;
            });
}

// A curved twig through the points; returns samples along it for placing leaves.
std::vector<std::array<float, 3>> DrawTwig(
        Canvas& c, float x0, float y0, float x1, float y1, float bend, float r0, float r1, const Rgba& col)
{
    // Holds the end of each of the 24 segments, so the start point is not in it. The direction is
    // that of the segment arriving at the sample.
    std::vector<std::array<float, 3>> pts; // x, y, direction
    const int n = 24;
    float px = x0, py = y0;
    for (int i = 1; i <= n; ++i) {
        const float t = float(i) / n;
        // The bend shifts x only and fades to 0 at both ends, so the twig still ends at (x1, y1).
        const float nx = Mix(x0, x1, t) + bend * std::sin(Pi * t), ny = Mix(y0, y1, t);
        c.Stroke(px, py, nx, ny, Mix(r0, r1, t - 1.0f / n), Mix(r0, r1, t),
                [&](float, float s) { return Scale(col, 1.1f - 0.45f * s * s); });
        pts.push_back({nx, ny, std::atan2(ny - py, nx - px)});
        px = nx;
        py = ny;
    }
    return pts;
}

void BroadleafSprig(Canvas& c, int ox, int oy, int size, const LeafStyle& st, uint32_t seed, int leaves)
{
    Rng rng(seed);
    const float s = float(size);
    const auto twig = DrawTwig(
            c, ox + s * 0.5f, oy + s * 0.97f, ox + s * 0.52f, oy + s * 0.22f, s * 0.06f, 2.2f, 0.9f, Hex(92, 64, 46));
    for (int i = 0; i < leaves; ++i) {
        // With 9 leaves t runs from 0.18 to 0.89, which picks samples 4 to 21 of 24. The lowest
        // part of the twig stays bare and the end is left for the final leaf.
        const float t = 0.18f + 0.8f * float(i) / float(leaves);
        const auto& p = twig[std::min<size_t>(twig.size() - 1, size_t(t * twig.size()))];
        const float side = (i % 2 == 0) ? 1.0f : -1.0f;
        const float a = p[2] + side * rng.Range(0.8f, 1.3f);
        const float len = s * rng.Range(0.24f, 0.31f) * (1.0f - 0.3f * t);
        DrawLeaf(c, p[0], p[1], a, len, st, rng);
    }
    const auto& top = twig.back();
    // Painted last so that the end leaf lies over the side leaves; it comes in addition to the
    // leaves count.
    DrawLeaf(c, top[0], top[1], top[2] + rng.Range(-0.2f, 0.2f), s * 0.22f, st, rng);
}

void PineBranch(Canvas& c, int ox, int oy, int size, uint32_t seed)
{
    Rng rng(seed);
    const float s = float(size);
    auto needles = [&](const std::vector<std::array<float, 3>>& twig, float scale) {
        // The first two samples are skipped, leaving a bare stem. The other 22 carry five needles
        // each, three on the positive side and two on the other.
        for (size_t i = 2; i < twig.size(); ++i)
            for (int k = 0; k < 5; ++k) {
                const auto& p = twig[i];
                const float side = (k % 2 == 0) ? 1.0f : -1.0f;
                const float a = p[2] + side * rng.Range(0.45f, 1.0f);
                // The last two samples get needles at 70% length, so the twig tapers off.
                const float len = s * rng.Range(0.13f, 0.2f) * scale * (i + 3 > twig.size() ? 0.7f : 1.0f);
                const float x0 = p[0] + rng.Range(-1, 1), y0 = p[1] + rng.Range(-1, 1);
                const float mx = x0 + std::cos(a) * len * 0.5f, my = y0 + std::sin(a) * len * 0.5f;
                // The outer half turns back towards the twig's direction, so needles curve
                // forward.
                const float a2 = a - side * rng.Range(0.0f, 0.2f);
                const Rgba col = Lerp(Hex(34, 62, 40), Hex(72, 104, 70), rng.Uniform());
                auto shade
                        = [&](float t, float sd) { return Scale(col, (1.05f - 0.3f * sd * sd) * (0.85f + 0.3f * t)); };
                c.Stroke(x0, y0, mx, my, 1.1f, 1.0f, shade);
                c.Stroke(mx, my, mx + std::cos(a2) * len * 0.5f, my + std::sin(a2) * len * 0.5f, 1.0f, 0.45f, shade);
            }
    };
    const Rgba bark = Hex(104, 70, 48);
    const auto main
            = DrawTwig(c, ox + s * 0.5f, oy + s * 0.98f, ox + s * 0.48f, oy + s * 0.2f, -s * 0.04f, 2.6f, 1.2f, bark);
    for (int b = 0; b < 3; ++b) {
        // Side twigs start at samples 6, 11 and 16 of the main twig; DrawTwig must return at least
        // 17 samples for this to stay in range.
        const auto& p = main[size_t(6 + b * 5)];
        const float side = b % 2 == 0 ? 1.0f : -1.0f;
        const float a = p[2] + side * 0.7f, len = s * 0.26f;
        needles(DrawTwig(c, p[0], p[1], p[0] + std::cos(a) * len, p[1] + std::sin(a) * len, side * 4, 1.6f, 0.8f, bark),
                0.8f);
    }
    // The main twig's needles come last and cover the joints of the side twigs.
    needles(main, 1.0f);
}

} // namespace

Canvas LeafAtlas(int size)
{
    Canvas c(size, size);
    // An odd size leaves the last row and column transparent, since the quarters cover 2 * q
    // texels.
    const int q = size / 2;
    const LeafStyle birch {Hex(70, 112, 40), Hex(128, 150, 58), 0.07f, 22, 0.0f};
    const LeafStyle aspen {Hex(54, 92, 36), Hex(96, 128, 46), 0.03f, 14, 0.8f};
    const LeafStyle autumn {Hex(150, 150, 50), Hex(214, 168, 56), 0.07f, 22, 0.0f};
    // Each quarter is painted on its own canvas so no shape crosses into a neighbour.
    auto quarter = [&](int ox, int oy, const std::function<void(Canvas&)>& paint) {
        Canvas part(q, q);
        paint(part);
        for (int y = 0; y < q; ++y)
            for (int x = 0; x < q; ++x) {
                const float edge = std::min(std::min(x, y), std::min(q - 1 - x, q - 1 - y));
                Rgba p = part.At(x, y);
                // Clears the outer three texels of a quarter, so neighbours are six apart. Only
                // alpha goes; the colour stays.
                if (edge < 3) p.a = 0;
                c.At(ox + x, oy + y) = p;
            }
    };
    quarter(0, 0, [&](Canvas& p) { BroadleafSprig(p, 0, 0, q, birch, 1, 9); });
    quarter(q, 0, [&](Canvas& p) { PineBranch(p, 0, 0, q, 2); });
    quarter(0, q, [&](Canvas& p) { BroadleafSprig(p, 0, 0, q, aspen, 3, 7); });
    quarter(q, q, [&](Canvas& p) { BroadleafSprig(p, 0, 0, q, autumn, 4, 9); });
    return c;
}

Canvas GrassBlades(int width, int height)
{
    Canvas c(width, height);
    Rng rng(11);
    const int blades = width / 5;
    for (int i = 0; i < blades; ++i) {
        const float bx = rng.Range(0.06f, 0.94f) * width;
        const float h = rng.Range(0.45f, 0.97f) * (height - 4);
        const float lean = rng.Range(-0.25f, 0.25f) * h;
        // The bend takes the sign of the lean, so a blade keeps curving the way it leans.
        const float bend = rng.Range(0.1f, 0.35f) * (lean >= 0 ? 1 : -1) * h;
        const float w0 = rng.Range(1.6f, 3.2f) * width / 512.0f;
        const bool dry = rng.Uniform() < 0.12f;
        const Rgba baseCol = dry ? Hex(120, 110, 60) : Hex(38, 62, 24);
        const Rgba midCol = dry ? Hex(176, 158, 96) : Lerp(Hex(78, 118, 40), Hex(104, 132, 46), rng.Uniform());
        const Rgba tipCol = dry ? Hex(200, 184, 130) : Hex(150, 162, 80);
        const int segs = 14;
        float px = bx, py = float(height - 1);
        for (int k = 1; k <= segs; ++k) {
            const float t = float(k) / segs;
            // Sideways shift grows with the square of t while the rise slows, so the blade droops.
            // For h = 200, lean = 20 and bend = 40, the middle is 20 across and 96 up, the tip 60
            // across and 170 up.
            const float nx = bx + lean * t + bend * t * t, ny = float(height - 1) - h * t * (1.0f - 0.15f * t * t);
            const float t0 = float(k - 1) / segs;
            c.Stroke(px, py, nx, ny, w0 * (1.0f - 0.9f * t0), w0 * (1.0f - 0.9f * t), [&](float tt, float s) {
                // Converts the position within one stroke to the position along the whole blade,
                // so colour runs on smoothly over the 14 strokes.
                const float at = Mix(t0, t, tt);
                Rgba col = at < 0.4f ? Lerp(baseCol, midCol, at / 0.4f) : Lerp(midCol, tipCol, (at - 0.4f) / 0.6f);
                return Scale(col, s < 0 ? 0.82f : 1.05f);
            });
            px = nx;
            py = ny;
        }
    }
    // The bottom rows are left alone because the blades are rooted there.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (y < 2 || x < 2 || x >= width - 2) c.At(x, y).a = 0;
    return c;
}

Canvas FallingLeaf(int size)
{
    Canvas c(size, size);
    Rng rng(21);
    const LeafStyle st {Hex(206, 150, 44), Hex(226, 184, 66), 0.07f, 22, 0.1f};
    // -Pi / 2 points up, as y grows downwards. Stalk and blade take 1.16 * 0.72 = 0.835 of the
    // size, so the tip ends about 0.115 of the size below the top.
    DrawLeaf(c, size * 0.5f, size * 0.95f, -Pi / 2, size * 0.72f, st, rng);
    return c;
}

Canvas Bat(int size)
{
    // Seen from above, wings spread, head towards -v. The wing membrane is a polygon with scalloped trailing edges.
    Canvas c(size, size);
    const float s = float(size) / 128.0f;
    auto membrane = [&](float side) {
        // Shoulder, wrist, finger tips and the foot, in 128-pixel units relative to the centre line.
        const float pts[][2] = {{6, 56}, {30, 40}, {60, 36}, {58, 60}, {44, 78}, {8, 82}};
        const int n = sizeof pts / sizeof pts[0];
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Counts hits among 4 x 4 sample points; divided by 16 this is the coverage that
                // smooths the wing's edge.
                int inside = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        // Multiplying by side mirrors the sample, so one polygon serves both
                        // wings.
                        const float fx = ((x + (sx + 0.5f) / 4) / s - 64) * side, fy = (y + (sy + 0.5f) / 4) / s;
                        bool in = false;
                        for (int i = 0, j = n - 1; i < n; j = i++) {
                            const float xi = pts[i][0], yi = pts[i][1], xj = pts[j][0], yj = pts[j][1];
                            // Each edge crossed to the right of the sample flips in, so an odd
                            // count means inside. The first test also rejects level edges, which
                            // would divide by zero.
                            if (((yi > fy) != (yj > fy)) && (fx < (xj - xi) * (fy - yi) / (yj - yi) + xi)) in = !in;
                        }
                        // Scallops between the finger tips and the foot bite into the trailing edge.
                        for (int k = 2; k < n - 1 && in; ++k) {
                            const float mx = 0.5f * (pts[k][0] + pts[k + 1][0]),
                                        my = 0.5f * (pts[k][1] + pts[k + 1][1]);
                            const float ex = pts[k + 1][0] - pts[k][0], ey = pts[k + 1][1] - pts[k][1];
                            const float el = std::sqrt(ex * ex + ey * ey);
                            // The circle's centre lies 0.45 edge lengths outside the edge and its
                            // radius is about 0.574, so the bite is 0.124 deep and the corners
                            // remain. Outside depends on the order of pts: reversing it would put
                            // the circles within the wing.
                            const float cx = mx + ey / el * el * 0.45f, cy = my - ex / el * el * 0.45f;
                            const float dx = fx - cx, dy = fy - cy;
                            if (dx * dx + dy * dy < el * el * 0.33f) in = false;
                        }
                        inside += in ? 1 : 0;
                    }
                if (inside) c.Over(x, y, Hex(44, 32, 30, 0.96f), inside / 16.0f);
            }
        // Arm and finger bones.
        auto bone = [&](float x0, float y0, float x1, float y1) {
            c.Stroke(64 * s + x0 * side * s, y0 * s, 64 * s + x1 * side * s, y1 * s, 1.1f * s, 0.6f * s,
                    [](float, float) { return Hex(92, 72, 62); });
        };
        // The arm runs from shoulder to wrist, then three fingers fan out from the wrist. These
        // repeat coordinates from pts, so a moved wing corner needs the same change here.
        bone(6, 56, 30, 40);
        bone(30, 40, 60, 36);
        bone(30, 40, 58, 60);
        bone(30, 40, 44, 78);
    };
    // Wings go first so that the body covers the shoulder ends of the arm bones, 6 units from the
    // centre line, where the body is about 7.8 wide on each side.
    membrane(1);
    membrane(-1);
    // Furry body, head and ears.
    c.Leaf(
            64 * s, 88 * s, 64 * s, 44 * s,
            [&](float t) { return 9.0f * s * std::pow(std::max(0.0f, std::sin(Pi * t)), 0.5f); }, 9 * s,
            [&](float t, float sd) { return Scale(Hex(64, 48, 38), 0.8f + 0.3f * (1 - sd * sd) + 0.1f * t); });
    c.Stroke(64 * s, 44 * s, 64 * s, 36 * s, 5.5f * s, 4.5f * s, [](float, float) { return Hex(70, 52, 42); });
    // The ears start 3 units either side of the centre line, inside the head's end radius of 4.5,
    // so no gap shows.
    c.Stroke(61 * s, 36 * s, 58 * s, 28 * s, 2.2f * s, 0.8f * s, [](float, float) { return Hex(60, 44, 38); });
    c.Stroke(67 * s, 36 * s, 70 * s, 28 * s, 2.2f * s, 0.8f * s, [](float, float) { return Hex(60, 44, 38); });
    return c;
}

} // namespace woodtex
