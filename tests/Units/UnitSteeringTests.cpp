// Units moving toward goals and turning: straight lines and surface paths one
// frame a call, waiting, turning at a speed with and without its profile; and
// units meeting each other: overlaps, pushing aside, arcs around a collider,
// head-on approaches, the field of view and the culling box.
#include "Scene/GeomObject.h"
#include "Scene/Object.h"
#include "Scene/Surface.h"
#include "Scene/SurfaceSource.h"

#include "FakeMeshes.h"
#include "LogCapture.h"
#include "UnitsScriptFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using TestSupport::LogCapture;
using V = D3DXVECTOR3;
const float HalfPi = 1.5707964f;

// A flat ground of 10 × 10 cells over [0, 60] × [0, 40].
std::vector<V> FlatGround()
{
    std::vector<V> triangles;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 6; ++c) {
            auto at = [](int cc, int rr) { return V(10.0f * cc, 10.0f * rr, 0.0f); };
            triangles.insert(triangles.end(), {at(c, r), at(c + 1, r), at(c + 1, r + 1)});
            triangles.insert(triangles.end(), {at(c, r), at(c + 1, r + 1), at(c, r + 1)});
        }
    }
    return triangles;
}

class UnitSteeringTest : public TestSupport::LuaStateTest {
protected:
    void SetUp() override
    {
        frameTime = 1.0f;
        LuaStateTest::SetUp();
        manager = std::make_unique<UnitManager>(nullptr);
    }
    void TearDown() override
    {
        manager.reset();
        LuaStateTest::TearDown();
    }
    // A unit of radius 1 at position, heading along direction, ids in order of making.
    CUnit* Make(const V& position, const V& direction, float radius = 1.0f)
    {
        auto* unit = new CUnit(nullptr);
        unit->SetRadius(radius);
        unit->SetPositionValue(position);
        unit->SetDirectionValue(direction);
        manager->AdoptUnit(unit);
        return unit;
    }
    void UseGround()
    {
        ground.AddMesh(FlatGround());
        ASSERT_TRUE(surface.Generate(&ground, 6, 4));
        manager->SetSurface(&surface);
    }

    std::unique_ptr<UnitManager> manager;
    TriangleSurfaceSource ground;
    Surface surface;
};

TEST_F(UnitSteeringTest, MoveToWalksAStraightLineAndStopsOnTheGoal)
{
    CUnit* deer = Make(V(0, 0, 0), V(1, 0, 0));
    Object dummy(std::string("Dummy"));
    deer->SetDummy(&dummy);
    deer->SetPositionValue(V(0, 0, 0));
    deer->SetSpeed(4.0f);
    deer->MoveTo(V(10, 0, 0)); // builds
    EXPECT_FALSE(deer->OnPosition());
    for (float expected : {4.0f, 8.0f}) {
        deer->MoveTo(V(10, 0, 0));
        EXPECT_FLOAT_EQ(deer->GetPosition().x, expected);
        EXPECT_FLOAT_EQ(deer->GetPathDistance(), expected);
    }
    deer->MoveTo(V(10, 0, 0));
    EXPECT_TRUE(deer->OnPosition());
    EXPECT_EQ(deer->GetPosition(), V(10, 0, 0));
    EXPECT_EQ(deer->GetPathDistance(), 0.0f);
    EXPECT_FLOAT_EQ(dummy.GetLocalMatrix()._41, 10.0f);
    deer->SetSpeed(0.0f); // standing on the goal: the call ends before the speed profile
    deer->MoveTo(V(10, 0, 5));
    EXPECT_EQ(deer->GetPosition(), V(10, 0, 0));
    EXPECT_STREQ(deer->GetStateName(), "Moving");
}

