// The tangent generator: frames on flat and mirrored meshes, splits, area
// weighting, the 16-bit limit, and the packed-vertex and stream helpers.
#include "Scene/TangentMender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using V = D3DXVECTOR3;

// The empty braces zero the tangent, binormal and w first, so a unit-length frame found later must
// have been written by the mender.
MenderVertex Vertex(V position, float s, float t, V normal = V(0, 0, 1))
{
    MenderVertex v = {};
    v.position = position;
    v.normal = normal;
    v.s = s;
    v.t = t;
    return v;
}

void ExpectNear(const V& expected, const V& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Checks unit length and a right angle to the normal. The normal is scaled to length 1 on a copy
// first, because a test may pass a longer one: (0, -1, 1) has length 1.414, and its dot products
// would be that much too large for the tolerance.
void ExpectFramesOrthonormal(const std::vector<MenderVertex>& vertices)
{
    for (size_t i = 0; i < vertices.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "vertex " << i);
        const MenderVertex& v = vertices[i];
        V n;
        D3DXVec3Normalize(&n, &v.normal);
        EXPECT_NEAR(1.0f, D3DXVec3Length(&v.tangent), 1e-4f);
        EXPECT_NEAR(1.0f, D3DXVec3Length(&v.binormal), 1e-4f);
        EXPECT_NEAR(0.0f, D3DXVec3Dot(&n, &v.tangent), 1e-4f);
        EXPECT_NEAR(0.0f, D3DXVec3Dot(&n, &v.binormal), 1e-4f);
        EXPECT_EQ(0.0f, v.w);
    }
}

TEST(TangentMender, FlatQuadSharesItsVertices)
{
    // s runs along x, t along y.
    std::vector<MenderVertex> vertices
            = {Vertex(V(0, 0, 0), 0, 0), Vertex(V(2, 0, 0), 1, 0), Vertex(V(2, 2, 0), 1, 1), Vertex(V(0, 2, 0), 0, 1)};
    std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3}, mapping;
    ASSERT_TRUE(MendTangents(vertices, indices, mapping));
    ASSERT_EQ(4u, vertices.size());
    // Output vertex i came from source vertex mapping[i]. Nothing splits here, so the mapping is
    // the identity and the indices stay as they were.
    EXPECT_EQ((std::vector<uint32_t> {0, 1, 2, 3}), mapping);
    EXPECT_EQ((std::vector<uint32_t> {0, 1, 2, 0, 2, 3}), indices);
    for (const auto& v : vertices) {
        // x covers 2 units while s covers 1, yet the expected tangent has length 1: the texture's
        // scale must not show in the frame.
        ExpectNear(V(1, 0, 0), v.tangent);
        ExpectNear(V(0, 1, 0), v.binormal);
    }
    ExpectFramesOrthonormal(vertices);
}

TEST(TangentMender, MirroredTextureSplitsTheSharedVertices)
{
    // The right triangle's s runs back the other way: its tangent is -x.
    std::vector<MenderVertex> vertices
            = {Vertex(V(0, 0, 0), 0, 0), Vertex(V(1, 0, 0), 1, 0), Vertex(V(1, 1, 0), 1, 1), Vertex(V(2, 0, 0), 0, 0)};
    // In the second triangle s falls from 1 at vertex 1 to 0 at vertex 3 while x grows from 1 to
    // 2. Vertices 1 and 2 therefore need both +x and -x and get a copy, while 0 and 3 serve one
    // triangle and stay single: 4 + 2 = 6.
    std::vector<uint32_t> indices = {0, 1, 2, 1, 3, 2}, mapping;
    ASSERT_TRUE(MendTangents(vertices, indices, mapping));
    EXPECT_EQ(6u, vertices.size()); // vertices 1 and 2 split
    ASSERT_EQ(6u, indices.size());  // still two triangles
    ASSERT_EQ(vertices.size(), mapping.size());
    for (uint32_t index : indices) EXPECT_LT(index, vertices.size());
    // The copies are appended behind the four sources, in the order 1, 2. Entries 0 to 3 keep
    // their places.
    EXPECT_EQ(1u, mapping[4]);
    EXPECT_EQ(2u, mapping[5]);
    // Every corner still sits where its source vertex was.
    const std::vector<uint32_t> sourceCorners = {0, 1, 2, 1, 3, 2};
    // The indices may now point at copies, so each is taken back through the mapping before it is
    // compared with the source corner.
    for (size_t k = 0; k < indices.size(); ++k) EXPECT_EQ(sourceCorners[k], mapping[indices[k]]);
    for (size_t k = 0; k < 3; ++k) ExpectNear(V(1, 0, 0), vertices[indices[k]].tangent);
    for (size_t k = 3; k < 6; ++k) ExpectNear(V(-1, 0, 0), vertices[indices[k]].tangent);
    ExpectFramesOrthonormal(vertices);
}

