// Triangle/box, ray/box and sphere/box tests and the yaw/pitch conversions.
#include "Scene/GeometryUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using V = D3DXVECTOR3;
constexpr float Pi = 3.1415927f;

struct TriangleCase {
    const char* name;
    V a, b, c;
    bool hits;
};

TEST(TriangleCube, CasesAgainstTheUnitCube)
{
    // The cube reaches from -0.5 to 0.5 on each axis, so the bevel through an edge is x + y = 1
    // and the one through a corner is x + y + z = 1.5. The last two cases lie either side of the
    // corner: 5.4 - 2 - 2 = 1.4 meets the diagonal at t = 0.467, inside the cube, while 5.6 - 2 -
    // 2 = 1.6 meets it at t = 0.533, outside.
    const TriangleCase cases[] = {
            {"vertex at the centre", V(0, 0, 0), V(3, 0, 0), V(0, 3, 0), true},
            {"in the plane x = 0.6", V(0.6f, -1, -1), V(0.6f, 1, -1), V(0.6f, 0, 1), false},
            {"large, cutting through, all vertices outside", V(-5, -5, 0), V(5, -5, 0), V(0, 5, 0), true},
            {"all beyond one edge bevel", V(0.9f, 0.9f, 0), V(2, 0.5f, 0), V(0.5f, 2, 0), false},
            {"all beyond one corner bevel", V(0.8f, 0.6f, 0.6f), V(0.6f, 0.8f, 0.6f), V(0.6f, 0.6f, 0.8f), false},
            {"edge crossing a face", V(-2, 0.1f, 0.1f), V(2, 0.1f, 0.1f), V(2, 0.2f, 0.1f), true},
            // Edges stay outside; only the diagonal (t, t, t) pierces the triangle.
            {"cutting off a corner", V(5.4f, -2, -2), V(-2, 5.4f, -2), V(-2, -2, 5.4f), true},
            {"just past the corner bevel", V(5.6f, -2, -2), V(-2, 5.6f, -2), V(-2, -2, 5.6f), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.hits, TriangleCubeIntersection(c.a, c.b, c.c));
        // Vertex order must not matter.
        EXPECT_EQ(c.hits, TriangleCubeIntersection(c.c, c.a, c.b));
    }
}

TEST(TriangleBox, MapsTheBoxOntoTheUnitCube)
{
    // The box is 4 by 2 by 1 around (12, 21, 30.5). The hits have a vertex at that centre. In the
    // misses the smallest x is 15, which maps to (15 - 12) / 4 = 0.75, beyond the cube's 0.5.
    const V boxMin(10, 20, 30), boxMax(14, 22, 31);
    EXPECT_TRUE(TriangleIntersectsBox(boxMin, boxMax, V(12, 21, 30.5f), V(100, 21, 30.5f), V(12, 100, 30.5f)));
    EXPECT_FALSE(TriangleIntersectsBox(boxMin, boxMax, V(15, 21, 30), V(16, 21, 30), V(15, 22, 31)));
    // The array form takes the minimum corner first and then the maximum, and must agree with the
    // two-vector form.
    const float box[6] = {10, 20, 30, 14, 22, 31};
    EXPECT_TRUE(TriangleIntersectsBox(box, V(12, 21, 30.5f), V(100, 21, 30.5f), V(12, 100, 30.5f)));
    EXPECT_FALSE(TriangleIntersectsBox(box, V(15, 21, 30), V(16, 21, 30), V(15, 22, 31)));
}

struct RayCase {
    const char* name;
    V origin, direction;
    bool hits;
};

TEST(RayBox, SlabTestCases)
{
    const V boxMin(-1, -1, -1), boxMax(1, 1, 1);
    // A ray hits when the intervals of its three slabs overlap ahead of the origin. In the oblique
    // miss x allows t up to 1 while z needs 4 to 6. In the oblique hit x gives 3 to 5 and z gives
    // 3.33 to 5, so they share 3.33 to 5.
    const RayCase cases[] = {
            {"towards the box", V(0, 0, 5), V(0, 0, -1), true},
            {"box behind", V(0, 0, 5), V(0, 0, 1), false},
            {"x nearly parallel and inside the slab", V(0, 0, 5), V(1e-6f, 0, -1), true},
            {"x nearly parallel outside the slab", V(2, 0, 5), V(1e-6f, 0, -1), false},
            {"starts inside", V(0.5f, 0.5f, 0.5f), V(0, 1, 0), true},
            {"oblique miss", V(0, 0, 5), V(1, 0, -1), false},
            {"oblique hit", V(-4, 0, 5), V(1, 0, -1.2f), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.hits, RayIntersectsBox(c.origin, c.direction, boxMin, boxMax));
    }
}

