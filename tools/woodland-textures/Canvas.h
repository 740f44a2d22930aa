// A float RGBA picture with the few drawing operations the texture recipes need: anti-aliased leaves, needles and
// blades painted "over" a transparent card, wrap-around sampling, box-filtered mip levels and colour bleeding into
// transparent texels so that filtered card edges keep the leaf's colour instead of darkening.
#pragma once

#include "Noise.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace woodtex {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

inline Rgba RgbaOf(float r, float g, float b, float a = 1)
{
    return Rgba {r, g, b, a};
}
inline Rgba Lerp(const Rgba& x, const Rgba& y, float t)
{
    return Rgba {Mix(x.r, y.r, t), Mix(x.g, y.g, t), Mix(x.b, y.b, t), Mix(x.a, y.a, t)};
}
inline Rgba Scale(const Rgba& x, float k)
{
    return Rgba {x.r * k, x.g * k, x.b * k, x.a};
}
// Colours are written as 0..255 hex-ish triples in the recipes: easier to match against a palette.
inline Rgba Hex(int r, int g, int b, float a = 1)
{
    return Rgba {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

class Canvas {
public:
    int w = 0, h = 0;
    std::vector<Rgba> px;

    Canvas() = default;
    Canvas(int width, int height, Rgba fill = Rgba {}) : w(width), h(height), px(size_t(width) * height, fill) { }

    Rgba& At(int x, int y) { return px[size_t(y) * w + x]; }
    const Rgba& At(int x, int y) const { return px[size_t(y) * w + x]; }
    Rgba& AtWrap(int x, int y) { return At(Wrap(x, w), Wrap(y, h)); }

    // Fills every texel from a function of its centre in 0..1 coordinates.
    void Fill(const std::function<Rgba(float, float)>& f)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) At(x, y) = f((x + 0.5f) / w, (y + 0.5f) / h);
    }

    // Paints `c` with coverage `cov` (0..1) over the texel, straight (not premultiplied) alpha.
    void Over(int x, int y, const Rgba& c, float cov, bool wrap = false)
    {
        if (wrap) {
            x = Wrap(x, w);
            y = Wrap(y, h);
        } else if (x < 0 || y < 0 || x >= w || y >= h) {
            return;
        }
        const float sa = Clamp01(c.a * cov);
        if (sa <= 0) return;
        Rgba& d = At(x, y);
        const float oa = sa + d.a * (1 - sa);
        if (oa <= 0) return;
        d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
        d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
        d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
        d.a = oa;
    }

    // A tapered stroke from p0 to p1 with radius r0 at p0 and r1 at p1; `shade` gives the colour at a point from
    // t (0..1 along) and s (-1..1 across).
    void Stroke(float x0, float y0, float x1, float y1, float r0, float r1,
            const std::function<Rgba(float t, float s)>& shade, bool wrap = false)
    {
        const float rmax = std::max(r0, r1) + 1.5f;
        const int bx0 = int(std::floor(std::min(x0, x1) - rmax)), bx1 = int(std::ceil(std::max(x0, x1) + rmax));
        const int by0 = int(std::floor(std::min(y0, y1) - rmax)), by1 = int(std::ceil(std::max(y0, y1) + rmax));
        const float dx = x1 - x0, dy = y1 - y0, len2 = std::max(dx * dx + dy * dy, 1e-6f);
        for (int y = by0; y <= by1; ++y)
            for (int x = bx0; x <= bx1; ++x) {
                const float qx = x + 0.5f - x0, qy = y + 0.5f - y0;
                const float t = Clamp01((qx * dx + qy * dy) / len2);
                const float ex = qx - dx * t, ey = qy - dy * t;
                const float d = std::sqrt(ex * ex + ey * ey);
                const float r = Mix(r0, r1, t);
                const float cov = Clamp01(r - d + 0.5f);
                if (cov <= 0) continue;
                const float side = (ex * dy - ey * dx) >= 0 ? 1.0f : -1.0f;
                Over(x, y, shade(t, side * Clamp01(d / std::max(r, 0.3f))), cov, wrap);
            }
    }

    // A leaf blade along p0 -> p1: half width at t is `width(t)` pixels; `shade` as for Stroke.
    void Leaf(float x0, float y0, float x1, float y1, const std::function<float(float)>& width, float maxWidth,
            const std::function<Rgba(float t, float s)>& shade, bool wrap = false)
    {
        const float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
        if (len < 1e-3f) return;
        const float ux = dx / len, uy = dy / len;
        const float m = maxWidth + 2;
        const int bx0 = int(std::floor(std::min(x0, x1) - m)), bx1 = int(std::ceil(std::max(x0, x1) + m));
        const int by0 = int(std::floor(std::min(y0, y1) - m)), by1 = int(std::ceil(std::max(y0, y1) + m));
        for (int y = by0; y <= by1; ++y)
            for (int x = bx0; x <= bx1; ++x) {
                const float qx = x + 0.5f - x0, qy = y + 0.5f - y0;
                const float along = qx * ux + qy * uy, across = -qx * uy + qy * ux;
                const float t = along / len;
                if (t < -0.05f || t > 1.05f) continue;
                const float wd = width(Clamp01(t));
                const float cov
                        = Clamp01(wd - std::fabs(across) + 0.5f) * Clamp01((0.5f - std::fabs(t - 0.5f)) * len + 0.5f);
                if (cov <= 0) continue;
                Over(x, y, shade(Clamp01(t), wd > 0 ? across / wd : 0), cov, wrap);
            }
    }
};

