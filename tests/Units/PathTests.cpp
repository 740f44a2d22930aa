// Paths: queries of every kind, looping, the builders, nearest positions and
// the intermediate path.
#include "Units/Path.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the path class by building small paths with known geometry and asking for positions,
// directions, lengths and nearest points. The helpers build one path of each basic kind, and
// tables of cases run through one shared loop. A query takes a distance along the path, returns
// false at or past the end, and may change the distance it is given. Several tests therefore hold
// sentinel values in the outputs to show what a failed call leaves alone.
const float Pi = 3.1415927f;

// A tolerance of 0 asks for exact equality, which the tests use to show that a vector was not
// written.
void ExpectPathPointNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

CPath Polyline(std::vector<D3DXVECTOR3> points)
{
    CPath path;
    // A non-fatal check, because the fatal kind cannot be used in a function that returns a value.
    // After a failure the path is still returned.
    EXPECT_TRUE(path.BuildCustomPathPolyline(points));
    return path;
}

CPath Straight(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    CPath path;
    path.SetLine(a, b);
    return path;
}

// The angle is in radians and sets how far the path sweeps from start around centre.
CPath Round(const D3DXVECTOR3& start, const D3DXVECTOR3& centre, int sense, float angle)
{
    CPath path;
    EXPECT_TRUE(path.SetRound(start, centre, sense, angle));
    return path;
}

struct QueryCase {
    const char* what;
    // A plain function pointer, so the lambdas given here must not capture anything.
    CPath (*make)();
    float distance;
    bool ok;
    D3DXVECTOR3 position;
    D3DXVECTOR3 direction; // x = 99: not checked
};

TEST(Path, QueriesOfEveryKind)
{
    auto corner = [] { return Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}); };
    auto line = [] { return Straight({0, 0, 0}, {3, 4, 0}); };
    auto arc = [] { return Round({2, 0, 0}, {0, 0, 0}, CPath::SenseDecreasing, Pi / 2); };
    auto arcUp = [] { return Round({2, 0, 0}, {0, 0, 0}, CPath::SenseIncreasing, Pi / 2); };
    // The start lies 2 from the centre, but the path runs at radius 2.02. Half of the quarter turn
    // is thus 2.02 * Pi / 4, about 1.587 along the arc, where x and y both measure about 1.428.
    const float quarter = 2.02f * Pi / 4;
    const float c = 2.02f * std::cos(Pi / 4);
    // The legs are 10 long each, so distance 15 lies 5 up the second leg. Distance 10 already
    // belongs to the second leg, as its direction shows. At 20 and 25 the query returns false but
    // still gives the end point, while -5 extends the first leg backwards and succeeds.
    const QueryCase cases[] = {
            {"polyline second leg", corner, 15.0f, true, {10, 5, 0}, {0, 1, 0}},
            {"polyline first leg", corner, 2.0f, true, {2, 0, 0}, {1, 0, 0}},
            {"polyline corner", corner, 10.0f, true, {10, 0, 0}, {0, 1, 0}},
            {"polyline end", corner, 20.0f, false, {10, 10, 0}, {0, 1, 0}},
            {"polyline beyond", corner, 25.0f, false, {10, 10, 0}, {0, 1, 0}},
            {"polyline before start", corner, -5.0f, true, {-5, 0, 0}, {1, 0, 0}},
            {"straight inside", line, 2.5f, true, {1.5f, 2, 0}, {0.6f, 0.8f, 0}},
            {"straight end", line, 5.0f, false, {3, 4, 0}, {0.6f, 0.8f, 0}},
            {"round start", arc, 0.0f, true, {2.02f, 0, 7}, {0, -1, 0}},
            {"round decreasing", arc, quarter, true, {c, -c, 7}, {-0.7071f, -0.7071f, 0}},
            {"round increasing", arcUp, quarter, true, {c, c, 7}, {-0.7071f, 0.7071f, 0}},
    };
    for (const QueryCase& q : cases) {
        SCOPED_TRACE(q.what);
        CPath path = q.make();
        float d = q.distance;
        // Round paths write x and y only, so their expected z is this 7. The other kinds overwrite
        // it with 0.
        D3DXVECTOR3 p(0, 0, 7);
        EXPECT_EQ(path.GetPosition(d, p), q.ok);
        ExpectPathPointNear(p, q.position, 1e-4f);
        if (q.direction.x != 99) ExpectPathPointNear(path.GetDirection(), q.direction, 1e-4f);
        // Without looping, the distance is passed back as it came, even when it lies past the end.
        EXPECT_EQ(d, q.distance);
    }
}