TEST(RayBox, SlabTestNarrowsTheCallersInterval)
{
    // The interval is passed by reference and carried from call to call, so the order of the calls
    // matters. From 5 with direction -1, the slab from -1 to 1 is entered at t = 4 and left at t =
    // 6. The last call asks for 7 to 8, which misses what is left.
    float fNear = -1e30f, fFar = 1e30f;
    EXPECT_TRUE(SlabTest(fNear, fFar, 5.0f, -1.0f, -1.0f, 1.0f));
    EXPECT_FLOAT_EQ(4.0f, fNear);
    EXPECT_FLOAT_EQ(6.0f, fFar);
    // Parallel: the interval stays as it was.
    EXPECT_TRUE(SlabTest(fNear, fFar, 0.0f, 0.0f, -1.0f, 1.0f));
    EXPECT_FLOAT_EQ(4.0f, fNear);
    EXPECT_FALSE(SlabTest(fNear, fFar, 3.0f, 0.0f, -1.0f, 1.0f));
    // A slab that does not overlap what is left.
    EXPECT_FALSE(SlabTest(fNear, fFar, 0.0f, 1.0f, 7.0f, 8.0f));
}

TEST(SphereBox, InsideTouchingAndOutside)
{
    const V boxMin(-1, -1, -1), boxMax(1, 1, 1);
    EXPECT_TRUE(SphereIntersectsBox(boxMin, boxMax, 0.0f, V(0.2f, 0.3f, 0)));
    // The nearest point of the box is (1, 0, 0), exactly 2 away, so a sphere that just touches
    // counts as a hit.
    EXPECT_TRUE(SphereIntersectsBox(boxMin, boxMax, 2.0f, V(3, 0, 0)));
    EXPECT_FALSE(SphereIntersectsBox(boxMin, boxMax, 1.9f, V(3, 0, 0)));
    // Corner distance sqrt(3).
    EXPECT_FALSE(SphereIntersectsBox(boxMin, boxMax, 1.7f, V(2, 2, 2)));
    EXPECT_TRUE(SphereIntersectsBox(boxMin, boxMax, 1.8f, V(2, 2, 2)));
}

TEST(SphereBox, TransformedBoxUsesTheObjectsFrame)
{
    const V boxMin(-1, -1, -1), boxMax(1, 1, 1);
    D3DXMATRIX world, scale, move;
    D3DXMatrixScaling(&scale, 2.0f, 2.0f, 2.0f);
    D3DXMatrixTranslation(&move, 10.0f, 0.0f, 0.0f);
    // Scale first, then move: x = -1 and 1 become -2 and 2, then 8 and 12. The other order would
    // scale the move as well and give 18 to 22.
    D3DXMatrixMultiply(&world, &scale, &move);
    // The world box spans x 8..12; a sphere at 14 with radius 2.1 reaches it.
    EXPECT_TRUE(SphereIntersectsTransformedBox(boxMin, boxMax, 2.1f, world, V(14, 0, 0)));
    EXPECT_FALSE(SphereIntersectsTransformedBox(boxMin, boxMax, 1.9f, world, V(14, 0, 0)));
    // A flattened object has no inverse: it is reached by nothing.
    D3DXMATRIX flat;
    D3DXMatrixScaling(&flat, 1.0f, 1.0f, 0.0f);
    // The centre lies in the flattened box and the radius is large, so distance alone would give a
    // hit; the false comes from the missing inverse.
    EXPECT_FALSE(SphereIntersectsTransformedBox(boxMin, boxMax, 100.0f, flat, V(0, 0, 0)));
}

