// Simple shapes: tubes and cards for the trees, the sky dome, the water disc, billboard quads, cards, grass tufts,
// rocks and the bat.
#include "GeometryMath.h"

namespace woodland {

void AddCard(Mesh& m, Vec3 base, Vec3 up, Vec3 side, Vec3 normal, float u0, float u1, float v0, float v1,
        CardFaces faces)
{
    // `base` is the middle of the lower edge, so the card reaches half of `side` to either hand.
    // `up` and `side` need not be at right angles; a leaning grass card is a slanted
    // parallelogram.
    const Vec3 half = side * 0.5f;
    const Vec3 bl = base - half, br = base + half, tl = bl + up, tr = br + up;
    // Front: the face whose geometric normal is up x side.
    for (int face = 0; face < (faces == CardFaces::Both ? 2 : 1); ++face) {
        const size_t i = m.vertices.size();
        AddVertex(m, bl, normal, u0, v1);
        AddVertex(m, tl, normal, u0, v0);
        AddVertex(m, tr, normal, u1, v0);
        AddVertex(m, br, normal, u1, v1);
        // The second pass winds the same corners the other way round, so it fronts the opposite
        // side, yet keeps the given normal: both sides of a card are lit alike.
        if (face == 0)
            AddQuad(m, i, i + 1, i + 2, i + 3);
        else
            AddQuad(m, i, i + 3, i + 2, i + 1);
    }
}

// Needs at least two path points and a radius for each. The start stays open, so callers bury it
// or close it themselves, as the fallen log does.
void AddTube(Mesh& m, const std::vector<Vec3>& path, const std::vector<float>& radius, int sides, float uRepeat,
        float vScale, bool capEnd)
{
    const size_t first = m.vertices.size();
    Vec3 prevSide = Perpendicular(Normalize(path[1] - path[0]));
    float along = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        // Each ring stands square to the segment that leaves it; the last point has none, so it
        // takes the direction of the segment before.
        const Vec3 dir = Normalize(i + 1 < path.size() ? path[i + 1] - path[i] : path[i] - path[i - 1]);
        if (i > 0) along += Length(path[i] - path[i - 1]);
        // Carry the side vector along the path (parallel transport) so the bark does not twist.
        Vec3 side = Normalize(prevSide - dir * Dot(prevSide, dir));
        prevSide = side;
        const Vec3 other = Cross(dir, side);
        // One column more than `sides`: the last repeats the first one's position with u =
        // uRepeat, so the bark does not run backwards across the final side.
        for (int k = 0; k <= sides; ++k) {
            const float a = 2 * Pi * float(k) / float(sides);
            const Vec3 n = side * std::cos(a) + other * std::sin(a);
            AddVertex(m, path[i] + n * radius[i], n, uRepeat * float(k) / float(sides), along / vScale);
        }
    }
    const size_t ring = size_t(sides) + 1;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        for (size_t k = 0; k < size_t(sides); ++k) {
            // Quad k between rings i and i + 1. With 4 sides a ring has 5 vertices, so i = 1, k =
            // 2 gives a = 7, b = 8, c = 13, d = 12, counted from `first`.
            const size_t a = first + i * ring + k, b = a + 1, c = a + ring + 1, d = a + ring;
            AddQuad(m, a, b, c, d); // faces outwards
        }
    if (capEnd) {
        // The cap is a cone whose tip lies one end radius beyond the path. It shares the last
        // ring's vertices, so the shading runs on over the edge.
        const Vec3 tip = path.back() + Normalize(path.back() - path[path.size() - 2]) * radius.back();
        const size_t t = m.vertices.size();
        AddVertex(m, tip, Normalize(path.back() - path[path.size() - 2]), 0.5f * uRepeat,
                (along + radius.back()) / vScale);
        const size_t last = first + (path.size() - 1) * ring;
        for (size_t k = 0; k < size_t(sides); ++k) AddTriangle(m, last + k, last + k + 1, t);
    }
}