TEST(Path, Lengths)
{
    EXPECT_FLOAT_EQ(Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}).GetLength(), 20.0f);
    EXPECT_FLOAT_EQ(Straight({0, 0, 0}, {3, 4, 0}).GetLength(), 5.0f);
    CPath round = Round({2, 0, 0}, {0, 0, 0}, 1, Pi / 2);
    EXPECT_FLOAT_EQ(round.GetRoundRadius(), 2.02f);
    // 2.02 * Pi / 2, the length at the widened radius; the given radius of 2 would yield about
    // 3.142.
    EXPECT_NEAR(round.GetLength(), 3.173f, 1e-3f);
    EXPECT_EQ(CPath().GetLength(), 0.0f);
}

TEST(Path, RoundPathEndChangesNothing)
{
    CPath path = Round({2, 0, 0}, {0, 0, 0}, 1, Pi / 2);
    float d = 1.0f;
    D3DXVECTOR3 p;
    ASSERT_TRUE(path.GetPosition(d, p));
    const D3DXVECTOR3 heading = path.GetDirection();
    D3DXVECTOR3 untouched(5, 6, 7);
    // Just past the length of about 3.173. Unlike a straight path or a polyline, a round path then
    // writes no position and keeps its last direction.
    d = 3.2f;
    EXPECT_FALSE(path.GetPosition(d, untouched));
    ExpectPathPointNear(untouched, D3DXVECTOR3(5, 6, 7), 0);
    ExpectPathPointNear(path.GetDirection(), heading, 0);
    // A start on the centre has no radius.
    CPath degenerate;
    EXPECT_FALSE(degenerate.SetRound({1, 1, 0}, {1, 1, 0}, 1, Pi));
}

TEST(Path, ALoopedPathWrapsAndWritesTheDistanceBack)
{
    CPath path = Straight({0, 0, 0}, {10, 0, 0});
    path.SetLoop(true);
    // Two and a half times the length: two whole rounds of 10 are taken off and 5 is left.
    float d = 25.0f;
    D3DXVECTOR3 p;
    EXPECT_TRUE(path.GetPosition(d, p));
    EXPECT_FLOAT_EQ(d, 5.0f);
    ExpectPathPointNear(p, D3DXVECTOR3(5, 0, 0), 1e-5f);
    d = 10.0f; // exactly the length: no wrap
    EXPECT_FALSE(path.GetPosition(d, p));
    EXPECT_FLOAT_EQ(d, 10.0f);
    // Every builder clears the loop flag.
    path.SetLine({0, 0, 0}, {1, 0, 0});
    EXPECT_FALSE(path.GetLoop());
}

TEST(Path, CustomPathKindsByPointCount)
{
    struct Case {
        size_t points;
        bool ok;
        int kind;
    };
    // Two points are the least that make a path, and four the least that make a smooth one. Below
    // four, the same builder falls back to a polyline.
    const Case cases[] = {{0, false, CPath::KindNone}, {1, false, CPath::KindNone}, {2, true, CPath::KindPolyline},
            {3, true, CPath::KindPolyline}, {4, true, CPath::KindSmooth}, {7, true, CPath::KindSmooth}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        std::vector<D3DXVECTOR3> points;
        // A zigzag: x grows by 10 and y alternates between 0 and 5, so neighbouring points do not
        // coincide.
        for (size_t i = 0; i < c.points; ++i) points.push_back(D3DXVECTOR3(10.0f * i, (i % 2) * 5.0f, 0));
        TestSupport::LogCapture log;
        CPath path;
        // Set beforehand to show that a build which fails for lack of points clears the flag too.
        path.SetLoop(true);
        EXPECT_EQ(path.BuildCustomPath(points), c.ok);
        EXPECT_EQ(path.GetKind(), c.kind);
        EXPECT_FALSE(path.GetLoop());
        EXPECT_EQ(
                log.Contains("Error at function CPath::BuildCustomPath not enough points, must be at least 2."), !c.ok);
        CPath polyline;
        // Asked for directly, a polyline stays one for any count from two up, including the 4 and
        // 7 that are smooth above.
        EXPECT_EQ(polyline.BuildCustomPathPolyline(points), c.ok);
        EXPECT_EQ(polyline.GetKind(), c.ok ? CPath::KindPolyline : CPath::KindNone);
    }
}

