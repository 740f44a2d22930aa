// Catmull-Rom splines by arc length, Hermite pieces and the Bézier chain.
#include "Units/BezierPath.h"
#include "Units/Spline.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Both the plain spline and the Bézier path tests look for this message, since the path passes its
// queries on to an inner spline.
const char OnePointError[] = "Error: spline must have more than one point!";

// Each axis is checked by itself, so a failure shows which one is off. A tolerance of 0 asks for
// equal values, and a NaN fails with any tolerance. Failures are reported at the lines in here, so
// loops add a trace to tell which round it was.
void ExpectNearPoint(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Spline, TwoPointsMakeTheStraightLineBetweenThem)
{
    CSpline spline;
    spline.AddPoint(D3DXVECTOR3(0, 0, 0));
    // The offsets 6 and 8 give a length of 10 and the unit direction (0.6, 0.8, 0) used below.
    spline.AddPoint(D3DXVECTOR3(6, 8, 0));
    EXPECT_NEAR(spline.GetLength(), 10.0f, 1e-3f);
    ASSERT_EQ(spline.GetSegmentCount(), 1u);
    // A lone segment has no neighbouring points, so its outer control points 0 and 3 are the two
    // ends themselves.
    const CSpline::TCatmullRomCurve& curve = spline.GetSegment(0).curve;
    ExpectNearPoint(curve.GetControlPoint(0), D3DXVECTOR3(0, 0, 0), 0);
    ExpectNearPoint(curve.GetControlPoint(3), D3DXVECTOR3(6, 8, 0), 0);
    // An index out of range gives the first control point. It doesn't wrap around, as 7 modulo 4
    // would give point 3.
    ExpectNearPoint(curve.GetControlPoint(7), curve.GetControlPoint(0), 0);

    const float distances[] = {0.0f, 2.5f, 5.0f, 7.5f, spline.GetLength()};
    for (float d : distances) {
        SCOPED_TRACE(d);
        D3DXVECTOR3 p;
        ASSERT_TRUE(spline.GetPosition(d, p));
        // Arc-length parametrisation: distance d lies d along the line.
        ExpectNearPoint(p, D3DXVECTOR3(0.6f * d, 0.8f * d, 0), 0.05f);
        // The direction belongs to the latest GetPosition call, so it has to be read right after
        // it. The start of the line is left out of this check.
        if (d > 0) ExpectNearPoint(spline.GetDirection(), D3DXVECTOR3(0.6f, 0.8f, 0), 1e-3f);
    }
    // The odd starting value shows that a failed query leaves its output untouched. Valid
    // distances run from 0 to the length, both included.
    D3DXVECTOR3 p(1, 2, 3);
    EXPECT_FALSE(spline.GetPosition(spline.GetLength() + 0.01f, p));
    EXPECT_FALSE(spline.GetPosition(-0.01f, p));
    ExpectNearPoint(p, D3DXVECTOR3(1, 2, 3), 0);
}

TEST(Spline, PointDistancesAreArcLengthsAndTheTableEndsAtOne)
{
    CSpline spline;
    const D3DXVECTOR3 points[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 5}};
    for (const D3DXVECTOR3& p : points) spline.AddPoint(p);
    EXPECT_TRUE(spline.IsDirty());
    // Adding points only marks the spline dirty, and asking for the length rebuilds it. The
    // segments and distances read below depend on this call having been made.
    const float length = spline.GetLength();
    EXPECT_FALSE(spline.IsDirty());
    ASSERT_EQ(spline.GetSegmentCount(), 3u);
    EXPECT_EQ(spline.GetPointRecord(0).distance, 0.0f);
    for (size_t i = 0; i < 3; ++i) {
        const CSpline::TSplineSegment& segment = spline.GetSegment(i);
        // Segments join without gaps: each ends at the distance of its second point and starts
        // where the one before it ended.
        EXPECT_FLOAT_EQ(segment.end, spline.GetPointRecord(i + 1).distance);
        EXPECT_FLOAT_EQ(segment.start, i == 0 ? 0.0f : spline.GetSegment(i - 1).end);
        const std::vector<float>& table = segment.curve.GetTable();
        // Eleven entries bound ten intervals. They hold the running length as a share of the whole
        // piece, so they go from 0 to 1 and never fall.
        ASSERT_EQ(table.size(), 11u);
        EXPECT_EQ(table.front(), 0.0f);
        EXPECT_EQ(table.back(), 1.0f);
        for (size_t k = 1; k < table.size(); ++k) EXPECT_GE(table[k], table[k - 1]);
        // Each control point is reached at its own distance.
        D3DXVECTOR3 p;
        ASSERT_TRUE(spline.GetPosition(segment.end, p));
        ExpectNearPoint(p, points[i + 1], 1e-3f);
    }
    EXPECT_FLOAT_EQ(length, spline.GetPointRecord(3).distance);
    // The corner pieces bulge, so the curve is longer than the straight legs' 30
    // only by a little.
    EXPECT_GT(length, 29.0f);
    EXPECT_LT(length, 34.0f);

    spline.RemovePoint(3);
    EXPECT_TRUE(spline.IsDirty());
    // Two legs of 10 are left, so the rebuilt curve should be only slightly longer than 20.
    EXPECT_LT(spline.GetLength(), 22.0f);
}

