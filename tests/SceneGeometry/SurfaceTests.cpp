// The ground grid over generated terrain: heights, holes and links, paths,
// picks and the surface cache file.
#include "Scene/Surface.h"

#include "MeshRecords.h"
#include "Scene/GeomObject.h"
#include "Scene/GeomObjectSurfaceSource.h"

#include "LogCapture.h"
#include "ScratchFolder.h"

#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <set>

namespace {

using TestSupport::LogCapture;
using TestSupport::ScratchFolder;
using V = D3DXVECTOR3;

// A ground of square quads over [0, 10 * columns] x [0, 10 * rows] with the
// given height function.
std::vector<V> Ground(int columns, int rows, const std::function<float(float, float)>& height)
{
    std::vector<V> triangles;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto at = [&](int cc, int rr) { return V(10.0f * cc, 10.0f * rr, height(10.0f * cc, 10.0f * rr)); };
            // Both triangles share the edge from (c, r) to (c + 1, r + 1), the same diagonal along
            // which the surface splits its cells. A quad gives six vertices, so a ground of 6 by 4
            // quads has 144.
            triangles.insert(triangles.end(), {at(c, r), at(c + 1, r), at(c + 1, r + 1)});
            triangles.insert(triangles.end(), {at(c, r), at(c + 1, r + 1), at(c, r + 1)});
        }
    }
    return triangles;
}

// The ground is a plane, so interpolating inside any triangle gives this same formula, and tests
// can compare heights at points between the nodes. Over 60 by 40 it rises from 3 to 3 + 6 + 8 =
// 17.
float Slope(float x, float y)
{
    return 3.0f + 0.1f * x + 0.2f * y;
}
float Flat(float, float)
{
    return 0.0f;
}

// A box top over [x0, x1] x [y0, y1] at height 50.
std::vector<V> Roof(float x0, float y0, float x1, float y1)
{
    return {V(x0, y0, 50), V(x1, y0, 50), V(x1, y1, 50), V(x0, y0, 50), V(x1, y1, 50), V(x0, y1, 50)};
}

// Both grounds cover 60 by 40 in quads of 10, so Generate with 6 columns and 4 rows puts every
// node on a corner of a quad. The sources are members and so outlive the surfaces that the tests
// make from them.
class SurfaceTest : public ::testing::Test {
protected:
    SurfaceTest()
    {
        slope.AddMesh(Ground(6, 4, Slope));
        flat.AddMesh(Ground(6, 4, Flat));
    }
    TriangleSurfaceSource slope, flat;
};

TEST_F(SurfaceTest, GeneratedGridFollowsTheGround)
{
    Surface surface;
    ASSERT_TRUE(surface.Generate(&slope, 6, 4));
    EXPECT_TRUE(surface.IsInitialised());
    RegularNet& net = surface.GetNet();
    // The counts passed to Generate are cells, and nodes stand on their corners: 7 by 5 makes 35.
    EXPECT_EQ(35u, net.GetNodeCount());
    EXPECT_FLOAT_EQ(10.0f, net.GetCellSizeX());
    EXPECT_FLOAT_EQ(10.0f, net.GetCellSizeY());
    EXPECT_FLOAT_EQ(Slope(0, 0), surface.GetMinHeight());
    EXPECT_FLOAT_EQ(Slope(60, 40), surface.GetMaxHeight());
    EXPECT_EQ(0.0f, surface.GetMinX());
    EXPECT_EQ(60.0f, surface.GetMaxX());
    EXPECT_EQ(40.0f, surface.GetMaxY());
    ASSERT_NE(nullptr, surface.GetNode(2, 3));
    // GetNode takes the row first. Row 2, column 3 is the place (30, 20), where the slope is 3 + 3
    // + 4 = 10.
    EXPECT_NEAR(Slope(30, 20), surface.GetNode(2, 3)->GetHeight(), 1e-4f);
    // Four rows of cells have node rows 0 to 4, so row 5 is the first one outside.
    EXPECT_EQ(nullptr, surface.GetNode(5, 0));

    // The points (12, 18) and (18, 12) lie on either side of one cell's diagonal and so use both
    // of its triangles. The last point is half a unit outside the left edge and is still answered,
    // with the slope carried on to 3 - 0.05 + 1 = 3.95.
    const float points[][2] = {{1, 1}, {15, 15}, {33.3f, 7.7f}, {59.9f, 39.9f}, {12, 18}, {18, 12}, {-0.5f, 5}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
        V out(0, 0, 0);
        ASSERT_TRUE(surface.GetSurfacePoint(p[0], p[1], &out));
        EXPECT_EQ(p[0], out.x);
        EXPECT_EQ(p[1], out.y);
        EXPECT_NEAR(Slope(p[0], p[1]), out.z, 1e-3f);
    }
    // The sevens show that a failed call leaves the caller's point alone. The 1e30 below gives a
    // cell number far beyond what an int can hold, so it has to be refused before any such
    // conversion.
    V out(7, 7, 7);
    EXPECT_FALSE(surface.GetSurfacePoint(60.5f, 5, &out)); // the last node column has no cell beyond
    EXPECT_FALSE(surface.GetSurfacePoint(1e30f, 5, &out));
    EXPECT_EQ(V(7, 7, 7), out);
}