TEST(Path, SmoothPathRunsThroughItsEndsAndReportsFailure)
{
    CPath path;
    ASSERT_TRUE(path.BuildCustomPath({{0, 0, 0}, {10, 0, 0}, {20, 5, 0}, {30, 0, 0}, {40, 0, 0}}));
    const float length = path.GetLength();
    // The ends are 40 apart and the middle point lies 5 off the line between them, so the curve
    // has to be longer than 40.
    EXPECT_GT(length, 40.0f);
    D3DXVECTOR3 p;
    float d = 0.0f;
    ASSERT_TRUE(path.GetPosition(d, p));
    ExpectPathPointNear(p, D3DXVECTOR3(0, 0, 0), 1e-3f);
    d = length + 1.0f; // beyond: the end, and false
    EXPECT_FALSE(path.GetPosition(d, p));
    ExpectPathPointNear(p, D3DXVECTOR3(40, 0, 0), 1e-3f);
    // A distance the curve cannot answer is a failure, not the last position.
    d = -1.0f;
    D3DXVECTOR3 untouched(7, 7, 7);
    EXPECT_FALSE(path.GetPosition(d, untouched));
    ExpectPathPointNear(untouched, D3DXVECTOR3(7, 7, 7), 0);
    EXPECT_FALSE(path.GetSmoothPosition(-1.0f, untouched));

    // A copy answers on its own after the original is emptied.
    CPath copy = path;
    // Emptying the original would spoil the copy if the two shared their curve data.
    path.Clear();
    EXPECT_EQ(path.GetKind(), CPath::KindNone);
    d = length / 2;
    EXPECT_TRUE(copy.GetPosition(d, p));
    EXPECT_FLOAT_EQ(copy.GetLength(), length);
}