// One level down: 2x2 box filter on premultiplied colour, so transparent texels lend no colour.
inline Canvas Downsample(const Canvas& src)
{
    Canvas dst(std::max(1, src.w / 2), std::max(1, src.h / 2));
    for (int y = 0; y < dst.h; ++y)
        for (int x = 0; x < dst.w; ++x) {
            float r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const int sx = std::min(x * 2 + i, src.w - 1), sy = std::min(y * 2 + j, src.h - 1);
                    const Rgba& p = src.At(sx, sy);
                    r += p.r * p.a;
                    g += p.g * p.a;
                    b += p.b * p.a;
                    a += p.a;
                    n += 1;
                }
            Rgba& d = dst.At(x, y);
            d.a = a / n;
            if (a > 1e-6f) {
                d.r = r / a;
                d.g = g / a;
                d.b = b / a;
            }
        }
    return dst;
}

// Fills the colour of (nearly) transparent texels from ever coarser levels (push-pull), so bilinear filtering and
// mip levels of a card fade into the leaf's own colour.
inline void BleedColour(Canvas& c)
{
    if (c.w <= 1 && c.h <= 1) return;
    Canvas coarse = Downsample(c);
    BleedColour(coarse);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            Rgba& p = c.At(x, y);
            const Rgba& q = coarse.At(std::min(x / 2, coarse.w - 1), std::min(y / 2, coarse.h - 1));
            const float keep = Smooth(0.0f, 0.5f, p.a);
            p.r = Mix(q.r, p.r, keep);
            p.g = Mix(q.g, p.g, keep);
            p.b = Mix(q.b, p.b, keep);
        }
}

inline float Coverage(const Canvas& c, float threshold, float scale)
{
    size_t n = 0;
    for (const Rgba& p : c.px) n += (p.a * scale > threshold) ? 1 : 0;
    return float(n) / float(c.px.size());
}

// Scales a mip level's alpha so the share of texels passing the alpha test matches the top level's: without it
// distant cards thin out and vanish.
inline void KeepCoverage(Canvas& level, float target, float threshold)
{
    float lo = 0.5f, hi = 4.0f;
    for (int i = 0; i < 20; ++i) {
        const float mid = 0.5f * (lo + hi);
        (Coverage(level, threshold, mid) < target ? lo : hi) = mid;
    }
    const float s = 0.5f * (lo + hi);
    for (Rgba& p : level.px) p.a = Clamp01(p.a * s);
}

} // namespace woodtex