Mesh MakeSkyDome(float radius)
{
    Mesh m;
    m.texture = "Sky01.jpg";
    const int slices = 48, stacks = 20;
    for (int j = 0; j <= stacks; ++j) {
        const float v = float(j) / stacks;
        // Elevation falls from 90 degrees at v = 0 to -10 at v = 1, 5 degrees a row: row 18 is the
        // horizon, and the two rows below it carry the sky under eye level.
        const float el = (90.0f - v * 100.0f) * Pi / 180;
        for (int i = 0; i <= slices; ++i) {
            const float u = float(i) / slices, az = u * 2 * Pi;
            const Vec3 d = V(std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el));
            // The zenith row collapses to one point; keep distinct u there so the texture's top row spreads evenly.
            AddVertex(m, d * radius, d * -1.0f, u, v);
        }
    }
    const size_t row = size_t(slices) + 1;
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            // This order turns the faces inwards, as the dome is seen from inside; the normals
            // point to the centre to match. In the top row a and b coincide, so the quad's other
            // half would have practically no area.
            const size_t a = size_t(j) * row + size_t(i), b = a + 1, c = a + row + 1, d = a + row;
            if (j == 0)
                AddTriangle(m, a, c, d); // the zenith: one triangle per slice
            else
                AddQuad(m, a, b, c, d);
        }
    return m;
}

Mesh MakeWaterDisc(float radius)
{
    Mesh m;
    m.texture = "PondWater01.dds";
    const int segments = 48, rings = 4;
    AddVertex(m, V(0, 0, 0), V(0, 0, 1), 0.5f, 0.5f);
    for (int r = 1; r <= rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const float a = 2 * Pi * float(s) / segments, rr = radius * float(r) / rings;
            const Vec3 p = V(std::cos(a) * rr, std::sin(a) * rr, 0);
            // The picture is laid flat over the disc: x from -radius to radius gives u from 0 to
            // 1, and v falls as y grows. With no jump in u, the rings need no repeated seam
            // column.
            AddVertex(m, p, V(0, 0, 1), 0.5f + p.x / (2 * radius), 0.5f - p.y / (2 * radius));
        }
    // Vertex 0 is the centre and ring r starts at 1 + (r - 1) * 48. The remainder closes the ring:
    // at(1, 48) is at(1, 0), and at(2, 5) is 54.
    auto at = [&](int r, int s) { return r == 0 ? size_t(0) : size_t(1 + (r - 1) * segments + (s % segments)); };
    for (int s = 0; s < segments; ++s) AddTriangle(m, 0, at(1, s), at(1, s + 1));
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s) AddQuad(m, at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1));
    return m;
}

Mesh MakeBillboardQuad(float width, float height, bool bottomPivot, const std::string& texture)
{
    Mesh m;
    m.texture = texture;
    // The pivot is the local origin: either the middle of the lower edge or the middle of the
    // quad.
    const float z0 = bottomPivot ? 0 : -height / 2, hw = width / 2;
    AddVertex(m, V(-hw, 0, z0), V(0, 1, 0), 0, 1);
    AddVertex(m, V(-hw, 0, z0 + height), V(0, 1, 0), 0, 0);
    AddVertex(m, V(hw, 0, z0 + height), V(0, 1, 0), 1, 0);
    AddVertex(m, V(hw, 0, z0), V(0, 1, 0), 1, 1);
    AddQuad(m, 0, 1, 2, 3); // faces +Y
    return m;
}

Mesh MakeCard(float width, float height, const std::string& texture)
{
    Mesh m;
    m.texture = texture;
    m.solid = false;
    // The card lies in the XY plane, centred on the origin. Its first face fronts -Z, against the
    // +Z normal, so it needs both faces and the exemption from the solid check.
    AddCard(m, V(0, -height / 2, 0), V(0, height, 0), V(width, 0, 0), V(0, 0, 1), 0, 1, 0, 1, CardFaces::Both);
    return m;
}