TEST(Spline, OnePointAnswersNothingAndLogsAtEveryQuery)
{
    CSpline spline;
    spline.AddPoint(D3DXVECTOR3(1, 1, 1));
    TestSupport::LogCapture log;
    D3DXVECTOR3 p(0, 0, 0);
    // With one point the rebuild fails, so the spline stays dirty and the next query tries again.
    // That is why two queries give two messages.
    EXPECT_FALSE(spline.GetPosition(0.0f, p));
    EXPECT_EQ(spline.GetLength(), 0.0f);
    EXPECT_TRUE(spline.IsDirty());
    EXPECT_EQ(log.Count(OnePointError), 2u);
}

TEST(Spline, EqualNeighbouringPointsGiveNoNaN)
{
    TestSupport::LogCapture log;
    CSpline still;
    still.AddPoint(D3DXVECTOR3(1, 1, 1));
    still.AddPoint(D3DXVECTOR3(1, 1, 1));
    // The whole curve has no length, so dividing by it to fill the table would give NaN. Distance
    // 0 is still valid and answers with the shared point.
    EXPECT_EQ(still.GetLength(), 0.0f);
    D3DXVECTOR3 p(9, 9, 9);
    ASSERT_TRUE(still.GetPosition(0.0f, p));
    ExpectNearPoint(p, D3DXVECTOR3(1, 1, 1), 0);

    CSpline repeated;
    repeated.AddPoint(D3DXVECTOR3(0, 0, 0));
    // Only the first piece has no length here; the second one runs from 0 to 4 on the x axis.
    repeated.AddPoint(D3DXVECTOR3(0, 0, 0));
    repeated.AddPoint(D3DXVECTOR3(4, 0, 0));
    const float length = repeated.GetLength();
    // The step is an eighth of the length, so the loop needs a length above zero to move on.
    for (float d = 0.0f; d <= length; d += length / 8) {
        SCOPED_TRACE(d);
        ASSERT_TRUE(repeated.GetPosition(d, p));
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    EXPECT_FALSE(log.Contains("Error!"));
}

TEST(Spline, ALookupOutsideThePieceLogsAndGivesItsEnd)
{
    CSpline::TCatmullRomCurve curve;
    // The ends are doubled, the same shape a spline gives a lone segment, so the piece runs from x
    // = 0 to x = 5.
    curve.SetControlPoints(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(5, 0, 0), D3DXVECTOR3(5, 0, 0));
    TestSupport::LogCapture log;
    D3DXVECTOR3 p;
    // A piece is looked up by its share of arc length, from 0 to 1, so 1.5 is past the end.
    curve.Evaluate(1.5f, p);
    ExpectNearPoint(p, D3DXVECTOR3(5, 0, 0), 0);
    // NaN fails ordinary range comparisons, yet it must be logged as well. The count of 2 below is
    // one message for each bad lookup.
    curve.Evaluate(std::nanf(""), p);
    EXPECT_TRUE(log.Contains("Error! 1.500000"));
    EXPECT_EQ(log.Count("Error! "), 2u);
}

TEST(Spline, PositionAtChordLiesThatFarAway)
{
    CSpline spline;
    spline.AddPoint(D3DXVECTOR3(0, 0, 0));
    spline.AddPoint(D3DXVECTOR3(20, 0, 0));
    spline.AddPoint(D3DXVECTOR3(20, 20, 0));
    D3DXVECTOR3 c, p;
    ASSERT_TRUE(spline.GetPosition(5.0f, c));
    // The first number is an arc distance along the curve, the second a straight-line distance
    // from the point found there.
    spline.GetPositionAtChord(5.0f, 4.0f, p);
    const D3DXVECTOR3 gap = p - c;
    EXPECT_NEAR(D3DXVec3Length(&gap), 4.0f, 0.05f);
    // A point 4 units behind would pass the length check too, so this makes sure the result lies
    // ahead.
    EXPECT_GT(p.x, c.x);
    // Beyond the end: the last point.
    spline.GetPositionAtChord(30.0f, 50.0f, p);
    ExpectNearPoint(p, D3DXVECTOR3(20, 20, 0), 0);
}

TEST(Spline, HermitePieceMapsArcLength)
{
    // Tangents equal to the chord make the piece a line walked at even speed.
    CSpline::THermiteCurve line(
            D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(10, 0, 0), 1.0f);
    EXPECT_NEAR(line.GetLength(), 10.0f, 0.15f);
    // The step is 1, so the number of intervals is the measured length cut to a whole number.
    EXPECT_EQ(line.GetCount(), static_cast<unsigned>(line.GetLength()));
    // The last value goes back from 0.9 to 0.2, so a lookup must not rely on rising queries.
    const float fractions[] = {0.0f, 0.25f, 0.5f, 0.9f, 0.2f};
    for (float u : fractions) {
        SCOPED_TRACE(u);
        D3DXVECTOR3 p;
        line.Evaluate(u, p);
        EXPECT_NEAR(p.x, u * line.GetLength(), 0.02f);
        ExpectNearPoint(line.GetDirection(), D3DXVECTOR3(1, 0, 0), 1e-3f);
    }
    D3DXVECTOR3 end;
    line.Evaluate(5.0f, end); // lowered to the last entry
    EXPECT_NEAR(end.x, 10.0f, 1e-3f);

    // A step longer than the piece still gives one interval, not a division by 0.
    CSpline::THermiteCurve coarse(
            D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(1, 0, 0), 100.0f);
    // A length of 1 over a step of 100 cuts to 0 intervals, which is raised to 1.
    EXPECT_EQ(coarse.GetCount(), 1u);
    D3DXVECTOR3 p;
    coarse.Evaluate(0.5f, p);
    // Inside that one interval the position is interpolated, so half the arc length lies half-way
    // along the line.
    EXPECT_NEAR(p.x, 0.5f * coarse.GetLength(), 1e-3f);
}

TEST(BezierPath, FewerThanFourPointsHaveNoSegment)
{
    for (int count = 2; count <= 3; ++count) {
        SCOPED_TRACE(count);
        CBezierPath path;
        for (int i = 0; i < count; ++i) path.AddPoint(D3DXVECTOR3(static_cast<float>(i), 0, 0));
        TestSupport::LogCapture log;
        D3DXVECTOR3 p;
        // With no segment to sample, the inner spline is left with a single point, so the query
        // fails with the spline's own message.
        EXPECT_FALSE(path.GetPosition(0.0f, p));
        EXPECT_EQ(path.GetSegmentCount(), 0u);
        EXPECT_EQ(path.GetSpline().GetPointCount(), 1u);
        EXPECT_TRUE(log.Contains(OnePointError));
        EXPECT_FALSE(path.GetBezierPosition(0.0f, p));
    }
}

TEST(BezierPath, FourPointsAreOneSegmentSampledInThirds)
{
    const D3DXVECTOR3 P[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}};
    CBezierPath path;
    for (const D3DXVECTOR3& p : P) path.AddPoint(p);
    ASSERT_EQ(path.GetSegmentCount(), 1u);
    // The chain's segments and their length are there as soon as the points are added. Only the
    // resampled spline waits for a build.
    EXPECT_FALSE(path.IsBuilt());
    const float bezierLength = path.GetBezierLength();
    EXPECT_FLOAT_EQ(path.GetSegment(0).end, bezierLength);
    EXPECT_GT(bezierLength, 22.36f); // longer than the chord

    path.Build();
    const CSpline& spline = path.GetSpline();
    ASSERT_GE(spline.GetPointCount(), 3u);
    // Steps of a third give samples at 0, 1/3, 2/3 and the end, which makes four points; the
    // bounds also accept three.
    ASSERT_LE(spline.GetPointCount(), 4u);
    CSpline& samples = path.GetSpline();
    ExpectNearPoint(samples.GetPointRecord(0).position, P[0], 1e-4f);
    D3DXVECTOR3 third;
    ASSERT_TRUE(path.GetBezierPosition(bezierLength / 3.0f, third));
    ExpectNearPoint(samples.GetPointRecord(1).position, third, 1e-4f);
    // Indexing from the count works for either number of samples. The tolerance of 0 asks for the
    // last control point itself, not a computed one near it.
    ExpectNearPoint(samples.GetPointRecord(samples.GetPointCount() - 1).position, P[3], 0);

    // The resampled curve runs from the first to the last control point and
    // measures about what the chain measures.
    const float length = path.GetLength();
    // The spline only passes through a few samples of the chain, so the two lengths agree to
    // within 5%, not exactly.
    EXPECT_NEAR(length, bezierLength, 0.05f * bezierLength);
    D3DXVECTOR3 p;
    ASSERT_TRUE(path.GetPosition(0.0f, p));
    ExpectNearPoint(p, P[0], 1e-3f);
    ASSERT_TRUE(path.GetPosition(length, p));
    ExpectNearPoint(p, P[3], 1e-3f);
    EXPECT_FALSE(path.GetPosition(length + 0.01f, p));
}

