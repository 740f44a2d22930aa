// The motion profile: the planned segment queues for moves from rest and while moving, the replay's integration,
// the setters that refuse bad values and a move without a top speed.
#include "Cameras/MotionProfile.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Seg {
    int type;
    float duration;
    float direction;
};

const int Acc = MotionSegment::Accelerate, Dec = MotionSegment::Decelerate, Cru = MotionSegment::Constant;

void ExpectSegments(const MotionProfile& profile, const std::vector<Seg>& expected)
{
    const auto& actual = profile.GetSegments();
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].type, expected[i].type);
        EXPECT_NEAR(actual[i].duration, expected[i].duration, 1e-4f);
        EXPECT_EQ(actual[i].direction, expected[i].direction);
    }
}

TEST(MotionProfile, FreeFunctions)
{
    EXPECT_EQ(SignOf(0.0f), 1.0f);
    EXPECT_EQ(SignOf(-0.5f), -1.0f);
    EXPECT_EQ(SignOf(3.0f), 1.0f);
    EXPECT_FLOAT_EQ(TimeForSpeedChange(3, 1, 0.5f), 4.0f);
    EXPECT_FLOAT_EQ(DistanceForSpeedChange(2, 0, 1), 2.0f);
    EXPECT_FLOAT_EQ(DistanceForSpeedChange(0, 2, 4), 0.5f);
}

TEST(MotionProfile, ConstructionAndSetters)
{
    MotionProfile blank;
    EXPECT_EQ(blank.GetPosition(), 0.0f);
    EXPECT_TRUE(blank.IsStopped());

    MotionProfile p(3.0f, 2.0f, 1.0f, 1.0f);
    EXPECT_EQ(p.GetPosition(), 3.0f);
    EXPECT_EQ(p.GetTarget(), 3.0f);
    p.MoveTo(10);
    ASSERT_TRUE(p.IsMoving());
    // Values not above 0 are ignored and leave the motion alone.
    for (float bad : {0.0f, -1.0f}) {
        p.SetAcceleration(bad);
        p.SetDeceleration(bad);
        EXPECT_TRUE(p.IsMoving());
        EXPECT_EQ(p.GetTarget(), 10.0f);
    }
    p.Update(1.0f);
    const float at = p.GetPosition(), speed = p.GetSpeed();
    p.SetDeceleration(2.0f); // a valid value stops the plan where the value is; the speed is kept
    EXPECT_TRUE(p.IsStopped());
    EXPECT_EQ(p.GetTarget(), at);
    EXPECT_EQ(p.GetSpeed(), speed);
    p.SetPosition(-4);
    EXPECT_EQ(p.GetPosition(), -4.0f);
    EXPECT_EQ(p.GetTarget(), -4.0f);
}

