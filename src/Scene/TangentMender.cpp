// The tangent-space generator: face frames from the texture gradients, shared
// per position among faces whose frames agree within the crease limits, split
// into extra vertices where they don't, then made orthonormal to the normal.
#include "Scene/TangentMender.h"

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace {

// MendTangents gives each face a frame, gathers the corners at one position into clusters that
// share a summed frame, makes an output vertex per pair of source vertex and cluster, and finally
// squares each frame to its vertex normal. It works in separate containers and swaps them in at
// the end, so a refusal leaves the caller's lists alone. MenderVertexFromPacked prepares its input
// and MakeTangentFrames packs its result, while RemapVertexArray applies the mapping to a packed
// array so that split vertices get their source's data.
constexpr float ShortNormal = 1.1920929e-07f;

struct FaceFrame {
    D3DXVECTOR3 tangent;
    D3DXVECTOR3 binormal;
};

// Zero vectors have no direction and agree with anything.
bool Agrees(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float fCrease)
{
    const float la = D3DXVec3Length(&a), lb = D3DXVec3Length(&b);
    if (la <= 0.0f || lb <= 0.0f) return true;
    // Dividing by the lengths matters because cluster sums and area-weighted frames are not unit
    // vectors. The limit is a cosine: 0 accepts angles up to 90 degrees, 0.5 up to 60.
    return D3DXVec3Dot(&a, &b) / (la * lb) >= fCrease;
}

// Finds the directions in which s and t grow across the face by solving e1 = du1 * T + dv1 * B and
// e2 = du2 * T + dv2 * B. For corners (0, 0, 0), (2, 0, 0) and (0, 2, 0) with (s, t) of (0, 0),
// (1, 0) and (0, 1), r is 1, T is (2, 0, 0) and B is (0, 2, 0).
FaceFrame ComputeFaceFrame(const MenderVertex& a, const MenderVertex& b, const MenderVertex& c, bool bWeightByArea)
{
    FaceFrame frame = {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0)};
    const D3DXVECTOR3 e1 = b.position - a.position, e2 = c.position - a.position;
    const float du1 = b.s - a.s, dv1 = b.t - a.t, du2 = c.s - a.s, dv2 = c.t - a.t;
    const float r = du1 * dv2 - du2 * dv1;
    if (r == 0.0f) return frame; // no texture gradient: the face has no say
    // r is negative where the texture is mirrored, so the division is needed for the direction
    // even though normalising then drops the length.
    D3DXVECTOR3 tangent = (e1 * dv2 - e2 * dv1) / r;
    D3DXVECTOR3 binormal = (e2 * du1 - e1 * du2) / r;
    D3DXVec3Normalize(&frame.tangent, &tangent);
    D3DXVec3Normalize(&frame.binormal, &binormal);
    // Applied after normalising, so a face weighs by its area alone and not by how far the texture
    // is stretched over it. The face in the example above has area 2, so both its vectors end up 2
    // long.
    if (bWeightByArea) {
        D3DXVECTOR3 cross;
        D3DXVec3Cross(&cross, &e1, &e2);
        const float fArea = 0.5f * D3DXVec3Length(&cross);
        frame.tangent *= fArea;
        frame.binormal *= fArea;
    }
    return frame;
}

D3DXVECTOR3 AnyPerpendicular(const D3DXVECTOR3& n)
{
    // Expects a unit normal. The x axis serves unless the normal lies close to it; then |n.y| is
    // below 0.44 and the y axis is well clear, so the cross product can't vanish.
    const D3DXVECTOR3 axis = std::fabs(n.x) < 0.9f ? D3DXVECTOR3(1, 0, 0) : D3DXVECTOR3(0, 1, 0);
    D3DXVECTOR3 p, out;
    D3DXVec3Cross(&p, &n, &axis);
    D3DXVec3Normalize(&out, &p);
    return out;
}