TEST_F(UnitSteeringTest, MovementWaitsUntilItsTime)
{
    CUnit* deer = Make(V(0, 0, 0), V(1, 0, 0));
    deer->SetSpeed(1.0f);
    deer->MoveTo(V(10, 0, 0));
    deer->SetWaitUntil(2.5f);
    deer->MoveTo(V(10, 0, 0));
    deer->MoveTo(V(10, 0, 0));
    EXPECT_EQ(deer->GetPosition().x, 0.0f);
    for (int i = 0; i < 3; ++i) NextFrame();
    deer->MoveTo(V(10, 0, 0));
    EXPECT_EQ(deer->GetWaitUntil(), 0.0f);
    EXPECT_FLOAT_EQ(deer->GetPosition().x, 1.0f);
}

TEST_F(UnitSteeringTest, FollowPathCrossesTheSurfaceAndRetriesAFailedBuild)
{
    CUnit* deer = Make(V(5, 5, 0), V(1, 0, 0));
    deer->SetSpeed(5.0f);
    deer->SetDebugOutput(true);
    deer->FollowPath(V(45, 25, 0)); // no surface yet: nothing to search
    EXPECT_EQ(deer->GetTarget().x, UnsetValue);
    EXPECT_EQ(deer->GetPosition(), V(5, 5, 0));

    UseGround();
    deer->SetSurface(&surface);
    int calls = 0;
    for (; calls < 40 && !deer->OnPosition(); ++calls) deer->FollowPath(V(45, 25, 0));
    EXPECT_TRUE(deer->OnPosition());
    EXPECT_GT(calls, 5); // about 45 along at 5 a frame
    EXPECT_NEAR(deer->GetPosition().x, 45.0f, 1e-3f);
    EXPECT_NEAR(deer->GetPosition().y, 25.0f, 1e-3f);
    EXPECT_TRUE(deer->BuildPath(V(45, 25, 0))); // unchanged goal
    EXPECT_TRUE(deer->BuildPath(V(15, 35, 0)));
    EXPECT_FALSE(deer->BuildPath(V(500, 500, 0)));
    EXPECT_EQ(deer->GetTarget().x, UnsetValue);
}

TEST_F(UnitSteeringTest, FollowRoundPathWalksAnArcAboutTheCentre)
{
    CUnit* deer = Make(V(10, 0, 0), V(0, 1, 0));
    deer->SetSpeed(2.0f);
    deer->FollowRoundPath(V(0, 0, 0), V(0, 10, 0));
    int calls = 0;
    float farthest = 0.0f;
    for (; calls < 40 && !deer->OnPosition(); ++calls) {
        deer->FollowRoundPath(V(0, 0, 0), V(0, 10, 0));
        const V p = deer->GetPosition();
        farthest = std::max(farthest, std::fabs(std::sqrt(p.x * p.x + p.y * p.y) - 10.0f));
    }
    EXPECT_TRUE(deer->OnPosition());
    EXPECT_EQ(deer->GetPosition(), V(0, 10, 0));
    EXPECT_LT(farthest, 1.0f); // it stays near the circle
    EXPECT_GE(calls, 6);       // a quarter circle of about 15.7 at 2 a frame
}

TEST_F(UnitSteeringTest, TurningReachesTheGoalAtItsSpeedWithoutNaN)
{
    frameTime = 0.25f;
    GetGlobalTimer()->SetSpeed(frameTime);
    CUnit* deer = Make(V(0, 0, 0), V(1, 0, 0));
    deer->SetHeading(HalfPi); // facing +x
    EXPECT_TRUE(deer->TurnTo(V(0, 0, 0)));
    EXPECT_TRUE(deer->TurnTo(V(0, 0, 7))); // straight above: nothing to turn to
    EXPECT_TRUE(std::isfinite(deer->GetHeading()));
    int calls = 1;
    while (!deer->TurnTo(V(0, 10, 0)) && calls < 20) ++calls;
    EXPECT_GE(calls, 4); // a quarter turn at π/2 per second, a quarter second a frame
    EXPECT_LE(calls, 5);
    EXPECT_FLOAT_EQ(deer->GetHeading(), 3.1415927f);

    // The profile starts and ends slowly: the same turn back takes longer.
    deer->SetUseRotAcceleration(true);
    deer->SetMinRotSpeed(0.1f);
    deer->SetMaxRotSpeed(HalfPi);
    int accelerated = 1;
    while (!deer->TurnTo(V(10, 0, 0)) && accelerated < 200) ++accelerated;
    EXPECT_GT(accelerated, calls);
    EXPECT_FLOAT_EQ(deer->GetHeading(), HalfPi);

    // Ramps without length turn at full speed instead of dividing by zero.
    deer->SetRotAccelerationDist(0.0f);
    deer->SetRotDecelerationDist(0.0f);
    int flat = 1;
    while (!deer->TurnTo(V(0, 10, 0)) && flat < 200) ++flat;
    EXPECT_LE(flat, 5);
    EXPECT_TRUE(std::isfinite(deer->GetHeading()));
    deer->SetUseRotAcceleration(false);
    EXPECT_FLOAT_EQ(deer->GetRotationSpeed(), HalfPi);
}