TEST_F(SurfaceTest, BentCellSplitsAlongItsDiagonal)
{
    // One raised corner (C at (10, 10)) shows which triangle a point takes.
    TriangleSurfaceSource bent;
    // Ground asks for heights at the quad's corners only, so just (10, 10) is raised. The three
    // points asked for below all lie on x + y = 10, the other diagonal, whose ends are both at 0:
    // a cell split that way would give 0 for each of them.
    bent.AddMesh(Ground(1, 1, [](float x, float y) { return x > 5 && y > 5 ? 10.0f : 0.0f; }));
    Surface surface;
    ASSERT_TRUE(surface.Generate(&bent, 1, 1));
    V out;
    ASSERT_TRUE(surface.GetSurfacePoint(5, 5, &out)); // on the diagonal: triangle A, B, C
    EXPECT_NEAR(5.0f, out.z, 1e-4f);
    ASSERT_TRUE(surface.GetSurfacePoint(8, 2, &out)); // A, B, C: z = 10 y / 10
    EXPECT_NEAR(2.0f, out.z, 1e-4f);
    ASSERT_TRUE(surface.GetSurfacePoint(2, 8, &out)); // A, C, D: z = 10 x / 10
    EXPECT_NEAR(2.0f, out.z, 1e-4f);
}

TEST_F(SurfaceTest, ObstaclesMakeHolesThatPathsGoAround)
{
    Surface surface;
    TriangleSurfaceSource rock;
    rock.AddMesh(Roof(28, 18, 32, 22)); // over node (2, 3)
    // Obstacles are added before Generate, which leaves out the nodes they cover. A null obstacle
    // is accepted and changes nothing, as the count of 35 - 1 = 34 shows.
    surface.AddObstacle(&rock);
    surface.AddObstacle(nullptr);
    ASSERT_TRUE(surface.Generate(&flat, 6, 4));
    RegularNet& net = surface.GetNet();
    EXPECT_EQ(34u, net.GetNodeCount());
    EXPECT_EQ(nullptr, net.GetNode(2, 3));

    // (1, 3) keeps three straight links and the two diagonals above it.
    EXPECT_EQ(5u, net.GetNode(1, 3)->GetLinkCount());
    // Diagonals from (2, 2) would cut a corner of the hole: never linked.
    NetNode* left = net.GetNode(2, 2);
    // Each of the two diagonals looked for crosses a cell that has the missing (2, 3) as a corner.
    // For the same reason (1, 3) loses its links to (2, 2) and (2, 4): eight neighbours, less the
    // hole, less two, is five.
    for (size_t i = 0; i < left->GetLinkCount(); ++i) {
        EXPECT_NE(net.GetNode(1, 3), left->GetLink(i).pNode);
        EXPECT_NE(net.GetNode(3, 3), left->GetLink(i).pNode);
    }
    // Every link has its reverse.
    for (size_t n = 0; n < net.GetNodeCount(); ++n) {
        // GetListedNode goes through the nodes that exist, holes left out, so its result needs no
        // null check, unlike GetNode by row and column.
        NetNode* node = net.GetListedNode(n);
        for (size_t i = 0; i < node->GetLinkCount(); ++i) {
            // A link without its reverse would let a path go one way and not come back.
            NetNode* other = node->GetLink(i).pNode;
            bool reverse = false;
            for (size_t k = 0; k < other->GetLinkCount(); ++k) reverse |= other->GetLink(k).pNode == node;
            EXPECT_TRUE(reverse);
        }
    }

    V out(0, 0, 0);
    EXPECT_FALSE(surface.GetSurfacePoint(25, 15, &out)); // a cell with the missing corner
    EXPECT_TRUE(surface.IsValidPosition(25, 15, &out));  // but a node is near
    EXPECT_EQ(net.GetNode(1, 2), surface.GetNodeAt(25, 15));
    // The point (29, 21) lies in the cell that begins at row 2, column 2 and gets that corner,
    // although the hole at (30, 20) would be closer. In the next line the cell's first corner is
    // the hole itself.
    EXPECT_EQ(net.GetNode(2, 2), surface.GetNodeAt(29, 21));
    EXPECT_EQ(net.GetNode(3, 3), surface.GetNodeAt(31, 21)); // (2, 3) is missing: the slot below it
}

