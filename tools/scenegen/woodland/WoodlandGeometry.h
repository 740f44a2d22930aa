// Meshes of our woodland as plain vertex and index arrays for the scene generator: terrain with the clearing and the
// pond, pine and birch trees (wood and leaf cards), rocks, the sky dome, the water disc, the grass patch and tufts,
// billboard quads and cards, and the bat's wing frames. Z is up, metres, Direct3D's left-handed convention: a front
// face's corners run clockwise seen from the side its normal points to. Indices are 16-bit, so no mesh has more than
// 65,535 vertices. Pure C++, no dependencies: the generator turns these into its records.
#pragma once

#include "WoodlandLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace woodland {

// FVF 274 (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1): 32 bytes.
struct Vertex274 {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};
// FVF 530 (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2): 40 bytes.
struct Vertex530 {
    float px, py, pz;
    float nx, ny, nz;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(Vertex274) == 32, "FVF 274 vertices are 32 bytes");
static_assert(sizeof(Vertex530) == 40, "FVF 530 vertices are 40 bytes");

template <typename V> struct MeshOf {
    static constexpr unsigned Fvf = sizeof(V) == 32 ? 274u : 530u;
    std::vector<V> vertices;
    std::vector<uint16_t> indices; // triangle list
    std::string texture;           // file name under Resources/Scene/Textures
    bool solid = true;             // closed or one-sided surface whose winding follows its normals (not a card)
};
using Mesh = MeshOf<Vertex274>;
using Mesh2 = MeshOf<Vertex530>;

// Terrain over the whole square: first UV set tiles the ground texture every 8 m, the second spans the terrain 0..1.
Mesh2 MakeTerrain();
// "Grass_Surface01": the ground under the grass, 2 cm above the terrain; UV 0..1 as the density picture (u along +x,
// v from +y to -y).
Mesh MakeGrassSurface();
// A grass tuft of three crossed double-sided cards, base at the origin.
Mesh MakeGrassTuft(uint32_t seed, float height);

// A fern of seven arching fronds, one face each, from the crown at the origin, about `size` metres from it to a
// frond's tip ("Grass_Sample03", which the grass plants by its own density picture).
Mesh MakeFern(uint32_t seed, float size);
// A fallen log lying on the ground as `log` places it (world coordinates): a tapering trunk, its sawn foot and two
// broken branch stubs.
Mesh MakeFallenLog(const FallenLog& log, uint32_t seed);

struct Tree {
    Mesh wood;   // trunk and branches, bark texture
    Mesh leaves; // leaf cards (both sides), atlas texture; normals point out of the crown for soft foliage light
};
// How much a tree carries: the full tree for those the cameras pass near, a light one (fewer tube sides, fewer and
// larger leaf cards, no twig wood) for those only seen from afar. Both grow the same trunk and branches from a seed.
enum class TreeDetail { Full, Light };
// Trees stand on the origin (the trunk reaches 0.4 m below it) and grow up +Z.
Tree MakePine(uint32_t seed, float height, TreeDetail detail);
Tree MakeBirch(uint32_t seed, float height, TreeDetail detail);
// A tree's leaf cards for the swaying leaves: the same cards with a second texture set (Foliage.cpp).
Mesh2 MakeSwayingLeaves(const Mesh& cards);

// The far treeline: closed rings of single-faced cards at `FarForestRadii`, standing on the ground, facing the clearing.
Mesh MakeFarForest();

Mesh MakeRock(uint32_t seed, float radius);
// The dome "Sky01" seen from inside: u = azimuth / 2 pi from +X towards +Y, v from the zenith (0) to 10 degrees below
// the horizon (1).
Mesh MakeSkyDome(float radius);
// A flat disc at z = 0 facing up, UV 0..1 over its diameter (u along +x, v from +y to -y): the water's picture covers
// the whole pond, so its alpha can thin out along the shore.
Mesh MakeWaterDisc(float radius);
// A quad in the local XZ plane facing +Y (an axial billboard turns its Y axis to the camera), centred on the origin
// or with its bottom edge on it.
Mesh MakeBillboardQuad(float width, float height, bool bottomPivot, const std::string& texture);
// A double-sided card in the XY plane (falling leaves), centred.
Mesh MakeCard(float width, float height, const std::string& texture);
// The bat, 0.4 m across, head towards +Y, wings raised by `wingAngle` radians (negative: lowered).
Mesh MakeBat(float wingAngle);

enum class Species { Pine, Birch };
struct TreePlacement {
    Species species;
    int variant; // which of the generator's meshes of that species
    float x, y, z;
    float rotation; // about Z, radians
    float scale;    // 1 = the variant's own height
};
// Trees around the clearing, none in it or in the pond, birches towards the open ground, pines deeper in.
std::vector<TreePlacement> PlaceTrees(int count, int variants);

struct RockPlacement {
    float x, y, z;
    float rotation;
    float radius;
    uint32_t seed;
};
std::vector<RockPlacement> PlaceRocks(int count);

// An empty text when the mesh is sound: indices in range and a whole number of triangles, no degenerate triangle,
// unit normals, at most 65,535 vertices, finite numbers, and for solid meshes triangles facing the way their
// normals do.
template <typename V> std::string CheckMesh(const MeshOf<V>& mesh);

} // namespace woodland