TEST_F(UnitSteeringTest, TurnToPositionAtOnceSnapsTheHeading)
{
    CUnit* deer = Make(V(0, 0, 0), V(1, 0, 0));
    Object dummy(std::string("Dummy"));
    deer->SetDummy(&dummy);
    deer->SetPositionValue(V(0, 0, 0));
    deer->TurnToPositionAtOnce(V(-5, 0, 0));
    EXPECT_FLOAT_EQ(deer->GetHeading(), 3.0f * HalfPi);
    EXPECT_NEAR(dummy.GetLocalMatrix()._11, 0.0f, 1e-6f); // rotated by 3π/2 about z
    deer->TurnToPositionAtOnce(V(0, 0, 9));               // no horizontal part: unchanged
    EXPECT_FLOAT_EQ(deer->GetHeading(), 3.0f * HalfPi);
    EXPECT_FLOAT_EQ(CUnit::WrapAngle(4.0f), 4.0f - 6.2831855f);
    EXPECT_FLOAT_EQ(CUnit::WrapAngle(-7.0f), -7.0f + 6.2831855f);
}

// --- Meeting other units -----------------------------------------------------------------

TEST_F(UnitSteeringTest, OverlapsAreCountedInTheGroundPlane)
{
    CUnit* a = Make(V(0, 0, 0), V(1, 0, 0));
    CUnit* b = Make(V(1.9f, 0, 50), V(1, 0, 0));
    EXPECT_TRUE(a->DetectCollisions());
    EXPECT_EQ(a->GetColliders().size(), 1u);
    EXPECT_TRUE(a->WasCollisionDetected());
    b->SetPositionValue(V(2.0f, 0, 0));
    EXPECT_FALSE(a->DetectCollisions());
    EXPECT_FALSE(a->WasCollisionDetected());
}