TEST_F(SurfaceTest, PathsSearchByHopsAndSmoothOnFlatGround)
{
    Surface surface;
    ASSERT_TRUE(surface.Generate(&flat, 6, 4));
    RegularNet& net = surface.GetNet();
    std::list<NetNode*> path;
    ASSERT_TRUE(surface.FindPath(net.GetNode(0, 0), net.GetNode(0, 1), path, false));
    EXPECT_EQ((std::list<NetNode*> {net.GetNode(0, 0), net.GetNode(0, 1)}), path);

    ASSERT_TRUE(surface.FindPath(net.GetNode(0, 0), net.GetNode(0, 6), path, false));
    // Six hops along the bottom row visit seven nodes, both ends included.
    EXPECT_EQ(7u, path.size());
    ASSERT_TRUE(surface.FindPath(net.GetNode(0, 0), net.GetNode(0, 6), path, true));
    std::vector<float> xs;
    for (NetNode* node : path) xs.push_back(node->GetPosition().x);
    // Smoothing leaves out every second node here: of x = 0, 10, 20 up to 60 it keeps 0, 20, 40
    // and 60. Both ends stay in the path.
    EXPECT_EQ((std::vector<float> {0, 20, 40, 60}), xs);

    // Diagonal steps when they save hops.
    ASSERT_TRUE(surface.FindPath(net.GetNode(0, 0), net.GetNode(4, 4), path, false));
    // Four diagonal hops join the two nodes, which makes five entries. Straight steps alone would
    // take eight hops and nine entries.
    EXPECT_EQ(5u, path.size());
    EXPECT_EQ(net.GetNode(0, 0), path.front());
    EXPECT_EQ(net.GetNode(4, 4), path.back());

    // A path from a node to itself counts as a failure, not as a path of one node, and so does one
    // without a start node. Callers must tell "already there" from "no way" themselves.
    EXPECT_FALSE(surface.FindPath(net.GetNode(1, 1), net.GetNode(1, 1), path, false));
    EXPECT_FALSE(surface.FindPath(nullptr, net.GetNode(1, 1), path, false));
    EXPECT_TRUE(net.AllNodeReachable());
}

TEST_F(SurfaceTest, IslandsHaveNoPathBetweenThem)
{
    Surface surface;
    TriangleSurfaceSource wall;
    // The roof reaches 5 units past both edges of the ground, so the nodes at y = 0 and y = 40 are
    // covered as well. All five nodes of the column go, which leaves 35 - 5 = 30 in two halves
    // without a link between them.
    wall.AddMesh(Roof(25, -5, 35, 45)); // the whole node column 3
    surface.AddObstacle(&wall);
    ASSERT_TRUE(surface.Generate(&flat, 6, 4));
    RegularNet& net = surface.GetNet();
    EXPECT_EQ(30u, net.GetNodeCount());
    std::list<NetNode*> path;
    EXPECT_FALSE(net.FindPath(net.GetNode(0, 0), net.GetNode(0, 6), path, false));
    EXPECT_TRUE(path.empty());
    LogCapture log;
    EXPECT_FALSE(net.AllNodeReachable());
    EXPECT_TRUE(log.Contains("Warning not all nodes are reachable."));
}

