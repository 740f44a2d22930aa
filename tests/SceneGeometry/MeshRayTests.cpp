// Ray tests of meshes and geometry objects: the triangle test's edge cases,
// the nearest hit over every triangle, and the triangle tree's answers.
#include "Scene/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "MeshRecords.h"
#include "Scene/GeomObject.h"
#include "Scene/TriangleTree.h"
#include "DrawingUtils/DebugInfo.h"

using namespace MeshRecords;

namespace {

using V = D3DXVECTOR3;

void ExpectNearPoint(const V& expected, const V& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}

// Two unit quads facing +Z, one at z = 2 and one at z = 5, as one mesh.
ScenePack::Mesh TwoLayers()
{
    // The layer at z = 5 comes first on purpose: a search from z = 0 that stopped at its first hit
    // would return the farther triangle.
    const std::vector<PlainVertex> vertices = {{0, 0, 5, 0, 0, 1, 0, 0}, {1, 0, 5, 0, 0, 1, 0, 0},
            {0, 1, 5, 0, 0, 1, 0, 0}, {0, 0, 2, 0, 0, 1, 0, 0}, {1, 0, 2, 0, 0, 1, 0, 0}, {0, 1, 2, 0, 0, 1, 0, 0}};
    ScenePack::Mesh mesh;
    FillMesh(&mesh, "", PlainFVF, 6, Bytes(vertices), {0, 1, 2, 3, 4, 5});
    return mesh;
}

} // namespace