TEST_F(UnitSteeringTest, AHigherIdPushesALowerOneAside)
{
    CUnit* b = Make(V(1, 0.5f, 0), V(0, 1, 0));
    CUnit* a = Make(V(0, 0, 0), V(1, 0, 0));
    a->SetPushLowerPriority(true);
    b->SetPushLowerPriority(true);
    b->SetState(CUnit::StateResolve);
    EXPECT_FALSE(b->TryPushAside(a)); // the lower id never pushes
    NextFrame();
    ASSERT_TRUE(a->TryPushAside(b));
    EXPECT_NEAR(b->GetPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(b->GetPosition().y, std::sqrt(2.02f * 2.02f - 1.0f), 1e-5f);
    EXPECT_EQ(b->GetState(), CUnit::StateMoving);
    EXPECT_EQ(b->GetTarget().x, UnsetValue);
    EXPECT_FLOAT_EQ(b->GetWaitUntil(), 1.5f);

    // A unit exactly in the way goes to the right-hand side, never to NaN.
    b->SetPositionValue(V(0, 0, 0));
    ASSERT_TRUE(a->TryPushAside(b));
    EXPECT_NEAR(b->GetPosition().y, -2.02f, 1e-5f);
}

TEST_F(UnitSteeringTest, ResolvingWalksAnArcAndLowerIdsMayYield)
{
    CUnit* a = Make(V(0, 0, 0), V(1, 0, 0));
    CUnit* b = Make(V(1.5f, -0.5f, 0), V(-1, 0, 0));
    a->SetSpeed(1.0f);
    EXPECT_EQ(a->ChooseAvoidSide(b), 1); // b lies on the right
    ASSERT_TRUE(a->DetectCollisions());
    a->SetAllowPriorityWhileResolving(true);
    a->ResolveCollision(1.0f);
    EXPECT_EQ(a->GetState(), CUnit::StateResolve);
    EXPECT_STREQ(a->GetStateName(), "Resolve");
    EXPECT_EQ(a->GetPath().GetKind(), CPath::KindRound);
    EXPECT_EQ(a->GetPathDistance(), 0.0f); // it yields without stepping
    EXPECT_FLOAT_EQ(a->GetWaitUntil(), 0.3f);
    EXPECT_GT(a->GetResolveTime(), 0.0f);
    EXPECT_EQ(a->GetResolvePartner(), b);

    // The other unit, already resolving, keeps the side chosen for both.
    b->SetState(CUnit::StateResolve);
    ASSERT_TRUE(b->DetectCollisions());
    const int side = b->GetAvoidSide();
    b->ResolveCollision(0.5f);
    EXPECT_EQ(b->GetAvoidSide(), side);
}

TEST_F(UnitSteeringTest, HeadOnMeansFacingEachOtherStraightAheadAndNear)
{
    CUnit* a = Make(V(0, 0, 0), V(1, 0, 0));
    CUnit* b = Make(V(5, 0, 0), V(-1, 0, 0));
    CUnit* distant = Make(V(0, 30, 0), V(1, 0, 0));
    a->SetAvoidCollisions(true);
    EXPECT_EQ(a->FindUnitAhead(), nullptr); // b does not take part
    b->SetAvoidCollisions(true);
    distant->SetAvoidCollisions(true);
    EXPECT_EQ(a->FindUnitAhead(), b);

    struct Case {
        V position, direction;
        bool headOn;
    };
    const float c25 = std::cos(0.436f), s25 = std::sin(0.436f);
    const Case cases[] = {
            {V(5, 0, 0), V(-1, 0, 0), true}, {V(10, 0, 0), V(-1, 0, 0), true},
            {V(10.5f, 0, 0), V(-1, 0, 0), false}, // beyond 10 radii
            {V(5, 0, 0), V(-c25, s25, 0), false}, // 25° off the opposite course
            {V(5, 1.5f, 0), V(-1, 0, 0), false},  // not straight ahead
            {V(-5, 0, 0), V(1, 0, 0), false},     // behind, same way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position.x);
        b->SetPositionValue(c.position);
        b->SetDirectionValue(c.direction);
        EXPECT_EQ(a->IsHeadOnApproach(b), c.headOn);
    }
}

TEST_F(UnitSteeringTest, FieldOfViewAndCullingBox)
{
    CUnit* a = Make(V(0, 0, 0), V(1, 0, 0));
    CUnit* b = Make(V(10, 9.9f, 0), V(1, 0, 0));
    EXPECT_TRUE(a->IsInFOV(b)); // 44.7° of a 90° view
    b->SetPositionValue(V(10, 10.5f, 0));
    EXPECT_FALSE(a->IsInFOV(b));
    EXPECT_FALSE(a->IsInFOV(a));

    TestSupport::FakeMeshes meshes;
    GeomObject body("Body");
    meshes.Of(&body).low = V(0, 0, 0);
    meshes.Of(&body).high = V(2, 4, 6);
    a->SetGeometry(&body);
    struct Case {
        float scale;
        V low, high;
    };
    const Case cases[]
            = {{1.0f, V(0, 0, 0), V(2, 4, 6)}, {2.0f, V(-1, -2, -3), V(3, 6, 9)}, {0.0f, V(1, 2, 3), V(1, 2, 3)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        a->SetBoundingBoxScale(c.scale);
        EXPECT_EQ(a->GetBoxCorners()[0], c.low);
        EXPECT_EQ(a->GetBoxCorners()[6], c.high);
        EXPECT_EQ(a->GetBoxCorners()[3], V(c.low.x, c.high.y, c.low.z));
    }
}

} // namespace
