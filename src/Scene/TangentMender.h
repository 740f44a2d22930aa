// Our tangent-space generator: per-vertex tangent frames for bump mapping
// from positions, the mesh's own normals and one texture-coordinate set.
// Vertices are split where neighbouring faces cannot share a frame, and every
// output vertex reports the source vertex it was made from.
#pragma once

#include <d3dx9math.h>

#include <cstdint>
#include <vector>

#include "Scene/SceneLimits.h"

// One vertex as the generator sees it. The caller fills position, normal, s
// and t; the generator fills tangent and binormal; the last float stays 0.
struct MenderVertex {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    float s, t;
    D3DXVECTOR3 tangent;
    D3DXVECTOR3 binormal;
    float w;
};

struct TangentMendSettings {
    // Cosines of the widest angle across which neighbouring faces still share
    // a normal, a tangent or a binormal at a vertex.
    float fNormalCrease = 0.0f;
    float fTangentCrease = 0.0f;
    float fBinormalCrease = 0.0f;
    // Larger faces weigh more in the shared frame.
    bool bWeightByArea = true;
};

// Mends the triangle list in place: vertices gain their frames (and may grow
// in number), indices are rewritten in the new vertex order, mapping[i] is the
// source vertex of vertex i (vertex i < the input count stays vertex i). The
// normals are kept as given. Vertices at one position share frames across
// faces whatever their source vertex. False, with everything untouched, for
// an index list that is not whole triangles, an index out of range or a
// result of more than kMaxMendedVertices vertices.
bool MendTangents(std::vector<MenderVertex>& vertices, std::vector<uint32_t>& indices, std::vector<uint32_t>& mapping,
        const TangentMendSettings& settings = TangentMendSettings());

// A mender vertex from one packed vertex of a mesh: position at bytes 0-11,
// normal at 12-23, texture set 0 at 24-31 and set 1 at 32-39 (the set the
// bump map reads). A normal too short to have a direction becomes (0, 0, 1);
// fields beyond the stride read as 0.
MenderVertex MenderVertexFromPacked(const uint8_t* pVertex, uint32_t nStride, uint32_t nTexCoordSet);

// The tangent stream's per-vertex record: tangent, 1, binormal, w.
struct TangentFrameRecord {
    float tangent[3];
    float one;
    float binormal[3];
    float w;
};
static_assert(sizeof(TangentFrameRecord) == 32, "the tangent stream has 32-byte records");

// Declared as two four-float texture sets.
constexpr uint32_t TangentFrameFVF = 0xa0200;

std::vector<TangentFrameRecord> MakeTangentFrames(const std::vector<MenderVertex>& vertices);

// Vertex i of the result is a copy of vertex mapping[i] of the packed array.
// False (array untouched) when a mapping entry is past the array's end.
bool RemapVertexArray(std::vector<uint8_t>& bytes, uint32_t nStride, const std::vector<uint32_t>& mapping);