TEST_F(SurfaceTest, PathFromAPositionStartsAtTheCornerFacingTheTarget)
{
    Surface surface;
    ASSERT_TRUE(surface.Generate(&flat, 6, 4));
    RegularNet& net = surface.GetNet();
    NetNode* target = net.GetNode(1, 5);
    // The position is in the middle of the cell with rows 1 to 2 and columns 1 to 2. The target at
    // (50, 10) lies to the right and slightly below, so the corner at (20, 10) is the one facing
    // it.
    EXPECT_EQ(net.GetNode(1, 2), net.ChooseStartNode(V(15, 15, 0), target));
    std::list<NetNode*> path = {net.GetNode(0, 0)}; // emptied first
    ASSERT_TRUE(surface.FindPathFromPosition(V(15, 15, 0), target, path, false));
    EXPECT_EQ(net.GetNode(1, 2), path.front());
    EXPECT_EQ(target, path.back());
    // Standing on the target's own place gives no start node.
    EXPECT_EQ(nullptr, net.ChooseStartNode(target->GetPosition(), target));
    // Without a start node there is no path, so this fails just like the search from a node to
    // itself.
    EXPECT_FALSE(surface.FindPathFromPosition(target->GetPosition(), target, path, false));
    // Standing on a corner node: the path starts there.
    ASSERT_TRUE(surface.FindPathFromPosition(net.GetNode(1, 2)->GetPosition(), target, path, false));
    EXPECT_EQ(net.GetNode(1, 2), path.front());
    // From x = 20 to x = 50 the path has the nodes at 20, 30, 40 and 50.
    EXPECT_EQ(4u, path.size());
}

TEST_F(SurfaceTest, NearestNodeSearchOnANarrowSparseGridFindsTheLoneNode)
{
    // Rings grow past the grid's narrow side long before they reach the node: only their inside parts are looked at.
    RegularNet net;
    // Three columns over 20 units and 2001 rows over 4000 put nodes 10 apart in x and 2 apart in
    // y.
    net.Init(0, 0, 20, 4000, 3, 2001);
    // The arguments are the height, the row and the column. The only node therefore stands at (10,
    // 4000), at the far end from both search points.
    net.AddNode(7, 2000, 1);
    net.PrepareNodeList();
    EXPECT_EQ(net.GetNode(2000, 1), net.GetNearestNode(V(0, 0, 0)));
    EXPECT_EQ(net.GetNode(2000, 1), net.GetNearestNode(V(-15, 2, 0)));
    RegularNet empty;
    empty.Init(0, 0, 20, 4000, 3, 2001);
    // With slots but no node in them, the search has to come to an end and answer null.
    EXPECT_EQ(nullptr, empty.GetNearestNode(V(10, 10, 0)));
}