Mesh MakeGrassTuft(uint32_t seed, float height)
{
    Mesh m;
    m.texture = "GrassBlades01.dds";
    m.solid = false;
    Random rng(seed);
    for (int k = 0; k < 3; ++k) {
        // Three cards about 60 degrees apart, so some blades face the viewer from every side; the
        // jitter of 0.2 radians keeps tufts from looking stamped.
        const float a = float(k) * Pi / 3 + rng.Range(-0.2f, 0.2f);
        const Vec3 side = V(std::cos(a), std::sin(a), 0) * (height * 1.6f);
        const Vec3 lean = V(rng.Range(-0.1f, 0.1f), rng.Range(-0.1f, 0.1f), 1) * height;
        // Half of the blade picture per card, so neighbouring cards differ.
        const float u0 = (k % 2) * 0.5f;
        // The foot goes 2 cm below the origin to hide the cards' lower edge, and the upright
        // normal lights the blades like level ground.
        AddCard(m, V(0, 0, -0.02f), lean, side, V(0, 0, 1), u0, u0 + 0.5f, 0, 1, CardFaces::Both);
    }
    return m;
}

Mesh MakeFern(uint32_t seed, float size)
{
    Mesh m;
    m.texture = "Fern01.dds";
    m.solid = false;
    Random rng(seed);
    // An outer ring of long fronds spreading and arching over, an inner one of shorter fronds standing up.
    const int fronds = 10, rows = 5;
    for (int f = 0; f < fronds; ++f) {
        const bool inner = f % 2 == 1;
        // Fronds stand 36 degrees apart, each shifted by up to 9, so neighbours keep a gap of 18
        // to 54 degrees and cannot swap places.
        const float a = 2 * Pi * (float(f) + rng.Range(-0.25f, 0.25f)) / float(fronds);
        const float length = size * (inner ? rng.Range(0.65f, 0.8f) : rng.Range(0.85f, 1.0f));
        const float rise = inner ? rng.Range(1.5f, 1.8f) : rng.Range(1.0f, 1.2f);
        const float droop = inner ? rng.Range(0.7f, 0.9f) : rng.Range(0.85f, 0.98f);
        const float reach = inner ? 0.45f : 0.75f;
        const Vec3 out = V(std::cos(a), std::sin(a), 0), across = V(-std::sin(a), std::cos(a), 0);
        // A frond arches up from the crown at the middle and over, its blade rolled a little towards the sky; the
        // picture's stalk (v = 1) stands at the crown, so the sway holds it and moves the tip.
        const size_t first = m.vertices.size();
        for (int r = 0; r < rows; ++r) {
            const float t = float(r) / float(rows - 1);
            // The height is a parabola in t that peaks at rise / (2 * droop). An outer frond with
            // rise 1.1 and droop 0.9 peaks at t = 0.61 and ends lower, at 0.15 of its length. Rise
            // exceeds droop in both ranges, so no tip sinks below the crown.
            const Vec3 spine = out * (length * reach * t) + V(0, 0, length * (rise * t - droop * t * t) * 0.75f);
            // The width factor is 0.77 at the crown, 0.97 at the second and third rows and 0.45 at
            // the tip. It does not reach zero, so the last quad keeps its area.
            const float halfWidth = length * 0.25f * (0.45f + 0.55f * std::sin(Pi * std::min(1.0f, t * 0.8f + 0.2f)));
            const Vec3 side = across * halfWidth + V(0, 0, halfWidth * 0.25f * t);
            // rise - 2 * droop * t is the arch's slope, so the normal leans back towards the crown
            // while the frond climbs and outwards once it falls.
            const Vec3 normal = Normalize(V(0, 0, 1) - out * (rise - 2 * droop * t) * 0.3f);
            AddVertex(m, spine - side, normal, 0, 1 - t);
            AddVertex(m, spine + side, normal, 1, 1 - t);
        }
        for (int r = 0; r + 1 < rows; ++r) {
            const size_t i = first + size_t(r) * 2;
            AddQuad(m, i, i + 2, i + 3, i + 1); // one face: the fern's material draws both sides
        }
    }
    return m;
}