TEST(Path, NearestPositionOnEveryKind)
{
    struct Case {
        const char* what;
        CPath (*make)();
        D3DXVECTOR3 point;
        D3DXVECTOR3 nearest;
        // Measured along the path from its start, not from the point to the path: (15, 5, 0) gives
        // 15 on the straight path, not 5.
        float distance;
        float tolerance;
    };
    // Points past an end are held to that end: (50, 0, 0) gives 30 on a path of that length. On
    // the round path, radius 10 becomes 10.1, and the end of the quarter turn lies 10.1 * Pi / 2
    // along.
    const Case cases[] = {
            {"straight middle",
                    [] {
                        return Straight({0, 0, 0}, {30, 0, 0});
                    },
                    {15, 5, 0}, {15, 0, 0}, 15.0f, 1e-3f},
            {"straight past the end",
                    [] {
                        return Straight({0, 0, 0}, {30, 0, 0});
                    },
                    {50, 0, 0}, {30, 0, 0}, 30.0f, 1e-3f},
            {"polyline past the end",
                    [] {
                        return Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
                    },
                    {10, 30, 0}, {10, 10, 0}, 20.0f, 1e-3f},
            {"round near the end",
                    [] {
                        return Round({10, 0, 0}, {0, 0, 0}, 2, Pi / 2);
                    },
                    {0, 20, 0}, {0, 10.1f, 0}, 10.1f * Pi / 2, 1e-3f},
            {"smooth",
                    [] {
                        CPath p;
                        p.BuildCustomPath({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
                        return p;
                    },
                    {0, -3, 0}, {0, 0, 0}, 0.0f, 1e-3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPath path = c.make();
        D3DXVECTOR3 nearest;
        float distance = -1.0f;
        ASSERT_TRUE(path.FindNearestPosition(nearest, distance, c.point));
        ExpectPathPointNear(nearest, c.nearest, 0.01f);
        EXPECT_NEAR(distance, c.distance, 0.01f);
    }
    // A path that was not built has no nearest position, and the call says so by returning false.
    CPath empty;
    D3DXVECTOR3 nearest;
    float distance = 0.0f;
    EXPECT_FALSE(empty.FindNearestPosition(nearest, distance, D3DXVECTOR3(0, 0, 0)));
}

TEST(Path, IntermediatePathWithoutBlendIsAStraightJoin)
{
    CPath path = Straight({0, 0, 0}, {10, 0, 0});
    CPath target = Straight({0, 6, 0}, {30, 6, 0});
    float arrival = -1.0f;
    // Leaves the old path at (5, 0, 0). The nearest point of the target is (5, 6, 0), 5 along it,
    // and with a blend of 0 that is also the arrival, so the join is 6 long.
    ASSERT_TRUE(path.BuildIntermediatePath(5.0f, &target, arrival, 0.0f));
    EXPECT_EQ(path.GetKind(), CPath::KindStraight);
    EXPECT_FLOAT_EQ(arrival, 5.0f);
    float d = 0.0f;
    D3DXVECTOR3 p;
    path.GetPosition(d, p);
    ExpectPathPointNear(p, D3DXVECTOR3(5, 0, 0), 1e-4f);
    EXPECT_FLOAT_EQ(path.GetLength(), 6.0f);
}

TEST(Path, IntermediatePathBlendsOntoTheNewPath)
{
    CPath path = Polyline({{0, 0, 0}, {10, 0, 0}});
    CPath target = Polyline({{0, 6, 0}, {30, 6, 0}});
    float arrival = -1.0f;
    // The nearest point of the target lies 5 along it, and the blend of 9 moves the arrival on to
    // 14. The call replaces the path itself with the joining curve.
    ASSERT_TRUE(path.BuildIntermediatePath(5.0f, &target, arrival, 9.0f));
    EXPECT_EQ(path.GetKind(), CPath::KindSmooth);
    EXPECT_FLOAT_EQ(arrival, 14.0f);
    CBezierPath& curve = path.GetSmoothCurve();
    ASSERT_EQ(curve.GetPointCount(), 4u);
    ExpectPathPointNear(curve.GetPoint(0), D3DXVECTOR3(5, 0, 0), 1e-4f);
    // The inner points sit a third of the blend from the ends, along each path's direction: 5 + 3
    // = 8 on the old path and 14 - 3 = 11 on the new one. The curve therefore leaves and arrives
    // without a kink.
    ExpectPathPointNear(curve.GetPoint(1), D3DXVECTOR3(8, 0, 0), 1e-4f);
    ExpectPathPointNear(curve.GetPoint(2), D3DXVECTOR3(11, 6, 0), 1e-4f);
    ExpectPathPointNear(curve.GetPoint(3), D3DXVECTOR3(14, 6, 0), 1e-4f);
    D3DXVECTOR3 p;
    float d = path.GetLength();
    ASSERT_TRUE(path.GetPosition(d, p));
    ExpectPathPointNear(p, D3DXVECTOR3(14, 6, 0), 1e-3f);
}

TEST(Path, IntermediatePathFailures)
{
    struct Case {
        const char* what;
        bool withTarget;
        float distance;
        float blend;
        const char* message;
    };
    // Each case fails at a different step: the missing target, then distance 50 on a path 10 long,
    // then an arrival of 5 + 100 on a target 30 long.
    const Case cases[] = {
            {"no new path", false, 1.0f, 1.0f, "Error at function CPath::BuildIntermediatePath, new path is null."},
            {"off this path", true, 50.0f, 1.0f,
                    "Error at function CPath::BuildIntermediatePath, failed to get initial position on this path."},
            {"beyond the new path", true, 5.0f, 100.0f,
                    "Error at function CPath::BuildIntermediatePath, failed to get additional position on new path."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPath path = Straight({0, 0, 0}, {10, 0, 0});
        CPath target = Straight({0, 6, 0}, {30, 6, 0});
        TestSupport::LogCapture log;
        float arrival = -1.0f;
        EXPECT_FALSE(path.BuildIntermediatePath(c.distance, c.withTarget ? &target : nullptr, arrival, c.blend));
        EXPECT_TRUE(log.Contains(c.message)) << log.Messages();
        // The arrival distance is not written when the build fails.
        EXPECT_FLOAT_EQ(arrival, -1.0f);
    }
}

TEST(Path, ArcsTurnTheShortWayRound)
{
    struct Case {
        D3DXVECTOR3 end;
        float middleY;
    };
    // Both ends are a quarter turn from the start, one on each side. The sign in middleY tells
    // which side the middle of the arc has to lie on.
    const Case cases[] = {{{0, 10, 0}, 1.0f}, {{0, -10, 0}, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.middleY);
        CPath path;
        ASSERT_TRUE(path.BuildArc({10, 0, 0}, {0, 0, 0}, c.end));
        EXPECT_EQ(path.GetSmoothCurve().GetPointCount(), 11u);
        const float length = path.GetLength();
        // The tolerance is wide because the arc is a smooth curve through eleven points and not a
        // true circle.
        EXPECT_NEAR(length, 10.0f * Pi / 2, 1.0f);
        D3DXVECTOR3 p;
        float d = length / 2;
        ASSERT_TRUE(path.GetPosition(d, p));
        EXPECT_GT(p.x, 6.0f);
        // Multiplying by the sign lets one comparison serve both directions. The middle of an
        // exact arc would be near 7.07 in x and in y.
        EXPECT_GT(p.y * c.middleY, 6.0f);
        d = length;
        ASSERT_TRUE(path.GetPosition(d, p));
        ExpectPathPointNear(p, c.end, 1e-3f);
    }
}

TEST(Path, ResampleKeepsTheShapeAndTheLoop)
{
    CPath source = Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    source.SetLoop(true);
    CPath resampled;
    // Two samples are refused; five are enough.
    EXPECT_FALSE(resampled.Resample(source, 2));
    ASSERT_TRUE(resampled.Resample(source, 5));
    EXPECT_TRUE(resampled.GetLoop());
    EXPECT_EQ(resampled.GetKind(), CPath::KindSmooth);
    // Five samples and the first again, closing the loop.
    EXPECT_EQ(resampled.GetSmoothCurve().GetPointCount(), 6u);
    // Five samples over a length of 20 lie 5 apart, so the one at index 2 falls at distance 10,
    // right on the corner.
    ExpectPathPointNear(resampled.GetSmoothCurve().GetPoint(2), D3DXVECTOR3(10, 0, 0), 1e-4f);
}

TEST(Path, SurfaceBuildersNeedAnInitialisedSurface)
{
    CPath path = Straight({0, 0, 0}, {1, 0, 0});
    EXPECT_FALSE(path.BuildPath({0, 0, 0}, {5, 5, 0}));
    EXPECT_FALSE(path.BuildPathFromPosition({0, 0, 0}, nullptr));
    // A failed build does not keep the earlier line; the path is left empty.
    EXPECT_EQ(path.GetKind(), CPath::KindNone);
    // Gives the path a kind again, so that the next check shows the clearing done by the other
    // builder.
    path.SetLine({0, 0, 0}, {1, 0, 0});
    EXPECT_FALSE(path.BuildPathBetweenNodes(nullptr, nullptr));
    EXPECT_EQ(path.GetKind(), CPath::KindNone);
}

TEST(Path, ReachesEndWithin)
{
    CPath path = Straight({0, 0, 0}, {10, 0, 0});
    path.SetLoop(true);
    EXPECT_TRUE(path.ReachesEndWithin(-1.0f, 4));
    EXPECT_FALSE(path.ReachesEndWithin(5.0f, 0));
    EXPECT_FALSE(path.ReachesEndWithin(5.0f, 4));
    EXPECT_TRUE(path.ReachesEndWithin(20.0f, 4)); // the end query itself reports the end
    // The question must not alter the path, so the loop flag is still set after all four calls.
    EXPECT_TRUE(path.GetLoop());
}

} // namespace