TEST(RayTriangleTest, HitsFromBothSidesBehindTheOriginAndNeverAlongThePlane)
{
    const V p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    struct Case {
        const char* name;
        V origin, direction;
        bool hit;
        V point;
    };
    // The test treats the ray as a whole line, so a crossing behind the origin counts. Corners
    // belong to the triangle. A line lying in the plane is no hit even where it runs across the
    // triangle, as the parallel case does at y = 0.25. The beside case fails because 0.75 + 0.75
    // exceeds 1, the limit for x + y inside this triangle.
    const Case cases[] = {
            {"from the front", V(0.25f, 0.25f, 3), V(0, 0, -1), true, V(0.25f, 0.25f, 0)},
            {"from behind", V(0.25f, 0.25f, -3), V(0, 0, 1), true, V(0.25f, 0.25f, 0)},
            {"pointing away, the line crosses behind the origin", V(0.25f, 0.25f, 3), V(0, 0, 1), true,
                    V(0.25f, 0.25f, 0)},
            {"parallel to the plane", V(-1, 0.25f, 0), V(1, 0, 0), false, V()},
            {"beside the triangle", V(0.75f, 0.75f, 3), V(0, 0, -1), false, V()},
            {"through a corner", V(0, 0, 3), V(0, 0, -1), true, V(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value no case expects, so a hit reported without writing the point shows up.
        V point(99, 99, 99);
        EXPECT_EQ(c.hit, IntersectRayTriangle(&point, p0, p1, p2, c.origin, c.direction));
        if (c.hit) ExpectNearPoint(c.point, point);
    }
}

TEST(MeshRayTest, TheNearestOfEveryTriangleWinsWithItsTriangleNumber)
{
    Mesh* mesh = new Mesh(TwoLayers(), nullptr, nullptr, 0, false);
    // The mesh is reference counted: the test holds it from here and lets go with Release, not
    // delete.
    mesh->AddRef();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    V hit;
    // Out of range for a mesh of two triangles, so the check below proves the number was written.
    uint32_t triangle = 99;
    ASSERT_TRUE(mesh->IntersectRay(&hit, &triangle, V(0.2f, 0.2f, 0), V(0, 0, 1), identity));
    ExpectNearPoint(V(0.2f, 0.2f, 2), hit);
    EXPECT_EQ(1u, triangle) << "the triangle at distance 2, not the first one at 5";

    D3DXMATRIX shifted = Translation(10, 0, 0);
    // The matrix carries the mesh to x = 10, so the ray at 10.2 meets it at 0.2 in its own space,
    // and the hit comes back in world space.
    ASSERT_TRUE(mesh->IntersectRay(&hit, V(10.2f, 0.2f, 0), V(0, 0, 1), shifted)) << "rays are in world space";
    ExpectNearPoint(V(10.2f, 0.2f, 2), hit);
    // The ray that hit before now passes at -9.8 in the mesh's space.
    EXPECT_FALSE(mesh->IntersectRay(&hit, V(0.2f, 0.2f, 0), V(0, 0, 1), shifted));
    mesh->Release();
}

TEST(MeshRayTest, TheTriangleTreeFindsWhatTheFullSearchFinds)
{
    // A slanted ray under a non-uniform scale tells how its direction is
    // taken into the mesh's space.
    D3DXMATRIX stretched;
    D3DXMatrixScaling(&stretched, 3.0f, 1.0f, 0.5f);
    // Scale first, then move: the quad at z = 1 lands at 1 x 0.5 + 3 = 3.5, and its x range of
    // -4..4 becomes -12..12. Under the plain move it lies at z = 4.
    stretched *= Translation(0, 0, 3);
    const struct World {
        const char* name;
        D3DXMATRIX matrix;
    } worlds[] = {{"moved", Translation(0, 0, 3)}, {"stretched and moved", stretched}};
    struct Case {
        V origin, direction;
        bool hit;
    };
    // The outcomes hold under both matrices. At (5, 5) the ray misses even the stretched quad,
    // because y isn't scaled and 5 is past 4. The fourth ray runs parallel to the quad and, when
    // only moved, within its plane. The slanted one lands at x = -1 on the moved quad and at x =
    // -0.5 on the stretched one.
    const Case cases[] = {
            {V(1, 1, 10), V(0, 0, -1), true},
            {V(-3.5f, 2, 10), V(0, 0, -1), true},
            {V(5, 5, 10), V(0, 0, -1), false},
            {V(-10, 0, 4), V(1, 0, 0), false},
            {V(-6, 0, 9), V(1, 0, -1), true},
    };
    for (const World& world : worlds) {
        SCOPED_TRACE(world.name);
        Mesh* mesh = new Mesh(Quad(-4, -4, 4, 4, 1.0f), nullptr, nullptr, 0, false);
        mesh->AddRef();
        // Gathered before PrepareRayTests, while the mesh has no tree, so these are the full
        // search's answers to compare with.
        std::vector<bool> full;
        std::vector<V> fullHits;
        for (const Case& c : cases) {
            V hit;
            full.push_back(mesh->IntersectRay(&hit, c.origin, c.direction, world.matrix));
            fullHits.push_back(hit);
        }
        mesh->PrepareRayTests();
        ASSERT_FALSE(mesh->GetTriangleTree().IsEmpty());
        // Preparing twice must change nothing; the rays below run after the second call.
        mesh->PrepareRayTests();
        for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
            SCOPED_TRACE(testing::Message() << "ray " << i);
            V hit;
            // Checked against the table too, or both searches could agree on the same wrong
            // answer.
            EXPECT_EQ(cases[i].hit, full[i]);
            EXPECT_EQ(cases[i].hit, mesh->IntersectRay(&hit, cases[i].origin, cases[i].direction, world.matrix));
            // The hit point is compared on hits only; a miss promises nothing about it here.
            if (cases[i].hit) ExpectNearPoint(fullHits[i], hit);
        }
        mesh->Release();
    }
}

TEST(MeshRayTest, ATreeOverOneTriangleIsOneLeafHoldingIt)
{
    const std::vector<V> positions = {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)};
    const TriangleTreeNode node = BuildTriangleTreeNode(4.0f, V(0, 0, 0), {{0, 1, 2}}, positions, 0);
    EXPECT_TRUE(node.children.empty());
    ASSERT_EQ(1u, node.triangles.size());
    // Index 7 is past the three positions. The triangle has to be dropped before its corners are
    // read, and with no other triangle the node stays empty.
    const TriangleTreeNode broken = BuildTriangleTreeNode(4.0f, V(0, 0, 0), {{0, 1, 7}}, positions, 0);
    EXPECT_TRUE(broken.IsEmpty()) << "a triangle past the positions is left out";
}