TEST(TangentMender, OnePositionSharesAcrossSourceVerticesWeightedByArea)
{
    // Two faces meet at the origin through separate source vertices (a texture
    // seam). The big face's tangent is +x, the small face's -y (perpendicular
    // still agrees at crease 0): the shared frame leans to the big one.
    std::vector<MenderVertex> vertices = {
            Vertex(V(0, 0, 0), 0, 0), Vertex(V(4, 0, 0), 1, 0), Vertex(V(0, 4, 0), 0, 1), // area 8
            Vertex(V(0, 0, 0), 0, 0), Vertex(V(0, -1, 0), 1, 0), Vertex(V(1, 0, 0), 0, 1) // area 0.5
    };
    std::vector<uint32_t> indices = {0, 1, 2, 3, 4, 5}, mapping;
    ASSERT_TRUE(MendTangents(vertices, indices, mapping));
    // Vertices 0 and 3 share a frame but are not merged, since their separate entries carry the
    // texture seam.
    ASSERT_EQ(6u, vertices.size());
    ExpectNear(vertices[0].tangent, vertices[3].tangent);
    // Weighted in proportion to area, the sum is 8 * (1, 0) + 0.5 * (0, -1) = (8, -0.5), or about
    // (0.998, -0.062) at unit length. The bounds ask for a strong lean to +x with a trace of -y
    // left, not for these exact figures.
    EXPECT_GT(vertices[0].tangent.x, 0.9f);
    EXPECT_LT(vertices[0].tangent.y, -0.01f);

    // Without area weighting both faces count the same.
    std::vector<MenderVertex> again = {Vertex(V(0, 0, 0), 0, 0), Vertex(V(4, 0, 0), 1, 0), Vertex(V(0, 4, 0), 0, 1),
            Vertex(V(0, 0, 0), 0, 0), Vertex(V(0, -1, 0), 1, 0), Vertex(V(1, 0, 0), 0, 1)};
    std::vector<uint32_t> indices2 = {0, 1, 2, 3, 4, 5};
    TangentMendSettings equal;
    equal.bWeightByArea = false;
    ASSERT_TRUE(MendTangents(again, indices2, mapping, equal));
    // With equal weights the sum is (1, -1), so both parts have the size of the root of 0.5.
    EXPECT_NEAR(std::sqrt(0.5f), again[0].tangent.x, 1e-4f);
    EXPECT_NEAR(-std::sqrt(0.5f), again[0].tangent.y, 1e-4f);
}

TEST(TangentMender, FramesFollowATiltedNormal)
{
    // The normal is deliberately not of unit length. The triangle lies in the plane y = z, where t
    // climbs along (0, 1, 1), so the binormal is (0, 0.707, 0.707), at right angles to this
    // normal.
    const V n(0, -1, 1);
    std::vector<MenderVertex> vertices = {Vertex(V(0, 0, 0), 0, 0, n), Vertex(V(1, 0, 0), 1, 0, n),
            Vertex(V(1, 1, 1), 1, 1, n), Vertex(V(5, 5, 5), 0, 0, n)}; // the last is used by no triangle
    std::vector<uint32_t> indices = {0, 1, 2}, mapping;
    ASSERT_TRUE(MendTangents(vertices, indices, mapping));
    ExpectNear(V(1, 0, 0), vertices[0].tangent);
    ExpectNear(V(0, std::sqrt(0.5f), std::sqrt(0.5f)), vertices[0].binormal);
    // This also covers vertex 3, which no triangle touches: it too must come back with a valid
    // unit frame and not the zeros it started with.
    ExpectFramesOrthonormal(vertices);
}