TEST_F(SurfaceTest, NearestNodesRandomPicksAndCollections)
{
    Surface surface;
    ASSERT_TRUE(surface.Generate(&flat, 6, 4));
    RegularNet& net = surface.GetNet();
    EXPECT_EQ(net.GetNode(4, 6), net.GetNearestNode(V(500, 300, 0))); // far outside: the true nearest
    // Just outside: the first node in ring order, not the nearest.
    EXPECT_EQ(net.GetNode(1, 0), net.GetNearestNode(V(-12, -3, 0)));
    // Inside the grid, too, the answer need not be the nearest node: (33, 27) is about 7.6 away
    // from (2, 3) and only 4.2 from (3, 3). Code that needs the true nearest node can't rely on
    // this call.
    EXPECT_EQ(net.GetNode(2, 3), net.GetNearestNode(V(33, 27, 0)));
    EXPECT_FALSE(surface.IsValidPosition(500, 300, nullptr));

    std::set<NetNode*> seen;
    for (int i = 0; i < 300; ++i) seen.insert(surface.GetRandomNode());
    // With 35 nodes and 300 draws nearly every node should turn up. The bound is kept well below
    // that, so chance alone won't fail the test.
    EXPECT_GT(seen.size(), 20u);
    for (NetNode* node : seen) EXPECT_NE(nullptr, node);

    for (int i = 0; i < 50; ++i) {
        // Twelve nodes qualify: four at exactly 20, straight along the axes, and eight at about
        // 22.4, two cells one way and one the other. The next ones out, at about 28.3, are too
        // far.
        NetNode* node = surface.GetRandomNodeInRing(20.0f, 25.0f, V(30, 20, 0));
        ASSERT_NE(nullptr, node);
        const V d = node->GetPosition() - V(30, 20, 0);
        // Four of the nodes lie exactly on the inner radius, so both bounds get a small allowance
        // for rounding.
        EXPECT_GE(D3DXVec3Length(&d), 20.0f - 1e-4f);
        EXPECT_LE(D3DXVec3Length(&d), 25.0f + 1e-4f);
    }

    net.AddNodesToCollectionByPosition(10.0f, "centre", V(30, 20, 0));
    // The radius is inclusive: the node at the centre and its four straight neighbours at exactly
    // 10 are in, while the diagonal ones at about 14.1 are out.
    EXPECT_EQ(5u, net.GetCollection("centre")->GetNodeCount());
    // Collection names are matched with their case, so a capital letter makes it another name.
    EXPECT_EQ(nullptr, net.GetCollection("Centre"));
    net.AddNodeToCollection("centre", net.GetNode(0, 0));
    EXPECT_EQ(6u, net.GetCollection("centre")->GetNodeCount());
    EXPECT_NE(nullptr, net.GetRandomNodeFromCollection("centre"));
    EXPECT_EQ(nullptr, net.GetRandomNodeFromCollection("missing"));
    {
        // Nodes by a bounding box are not supported: each asking says so once and adds nothing, to a new collection
        // or to one that holds nodes.
        LogCapture log;
        GeomObject area("Area");
        net.AddNodesToCollectionByBoundingBox("box", &area);
        EXPECT_EQ(1u, log.Count("NodeCollection::AddNodes(GeomObject* _pAreaBoundingBox) not implemented. "));
        ASSERT_NE(nullptr, net.GetCollection("box")) << "made all the same";
        EXPECT_EQ(0u, net.GetCollection("box")->GetNodeCount());
        EXPECT_EQ(nullptr, net.GetRandomNodeFromCollection("box"));
        // The third request, just below, goes to the collection itself and not through the net.
        // All three must log the same line and leave the six nodes alone.
        net.AddNodesToCollectionByBoundingBox("centre", &area);
        net.GetCollection("centre")->AddNodes(&area);
        EXPECT_EQ(6u, net.GetCollection("centre")->GetNodeCount());
        EXPECT_EQ(3u, log.Count("NodeCollection::AddNodes(GeomObject* _pAreaBoundingBox) not implemented. "));
        EXPECT_EQ(3u, log.Lines().size()) << log.Messages();
    }

    // A removed node leaves no link, list entry or collection member behind.
    NetNode* removed = net.GetNode(2, 3);
    // This is the node at (30, 20), the centre of the collection, so the collection drops from six
    // nodes to five and the net from 35 to 34.
    net.RemoveNode(2, 3);
    EXPECT_EQ(34u, net.GetNodeCount());
    EXPECT_EQ(5u, net.GetCollection("centre")->GetNodeCount());
    // The pointer to the removed node is only compared here and never followed, as the node may no
    // longer exist.
    for (size_t n = 0; n < net.GetNodeCount(); ++n)
        for (size_t i = 0; i < net.GetListedNode(n)->GetLinkCount(); ++i)
            EXPECT_NE(removed, net.GetListedNode(n)->GetLink(i).pNode);
    net.ClearCollections();
    EXPECT_EQ(nullptr, net.GetCollection("centre"));
}

TEST_F(SurfaceTest, AGeometryObjectServesAsAnObstacle)
{
    // The obstacle's ray test only asks whether it is hit: no point comes back.
    GeomObject rock(MeshRecords::ObjectRecord(
                            "Rock", MeshRecords::Translation(0, 0, 50), {{MeshRecords::Quad(28, 18, 32, 22)}}),
            nullptr);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The rock is in no scene that would update it, so its world matrix is worked out here, before
    // Generate tests the nodes against it. Its footprint is that of the roof in the obstacle test
    // above, so the same node goes missing.
    rock.UpdateWorldMatrix(identity);
    const GeomObjectSurfaceSource source(&rock);
    Surface surface;
    surface.AddObstacle(&source);
    ASSERT_TRUE(surface.Generate(&flat, 6, 4));
    EXPECT_EQ(34u, surface.GetNet().GetNodeCount());
    EXPECT_EQ(nullptr, surface.GetNode(2, 3));
}

