// The static octree's build and frustum pass, the vertex-format decoder, the
// frustum planes and the triangle clipper with its bounds.
#include "Scene/FrustumClipper.h"
#include "Scene/FrustumMath.h"
#include "Scene/OctreeNode.h"
#include "Scene/VertexLayout.h"

#include <d3d9.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using V = D3DXVECTOR3;

// Keeps the last state it was given. A test can preset the flag to the opposite of what it expects
// and so tell whether the frustum pass reached the object.
struct FakeObject : OctreeCullable {
    void SetOctreeCulled(bool bCulled) override { culled = bCulled; }
    bool IsOctreeCulled() const override { return culled; }
    bool culled = false;
};

// Planes of the box [lo, hi] with the inside positive.
void BoxPlanes(D3DXPLANE planes[6], const V& lo, const V& hi)
{
    // A point is inside when a * x + b * y + c * z + d is not negative on all six planes. With
    // lo.x = -10 this plane gives x + 10, which is zero on the face and grows inward.
    planes[0] = D3DXPLANE(1, 0, 0, -lo.x);
    planes[1] = D3DXPLANE(-1, 0, 0, hi.x);
    planes[2] = D3DXPLANE(0, -1, 0, hi.y);
    planes[3] = D3DXPLANE(0, 1, 0, -lo.y);
    planes[4] = D3DXPLANE(0, 0, 1, -lo.z);
    planes[5] = D3DXPLANE(0, 0, -1, hi.z);
}

// The trees receive pointers to the records, and the records point to the objects. Both vectors
// are filled in the constructor and must not grow once a tree is built, since a growing record
// vector would move its elements.
class OctreeTest : public ::testing::Test {
protected:
    OctreeTest()
    {
        // Four small boxes in the corners of [0, 8] x [0, 8] x [0, 8] and one
        // across the middle.
        Add(V(1, 1, 1), V(2, 2, 2));
        Add(V(6, 6, 6), V(7, 7, 7));
        Add(V(6, 1, 1), V(7, 2, 2));
        Add(V(0, 0, 5), V(1, 1, 8));
        Add(V(3, 3, 3), V(5, 5, 5)); // straddles every child
    }
    void Add(const V& lo, const V& hi)
    {
        objects.push_back(std::make_unique<FakeObject>());
        // The record takes the upper corner before the lower one, the reverse of this function's
        // parameters.
        records.push_back({objects.back().get(), hi, lo});
    }
    std::vector<StaticObjectRecord*> Pointers()
    {
        std::vector<StaticObjectRecord*> p;
        for (auto& r : records) p.push_back(&r);
        return p;
    }
    // Looks only at the node's own list and not at its children, so each level can be checked
    // separately.
    static bool Holds(const COctreeNode& node, const FakeObject* object)
    {
        for (const StaticObjectRecord* r : node.GetObjects())
            if (r->pObject == object) return true;
        return false;
    }

    std::vector<std::unique_ptr<FakeObject>> objects;
    std::vector<StaticObjectRecord> records;
};

TEST_F(OctreeTest, DepthZeroIsOneRootWithTheUnionBox)
{
    COctreeNode root;
    root.Build(Pointers(), COctreeNode::KindOctree, nullptr, 0);
    EXPECT_EQ(0u, root.GetChildCount());
    EXPECT_EQ(5u, root.GetObjects().size());
    // The low corner takes x and y from the fourth box and z = 1 from the first and third. The
    // high corner takes 7, 7 from the second box and z = 8 from the fourth.
    EXPECT_EQ(V(0, 0, 1), root.GetBoxMin());
    EXPECT_EQ(V(7, 7, 8), root.GetBoxMax());
}