TEST(MotionProfile, PlansFromRest)
{
    struct Case {
        const char* name;
        float target;
        std::vector<Seg> segments;
    };
    // Top speed 2, acceleration 1, deceleration 2: reaching top speed takes 2 m, braking from it 1 m.
    const Case cases[] = {
            {"room to cruise", 10.0f, {{Acc, 2.0f, 1}, {Cru, 3.5f, 1}, {Dec, 1.0f, 1}}},
            {"backwards", -10.0f, {{Acc, 2.0f, -1}, {Cru, 3.5f, -1}, {Dec, 1.0f, -1}}},
            {"peaks below top speed", 1.5f, {{Acc, 1.41421f, 1}, {Dec, 0.70711f, 1}}},
            {"exactly accelerate then brake", 3.0f, {{Acc, 2.0f, 1}, {Dec, 1.0f, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionProfile p(0.0f, 2.0f, 1.0f, 2.0f);
        p.MoveTo(c.target);
        EXPECT_EQ(p.GetTarget(), c.target);
        ExpectSegments(p, c.segments);
    }
}

TEST(MotionProfile, SameTargetDoesNothingAndPositionAsTargetPlansAnEmptyBrake)
{
    MotionProfile p(0.0f, 2.0f, 1.0f, 1.0f);
    p.MoveTo(0.0f);
    EXPECT_TRUE(p.IsStopped());
    p.MoveTo(5.0f);
    p.MoveTo(0.0f); // not the target any more, but where the value still is
    ExpectSegments(p, {{Dec, 0.0f, 1}});

    p.SetPosition(1.0f);
    p.MoveTo(4.0f);
    p.Update(0.5f);
    p.ClearSegments();
    const float at = p.GetPosition();
    p.MoveTo(4.0f); // the current target: ignored although the value is elsewhere
    EXPECT_TRUE(p.IsStopped());
    EXPECT_EQ(p.GetPosition(), at);
}

TEST(MotionProfile, NewTargetWhileMoving)
{
    struct Case {
        const char* name;
        float target;
        std::vector<Seg> segments;
    };
    // After 2 s of acceleration from 0 at 1 m/s²: speed 2 at position 4 heading +; braking takes 2 m (to 6).
    const Case cases[] = {
            {"ahead within braking distance", 5.0f, {{Dec, 2.0f, 1}, {Acc, 1.0f, -1}, {Dec, 1.0f, -1}}},
            {"reversed", -3.0f, {{Dec, 2.0f, 1}, {Acc, 2.0f, -1}, {Cru, 2.5f, -1}, {Dec, 2.0f, -1}}},
            {"further ahead", 50.0f, {{Acc, 0.0f, 1}, {Cru, 22.0f, 1}, {Dec, 2.0f, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionProfile p(0.0f, 2.0f, 1.0f, 1.0f);
        p.MoveTo(100.0f);
        p.Update(2.0f);
        ASSERT_FLOAT_EQ(p.GetSpeed(), 2.0f);
        ASSERT_FLOAT_EQ(p.GetPosition(), 4.0f);
        p.MoveTo(c.target);
        ExpectSegments(p, c.segments);
    }
}

TEST(MotionProfile, ReplayIntegratesWithEachStepsEndSpeed)
{
    // One big step replays every segment whole: 2 s accelerating end at speed 2 (+4), 3.5 s cruising (+7), the
    // brake ends at speed 0 (+0). Fine steps come close to the target.
    MotionProfile coarse(0.0f, 2.0f, 1.0f, 2.0f);
    coarse.MoveTo(10.0f);
    coarse.Update(100.0f);
    EXPECT_TRUE(coarse.IsStopped());
    EXPECT_FLOAT_EQ(coarse.GetPosition(), 11.0f);
    EXPECT_EQ(coarse.GetSpeed(), 0.0f);

    MotionProfile fine(0.0f, 2.0f, 1.0f, 2.0f);
    fine.MoveTo(10.0f);
    int steps = 0;
    while (fine.IsMoving() && steps < 100000) {
        fine.Update(0.001f);
        ++steps;
    }
    EXPECT_TRUE(fine.IsStopped());
    EXPECT_NEAR(fine.GetPosition(), 10.0f, 0.01f);
    EXPECT_NEAR(steps, 6500, 2);
    EXPECT_NEAR(fine.GetSpeed(), 0.0f, 1e-4f); // a thousand small steps leave rounding in the speed
}

TEST(MotionProfile, UpdateFrontSegmentGivesBackUnusedTime)
{
    MotionProfile p(0.0f, 2.0f, 1.0f, 2.0f);
    p.MoveTo(10.0f);
    float dt = 3.0f;
    p.UpdateFrontSegment(dt); // the 2 s acceleration ends
    EXPECT_FLOAT_EQ(dt, 1.0f);
    EXPECT_EQ(p.GetSegments().size(), 2u);
    dt = 0.5f;
    p.UpdateFrontSegment(dt); // half a second into the cruise
    EXPECT_EQ(dt, 0.0f);
    EXPECT_EQ(p.GetSegments().size(), 2u);
    EXPECT_FLOAT_EQ(p.GetPosition(), 5.0f);
}

TEST(MotionProfile, StartSpeedAboveTopSpeedDropsToIt)
{
    MotionProfile p(0.0f, 2.0f, 1.0f, 1.0f);
    p.MoveTo(100.0f);
    p.Update(2.0f);
    p.SetMaxSpeed(1.0f);
    EXPECT_EQ(p.GetSpeed(), 2.0f);
    p.MoveTo(200.0f);
    p.Update(0.1f);
    EXPECT_EQ(p.GetSpeed(), 1.0f);
}

TEST(MotionProfile, MoveWithoutTopSpeedIsRefusedAndLogged)
{
    TestSupport::LogCapture log;
    MotionProfile p;
    p.MoveTo(5.0f);
    EXPECT_TRUE(p.IsStopped());
    EXPECT_EQ(p.GetTarget(), 0.0f);
    EXPECT_TRUE(log.Contains("MotionProfile: no move to 5"));
    p.SetMaxSpeed(1.0f);
    p.MoveTo(5.0f);
    EXPECT_TRUE(p.IsMoving());
}

} // namespace