// Unlike the other shapes, the log is built at its place in the scene, since each point of its
// trunk follows the terrain's height there.
Mesh MakeFallenLog(const FallenLog& log, uint32_t seed)
{
    Mesh m;
    m.texture = "LogBark01.dds";
    Random rng(seed);
    const Vec3 dir = V(std::cos(log.heading), std::sin(log.heading), 0);
    const int points = 6;
    std::vector<Vec3> path;
    std::vector<float> radius;
    // Scaled by 0.1 below, this bows the middle of the trunk by at most 3 cm up or down; the ends
    // stay put.
    const float lift = rng.Range(-0.3f, 0.3f);
    for (int i = 0; i < points; ++i) {
        const float t = float(i) / float(points - 1);
        const Vec3 flat = V(log.x, log.y, 0) + dir * (log.length * (t - 0.5f));
        // The foot end thicker; the trunk lies along the ground, sunk a third of its radius into the litter.
        const float r = log.radius * (1.12f - 0.3f * t) * rng.Range(0.95f, 1.05f);
        const float z = TerrainHeight(flat.x, flat.y) + r * 0.65f + lift * 0.1f * std::sin(Pi * t);
        path.push_back(V(flat.x, flat.y, z));
        radius.push_back(r);
    }
    AddTube(m, path, radius, 10, 2.0f, 1.2f, true);
    // The sawn-off foot: a flat end facing back along the trunk.
    const size_t centre = m.vertices.size();
    const Vec3 back = dir * -1.0f;
    AddVertex(m, path[0], back, 0.5f, 0.5f);
    const Vec3 side = Normalize(Cross(dir, V(0, 0, 1))), up = Cross(side, dir);
    // Ten steps from the same side vector as the tube's first ring, so the rims meet. The disc
    // needs vertices of its own because its normals face back, not outwards.
    for (int k = 0; k <= 10; ++k) {
        const float a = 2 * Pi * float(k) / 10;
        AddVertex(m, path[0] + (side * std::cos(a) + up * std::sin(a)) * radius[0], back, 0.5f + 0.3f * std::cos(a),
                0.5f + 0.3f * std::sin(a));
    }
    for (int k = 0; k < 10; ++k) AddTriangle(m, centre, centre + 1 + size_t(k), centre + 2 + size_t(k));
    // Two broken branch stubs reaching up and out from the upper side.
    for (int b = 0; b < 2; ++b) {
        const float t = 0.35f + 0.3f * float(b);
        const Vec3 at = path[0] + (path.back() - path[0]) * t;
        const Vec3 out = Normalize(up * 0.8f + side * (b == 0 ? 0.6f : -0.6f) + dir * 0.3f);
        const float r0 = log.radius * 0.28f;
        // Each stub starts on the trunk's axis, which hides its open end inside the wood, and
        // reaches roughly 0.6 m beyond the bark.
        AddTube(m, {at, at + out * (log.radius + 0.35f), at + out * (log.radius + 0.6f)}, {r0, r0 * 0.8f, r0 * 0.5f},
                6, 1.0f, 1.2f, true);
    }
    return m;
}