TEST_F(OctreeTest, ChildrenTakeTheObjectsWhollyInsideTheirHalves)
{
    COctreeNode root;
    root.Build(Pointers(), COctreeNode::KindOctree, nullptr, 1);
    ASSERT_EQ(8u, root.GetChildCount());
    // Root box (0, 0, 1)-(7, 7, 8), centre (3.5, 3.5, 4.5).
    struct Expected {
        V lo, hi;
    } halves[8] = {
            {V(0, 3.5f, 4.5f), V(3.5f, 7, 8)},
            {V(3.5f, 3.5f, 4.5f), V(7, 7, 8)},
            {V(0, 0, 4.5f), V(3.5f, 3.5f, 8)},
            {V(3.5f, 0, 4.5f), V(7, 3.5f, 8)},
            {V(0, 3.5f, 1), V(3.5f, 7, 4.5f)},
            {V(3.5f, 3.5f, 1), V(7, 7, 4.5f)},
            {V(0, 0, 1), V(3.5f, 3.5f, 4.5f)},
            {V(3.5f, 0, 1), V(7, 3.5f, 4.5f)},
    };
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(testing::Message() << "child " << i);
        // The boxes are exact halves of the parent's box and are not shrunk to the objects they
        // hold.
        EXPECT_EQ(halves[i].lo, root.GetChild(i)->GetBoxMin());
        EXPECT_EQ(halves[i].hi, root.GetChild(i)->GetBoxMax());
    }
    EXPECT_TRUE(Holds(*root.GetChild(6), objects[0].get()));
    EXPECT_TRUE(Holds(*root.GetChild(1), objects[1].get()));
    EXPECT_TRUE(Holds(*root.GetChild(7), objects[2].get()));
    EXPECT_TRUE(Holds(*root.GetChild(2), objects[3].get()));
    // The middle box runs from 3 to 5 and so crosses the centre on every axis; no child can hold
    // it whole.
    for (size_t i = 0; i < 8; ++i) EXPECT_FALSE(Holds(*root.GetChild(i), objects[4].get()));
    EXPECT_EQ(5u, root.GetObjects().size()); // the root keeps every object

    COctreeNode quad;
    quad.Build(Pointers(), COctreeNode::KindQuadtree, nullptr, 1);
    ASSERT_EQ(4u, quad.GetChildCount());
    // A quadtree splits x and y only, so each child keeps the full height from 1 to 8.
    EXPECT_EQ(V(3.5f, 0, 1), quad.GetChild(3)->GetBoxMin());
    EXPECT_EQ(V(7, 3.5f, 8), quad.GetChild(3)->GetBoxMax());
    EXPECT_TRUE(Holds(*quad.GetChild(3), objects[2].get()));

    COctreeNode none;
    // A kind that is neither octree nor quadtree makes no children, even with a depth of 2.
    none.Build(Pointers(), 3, nullptr, 2);
    EXPECT_EQ(0u, none.GetChildCount());
}

TEST_F(OctreeTest, FrustumPassMarksNodesInBulk)
{
    COctreeNode root;
    root.Build(Pointers(), COctreeNode::KindOctree, nullptr, 1);
    D3DXPLANE planes[6];

    // Everything inside: the root marks all visible and its children are not visited.
    for (auto& o : objects) o->culled = true;
    BoxPlanes(planes, V(-10, -10, -10), V(10, 10, 10));
    root.UpdateVisibility(planes);
    EXPECT_TRUE(root.IsFullyInside());
    for (auto& o : objects) EXPECT_FALSE(o->culled);
    // The tree is fresh, so the flag is still unset in the children; a visit would have set it, as
    // their boxes lie inside too.
    for (size_t i = 0; i < 8; ++i) EXPECT_FALSE(root.GetChild(i)->IsFullyInside());

    // Only the low x half: the high-x children are culled, straddlers are left alone.
    for (auto& o : objects) o->culled = true;
    // The frustum ends at x = 3. High children start at 3.5 and are wholly outside, while low ones
    // span 0 to 3.5 and are cut, as is the root.
    BoxPlanes(planes, V(-10, -10, -10), V(3, 10, 10));
    root.UpdateVisibility(planes);
    EXPECT_TRUE(root.IsVisible());
    EXPECT_FALSE(root.IsFullyInside());
    EXPECT_TRUE(objects[1]->culled); // child 1, high x
    EXPECT_TRUE(objects[2]->culled); // child 7, high x
    EXPECT_TRUE(objects[4]->culled); // the straddler keeps what it had
    EXPECT_TRUE(objects[0]->culled); // child 6 is only partly inside: its object left to the mesh tests
    EXPECT_FALSE(root.GetChild(1)->IsVisible());

    // Nothing inside.
    BoxPlanes(planes, V(20, 20, 20), V(30, 30, 30));
    // The flags are cleared first, so a culled object can only come from this pass. The root lists
    // every object, so even the one that no child holds is marked.
    for (auto& o : objects) o->culled = false;
    root.UpdateVisibility(planes);
    EXPECT_FALSE(root.IsVisible());
    for (auto& o : objects) EXPECT_TRUE(o->culled);
}