// Unit length and perpendicular to the normal; the binormal keeps its side.
void Orthonormalise(MenderVertex& v)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &v.normal);
    // Takes out the part along the normal. Nothing usable is left if the tangent ran along the
    // normal, if opposing faces cancelled out or if no face had a texture gradient; any
    // perpendicular then has to do.
    D3DXVECTOR3 t = v.tangent - n * D3DXVec3Dot(&n, &v.tangent);
    if (D3DXVec3Length(&t) < 1e-6f)
        t = AnyPerpendicular(n);
    else
        D3DXVec3Normalize(&t, &t);
    D3DXVECTOR3 b = v.binormal - n * D3DXVec3Dot(&n, &v.binormal);
    // Needs t at its final unit length, so the tangent must be finished first. The cross product
    // is used only when no binormal is left, since it would otherwise turn a mirrored texture's
    // binormal round.
    b -= t * D3DXVec3Dot(&t, &b);
    if (D3DXVec3Length(&b) < 1e-6f) {
        D3DXVec3Cross(&b, &n, &t);
    } else {
        D3DXVec3Normalize(&b, &b);
    }
    v.tangent = t;
    v.binormal = b;
}

using PositionKey = std::tuple<uint32_t, uint32_t, uint32_t>;

// Positions match by the bits of their coordinates and not by distance, so two that differ by the
// smallest rounding stay separate places.
PositionKey KeyOf(const D3DXVECTOR3& p)
{
    // -0 and 0 are one place.
    auto bits = [](float f) {
        if (f == 0.0f) f = 0.0f;
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    return PositionKey(bits(p.x), bits(p.y), bits(p.z));
}

// The tangent and binormal are running sums over the faces that joined; the normal is that of the
// corner that opened the cluster and stays fixed.
struct Cluster {
    D3DXVECTOR3 tangent;
    D3DXVECTOR3 binormal;
    D3DXVECTOR3 normal;
};

} // namespace

bool MendTangents(std::vector<MenderVertex>& vertices, std::vector<uint32_t>& indices, std::vector<uint32_t>& mapping,
        const TangentMendSettings& settings)
{
    const uint32_t nSource = static_cast<uint32_t>(vertices.size());
    if (indices.size() % 3 != 0 || nSource > kMaxMendedVertices) return false;
    // The passes below index vertices without checking again, so every index has to be proved in
    // range here.
    for (uint32_t index : indices)
        if (index >= nSource) return false;

    const size_t nCorners = indices.size();
    std::vector<FaceFrame> faces(nCorners / 3);
    for (size_t f = 0; f < faces.size(); ++f)
        faces[f] = ComputeFaceFrame(vertices[indices[3 * f]], vertices[indices[3 * f + 1]],
                vertices[indices[3 * f + 2]], settings.bWeightByArea);

    // Every corner joins the first cluster at its position whose frame agrees
    // with its face's; the clusters' sums become the shared frames.
    std::map<PositionKey, std::vector<uint32_t>> clustersAt;
    std::vector<Cluster> clusters;
    std::vector<uint32_t> cornerCluster(nCorners);
    for (size_t corner = 0; corner < nCorners; ++corner) {
        const MenderVertex& v = vertices[indices[corner]];
        const FaceFrame& face = faces[corner / 3];
        std::vector<uint32_t>& here = clustersAt[KeyOf(v.position)];
        uint32_t chosen = UINT32_MAX;
        // Clusters are tried oldest first against their sums so far, so the order of the triangles
        // can decide which one a corner joins.
        for (uint32_t id : here) {
            const Cluster& c = clusters[id];
            if (Agrees(c.normal, v.normal, settings.fNormalCrease)
                    && Agrees(c.tangent, face.tangent, settings.fTangentCrease)
                    && Agrees(c.binormal, face.binormal, settings.fBinormalCrease)) {
                chosen = id;
                break;
            }
        }
        if (chosen == UINT32_MAX) {
            chosen = static_cast<uint32_t>(clusters.size());
            // Starts from zero because the face is added below for new and joined clusters alike.
            // A face without a gradient adds nothing and differs from a cluster only by normal.
            clusters.push_back({D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0), v.normal});
            here.push_back(chosen);
        }
        clusters[chosen].tangent += face.tangent;
        clusters[chosen].binormal += face.binormal;
        cornerCluster[corner] = chosen;
    }

    // One output vertex per (source vertex, cluster); a source vertex keeps
    // its own slot for the first cluster it meets, the others are appended.
    std::vector<uint32_t> newMapping(nSource);
    for (uint32_t i = 0; i < nSource; ++i) newMapping[i] = i;
    std::vector<uint32_t> firstCluster(nSource, UINT32_MAX);
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> splits;
    std::vector<uint32_t> vertexCluster(nSource, UINT32_MAX);
    std::vector<uint32_t> newIndices(nCorners);
    for (size_t corner = 0; corner < nCorners; ++corner) {
        const uint32_t source = indices[corner], cluster = cornerCluster[corner];
        // Suppose source 5 of 8 vertices is used in clusters 2 and then 7. Corners in cluster 2
        // keep index 5; the first corner in 7 appends vertex 8 with newMapping[8] = 5, and later
        // ones find it in splits.
        if (firstCluster[source] == UINT32_MAX) firstCluster[source] = cluster;
        if (firstCluster[source] == cluster) {
            newIndices[corner] = source;
            vertexCluster[source] = cluster;
            continue;
        }
        auto found = splits.find({source, cluster});
        if (found == splits.end()) {
            // Tested before the list grows, so the new index stays within the limit.
            if (newMapping.size() >= kMaxMendedVertices) return false;
            found = splits.emplace(std::make_pair(source, cluster), static_cast<uint32_t>(newMapping.size())).first;
            newMapping.push_back(source);
            vertexCluster.push_back(cluster);
        }
        newIndices[corner] = found->second;
    }

    std::vector<MenderVertex> result(newMapping.size());
    for (size_t i = 0; i < newMapping.size(); ++i) {
        MenderVertex v = vertices[newMapping[i]];
        v.tangent = v.binormal = D3DXVECTOR3(0, 0, 0);
        // A vertex that no index uses never met a cluster. It stays in the list so that the
        // numbering holds, and gets a frame made from its normal alone.
        if (vertexCluster[i] != UINT32_MAX) {
            v.tangent = clusters[vertexCluster[i]].tangent;
            v.binormal = clusters[vertexCluster[i]].binormal;
        }
        // Vertices of one cluster start from the same sums, but each is squared to its own normal,
        // so their final frames can still differ.
        Orthonormalise(v);
        v.w = 0.0f;
        result[i] = v;
    }

    vertices.swap(result);
    indices.swap(newIndices);
    mapping.swap(newMapping);
    return true;
}

