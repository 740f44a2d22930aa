// Pines and birches: a wavering trunk with a root flare, branches as tapered tubes, and leaf cards from the atlas (pine
// branch or birch sprig quarters) placed along the branches, their normals pointing out of the crown. The leaves'
// material is two-sided, so each card is one face. A light tree keeps the same trunk and branches with fewer tube
// sides and fewer, larger cards, so its crown covers nearly as much.
#include "GeometryMath.h"

namespace woodland {

namespace {

struct AtlasQuarter {
    float u0, u1, v0, v1;
};
constexpr AtlasQuarter BirchSprig {0.0f, 0.5f, 0.0f, 0.5f};
constexpr AtlasQuarter PineSprig {0.5f, 1.0f, 0.0f, 0.5f};
constexpr AtlasQuarter AspenSprig {0.0f, 0.5f, 0.5f, 1.0f};
constexpr AtlasQuarter AutumnSprig {0.5f, 1.0f, 0.5f, 1.0f};

struct DetailShape {
    int trunkSides, branchSides, branchSegments;
    // Cards per branch as a share of a dense crown's, each card scaled so that share times the scale squared keeps
    // most of the crown's cover (0.85 to 0.93).
    float cardShare, cardScale;
    bool twigWood; // the birches' hanging twigs as tubes, or only their cards
};

DetailShape ShapeOf(TreeDetail detail)
{
    return detail == TreeDetail::Full ? DetailShape {10, 4, 3, 0.55f, 1.3f, true}
                                      : DetailShape {6, 3, 2, 0.33f, 1.6f, false};
}

int CardCount(float denseCount, const DetailShape& shape)
{
    return std::max(2, int(std::lround(denseCount * shape.cardShare)));
}

// A trunk path from 0.4 m below the ground to the top, gently leaning and wavering; radius from the base.
void Trunk(Mesh& wood, Random& rng, float height, float baseRadius, float topRadius, float barkRepeat, int sides,
        std::vector<Vec3>& path, std::vector<float>& radius)
{
    const int rings = 18;
    const float leanX = rng.Range(-0.02f, 0.02f), leanY = rng.Range(-0.02f, 0.02f);
    const float phase = rng.Range(0, 6.28f);
    for (int i = 0; i <= rings; ++i) {
        const float t = float(i) / rings;
        const float z = -0.4f + (height + 0.4f) * t;
        const float wobble = 0.08f * std::sin(t * 7 + phase) * t;
        path.push_back(V(leanX * z + wobble, leanY * z + 0.6f * wobble, z));
        const float flare = 1.0f + 0.6f * std::exp(-std::max(z, 0.0f) / 0.35f);
        radius.push_back((baseRadius + (topRadius - baseRadius) * std::pow(t, 0.8f)) * flare);
    }
    AddTube(wood, path, radius, sides, barkRepeat, 2 * Pi * baseRadius / barkRepeat, true);
}

Vec3 PointOnPath(const std::vector<Vec3>& path, float t)
{
    const float f = t * float(path.size() - 1);
    const size_t i = std::min(path.size() - 2, size_t(f));
    const float k = f - float(i);
    return path[i] * (1 - k) + path[i + 1] * k;
}

float RadiusOnPath(const std::vector<float>& radius, float t)
{
    const float f = t * float(radius.size() - 1);
    const size_t i = std::min(radius.size() - 2, size_t(f));
    return radius[i] + (radius[i + 1] - radius[i]) * (f - float(i));
}

// A branch from `start` along `dir`, bending by `droop` (negative: down) over its length; returns its points. Without
// `wood` only the points.
std::vector<Vec3> Branch(Mesh* wood, int sides, int segs, Vec3 start, Vec3 dir, float length, float r0, float droop)
{
    std::vector<Vec3> pts;
    std::vector<float> rs;
    Vec3 p = start;
    Vec3 d = Normalize(dir);
    for (int i = 0; i <= segs; ++i) {
        pts.push_back(p);
        rs.push_back(std::max(0.008f, r0 * (1.0f - 0.85f * float(i) / segs)));
        d = Normalize(d + V(0, 0, droop / segs));
        p = p + d * (length / segs);
    }
    if (wood) AddTube(*wood, pts, rs, sides, 1.0f, 1.0f, false);
    return pts;
}

// Leaf cards along a branch: each card's stalk sits on the branch, pointing outwards and a little up.
void CardsAlong(Mesh& leaves, Random& rng, const std::vector<Vec3>& branch, Vec3 crownCentre, float cardSize, int cards,
        const AtlasQuarter& q, const AtlasQuarter* alt, float altShare, float hang)
{
    for (int c = 0; c < cards; ++c) {
        const float t = 0.25f + 0.75f * (float(c) + rng.Uniform()) / float(cards);
        const Vec3 at = PointOnPath(branch, t);
        const Vec3 along = Normalize(branch.back() - branch.front());
        const float spin = rng.Range(-1.2f, 1.2f);
        Vec3 up = Normalize(Rotate(along, V(0, 0, 1), spin) + V(0, 0, hang + rng.Range(-0.3f, 0.3f)));
        Vec3 side = Normalize(Cross(up, V(0, 0, 1)));
        // Tilt the card about its own axis so that some are seen flat from below and some edge-on.
        side = Rotate(side, up, rng.Range(-0.7f, 0.7f));
        const float size = cardSize * rng.Range(0.8f, 1.2f);
        const Vec3 normal = Normalize(Normalize(at - crownCentre) + V(0, 0, 0.6f));
        const AtlasQuarter& use = (alt && rng.Uniform() < altShare) ? *alt : q;
        AddCard(leaves, at, up * size, side * size, normal, use.u0, use.u1, use.v0, use.v1, CardFaces::Front);
    }
}

} // namespace

Tree MakePine(uint32_t seed, float height, TreeDetail detail)
{
    const DetailShape shape = ShapeOf(detail);
    Tree tree;
    tree.wood.texture = "PineBark01.dds";
    tree.leaves.texture = "Leaves01.dds";
    tree.leaves.solid = false;
    Random rng(seed);
    std::vector<Vec3> path;
    std::vector<float> radius;
    const float base = 0.018f * height + 0.05f;
    Trunk(tree.wood, rng, height, base, 0.03f, 2.0f, shape.trunkSides, path, radius);
    const float crownStart = rng.Range(0.35f, 0.5f);
    const Vec3 crownCentre = V(0, 0, height * (crownStart + 1.0f) / 2);
    const int whorls = 9 + int(height / 4);
    for (int w = 0; w < whorls; ++w) {
        const float t = crownStart + (0.97f - crownStart) * float(w) / float(whorls - 1);
        // Longest branches low in the crown, a cone towards the top.
        const float reach = (1.0f - (t - crownStart) / (1.0f - crownStart)) * height * 0.22f + 0.35f;
        const int count = 4 + int(rng.Range(0, 2.99f));
        const float turn = rng.Range(0, 6.28f);
        for (int b = 0; b < count; ++b) {
            const float a = turn + 2 * Pi * (float(b) + rng.Range(-0.2f, 0.2f)) / float(count);
            const Vec3 start = PointOnPath(path, t);
            const Vec3 dir = V(std::cos(a), std::sin(a), rng.Range(-0.15f, 0.25f));
            const float len = reach * rng.Range(0.8f, 1.15f);
            // The cards draw from their own sequence, so every detail grows the same branches.
            Random cards(rng.Next());
            const auto pts = Branch(&tree.wood, shape.branchSides, shape.branchSegments, start, dir, len,
                    RadiusOnPath(radius, t) * 0.45f, -0.25f);
            CardsAlong(tree.leaves, cards, pts, crownCentre, (0.85f + 0.3f * len) * shape.cardScale,
                    CardCount(4 + len * 3.5f, shape), PineSprig, nullptr, 0, 0.35f);
        }
    }
    // A tuft at the top.
    const Vec3 top = path.back();
    for (int k = 0; k < 5; ++k) {
        const float a = 2 * Pi * float(k) / 5;
        const Vec3 up = Normalize(V(std::cos(a) * 0.5f, std::sin(a) * 0.5f, 1.0f));
        AddCard(tree.leaves, top - V(0, 0, 0.5f), up * 1.0f,
                Normalize(Cross(up, V(std::cos(a), std::sin(a), 0))) * 0.8f, V(0, 0, 1), PineSprig.u0, PineSprig.u1,
                PineSprig.v0, PineSprig.v1, CardFaces::Front);
    }
    return tree;
}

Tree MakeBirch(uint32_t seed, float height, TreeDetail detail)
{
    const DetailShape shape = ShapeOf(detail);
    Tree tree;
    tree.wood.texture = "BirchBark01.dds";
    tree.leaves.texture = "Leaves01.dds";
    tree.leaves.solid = false;
    Random rng(seed);
    std::vector<Vec3> path;
    std::vector<float> radius;
    const float base = 0.012f * height + 0.04f;
    Trunk(tree.wood, rng, height, base, 0.025f, 1.0f, shape.trunkSides, path, radius);
    const float crownStart = rng.Range(0.3f, 0.42f);
    const Vec3 crownCentre = V(0, 0, height * (crownStart + 1.0f) / 2);
    const int branches = 20 + int(height * 1.5f);
    for (int b = 0; b < branches; ++b) {
        const float t = crownStart + (0.95f - crownStart) * (float(b) + rng.Uniform()) / float(branches);
        const float a = float(b) * 2.4f + rng.Range(-0.3f, 0.3f); // golden-angle spiral
        // Birch branches climb steeply and their ends hang.
        const Vec3 dir = V(std::cos(a), std::sin(a), rng.Range(0.7f, 1.3f));
        const float mid = 1.0f - std::fabs((t - crownStart) / (1.0f - crownStart) - 0.4f);
        const float len = height * 0.2f * (0.5f + 0.6f * mid) * rng.Range(0.8f, 1.2f);
        const Vec3 start = PointOnPath(path, t);
        Random cards(rng.Next());
        const auto pts = Branch(&tree.wood, shape.branchSides, shape.branchSegments, start, dir, len,
                RadiusOnPath(radius, t) * 0.5f, -1.1f);
        CardsAlong(tree.leaves, cards, pts, crownCentre, (0.8f + 0.2f * len) * shape.cardScale,
                CardCount(5 + len * 3.0f, shape), BirchSprig, &AutumnSprig, 0.12f, -0.6f);
        // Hanging twigs off the branch's outer half.
        for (int k = 0; k < 2; ++k) {
            const Vec3 from = PointOnPath(pts, rng.Range(0.5f, 0.9f));
            const float ta = rng.Range(0, 6.28f);
            Random twigCards(rng.Next());
            // A twig is thin and short: one side and one segment fewer than its branch.
            const auto twig = Branch(shape.twigWood ? &tree.wood : nullptr, shape.branchSides - 1,
                    shape.branchSegments - 1, from, V(std::cos(ta), std::sin(ta), -0.3f), len * 0.4f, 0.012f, -0.8f);
            CardsAlong(tree.leaves, twigCards, twig, crownCentre, 0.75f * shape.cardScale, CardCount(4, shape),
                    (k % 2) ? AspenSprig : BirchSprig, &AutumnSprig, 0.1f, -0.9f);
        }
    }
    return tree;
}

} // namespace woodland