TEST_F(OctreeTest, RemovedObjectsLeaveEveryNode)
{
    COctreeNode root;
    root.Build(Pointers(), COctreeNode::KindOctree, nullptr, 2);
    // Removal goes by object, not by record, and has to reach the lists below the root as well,
    // since an object is listed at several levels.
    root.RemoveObject(objects[0].get());
    EXPECT_EQ(4u, root.GetObjects().size());
    EXPECT_FALSE(Holds(*root.GetChild(6), objects[0].get()));
    for (size_t i = 0; i < 8; ++i) EXPECT_FALSE(Holds(*root.GetChild(6)->GetChild(i), objects[0].get()));

    // An empty node returns at once.
    COctreeNode empty;
    empty.Build({}, COctreeNode::KindOctree, nullptr, 0);
    D3DXPLANE planes[6];
    BoxPlanes(planes, V(20, 20, 20), V(30, 30, 30));
    empty.UpdateVisibility(planes);
    // These planes would cull a node that held objects, as in the frustum pass above. With none,
    // the node keeps its initial visible state.
    EXPECT_TRUE(empty.IsVisible());
}

TEST(VertexLayout, DecodesOffsets)
{
    // The last number is where the texture coordinates start. In the third case the position takes
    // 12 bytes, the normal 12 and two colours 4 each, which makes 32; in the fourth it is 12 + 4 =
    // 16.
    struct Case {
        uint32_t fvf;
        VertexLayout expected;
    } cases[] = {
            {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, {1, 12, 0, 24, 1, 24}},
            {D3DFVF_XYZ | D3DFVF_DIFFUSE, {0, 12, 0, 12, 0, 12}},
            {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2, {1, 12, 1, 24, 2, 32}},
            {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, {0, 12, 1, 12, 1, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fvf);
        VertexLayout layout;
        DecodeFVF(&layout, c.fvf);
        EXPECT_EQ(0, std::memcmp(&c.expected, &layout, sizeof(layout)));
    }
}

TEST(FrustumMath, PlanesOfAPerspectiveProjection)
{
    D3DXMATRIX view, projection, m;
    const V eye(0, 0, 0), at(0, 0, 1), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1.0f, 1.0f, 100.0f);
    D3DXMatrixMultiply(&m, &view, &projection);
    D3DXPLANE planes[6];
    ExtractFrustumPlanes(planes, m);
    // A field of view of 90 degrees with aspect 1 makes the half width equal to the depth. At z =
    // 10 the sides stand at 10, so 9 is inside and 11 is outside.
    auto inside = [&](const V& p) {
        for (const auto& plane : planes)
            if (PlaneDotCoord(plane, p) < 0) return false;
        return true;
    };
    EXPECT_TRUE(inside(V(0, 0, 10)));
    EXPECT_TRUE(inside(V(9, -9, 10)));
    EXPECT_FALSE(inside(V(11, 0, 10)));  // right
    EXPECT_FALSE(inside(V(-11, 0, 10))); // left
    EXPECT_FALSE(inside(V(0, 11, 10)));  // top
    EXPECT_FALSE(inside(V(0, 0, 0.5f))); // before the near plane
    EXPECT_FALSE(inside(V(0, 0, 101)));  // past the far plane
    // These two pin the order of the planes, not just their signs: index 1 is the right side and
    // index 4 the near plane, the same order that BoxPlanes uses.
    EXPECT_LT(PlaneDotCoord(planes[1], V(11, 0, 10)), 0.0f);
    EXPECT_LT(PlaneDotCoord(planes[4], V(0, 0, -1)), 0.0f);

    V v(3, 4, 12);
    // The length is the root of 9 + 16 + 144, which is 13. The tolerance leaves room for a fast
    // approximate root.
    NormalizeFast(&v);
    EXPECT_NEAR(1.0f, D3DXVec3Length(&v), 1e-4f);
    EXPECT_NEAR(3.0f / 13.0f, v.x, 1e-4f);
    V zero(0, 0, 0);
    NormalizeFast(&zero);
    // A zero vector must come back unchanged; dividing by its length would give values that are
    // not numbers, and those fail this comparison.
    EXPECT_EQ(V(0, 0, 0), zero);
}