TEST(BezierPath, AFifthPointSplitsTheNewestSegmentAtItsMidpoint)
{
    const D3DXVECTOR3 P[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}, {30, 0, 0}};
    CBezierPath path;
    for (const D3DXVECTOR3& p : P) path.AddPoint(p);
    ASSERT_EQ(path.GetSegmentCount(), 2u);
    const CBezierPath::TBezierSegment& first = path.GetSegment(0);
    const CBezierPath::TBezierSegment& second = path.GetSegment(1);
    // At 0.5 the weights are 1, 3, 3 and 1 over 8: x = (0 + 30 + 30 + 20) / 8 = 10 and y = (0 + 0
    // + 30 + 10) / 8 = 5.
    const D3DXVECTOR3 M = CubicBezierPoint(P[0], P[1], P[2], P[3], 0.5f);
    ExpectNearPoint(second.P0, M, 1e-4f);
    // Repeated halving gives BC = (10, 5) and CD = (15, 10), whose midpoint is (12.5, 7.5). Using
    // it as the next control point keeps the direction smooth at the split.
    ExpectNearPoint(second.P1, D3DXVECTOR3(12.5f, 7.5f, 0), 1e-4f); // BCD
    ExpectNearPoint(second.P2, P[3], 0);
    ExpectNearPoint(second.P3, P[4], 0);
    // The first segment keeps its full end distance, so the two ranges overlap from half of
    // first.end onwards.
    EXPECT_FLOAT_EQ(second.start, first.end * 0.5f);
    EXPECT_FLOAT_EQ(path.GetBezierLength(), second.end);

    // From the half-way distance on, the newest segment answers.
    D3DXVECTOR3 p;
    ASSERT_TRUE(path.GetBezierPosition(second.start, p));
    ExpectNearPoint(p, M, 1e-4f);
    ASSERT_TRUE(path.GetBezierPosition(path.GetBezierLength(), p));
    ExpectNearPoint(p, P[4], 1e-4f);

    path.SetSplinePointsPerSegment(1);
    // Build isn't called in this test: changing the sample count leaves the path built.
    EXPECT_TRUE(path.IsBuilt());
    CSpline& spline = path.GetSpline();
    // With one point per segment only the two ends of the whole chain are left as samples.
    ASSERT_EQ(spline.GetPointCount(), 2u);
    ExpectNearPoint(spline.GetPointRecord(0).position, P[0], 1e-4f);
    ExpectNearPoint(spline.GetPointRecord(1).position, P[4], 0);

    // Clearing drops the points, the segments and the built state together, so no old samples
    // count as current.
    path.Clear();
    EXPECT_EQ(path.GetPointCount(), 0u);
    EXPECT_EQ(path.GetSegmentCount(), 0u);
    EXPECT_FALSE(path.IsBuilt());
}

} // namespace
