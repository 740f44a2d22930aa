// Where the trees and rocks stand: scattered with a minimum spacing around the clearing, none in the open grass or
// the pond, birches near the edge of the clearing, pines deeper in the wood.
#include "GeometryMath.h"

namespace woodland {

std::vector<TreePlacement> PlaceTrees(int count, int variants)
{
    std::vector<TreePlacement> trees;
    Random rng(1234);
    const float minGap = 2.6f;
    for (int attempt = 0; attempt < count * 60 && int(trees.size()) < count; ++attempt) {
        const float x = rng.Range(-TerrainHalfSize, TerrainHalfSize) * 0.94f;
        const float y = rng.Range(-TerrainHalfSize, TerrainHalfSize) * 0.94f;
        const float r = std::sqrt(x * x + y * y);
        if (r < ClearingRadius * 1.05f || PondDistance(x, y) < 4.0f) continue;
        // Thinner near the clearing, denser in the wood.
        if (rng.Uniform() > SmoothStep(ClearingRadius, ClearingRadius * 2.2f, r) * 0.8f + 0.2f) continue;
        bool crowded = false;
        for (const TreePlacement& t : trees) {
            const float dx = t.x - x, dy = t.y - y;
            if (dx * dx + dy * dy < minGap * minGap) {
                crowded = true;
                break;
            }
        }
        if (crowded) continue;
        const float birchChance = 0.75f - 0.6f * SmoothStep(ClearingRadius * 1.1f, ClearingRadius * 2.5f, r);
        TreePlacement t;
        t.species = rng.Uniform() < birchChance ? Species::Birch : Species::Pine;
        t.variant = int(rng.Next() % uint32_t(std::max(variants, 1)));
        t.x = x;
        t.y = y;
        t.z = TerrainHeight(x, y);
        t.rotation = rng.Range(0, 2 * Pi);
        t.scale = rng.Range(0.8f, 1.2f);
        trees.push_back(t);
    }
    return trees;
}

std::vector<RockPlacement> PlaceRocks(int count)
{
    std::vector<RockPlacement> rocks;
    Random rng(99);
    for (int attempt = 0; attempt < count * 50 && int(rocks.size()) < count; ++attempt) {
        // Half by the pond's shore, half along the edge of the clearing.
        float x, y;
        if (rocks.size() % 2 == 0) {
            const float a = rng.Range(0, 2 * Pi), d = PondRadius * rng.Range(1.15f, 1.5f);
            x = PondX + std::cos(a) * d;
            y = PondY + std::sin(a) * d;
            if (PondDistance(x, y) < 0.3f) continue;
        } else {
            const float a = rng.Range(0, 2 * Pi), d = ClearingRadius * rng.Range(0.85f, 1.2f);
            x = std::cos(a) * d;
            y = std::sin(a) * d;
        }
        RockPlacement r;
        r.x = x;
        r.y = y;
        r.rotation = rng.Range(0, 2 * Pi);
        r.radius = rng.Range(0.35f, 1.1f);
        r.z = TerrainHeight(x, y) - 0.25f * r.radius; // sunk a little, so no rock floats on a slope
        r.seed = rng.Next();
        rocks.push_back(r);
    }
    return rocks;
}

} // namespace woodland