// Position, normal, one texture set: 32 bytes.
struct ClipperVertex {
    // The order of the fields has to match the layout decoded in ClipperTest, with the normal at
    // byte 12 and the texture coordinates at byte 24.
    float x, y, z, nx, ny, nz, u, v;
};

class ClipperTest : public ::testing::Test {
protected:
    ClipperTest() { DecodeFVF(&layout, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1); }
    // The caller sets the planes first. Both buffers are refilled on every call, so nothing from
    // an earlier clip can satisfy a later check.
    ClipResult Clip(const std::vector<ClipperVertex>& source, const std::vector<uint16_t>& indices, uint32_t maxVertices,
            uint32_t maxIndices)
    {
        // One guard vertex and index past the room given.
        out.assign(maxVertices + 1, ClipperVertex {99, 99, 99, 99, 99, 99, 99, 99});
        outIndices.assign(maxIndices + 1, 0xBEEF);
        // The clipper is told the room without the guard elements, so a changed guard means that
        // it wrote too far.
        const ClipOutput output = {reinterpret_cast<uint8_t*>(out.data()), maxVertices, outIndices.data(), maxIndices};
        const ClipResult result = ClipTrianglesToFrustum(planes, layout, sizeof(ClipperVertex),
                reinterpret_cast<const uint8_t*>(source.data()), uint32_t(source.size()), indices.data(),
                uint32_t(indices.size()), output);
        EXPECT_EQ(99.0f, out[maxVertices].x) << "wrote past the vertex room";
        EXPECT_EQ(0xBEEF, outIndices[maxIndices]) << "wrote past the index room";
        return result;
    }
    VertexLayout layout;
    D3DXPLANE planes[6];
    std::vector<ClipperVertex> out;
    std::vector<uint16_t> outIndices;
};