TEST(TangentMender, RefusesWhatItCannotMend)
{
    struct Case {
        const char* name;
        size_t vertexCount;
        std::vector<uint32_t> indices;
    } cases[] = {
            {"index out of range", 3, {0, 1, 3}},
            {"not whole triangles", 3, {0, 1, 2, 0}},
            {"more vertices than 16-bit indices address", 65536, {0, 1, 2}},
            // Vertex 0 must split for the mirrored second face: 65536 vertices.
            {"a split past 65535 vertices", 65535, {0, 1, 2, 0, 4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bulk of the vertices are unused fillers at the origin. Only the first few are
        // placed, enough to give the faces real areas and texture directions.
        std::vector<MenderVertex> vertices(c.vertexCount, Vertex(V(0, 0, 0), 0, 0));
        vertices[1] = Vertex(V(1, 0, 0), 1, 0);
        vertices[2] = Vertex(V(0, 1, 0), 0, 1);
        // Keeps the three-vertex cases from writing past their end. In the last case these two
        // corners form a second face whose s grows towards -x, the opposite of the first face at
        // the shared vertex 0.
        if (c.vertexCount > 4) {
            vertices[3] = Vertex(V(0, 1, 0), 0, 1);
            vertices[4] = Vertex(V(-1, 0, 0), 1, 0);
        }
        // The 7 is a marker: a refusal must leave the mapping, like the vertices and indices,
        // exactly as it was passed in.
        std::vector<uint32_t> indices = c.indices, mapping = {7};
        EXPECT_FALSE(MendTangents(vertices, indices, mapping));
        EXPECT_EQ(c.vertexCount, vertices.size());
        EXPECT_EQ(c.indices, indices);
        EXPECT_EQ(std::vector<uint32_t> {7}, mapping);
    }
}

TEST(TangentMender, PackedVertexFields)
{
    // position, normal, set 0, set 1
    float packed[10] = {1, 2, 3, 0, 0, 1e-8f, 0.25f, 0.5f, 0.75f, 1.0f};
    const auto* bytes = reinterpret_cast<const uint8_t*>(packed);
    // Ten floats make the 40-byte stride: position in 0 to 2, normal in 3 to 5, set 0 in 6 and 7,
    // set 1 in 8 and 9. Set 1 starts at byte 32, so a 32-byte stride ends just before it and zeros
    // come back.
    MenderVertex v = MenderVertexFromPacked(bytes, 40, 0);
    ExpectNear(V(1, 2, 3), v.position);
    EXPECT_EQ(V(0, 0, 1), v.normal); // too short to keep
    EXPECT_EQ(0.25f, v.s);
    EXPECT_EQ(0.5f, v.t);
    v = MenderVertexFromPacked(bytes, 40, 1);
    EXPECT_EQ(0.75f, v.s);
    EXPECT_EQ(1.0f, v.t);
    // A 32-byte vertex has no second set.
    v = MenderVertexFromPacked(bytes, 32, 1);
    EXPECT_EQ(0.0f, v.s);
    EXPECT_EQ(0.0f, v.t);
    packed[5] = -2.0f;
    // The pointer still views the same array, so the changed float is seen. A normal that is long
    // enough keeps its length of 2 and is not scaled to 1.
    EXPECT_EQ(V(0, 0, -2), MenderVertexFromPacked(bytes, 40, 0).normal);
}

TEST(TangentMender, StreamRecordsAndRemapping)
{
    MenderVertex v = Vertex(V(0, 0, 0), 0, 0);
    v.tangent = V(1, 2, 3);
    v.binormal = V(4, 5, 6);
    const std::vector<TangentFrameRecord> frames = MakeTangentFrames({v});
    ASSERT_EQ(1u, frames.size());
    float raw[8];
    // Copying the raw bytes checks the record's layout as a vertex stream reads it, where a
    // reordered or padded field would show.
    std::memcpy(raw, &frames[0], 32);
    const float expected[8] = {1, 2, 3, 1.0f, 4, 5, 6, 0.0f};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(expected[i], raw[i]) << "float " << i;

    std::vector<uint8_t> bytes = {10, 11, 20, 21, 30, 31};
    // New element i is old element mapping[i], two bytes at a time. {2, 0, 0, 1} may repeat a
    // source and so grows the array from 3 to 4 elements.
    ASSERT_TRUE(RemapVertexArray(bytes, 2, {2, 0, 0, 1}));
    EXPECT_EQ((std::vector<uint8_t> {30, 31, 10, 11, 10, 11, 20, 21}), bytes);
    // The array now holds elements 0 to 3, so 4 is the first index out of range. The refusal
    // leaves its 8 bytes in place.
    EXPECT_FALSE(RemapVertexArray(bytes, 2, {4}));
    EXPECT_EQ(8u, bytes.size());
}

} // namespace