MenderVertex MenderVertexFromPacked(const uint8_t* pVertex, uint32_t nStride, uint32_t nTexCoordSet)
{
    float fields[10] = {};
    // Copies at most the 40 bytes of ten floats and never reads past a shorter vertex. With a
    // stride of 32, texture set 1 was not copied and s and t come out as 0.
    const uint32_t nBytes = nStride < sizeof(fields) ? nStride : sizeof(fields);
    std::memcpy(fields, pVertex, nBytes);
    MenderVertex v = {};
    v.position = D3DXVECTOR3(fields[0], fields[1], fields[2]);
    v.normal = D3DXVECTOR3(fields[3], fields[4], fields[5]);
    // Written as a negated comparison so that a normal with NaN in it is replaced as well.
    if (!(D3DXVec3Length(&v.normal) > ShortNormal)) v.normal = D3DXVECTOR3(0, 0, 1);
    const float* st = nTexCoordSet == 0 ? &fields[6] : &fields[8];
    v.s = st[0];
    v.t = st[1];
    return v;
}

std::vector<TangentFrameRecord> MakeTangentFrames(const std::vector<MenderVertex>& vertices)
{
    std::vector<TangentFrameRecord> frames(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const MenderVertex& v = vertices[i];
        frames[i] = {{v.tangent.x, v.tangent.y, v.tangent.z}, 1.0f, {v.binormal.x, v.binormal.y, v.binormal.z}, v.w};
    }
    return frames;
}

bool RemapVertexArray(std::vector<uint8_t>& bytes, uint32_t nStride, const std::vector<uint32_t>& mapping)
{
    // A stride of 0 counts as no vertices, so any mapping entry is then refused. Bytes after the
    // last whole vertex are not counted and drop out of the result.
    const size_t nCount = nStride == 0 ? 0 : bytes.size() / nStride;
    for (uint32_t source : mapping)
        if (source >= nCount) return false;
    // The result is sized by the mapping and may be longer than the input: at stride 32, the
    // mapping 0, 1, 0 turns 64 bytes into 96.
    std::vector<uint8_t> remapped(mapping.size() * nStride);
    for (size_t i = 0; i < mapping.size(); ++i)
        std::memcpy(&remapped[i * nStride], &bytes[size_t(mapping[i]) * nStride], nStride);
    bytes.swap(remapped);
    return true;
}