TEST_F(ClipperTest, InsideTrianglesAreCopiedAndCrossingOnesCut)
{
    BoxPlanes(planes, V(-1, -1, -1), V(1, 1, 1));
    const std::vector<ClipperVertex> source
            = {{-0.5f, -0.5f, 0, 0, 0, 1, 0, 0}, {0.5f, -0.5f, 0, 0, 0, 1, 1, 0}, {0, 0.5f, 0, 0, 0, 1, 0.5f, 1},
                    {0, 0, 0, 0, 0, 1, 0, 0}, {3, 0, 0, 0, 0, 1, 1, 0}, {0, 0.5f, 0, 0, 0, 1, 0, 1}};
    const ClipResult result = Clip(source, {0, 1, 2, 3, 4, 5}, 9, 9);
    EXPECT_FALSE(result.bTruncated);
    // The six source vertices are copied first and the cut adds two. The second triangle loses its
    // corner at x = 3 and becomes a four-cornered shape, drawn as two triangles, so the indices
    // come to 3 + 6 = 9 and fill the room exactly.
    EXPECT_EQ(8u, result.nVertices); // two new points on x = 1
    ASSERT_EQ(9u, result.nIndices);  // the copy and a quad fan of two
    EXPECT_EQ((std::vector<uint16_t> {0, 1, 2}), std::vector<uint16_t>(outIndices.begin(), outIndices.begin() + 3));
    for (uint32_t i = 0; i < result.nIndices; ++i) {
        ASSERT_LT(outIndices[i], result.nVertices);
        EXPECT_LE(out[outIndices[i]].x, 1.0f + 1e-5f);
    }
    // The point a third of the way from (0, 0) to (3, 0) carries a third of the texture step.
    bool found = false;
    for (uint32_t i = 6; i < result.nVertices; ++i) {
        if (out[i].y == 0.0f) {
            found = true;
            EXPECT_NEAR(1.0f, out[i].x, 1e-5f);
            EXPECT_NEAR(1.0f / 3, out[i].u, 1e-5f);
            EXPECT_EQ(1.0f, out[i].nz);
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(ClipperTest, NoRoomAndBadIndicesDropTrianglesNotMemory)
{
    BoxPlanes(planes, V(-1, -1, -1), V(1, 1, 1));
    const std::vector<ClipperVertex> source
            = {{0, 0, 0, 0, 0, 1, 0, 0}, {3, 0, 0, 0, 0, 1, 1, 0}, {0, 0.5f, 0, 0, 0, 1, 0, 1}};
    // Cutting this triangle needs five vertices and six indices. If either does not fit, the whole
    // triangle is dropped and no new vertices are left behind, though the three source vertices
    // stay. When even those do not fit, nothing is written.
    struct Case {
        const char* name;
        std::vector<uint16_t> indices;
        uint32_t maxVertices, maxIndices, vertices, indicesOut;
    } cases[] = {
            {"vertex room for the source only", {0, 1, 2}, 3, 9, 3, 0},
            {"index room for one triangle", {0, 1, 2}, 9, 3, 3, 0},
            {"index past the vertices", {0, 1, 7}, 9, 9, 3, 0},
            {"a partial triangle at the end", {0, 1}, 9, 9, 3, 0},
            {"source bigger than the room", {0, 1, 2}, 2, 9, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipResult result = Clip(source, c.indices, c.maxVertices, c.maxIndices);
        EXPECT_EQ(c.vertices, result.nVertices);
        EXPECT_EQ(c.indicesOut, result.nIndices);
        // Only a whole triangle that is dropped counts as truncation. Two leftover indices form no
        // triangle, so they are ignored without being reported.
        EXPECT_EQ(c.indices.size() >= 3, result.bTruncated);
    }
}

// A vertex here is just 12 bytes, so a normal or texture coordinate written at byte 12 would land
// in the next vertex. The clipper has to go by what the layout says is present.
TEST_F(ClipperTest, PositionOnlyVerticesStayWithinTheirStride)
{
    BoxPlanes(planes, V(-1, -1, -1), V(1, 1, 1));
    VertexLayout positionsOnly;
    DecodeFVF(&positionsOnly, D3DFVF_XYZ);
    const float source[9] = {0, 0, 0, 3, 0, 0, 0, 0.5f, 0};
    const uint16_t indices[3] = {0, 1, 2};
    // Six vertices of three floats take elements 0 to 17, and element 18 is the guard.
    std::vector<float> output(3 * 6 + 1, 99.0f);
    uint16_t outIdx[6];
    const ClipOutput room = {reinterpret_cast<uint8_t*>(output.data()), 6, outIdx, 6};
    const ClipResult result = ClipTrianglesToFrustum(
            planes, positionsOnly, 12, reinterpret_cast<const uint8_t*>(source), 3, indices, 3, room);
    EXPECT_EQ(5u, result.nVertices);
    EXPECT_EQ(6u, result.nIndices);
    // Three source vertices and two cut points fill elements 0 to 14, so element 15 is the first
    // one of the unused slot.
    EXPECT_EQ(99.0f, output[15]); // the sixth vertex slot was never touched
    EXPECT_EQ(99.0f, output[18]);
}

} // namespace
