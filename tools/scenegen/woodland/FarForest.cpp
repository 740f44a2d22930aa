// The far forest: three closed rings of cards round the clearing, beyond the scene's own trees, each a strip of the
// far-treeline picture standing on the ground. A ring is closed, so every view out of the clearing meets one, even
// along a card; the rings stand at different distances and heights with different strips, so the treeline has depth.
// Towards the low sun the rings dip, so the sun and its glow stay above the treeline.
#include "GeometryMath.h"

namespace woodland {

namespace {

struct Ring {
    float radius, height; // metres; height from the card's foot
    float v0, v1;         // the strip of the picture (top, bottom)
    float tileMetres;     // ground length of one repeat of the picture
    float turn;           // where along the ring the picture starts, in repeats
};

// Below the strips' top and bottom rows, which the picture leaves clear between the two.
constexpr Ring kRings[] = {
        {FarForestRadii[0], 15.0f, 0.504f, 0.996f, 40.0f, 0.0f},
        {FarForestRadii[1], 18.0f, 0.004f, 0.496f, 44.0f, 0.31f},
        {FarForestRadii[2], 21.0f, 0.504f, 0.996f, 48.0f, 0.67f},
};
constexpr float kSegment = 5.0f; // metres between a ring's columns
constexpr float kSink = 1.2f;    // the cards' foot under the lowest ground along them

float LowestGround(float radius, float a0, float a1)
{
    float lowest = 1e9f;
    for (int k = 0; k <= 6; ++k) {
        // Along the straight card between the two columns.
        const float t = float(k) / 6;
        const float x = (std::cos(a0) + (std::cos(a1) - std::cos(a0)) * t) * radius;
        const float y = (std::sin(a0) + (std::sin(a1) - std::sin(a0)) * t) * radius;
        lowest = std::min(lowest, TerrainHeight(x, y));
    }
    return lowest;
}

} // namespace

Mesh MakeFarForest()
{
    Mesh m;
    m.texture = "FarForest01.dds";
    m.solid = false;
    const float sun = SunAzimuthDegrees * Pi / 180;
    for (const Ring& ring : kRings) {
        const int columns = std::max(12, int(std::ceil(2 * Pi * ring.radius / kSegment)));
        const float repeats = std::max(1.0f, std::round(2 * Pi * ring.radius / ring.tileMetres));
        const size_t first = m.vertices.size();
        for (int k = 0; k <= columns; ++k) {
            const float a = 2 * Pi * float(k) / float(columns), step = 2 * Pi / float(columns);
            const float foot = std::min(LowestGround(ring.radius, a - step, a), LowestGround(ring.radius, a, a + step))
                    - kSink;
            // A lower stand of trees under the sun.
            float fromSun = std::fabs(a - sun);
            fromSun = std::min(fromSun, 2 * Pi - fromSun);
            const float height = ring.height * (1 - 0.3f * (1 - SmoothStep(0.25f, 0.6f, fromSun)));
            const Vec3 out = V(std::cos(a), std::sin(a), 0);
            // Facing the clearing and a little up, so the sky's light reaches the side the clearing sees.
            const Vec3 normal = V(-out.x, -out.y, 0.9f);
            const float u = float(k) / float(columns) * repeats + ring.turn;
            AddVertex(m, out * ring.radius + V(0, 0, foot), normal, u, ring.v1);
            AddVertex(m, out * ring.radius + V(0, 0, foot + height + kSink), normal, u, ring.v0);
        }
        // Front faces look into the clearing: foot, top, next top, next foot, clockwise seen from the centre.
        for (int k = 0; k < columns; ++k) {
            const size_t foot = first + size_t(k) * 2;
            AddQuad(m, foot, foot + 1, foot + 3, foot + 2);
        }
    }
    return m;
}

} // namespace woodland