Mesh MakeRock(uint32_t seed, float radius)
{
    Mesh m;
    m.texture = "Rock01.dds";
    Random rng(seed);
    const int slices = 20, stacks = 12;
    const float sx = rng.Range(0.8f, 1.3f), sy = rng.Range(0.8f, 1.2f), sz = rng.Range(0.5f, 0.8f);
    std::vector<Vec3> pos;
    auto shape = [&](float az, float el) {
        const Vec3 d = V(std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el));
        // Lumps fade out below the equator, where the squashed base sits in the soil.
        const float lumps = d.z < 0 ? 1.0f + d.z : 1.0f;
        const float r = 1.0f
                + lumps
                        * (0.18f * ValueNoise(d.x * 2.2f + 5, d.y * 2.2f + d.z * 1.7f, seed)
                                + 0.07f * ValueNoise(d.x * 6 + 9, d.y * 6 + d.z * 5, seed + 1));
        // The lower half is squashed to half the height. Both halves meet at the equator, where
        // d.z is 0, so the change of scale leaves no step.
        return V(d.x * sx, d.y * sy, d.z * sz * (d.z < 0 ? 0.5f : 1.0f)) * (r * radius);
    };
    for (int j = 0; j <= stacks; ++j) {
        const float el = Pi / 2 - Pi * float(j) / stacks;
        for (int i = 0; i <= slices; ++i) pos.push_back(shape(2 * Pi * float(i) / slices, el));
    }
    const size_t row = size_t(slices) + 1;
    // The normal is a placeholder, replaced below. The picture is projected from above, 1.5 units
    // a repeat; the share of z keeps it from smearing down steep sides. A point (0.6, 0, 0.5) gets
    // u = 0.53 and v = 0.13.
    for (const Vec3& p : pos) AddVertex(m, p, V(0, 0, 1), (p.x + 0.4f * p.z) / 1.5f, (-p.y + 0.4f * p.z) / 1.5f);
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const size_t a = size_t(j) * row + size_t(i), b = a + 1, c = a + row + 1, d = a + row;
            // At the poles a row shrinks to one point: a and b coincide at the top, c and d at the
            // bottom. Only the triangle with area is kept there.
            if (j == 0)
                AddTriangle(m, a, d, c);
            else if (j == stacks - 1)
                AddTriangle(m, a, d, b);
            else
                AddQuad(m, a, d, c, b);
        }
    // Smooth normals: the area-weighted face normals around each point, shared by the seam's and poles' copies.
    std::vector<Vec3> sum(pos.size());
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const size_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        // Left unnormalised, since its length, twice the triangle's area, is the weight.
        const Vec3 face = Cross(pos[b] - pos[a], pos[c] - pos[a]);
        for (size_t k : {a, b, c}) sum[k] = sum[k] + face;
    }
    for (size_t i = 0; i < pos.size(); ++i) {
        Vec3 n;
        // Compares each pair of the 273 points, which is cheap at this fixed size. Without it the
        // seam and poles would show creases. The 1e-4 tolerance must stay far below the grid's
        // spacing, so a minute radius would blend true neighbours.
        for (size_t k = 0; k < pos.size(); ++k)
            if (Length(pos[k] - pos[i]) < 1e-4f) n = n + sum[k];
        n = Normalize(n);
        m.vertices[i].nx = n.x;
        m.vertices[i].ny = n.y;
        m.vertices[i].nz = n.z;
    }
    return m;
}

Mesh MakeBat(float wingAngle)
{
    Mesh m;
    m.texture = "Bat01.dds";
    m.solid = false;
    const float span = 0.4f, len = 0.4f;
    // Three strips across the picture: left wing, body, right wing; the wings turn about the body's edges.
    const float bodyHalf = span * 0.08f;
    const float c = std::cos(wingAngle), s = std::sin(wingAngle);
    const float xs[4] = {-span / 2, -bodyHalf, bodyHalf, span / 2};
    // The cuts match the flat wing's proportions: the body edge at 0.032 of a 0.4 span is 0.08 of
    // the picture from its middle.
    const float us[4] = {0.0f, 0.5f - 0.08f, 0.5f + 0.08f, 1.0f};
    auto place = [&](int i, float y) {
        const float x = xs[i];
        // The wing's outer edge turns about the body's edge by `wingAngle` radians: 0 is flat, a
        // positive angle raises both wings. The wing keeps its length of 0.168, so at 30 degrees
        // the tip is 0.084 up.
        if (i == 0) return V(-bodyHalf - (span / 2 - bodyHalf) * c, y, (span / 2 - bodyHalf) * s);
        if (i == 3) return V(bodyHalf + (span / 2 - bodyHalf) * c, y, (span / 2 - bodyHalf) * s);
        return V(x, y, 0);
    };
    for (int i = 0; i < 3; ++i) {
        const Vec3 a = place(i, len / 2), b = place(i + 1, len / 2), cc = place(i + 1, -len / 2),
                   d = place(i, -len / 2);
        const Vec3 n = Normalize(Cross(b - a, d - a)) * -1.0f;
        // A wing turned past the vertical would have its normal point down, so it is flipped. Both
        // faces use this upward normal, and each strip has its own vertices, so the folds stay
        // sharp.
        const Vec3 up = n.z >= 0 ? n : n * -1.0f;
        for (int face = 0; face < 2; ++face) {
            const size_t k = m.vertices.size();
            AddVertex(m, a, up, us[i], 0);
            AddVertex(m, b, up, us[i + 1], 0);
            AddVertex(m, cc, up, us[i + 1], 1);
            AddVertex(m, d, up, us[i], 1);
            if (face == 0)
                AddQuad(m, k, k + 1, k + 2, k + 3);
            else
                AddQuad(m, k, k + 3, k + 2, k + 1);
        }
    }
    return m;
}

} // namespace woodland
