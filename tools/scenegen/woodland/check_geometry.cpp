// Host check of the woodland geometry: every mesh passes the self-check, and the layout holds (the pond's bed under
// the water, the clearing flat and open, trees and rocks on the ground and out of the water, the dome below the
// horizon all round). Exits non-zero on the first failure list.
#include "WoodlandGeometry.h"

#include <cmath>
#include <iterator>
#include <cstdio>

using namespace woodland;

namespace {

// Shared by Check and Expect: each failed check adds one and the run goes on, so a single run
// lists every failure before main turns the count into the exit code.
int failures = 0;

// A template so that it takes both vertex formats; CheckMesh returns an empty text for a sound
// mesh, and any other text is printed and counted as one failure.
template <typename M> void Check(const char* name, const M& mesh)
{
    const std::string problem = CheckMesh(mesh);
    std::printf("%-22s %6zu vertices %7zu triangles  %s\n", name, mesh.vertices.size(), mesh.indices.size() / 3,
            problem.empty() ? "ok" : problem.c_str());
    if (!problem.empty()) ++failures;
}

void Expect(bool ok, const char* what)
{
    std::printf("%-60s %s\n", what, ok ? "ok" : "FAILED");
    if (!ok) ++failures;
}

} // namespace

int main()
{
    Check("terrain", MakeTerrain());
    Check("grass surface", MakeGrassSurface());
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        char name[32];
        std::snprintf(name, sizeof name, "grass tuft %u", seed);
        Check(name, MakeGrassTuft(seed, 0.5f));
        for (const TreeDetail detail : {TreeDetail::Full, TreeDetail::Light}) {
            const char* kind = detail == TreeDetail::Full ? "full" : "light";
            // Heights grow with the seed: the pines run from 16 m at seed 1 to 26 m at seed 6, the
            // birches from 13 m to 23 m.
            const Tree pine = MakePine(seed, 14.0f + float(seed) * 2, detail);
            const Tree birch = MakeBirch(seed, 11.0f + float(seed) * 2, detail);
            std::snprintf(name, sizeof name, "%s pine %u wood", kind, seed);
            Check(name, pine.wood);
            std::snprintf(name, sizeof name, "%s pine %u leaves", kind, seed);
            Check(name, pine.leaves);
            std::snprintf(name, sizeof name, "%s birch %u wood", kind, seed);
            Check(name, birch.wood);
            std::snprintf(name, sizeof name, "%s birch %u leaves", kind, seed);
            Check(name, birch.leaves);
        }
        std::snprintf(name, sizeof name, "rock %u", seed);
        Check(name, MakeRock(seed, 0.8f));
    }
    Check("fern", MakeFern(43, 1.15f));
    // The seeds 70 and 71 must match those in the log placement check below, so that both look at
    // the same meshes.
    for (size_t i = 0; i < std::size(FallenLogs); ++i) Check("fallen log", MakeFallenLog(FallenLogs[i], 70 + uint32_t(i)));
    Check("sky dome", MakeSkyDome(SkyRadius));
    Check("water disc", MakeWaterDisc(PondRadius * 1.3f));
    Check("billboard", MakeBillboardQuad(2, 3, true, "x"));
    Check("card", MakeCard(0.1f, 0.1f, "x"));
    Check("bat up", MakeBat(0.6f));
    Check("bat down", MakeBat(-0.5f));

    // At the pond's middle the bowl factor is 1, so the height is -0.25 - 1.4 = -1.65, well under
    // the limit of -0.75.
    Expect(TerrainHeight(PondX, PondY) < WaterLevel - 0.5f, "pond bed well under the water");
    float lo = 1e9f, hi = -1e9f;
    // Within 12 m of the origin TerrainHeight keeps only a fifth of the hills and adds no rise, so
    // the samples stop there.
    for (float a = 0; a < 6.28f; a += 0.1f)
        for (float r = 0; r < ClearingRadius * 0.6f; r += 1.0f) {
            const float x = std::cos(a) * r, y = std::sin(a) * r;
            // Up to 6 m from the shore the ground is blended towards the shore's level, which
            // would widen the range measured here.
            if (PondDistance(x, y) < 6) continue;
            lo = std::min(lo, TerrainHeight(x, y));
            hi = std::max(hi, TerrainHeight(x, y));
        }
    Expect(hi - lo < 1.5f, "the clearing is nearly flat");
    const auto trees = PlaceTrees(160, 4);
    bool placed = trees.size() > 100;
    for (const TreePlacement& t : trees)
        placed = placed && std::hypot(t.x, t.y) > ClearingRadius && PondDistance(t.x, t.y) > 3
                && std::fabs(t.z - TerrainHeight(t.x, t.y)) < 1e-4f;
    Expect(placed, "over 100 trees, none in the clearing or the pond, all on the ground");
    bool rocksOk = true;
    for (const RockPlacement& r : PlaceRocks(14)) {
        rocksOk = rocksOk && PondDistance(r.x, r.y) > 0.2f;
        Check("placed rock", MakeRock(r.seed, r.radius));
    }
    Expect(rocksOk, "rocks stay out of the water");
    // The logs lie on dry ground, clear of the trunks and of where the camera passes, resting on the ground.
    bool logsOk = true;
    for (size_t i = 0; i < std::size(FallenLogs); ++i) {
        const FallenLog& log = FallenLogs[i];
        // The log's vertices are already in world coordinates, so they compare directly with the
        // layout functions. A vertex may dip below the ground by less than the log's radius.
        for (const Vertex274& v : MakeFallenLog(log, 70 + uint32_t(i)).vertices)
            logsOk = logsOk && PondDistance(v.px, v.py) > 1.5f && DistanceToCameraPaths(v.px, v.py) > 2.0f
                    && v.pz > TerrainHeight(v.px, v.py) - log.radius;
        // The log's radius is already subtracted, so 0.6 m is the gap from its side to the trunk's
        // centre.
        for (const TreePlacement& t : PlaceTrees(260, 4))
            logsOk = logsOk && FallenLogDistance(t.x, t.y) > 0.6f;
    }
    Expect(logsOk, "fallen logs out of the water, the trunks and the camera's way, on the ground");
    bool fernsOk = true;
    for (float x = -GrassHalfSize; x <= GrassHalfSize; x += 0.25f)
        for (float y = -GrassHalfSize; y <= GrassHalfSize; y += 0.25f)
            if (FernDensity(x, y) > 0.0f)
                fernsOk = fernsOk && PondDistance(x, y) > 1.9f && DistanceToCameraPaths(x, y) > 2.4f
                        && FallenLogDistance(x, y) > 0.1f && std::hypot(x, y) > ClearingRadius * 0.75f;
    Expect(fernsOk, "ferns only at the clearing's edge, away from the water, the logs and the camera");
    float lowest = 0;
    for (const Vertex274& v : MakeSkyDome(SkyRadius).vertices) lowest = std::min(lowest, v.pz);
    // For the 400 m dome the rim must lie below -40 m, nearly 6 degrees under the horizon.
    Expect(lowest < -0.1f * SkyRadius, "the sky dome reaches below the horizon");
    std::printf("%s\n", failures ? "geometry check FAILED" : "geometry check passed");
    return failures ? 1 : 0;
}
