// The light textures of the sun rays: a shaft that fades at both ends for the ray billboards, and a narrow spike,
// bright at the sun and fading outwards, for the fan round the sun. Soft gradients only: they are added to the frame.
#include "Noise.h"
#include "Recipes.h"

#include <cmath>

namespace woodtex {

Canvas LightShaft(int width, int height)
{
    // Across u a soft beam of a few faint parallel shafts; along v (0 at the sun's end) it swells in and dies out
    // towards the ground, with slow dusty variations.
    Canvas c(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
            const float across = Smooth(0.0f, 0.45f, u) * Smooth(1.0f, 0.55f, u);
            const float shafts = 0.6f + 0.4f * Fbm(u, 0.0f, 5, 1, 3, 711);
            const float along
                    = Smooth(0.0f, 0.25f, v) * (1.0f - Smooth(0.45f, 1.0f, v) * 0.85f) * Smooth(1.0f, 0.9f, v);
            const float dust = 0.8f + 0.2f * Fbm(u, v, 3, 2, 4, 712);
            Rgba col = Lerp(Hex(255, 226, 170), Hex(255, 244, 214), across);
            col.a = Clamp01(across * shafts * along * dust * 0.8f);
            c.At(x, y) = col;
        }
    return c;
}

Canvas SunSpike(int width, int height)
{
    // A narrow streak from the sun's disc (v = 0) outwards, fading with distance, its edges soft.
    Canvas c(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / width * 2 - 1, v = (y + 0.5f) / height;
            const float across = std::exp(-u * u / (0.22f + 0.4f * v * v));
            const float along = Smooth(0.0f, 0.15f, v) * std::exp(-v * 3.0f) * Smooth(1.0f, 0.75f, v);
            Rgba col = Lerp(Hex(255, 236, 200), Hex(255, 190, 120), Clamp01(v * 1.4f));
            col.a = Clamp01(across * along * 0.4f);
            c.At(x, y) = col;
        }
    return c;
}

} // namespace woodtex
