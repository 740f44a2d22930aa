// The evening sky of the dome "Sky01" (u around the horizon, v from the zenith down to 10 degrees below the
// horizon, the sun low in the direction the layout gives), the two sun sprites, the light-ray sprite and the grass
// density picture of the clearing.
#include "Recipes.h"

#include "../scenegen/woodland/WoodlandLayout.h"

namespace woodtex {

namespace {
constexpr float Pi = 3.14159265f;
}

Canvas Sky(int width, int height)
{
    Canvas c(width, height);
    const float sunAz = woodland::SunAzimuthDegrees * Pi / 180, sunEl = woodland::SunElevationDegrees * Pi / 180;
    const float sx = std::cos(sunEl) * std::cos(sunAz), sy = std::cos(sunEl) * std::sin(sunAz), sz = std::sin(sunEl);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
            const float az = u * 2 * Pi, el = (90.0f - v * 100.0f) * Pi / 180;
            const float dx = std::cos(el) * std::cos(az), dy = std::cos(el) * std::sin(az), dz = std::sin(el);
            const float cosSun = dx * sx + dy * sy + dz * sz;
            const float angle = std::acos(std::clamp(cosSun, -1.0f, 1.0f));
            const float towardsSun
                    = 0.5f + 0.5f * (dx * sx + dy * sy) / std::max(1e-4f, std::cos(el) * std::cos(sunEl));
            const float e = std::max(el, 0.0f);
            // Sky gradient: deep blue above, pale in the middle, a warm hazy band at the horizon that is orange-gold
            // towards the sun and rose away from it; clouds lit rose and orange from below.
            const Rgba zenith = Hex(42, 76, 142), middle = Hex(120, 152, 198);
            const Rgba horizon = Lerp(Hex(222, 180, 174), Hex(255, 186, 112), Smooth(0.2f, 1.0f, towardsSun));
            Rgba col = Lerp(horizon, middle, Smooth(0.0f, 0.45f, std::pow(e, 0.7f)));
            col = Lerp(col, zenith, Smooth(0.35f, 1.5f, e));
            // Glow around the sun.
            const float glow = 0.55f * std::exp(-angle / 0.22f) + 0.35f * std::exp(-angle / 0.06f);
            col = Lerp(col, Hex(255, 212, 146), Clamp01(glow));
            // Soft clouds on a flat layer, thinning into haze near the horizon.
            if (el > 0.005f) {
                const float k = 1.0f / (dz + 0.08f);
                const float px = dx * k * 0.9f + 17.0f, py = dy * k * 0.9f + 23.0f;
                float n = 0, amp = 1, norm = 0, f = 1;
                for (int o = 0; o < 6; ++o) {
                    n += amp * GradientNoise(px * f * 1.3f, py * f * 2.2f, 4096, 4096, 601u + uint32_t(o));
                    norm += amp;
                    amp *= 0.5f;
                    f *= 2.0f;
                }
                n /= norm;
                const float band = Smooth(0.02f, 0.12f, el) * (1.0f - 0.6f * Smooth(0.6f, 1.3f, el));
                const float density = Smooth(0.0f, 0.42f, n + 0.08f) * band;
                const float thick = Smooth(0.1f, 0.6f, n);
                const Rgba lit = Lerp(Hex(244, 204, 198), Hex(255, 192, 124), Smooth(0.3f, 1.0f, towardsSun));
                const Rgba shade = Lerp(Hex(154, 142, 172), Hex(206, 152, 132), Smooth(0.5f, 1.0f, towardsSun));
                Rgba cloud = Lerp(lit, shade, thick * 0.6f);
                // Silver lining: thin cloud edges near the sun light up.
                cloud = Lerp(cloud, Hex(255, 244, 214), Clamp01(std::exp(-angle / 0.3f) * (1 - thick)));
                col = Lerp(col, cloud, density * 0.9f);
            } else {
                col = Lerp(col, Hex(178, 152, 140), Smooth(0.0f, -0.15f, el));
            }
            // A whisper of grain hides 8-bit banding in the smooth gradient.
            const float dither = (HashFloat(uint32_t(x), uint32_t(y), 607) - 0.5f) / 255.0f;
            col.r += dither;
            col.g += dither;
            col.b += dither;
            col.a = 1;
            c.At(x, y) = col;
        }
    return c;
}

Canvas SunGlow(int size)
{
    Canvas c(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float fx = (x + 0.5f) / size * 2 - 1, fy = (y + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(fx * fx + fy * fy), th = std::atan2(fy, fx);
            const float core = 1.0f - Smooth(0.07f, 0.12f, r);
            const float star = 0.12f * std::pow(std::fabs(std::cos(3 * th)), 40.0f) * std::exp(-r / 0.25f);
            const float glow = 0.85f * std::exp(-r * r / 0.035f) + 0.35f * std::exp(-r / 0.16f) + star;
            const float fade = 1.0f - Smooth(0.7f, 1.0f, r);
            Rgba col = Lerp(Hex(255, 168, 86), Hex(255, 244, 214), Clamp01(core + glow * glow));
            col.a = Clamp01(core + glow) * fade;
            c.At(x, y) = col;
        }
    return c;
}

Canvas SunHalo(int size)
{
    Canvas c(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float fx = (x + 0.5f) / size * 2 - 1, fy = (y + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(fx * fx + fy * fy);
            const float halo
                    = 0.45f * std::exp(-r * r / 0.12f) + 0.07f * std::exp(-std::pow((r - 0.62f) / 0.08f, 2.0f));
            Rgba col = Lerp(Hex(255, 150, 80), Hex(255, 222, 170), Clamp01(1.2f - r));
            col.a = halo * (1.0f - Smooth(0.8f, 1.0f, r));
            c.At(x, y) = col;
        }
    return c;
}

Canvas LightRay(int width, int height)
{
    // A beam across u (soft edges) made of a few parallel shafts, with dusty brightness variations up v; tiles in v
    // so the ray's texture may scroll.
    Canvas c(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
            const float profile = Smooth(0.0f, 0.4f, u) * Smooth(1.0f, 0.6f, u);
            const float shafts = 0.55f + 0.45f * Fbm(u, 0.0f, 6, 1, 3, 701);
            const float dust = 0.75f + 0.25f * Fbm(u, v, 4, 2, 4, 702);
            Rgba col = Hex(255, 238, 196);
            col.a = Clamp01(profile * shafts * dust * 0.85f);
            c.At(x, y) = col;
        }
    return c;
}

Canvas GrassDensity(int size)
{
    Canvas c(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // u runs along +x, v from +y down to -y, over the grass patch.
            const float wx = -woodland::GrassHalfSize + (x + 0.5f) / size * 2 * woodland::GrassHalfSize;
            const float wy = woodland::GrassHalfSize - (y + 0.5f) / size * 2 * woodland::GrassHalfSize;
            const float d = woodland::GrassDensity(wx, wy);
            c.At(x, y) = Rgba {d, d, d, 1};
        }
    return c;
}

} // namespace woodtex