TEST(YawPitch, DirectionsToAngles)
{
    // Yaw is measured from +x toward +y, and pitch is positive downward, so straight up is -Pi /
    // 2. A vertical direction has no yaw of its own and gives 0.
    struct Case {
        V direction;
        float yaw, pitch;
    } cases[] = {
            {V(1, 0, 0), 0.0f, 0.0f},
            {V(-1, 0, 0), Pi, 0.0f},
            {V(0, 1, 0), Pi / 2, 0.0f},
            {V(0, -1, 0), -Pi / 2, 0.0f},
            {V(0, 0, 1), 0.0f, -Pi / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.x << "," << c.direction.y << "," << c.direction.z);
        // 99 is no angle the cases expect, so an output left unwritten fails.
        float yaw = 99.0f, pitch = 99.0f;
        DirectionToYawPitch(c.direction, &yaw, &pitch);
        EXPECT_NEAR(c.yaw, yaw, 1e-5f);
        EXPECT_NEAR(c.pitch, pitch, 1e-5f);
    }
    // Outputs are optional.
    float pitchOnly = 0.0f;
    DirectionToYawPitch(V(0, 0, -1), nullptr, &pitchOnly);
    EXPECT_NEAR(Pi / 2, pitchOnly, 1e-5f);
}

TEST(YawPitch, RoundTripForUnitDirections)
{
    // Yaw runs past Pi, where the angle that comes back may differ by a full turn. The directions
    // are therefore compared and not the yaws. Pitch stays within a quarter turn either way, so it
    // can be compared directly.
    for (float yaw = -1.5f; yaw < 4.5f; yaw += 0.7f) {
        for (float pitch = -1.2f; pitch < 1.3f; pitch += 0.6f) {
            SCOPED_TRACE(testing::Message() << "yaw " << yaw << " pitch " << pitch);
            V direction;
            YawPitchToDirection(&direction, yaw, pitch);
            EXPECT_NEAR(std::cos(pitch) * std::cos(yaw), direction.x, 1e-5f);
            EXPECT_NEAR(std::cos(pitch) * std::sin(yaw), direction.y, 1e-5f);
            EXPECT_NEAR(-std::sin(pitch), direction.z, 1e-5f);
            float yaw2 = 0.0f, pitch2 = 0.0f;
            DirectionToYawPitch(direction, &yaw2, &pitch2);
            V again;
            YawPitchToDirection(&again, yaw2, pitch2);
            EXPECT_NEAR(direction.x, again.x, 1e-4f);
            EXPECT_NEAR(direction.y, again.y, 1e-4f);
            EXPECT_NEAR(pitch, pitch2, 1e-4f);
        }
    }
}

TEST(YawPitch, AnglesTakeTheShorterArc)
{
    // Going up from 0.1 to 6.2 is 6.1 long, going down through 0 only about 0.183. The result is
    // about -0.083, the same direction as 6.2: angles are not brought back into the range 0 to 2
    // Pi. The third check goes upward across the full turn in the same way.
    EXPECT_NEAR(0.1f - (2 * Pi - 6.2f + 0.1f), LerpAngle(0.1f, 6.2f, 1.0f), 1e-5f);
    EXPECT_NEAR(0.5f, LerpAngle(0.0f, 1.0f, 0.5f), 1e-6f);
    EXPECT_NEAR(6.2f + 0.5f * (2 * Pi - 6.2f + 0.1f), LerpAngle(6.2f, 0.1f, 0.5f), 1e-5f);

    V out;
    // The inputs have lengths 2 and 3 but the result has length 1: the angles are blended, here
    // from 0 to Pi / 2 and so to Pi / 4, and the lengths are dropped.
    InterpolateDirection(V(2, 0, 0), &out, V(0, 3, 0), 0.5f);
    EXPECT_NEAR(std::sqrt(0.5f), out.x, 1e-5f);
    EXPECT_NEAR(std::sqrt(0.5f), out.y, 1e-5f);
    EXPECT_NEAR(0.0f, out.z, 1e-5f);
}

TEST(VectorHelpers, SmallFunctions)
{
    // The limit itself, 1e-5, no longer counts as near zero, on either side.
    EXPECT_TRUE(IsNearZero(9e-6f));
    EXPECT_TRUE(IsNearZero(-9e-6f));
    EXPECT_FALSE(IsNearZero(1e-5f));
    EXPECT_FALSE(IsNearZero(-1e-5f));
    V out;
    // Returns the output pointer it was given, so a call can be used inside another expression.
    EXPECT_EQ(&out, MultiplyComponents(V(1, 2, 3), V(4, 5, 6), &out));
    EXPECT_EQ(V(4, 10, 18), out);
    AddVectors(V(1, 2, 3), V(4, 5, 6), &out);
    EXPECT_EQ(V(5, 7, 9), out);
    CopyVector(V(7, 8, 9), &out);
    EXPECT_EQ(V(7, 8, 9), out);
}

} // namespace
