// The surface's node path as a spline: one point per path node in path order,
// the spline emptied first, and left alone when there is no path.
#include "Scene/Surface.h"
#include "Scene/SurfaceSource.h"
#include "Units/Spline.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

namespace {

// A flat ground of 6 x 4 cells of 10 units over [0, 60] x [0, 40].
class SurfaceSplinePathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<D3DXVECTOR3> triangles;
        auto at = [](int c, int r) { return D3DXVECTOR3(10.0f * c, 10.0f * r, 2.0f); };
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 6; ++c)
                triangles.insert(triangles.end(), {at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r), at(c + 1, r + 1),
                                                          at(c, r + 1)});
        ground.AddMesh(triangles);
        ASSERT_TRUE(surface.Generate(&ground, 6, 4));
    }
    TriangleSurfaceSource ground;
    Surface surface;
};

} // namespace

TEST_F(SurfaceSplinePathTest, ThePathsNodesBecomeTheSplinesPointsInOrder)
{
    CSpline spline;
    spline.AddPoint(D3DXVECTOR3(-100, -100, -100)); // an old curve, replaced
    NetNode* start = surface.GetNode(0, 0);
    NetNode* target = surface.GetNode(4, 6);
    ASSERT_TRUE(surface.FindSplinePath(start, target, spline, false));
    std::list<NetNode*> path;
    ASSERT_TRUE(surface.FindPath(start, target, path, false));
    ASSERT_EQ(path.size(), spline.GetPointCount());
    size_t i = 0;
    for (const NetNode* node : path) {
        SCOPED_TRACE(i);
        const CSpline::TPoint& point = spline.GetPointRecord(i++);
        EXPECT_EQ(node->GetPosition(), point.position);
    }
    EXPECT_EQ(start->GetPosition(), spline.GetPointRecord(0).position);
    EXPECT_EQ(target->GetPosition(), spline.GetPointRecord(spline.GetPointCount() - 1).position);
    // The spline is marked changed: its length comes from a rebuild over the new points.
    EXPECT_GE(spline.GetLength(), 72.0f) << "at least the straight line from (0, 0) to (60, 40)";
}

TEST_F(SurfaceSplinePathTest, WithoutAPathTheSplineIsLeftAlone)
{
    struct Case {
        const char* what;
        NetNode* start;
        NetNode* target;
    };
    const Case cases[] = {
            {"same node", surface.GetNode(1, 1), surface.GetNode(1, 1)},
            {"no start", nullptr, surface.GetNode(1, 1)},
            {"no target", surface.GetNode(1, 1), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSpline spline;
        spline.AddPoint(D3DXVECTOR3(1, 2, 3));
        EXPECT_FALSE(surface.FindSplinePath(c.start, c.target, spline, true));
        ASSERT_EQ(1u, spline.GetPointCount());
        EXPECT_EQ(D3DXVECTOR3(1, 2, 3), spline.GetPointRecord(0).position);
    }
    Surface uninitialised;
    CSpline spline;
    EXPECT_FALSE(uninitialised.FindSplinePath(surface.GetNode(0, 0), surface.GetNode(1, 1), spline, false));
    EXPECT_EQ(0u, spline.GetPointCount());
}