TEST_F(SurfaceTest, GridsLaidAgainStartEmptyAndHugeCountsAreRefused)
{
    Surface surface;
    ASSERT_TRUE(surface.Generate(&slope, 6, 4));
    // This reference is used again after the second Generate, so the surface has to refill the
    // same net and not replace it with another.
    RegularNet& net = surface.GetNet();
    net.AddNodeToCollection("Meadow", net.GetListedNode(0));
    ASSERT_TRUE(surface.Generate(&flat, 2, 2));
    // Two by two cells have three by three nodes.
    EXPECT_EQ(9u, net.GetNodeCount()) << "the first grid's nodes are gone";
    EXPECT_EQ(nullptr, net.GetCollection("Meadow")) << "its collections held the first grid's nodes";
    // The slope's highest point of 17 must not survive into the flat grid, so the height range
    // starts afresh as well.
    EXPECT_EQ(0.0f, surface.GetMaxHeight());

    // Counts are in cells and a grid has one node more than cells on each axis, so a count equal
    // to the limit is already one too many. For the largest int, adding that one would overflow,
    // so the check must come before the sum.
    for (const int count : {kMaxSurfaceNodesPerAxis, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(count);
        LogCapture log;
        EXPECT_FALSE(surface.Generate(&flat, count, 4));
        EXPECT_FALSE(surface.Generate(&flat, 4, count));
        EXPECT_EQ(2u, log.Count("Error while generating surface. A grid of")) << log.Messages();
    }
}

TEST_F(SurfaceTest, UninitialisedAndEmptySurfaces)
{
    Surface fresh;
    V out(7, 7, 7);
    EXPECT_FALSE(fresh.GetSurfacePoint(1, 1, &out)); // reports the failure instead of an untouched "success"
    EXPECT_EQ(V(7, 7, 7), out);
    // Before any grid is laid a position counts as valid, whereas the initialised but empty grid
    // further down turns one away. Callers can't take a yes from this call as proof that a node is
    // near.
    EXPECT_TRUE(fresh.IsValidPosition(1, 1, &out));
    EXPECT_EQ(nullptr, fresh.GetNodeAt(1, 1));
    EXPECT_EQ(nullptr, fresh.GetNode(0, 0));
    EXPECT_EQ(nullptr, fresh.GetRandomNode());
    EXPECT_EQ(nullptr, fresh.GetRandomNodeInRing(0, 10, V(0, 0, 0)));
    EXPECT_EQ(0.0f, fresh.GetMinHeight());
    EXPECT_EQ(0.0f, fresh.GetMaxHeight());
    std::list<NetNode*> path;
    EXPECT_FALSE(fresh.FindPathFromPosition(V(1, 1, 0), nullptr, path, false));
    {
        LogCapture log;
        EXPECT_FALSE(fresh.Save("unused.bin"));
        EXPECT_TRUE(log.Contains("Error while saving surface. Trying to save uninitialized surface."));
    }
    {
        LogCapture log;
        // A missing source makes Generate fail and leaves the surface uninitialised, so Save would
        // go on refusing it.
        EXPECT_FALSE(fresh.Generate(nullptr, 4, 4));
        EXPECT_TRUE(log.Contains("Error while generating surface. Object to generate surface does not exist."));
        EXPECT_FALSE(fresh.IsInitialised());
    }

    Surface empty;
    // Zero columns is not an error: the surface becomes initialised but has no node to offer, so
    // every lookup on it must cope with an empty grid.
    ASSERT_TRUE(empty.Generate(&flat, 0, 4));
    EXPECT_TRUE(empty.IsInitialised());
    EXPECT_FALSE(empty.GetSurfacePoint(5, 5, &out));
    EXPECT_FALSE(empty.IsValidPosition(5, 5, &out));
    EXPECT_EQ(nullptr, empty.GetRandomNode());
    LogCapture log;
    // An empty grid is reported as an error and answers no, where "all of no nodes" might have
    // been taken for yes.
    EXPECT_FALSE(empty.GetNet().AllNodeReachable());
    EXPECT_TRUE(log.Contains("Error at RegularNet::AllNodeReachable nodes list is empty."));
}

TEST_F(SurfaceTest, GeometryHashFollowsTheMeshNotItsPlace)
{
    EXPECT_EQ(GeometryHash(0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC), ComputeObjectHash(nullptr));
    TriangleSurfaceSource none;
    EXPECT_EQ(GeometryHash(), ComputeObjectHash(&none));

    TriangleSurfaceSource one;
    one.AddMesh({V(1, 2, 3), V(4, 5, 6)});
    GeometryHash expected;
    uint32_t bits[6];
    const float values[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(bits, values, sizeof(bits));
    // Starting from the default hash, each word takes in one coordinate by XOR: word 0 the x of
    // both vertices (1 and 4), word 1 the y (2 and 5), word 2 the z (3 and 6). The bits of the
    // floats are used, not their rounded values.
    expected.words[0] ^= bits[0] ^ bits[3];
    expected.words[1] ^= bits[1] ^ bits[4];
    expected.words[2] ^= bits[2] ^ bits[5];
    EXPECT_EQ(expected, ComputeObjectHash(&one));
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 100, 0, 0);
    one.SetWorldMatrix(moved);
    // Only the vertices in the mesh's own space count, so moving the object doesn't make a saved
    // surface look outdated to this hash.
    EXPECT_EQ(expected, ComputeObjectHash(&one));

    one.AddMesh({V(1, 2, 3)});
    // With a second mesh the hash is three zero words instead of a mix of both meshes' vertices.
    EXPECT_EQ(GeometryHash(0, 0, 0), ComputeObjectHash(&one));
}

// Builds the first 52 bytes of a cache file: thirteen fields of four bytes each, so the struct has
// no padding and can be copied as it is. The extents and cell sizes stay those of the 60 by 40
// ground whatever counts are given.
std::string Header(uint32_t marker, uint32_t version, const GeometryHash& hash, int columns, int rows)
{
    struct {
        uint32_t marker, version, hash[3];
        float extentX, extentY, cellX, cellY, originX, originY;
        int32_t columns, rows;
    } header = {marker, version, {hash.words[0], hash.words[1], hash.words[2]}, 60, 40, 10, 10, 0, 0, columns, rows};
    return std::string(reinterpret_cast<const char*>(&header), sizeof(header));
}

TEST_F(SurfaceTest, CacheFileRoundTripAndRefusals)
{
    // Cache files are opened by name through the main storage.
    ScratchFolder folder("surface");
    Storage::CDiskStorage disk;
    disk.SetRoot(folder.Path().c_str());
    Storage::GetMainStorage()->AddStorage(&disk, false);
    // The main storage outlives this test but disk doesn't, so disk has to be taken out on every
    // way out, including the early return of a failed ASSERT. Being declared after disk, the guard
    // is destroyed first.
    struct Unmount {
        Storage::CDiskStorage& disk;
        ~Unmount() { Storage::GetMainStorage()->RemoveStorage(&disk); }
    } unmount {disk};
    Surface made;
    TriangleSurfaceSource rock;
    rock.AddMesh(Roof(28, 18, 32, 22));
    made.AddObstacle(&rock);
    ASSERT_TRUE(made.Generate(&slope, 6, 4));
    // Save is given a full path, while Load below gets the bare name and finds the file through
    // the mounted folder.
    ASSERT_TRUE(made.Save(folder.File("Ground.bin").c_str()));
    const std::string bytes = folder.Read("Ground.bin");
    // A header of 52 bytes is followed by 20 bytes for each node. The hole isn't written, so there
    // are 34 records and not 35, 732 bytes in all.
    ASSERT_EQ(52u + 34 * 20, bytes.size());
    // Records run column by column: the second record is (row 1, column 0).
    int32_t second[2];
    std::memcpy(second, bytes.data() + 52 + 20, 8);
    EXPECT_EQ(1, second[0]);
    EXPECT_EQ(0, second[1]);

    Surface loaded;
    ASSERT_TRUE(loaded.Load("Ground.bin", &slope, 6, 4));
    EXPECT_TRUE(loaded.IsInitialised());
    EXPECT_EQ(34u, loaded.GetNet().GetNodeCount());
    // The loaded surface was never given the obstacle: it knows of the hole only because the file
    // has no record for that node.
    EXPECT_EQ(nullptr, loaded.GetNode(2, 3));
    V a, b;
    ASSERT_TRUE(made.GetSurfacePoint(12.5f, 31.0f, &a));
    ASSERT_TRUE(loaded.GetSurfacePoint(12.5f, 31.0f, &b));
    EXPECT_EQ(a, b);
    Surface anySize;
    // Asking for zero columns and rows accepts whatever size the file has; other counts must match
    // the header.
    EXPECT_TRUE(anySize.Load("Ground.bin", &slope, 0, 0));

    const GeometryHash hash = ComputeObjectHash(&slope);
    GeometryHash offByOneBit = hash;
    // One flipped bit in one word has to be enough for the file to be turned down.
    offByOneBit.words[1] ^= 0x100;
    const char* const format = "Error while loading surface, bad surface format.";
    const char* const version = "Error while loading surface, bad surface file header version.";
    const char* const different
            = "Warning trying to load surface, while object (to generate surface from) is different from hashed.";
    // Apart from the empty file and the cut one, each case changes one thing in a header that
    // would otherwise load. The row count case asks for 0 columns, so only the rows are compared,
    // and the negative case asks for no size at all, so the mismatch check can't catch it first.
    struct Case {
        const char* name;
        std::string bytes;
        int columns, rows;
        const char* message;
    } cases[] = {
            {"empty", "", 6, 4, format},
            {"shorter than its header", Header(0, 1, hash, 6, 4).substr(0, 51), 6, 4, format},
            {"bad marker", Header(1, 1, hash, 6, 4), 6, 4, format},
            {"bad version", Header(0, 2, hash, 6, 4), 6, 4, version},
            {"hash one bit off", Header(0, 1, offByOneBit, 6, 4), 6, 4, different},
            {"other column count", Header(0, 1, hash, 5, 4), 6, 4, different},
            {"other row count", Header(0, 1, hash, 6, 3), 0, 4, different},
            {"negative counts", Header(0, 1, hash, -6, -4), 0, 0, format},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(folder.Write("Broken.bin", c.bytes));
        LogCapture log;
        Surface surface;
        EXPECT_FALSE(surface.Load("Broken.bin", &slope, c.columns, c.rows));
        // A refused file must leave the surface uninitialised, not half filled from the header.
        EXPECT_FALSE(surface.IsInitialised());
        EXPECT_TRUE(log.Contains(c.message)) << log.Messages();
    }

    // A missing file fails quietly; a header without records is a grid without nodes.
    LogCapture log;
    Surface missing;
    EXPECT_FALSE(missing.Load("Missing.bin", &slope, 6, 4));
    EXPECT_EQ("", log.Messages());
    ASSERT_TRUE(folder.Write("Bare.bin", Header(0, 1, hash, 6, 4)));
    Surface bare;
    ASSERT_TRUE(bare.Load("Bare.bin", &slope, 6, 4));
    EXPECT_EQ(0u, bare.GetNet().GetNodeCount());
    // Grids far too large, or long and thin, are left without slots.
    const int sizes[][2] = {{100000, 100000}, {1, 5000}, {2000, 2000}};
    // The first size would need over ten thousand million slots, more than 32 bits can count. The
    // second is refused for its shape, although it has only about ten thousand nodes.
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        ASSERT_TRUE(folder.Write("Huge.bin", Header(0, 1, hash, size[0], size[1])));
        LogCapture tooLarge;
        Surface huge;
        // Load still reports success for these sizes, so a caller that needs the grid must look at
        // HasSlots or be ready for lookups that fail.
        EXPECT_TRUE(huge.Load("Huge.bin", &slope, 0, 0));
        EXPECT_FALSE(huge.GetNet().HasSlots());
        EXPECT_TRUE(tooLarge.Contains("is too large, left empty"));
        V out;
        EXPECT_FALSE(huge.GetSurfacePoint(1, 1, &out));
    }
}

} // namespace