TEST(MeshRayTest, TheTreeDrawsTheCubesThatHoldTrianglesThroughTheMatrix)
{
    const ScenePack::Mesh record = TwoLayers();
    Mesh* mesh = new Mesh(record, nullptr, nullptr, 0, false);
    mesh->AddRef();
    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, 100, 0, 0);
    CDebugInfo* overlay = CDebugInfo::Instance();
    // The overlay is a shared instance: lines left by others would upset the exact counts below,
    // and the Clear at the end keeps these from leaking out.
    overlay->Clear();
    mesh->DrawTriangleTree(shift);
    EXPECT_EQ(0u, overlay->GetLines().GetVertices().size()) << "no tree before the ray tests are prepared";

    mesh->PrepareRayTests();
    size_t leaves = 0;
    // A std::function and not a plain lambda, because the body calls itself by name. Only nodes
    // that hold triangles are counted, as the inner ones draw no cube.
    std::function<void(const TriangleTreeNode&)> count = [&](const TriangleTreeNode& node) {
        if (!node.triangles.empty()) ++leaves;
        for (const TriangleTreeNode& child : node.children) count(child);
    };
    count(mesh->GetTriangleTree());
    // Without a leaf the expected count would be 0 and drawing nothing would pass.
    ASSERT_GT(leaves, 0u);
    mesh->DrawTriangleTree(shift);
    const std::vector<SimpleMeshVertex>& lines = overlay->GetLines().GetVertices();
    // Each edge is a separate line with two end vertices, so a cube takes 12 x 2 = 24.
    EXPECT_EQ(24 * leaves, lines.size()) << "twelve edges a cube";
    // The root cube spans [-5, 5] on every axis; the matrix moves everything 100 along x.
    for (const SimpleMeshVertex& v : lines) {
        // x may run from 100 - 5 to 100 + 5; the small margin allows for float rounding.
        EXPECT_GE(v.x, 95.0f - 1e-4f);
        EXPECT_LE(v.x, 105.0f + 1e-4f);
        EXPECT_LE(std::fabs(v.z), 5.0f + 1e-4f);
        EXPECT_EQ(0xFFFFFFFFu, v.color);
    }
    overlay->Clear();
    mesh->Release();
}

// Triangles that cross every cube would fill all eight children at every level: the budget stops the splitting,
// and corners that are not numbers can't be placed at all.
TEST(MeshRayTest, DegenerateMeshesBuildASmallTree)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<V> positions = {V(-2, -2, -2), V(2, 2, 2), V(2, -2, 2), V(-2, 2, -2), V(nan, 0, 0)};
    std::vector<TriangleIndices> crossing;
    // Even i gives corners 0, 2, 1 and odd i gives 1, 3, 0: two triangles, six times each. They
    // share the diagonal from (-2, -2, -2) to (2, 2, 2) through the centre, so splitting hardly
    // separates them.
    for (int i = 0; i < 12; ++i) crossing.push_back({uint16_t(i % 2), uint16_t(2 + i % 2), uint16_t(1 - i % 2)});
    std::function<size_t(const TriangleTreeNode&)> count = [&](const TriangleTreeNode& node) {
        size_t n = 1;
        for (const TriangleTreeNode& child : node.children) n += count(child);
        return n;
    };
    // Passed by pointer, so one allowance can be spent across the whole recursion and not anew in
    // each node.
    size_t budget = 200;
    const TriangleTreeNode tree = BuildTriangleTreeNode(4.0f, V(0, 0, 0), crossing, positions, 0, &budget);
    // The root, its 8 children and their 64 children make 73 nodes: at most two rounds of
    // splitting.
    EXPECT_LE(count(tree), 9u + 8u * 8u);
    V hit;
    // Stopping early must not lose triangles: both lie in the plane z = x, and this ray crosses it
    // inside the odd one.
    EXPECT_TRUE(tree.IntersectRay(V(0.1f, 0.2f, 9), V(0, 0, -1), positions, &hit));
    // Both triangles use corner 4, whose x is not a number, so neither may enter the tree.
    const TriangleTreeNode unplaced = BuildTriangleTreeNode(4.0f, V(0, 0, 0), {{0, 1, 4}, {4, 2, 3}}, positions, 0);
    EXPECT_TRUE(unplaced.IsEmpty());
}

TEST(MeshRayTest, AnObjectReportsTheNearestHitOfItsMeshes)
{
    // The farther mesh comes first again, this time to check that hits are compared across meshes
    // and not just within one.
    std::unique_ptr<GeomObject> object(new GeomObject(
            ObjectRecord("Wall", Translation(0, 0, 0), {{Quad(0, 0, 1, 1, 5.0f), Quad(0, 0, 1, 1, 2.0f)}}), nullptr));
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    object->UpdateWorldMatrix(identity);
    V nearest(99, 99, 99);
    ASSERT_TRUE(object->IntersectRay(&nearest, V(0.5f, 0.5f, 0), V(0, 0, 1)));
    ExpectNearPoint(V(0.5f, 0.5f, 2), nearest);
    // On a miss the caller's point must keep its value, so that it can hold an earlier, nearer
    // result.
    V untouched(7, 7, 7);
    EXPECT_FALSE(object->IntersectRay(&untouched, V(3, 3, 0), V(0, 0, 1)));
    ExpectNearPoint(V(7, 7, 7), untouched);
}
