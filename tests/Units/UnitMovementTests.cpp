// The unit's speed profiles, smooth heading, placement of its dummy, and its
// place in the manager's list.
#include "Scene/Object.h"
#include "Units/LuaArguments.h"
#include "Units/Unit.h"
#include "Units/UnitManager.h"
#include "Utils/Timer.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks a unit's own motion: how its speed follows an acceleration profile, how its heading turns
// towards a goal, and how position, heading and scale end up in its dummy's matrix. The steps
// depend on the global timer, which the fixture puts in testing mode so that a frame lasts a
// chosen time and the expected values can be worked out by hand. Further tests follow ownership
// between a manager, its units and their Lua objects, and the errors that the speed methods log
// for bad arguments.
const float kPi = 3.1415927f;

// The timer is shared by the whole process, so a frame time set in one test would carry over;
// SetUp puts it back to 0.1 s before each test here.
class UnitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTimerTestingMode();
        GetGlobalTimer()->SetSpeed(0.1f); // frame time 0.1 s
    }
    // In testing mode the timer's speed serves as the frame time in seconds.
    void SetFrameTime(float seconds) { GetGlobalTimer()->SetSpeed(seconds); }
};

TEST_F(UnitTest, AutomaticProfileOnAShortPath)
{
    CUnit unit(nullptr);
    unit.GetPath().SetLine({0, 0, 0}, {10, 0, 0});
    unit.SetUseAcceleration(true);
    unit.SetMinSpeed(1.0f);
    unit.SetMaxSpeed(10.0f);
    struct Case {
        float distance;
        float speed;
    };
    // Speed rises from 1 to 10 over 10 units, measured from the nearer end: at 2.5 it is 1 + 9 *
    // 0.25 = 3.25, and at 7.5 the same, with 2.5 left to go. The path is too short for a full
    // ramp, so 4.9 reaches just 5.41. The exact midpoint belongs to neither ramp and gives the top
    // speed.
    const Case cases[] = {{0.0f, 1.0f}, {2.5f, 3.25f}, {4.9f, 5.41f}, {5.0f, 10.0f}, {7.5f, 3.25f}, {10.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        unit.SetPathDistance(c.distance);
        unit.UpdateSpeed();
        EXPECT_NEAR(unit.GetSpeed(), c.speed, 1e-4f);
    }
}

TEST_F(UnitTest, AutomaticProfileOnALongPathReachesTopSpeed)
{
    CUnit unit(nullptr);
    unit.GetPath().SetLine({0, 0, 0}, {100, 0, 0});
    unit.SetUseAcceleration(true);
    unit.SetMinSpeed(2.0f);
    unit.SetMaxSpeed(12.0f);
    unit.SetAccelerationDist(20.0f);
    unit.SetDecelerationDist(5.0f);
    // Ramps of different lengths at the two ends: at 10 the speed is 2 + 10 * 10 / 20 = 7, and at
    // 97.5 it is 2 + 10 * 2.5 / 5 = 7. Between 20 and 95 it stays at 12.
    const float expected[][2] = {{0, 2}, {10, 7}, {20, 12}, {50, 12}, {95, 12}, {97.5f, 7}, {100, 2}};
    for (const auto& c : expected) {
        SCOPED_TRACE(c[0]);
        unit.SetPathDistance(c[0]);
        unit.UpdateSpeed();
        EXPECT_NEAR(unit.GetSpeed(), c[1], 1e-4f);
    }
}

TEST_F(UnitTest, ManualProfileApproachesTheDestinationSpeed)
{
    CUnit unit(nullptr);
    unit.SetUseAcceleration(true);
    EXPECT_TRUE(unit.SetAccelerationType("Manual"));
    unit.SetMaxSpeed(10.0f);
    unit.SetMinSpeed(1.0f);
    unit.SetSpeed(10.0f);
    unit.SetDestSpeed(4.0f);
    SetFrameTime(0.5f);
    // The speed changes at a rate of (max - min)² / (2 * distance). With a distance of 10 that is
    // 81 / 20 = 4.05 per second, or 2.025 in a frame of 0.5 s: 10, 7.975, 5.95. The next step
    // would give 3.925, so it stops at the destination 4 and stays there.
    const float steps[] = {7.975f, 5.95f, 4.0f, 4.0f};
    for (float expected : steps) {
        GetGlobalTimer()->Update();
        unit.UpdateSpeed();
        EXPECT_NEAR(unit.GetSpeed(), expected, 1e-4f);
    }
    unit.SetDestSpeed(6.0f); // speeding up uses the acceleration distance
    // Chosen for a round result: 81 / (2 * 40.5) = 1 per second, so half a second adds 0.5 to the
    // speed of 4.
    unit.SetAccelerationDist(40.5f);
    unit.UpdateSpeed();
    EXPECT_NEAR(unit.GetSpeed(), 4.5f, 1e-4f);
}

TEST_F(UnitTest, SpeedSetters)
{
    CUnit unit(nullptr);
    // Both a value that is too small and a negative one are raised to 0.1, so a ramp keeps a
    // length above zero.
    unit.SetAccelerationDist(0.05f);
    unit.SetDecelerationDist(-3.0f);
    EXPECT_FLOAT_EQ(unit.GetAccelerationDist(), 0.1f);
    EXPECT_FLOAT_EQ(unit.GetDecelerationDist(), 0.1f);

    unit.SetSpeed(3.0f);
    unit.SetMaxSpeed(8.0f);
    // Switching off sets the top speed only if acceleration was on; a repeated "off" must not
    // overwrite a speed set by hand.
    unit.SetUseAcceleration(false); // off to off: the speed stays
    EXPECT_FLOAT_EQ(unit.GetSpeed(), 3.0f);
    unit.SetUseAcceleration(true);
    unit.SetUseAcceleration(false); // on to off: the top speed
    EXPECT_FLOAT_EQ(unit.GetSpeed(), 8.0f);

    TestSupport::LogCapture log;
    // Type names are case-sensitive. A bad one is logged and refused, and the type stays as it
    // was.
    EXPECT_FALSE(unit.SetAccelerationType("automatic"));
    EXPECT_TRUE(log.Contains("Error at function CUnit::SetAccelerationType, bad acceleration type, only valid values "
                             "are (Automatic, Manual)."));
    EXPECT_EQ(unit.GetAccelerationType(), CUnit::AccelerationAutomatic);
}

TEST_F(UnitTest, RotateTowardsTakesTheShortWayThroughZero)
{
    CUnit unit(nullptr);
    unit.SetRotationSpeed(1.0f);
    unit.SetHeading(0.1f);
    SetFrameTime(0.05f);
    // The goal 6.2 is the same direction as about -0.083, so the short way from 0.1 is down
    // through zero, 0.05 per frame. The heading goes negative on the way. At -0.05 less than one
    // step is left, and the heading then takes the goal's own value, 6.2 and not -0.083.
    const float expected[] = {0.05f, 0.0f, -0.05f, 6.2f};
    for (float heading : expected) {
        EXPECT_NEAR(unit.RotateTowards(6.2f), heading, 1e-5f);
    }
    // Without smooth rotation the heading jumps.
    unit.SetSmoothRotation(false);
    EXPECT_FLOAT_EQ(unit.RotateTowards(1.0f), 1.0f);
}

TEST_F(UnitTest, RotateTowardsStepsAndStopsAtTheGoal)
{
    CUnit unit(nullptr);
    unit.SetRotationSpeed(2.0f);
    SetFrameTime(0.1f);
    unit.SetHeading(1.0f);
    // A step is 2.0 * 0.1 = 0.2. The third call has just 0.1 left and lands on the goal without
    // overshooting; the fourth turns back by a full step.
    EXPECT_NEAR(unit.RotateTowards(1.5f), 1.2f, 1e-5f);
    EXPECT_NEAR(unit.RotateTowards(1.5f), 1.4f, 1e-5f);
    EXPECT_NEAR(unit.RotateTowards(1.5f), 1.5f, 1e-5f);
    EXPECT_NEAR(unit.RotateTowards(0.5f), 1.3f, 1e-5f);
    // A goal that is not a number leaves the heading alone.
    EXPECT_NEAR(unit.RotateTowards(std::nanf("")), 1.3f, 1e-5f);
    // Turning speed from the movement profile; equal profile speeds give the top turning speed.
    unit.SetUseAcceleration(true);
    // With both profile speeds at 5 there is no range in which to place the current speed, so the
    // top turning speed applies: 1.0 * 0.1 gives a step of 0.1 from 1.3, where the plain rotation
    // speed of 2.0 would give 0.2.
    unit.SetUseRotAcceleration(true);
    unit.SetMinSpeed(5.0f);
    unit.SetMaxSpeed(5.0f);
    unit.SetMaxRotSpeed(1.0f);
    EXPECT_NEAR(unit.RotateTowards(2.0f), 1.4f, 1e-5f);
}

TEST_F(UnitTest, PlacementFacesTheDirectionAndClimbsAtALimitedRate)
{
    // Declared before the unit, so it is destroyed after the unit that points to it.
    Object dummy {std::string("Dummy")};
    CUnit unit(nullptr);
    unit.SetDummy(&dummy);
    unit.SetSmoothRotation(false);
    unit.SetZChangeSpeed(2.0f);
    SetFrameTime(0.1f);
    unit.SetDirectionValue(D3DXVECTOR3(0, 3, 0));
    float height = 0.0f;
    // The climb is limited to 2.0 * 0.1 = 0.2 per frame, so five frames reach the ground at 1 and
    // the sixth stays there.
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
    for (float z : expected) {
        // Each frame asks for the full height again; ApplyTransform takes the height of the frame
        // before and lets z move from there by one step at most.
        unit.SetPositionValue(D3DXVECTOR3(5, 6, 1)); // the ground ahead lies at 1
        unit.ApplyTransform(height);
        height = unit.GetPosition().z;
        EXPECT_NEAR(height, z, 1e-5f);
    }
    const D3DXMATRIX& m = dummy.GetLocalMatrix();
    EXPECT_NEAR(unit.GetHeading(), kPi, 1e-5f); // atan2(1, 0) + pi/2
    EXPECT_NEAR(m._41, 5.0f, 1e-5f);
    EXPECT_NEAR(m._42, 6.0f, 1e-5f);
    EXPECT_NEAR(m._43, 1.0f, 1e-5f);
    // Cosine of the heading pi. With the scale of 2 set below, the same element becomes -2.
    EXPECT_NEAR(m._11, -1.0f, 1e-5f);
    EXPECT_NEAR(unit.GetDirection().y, 1.0f, 1e-6f); // normalised

    // A scale and a drop: down at the same rate.
    unit.SetScale(2.0f);
    unit.SetPositionValue(D3DXVECTOR3(5, 6, 0));
    unit.ApplyTransform(1.0f);
    // From 1.0 down towards 0 by the same 0.2.
    EXPECT_NEAR(unit.GetPosition().z, 0.8f, 1e-5f);
    EXPECT_NEAR(dummy.GetLocalMatrix()._11, -2.0f, 1e-5f);
}

TEST_F(UnitTest, ADirectionWithoutAHorizontalPartKeepsTheHeading)
{
    Object dummy {std::string("Dummy")};
    CUnit unit(nullptr);
    unit.SetDummy(&dummy);
    unit.SetSmoothRotation(false);
    unit.SetDirectionValue(D3DXVECTOR3(1, 0, 0));
    unit.ApplyTransform(0.0f);
    const float heading = unit.GetHeading();
    // For a direction along x, atan2(0, 1) + pi/2.
    EXPECT_NEAR(heading, kPi / 2, 1e-5f);
    // A zero vector, one pointing straight up, and one with a component that is not a number: none
    // gives a usable angle in the ground plane.
    const D3DXVECTOR3 degenerate[] = {{0, 0, 0}, {0, 0, 1}, {std::nanf(""), 1, 0}};
    for (const D3DXVECTOR3& d : degenerate) {
        unit.SetDirectionValue(d);
        unit.ApplyTransform(0.0f);
        EXPECT_FLOAT_EQ(unit.GetHeading(), heading);
        const D3DXMATRIX& m = dummy.GetLocalMatrix();
        // A single value that is not finite would spoil the placement of the dummy and of whatever
        // hangs under it.
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(m[i]));
    }
}

TEST_F(UnitTest, CopySettingsCopiesTheListedFieldsOnly)
{
    CUnit source(nullptr), copy(nullptr);
    source.SetSpeed(4.0f);
    source.SetMaxSpeed(20.0f);
    source.SetAccelerationDist(7.0f);
    source.SetScale(3.0f);
    source.SetHeading(1.25f);
    source.SetDestSpeed(9.0f); // not among the copied fields
    source.SetName("Source");
    copy.CopySettings(source);
    EXPECT_FLOAT_EQ(copy.GetSpeed(), 4.0f);
    EXPECT_FLOAT_EQ(copy.GetAccelerationDist(), 7.0f);
    EXPECT_FLOAT_EQ(copy.GetHeading(), 1.25f);
    // The name stays with its owner: units are looked up by name, so a copied one would be
    // ambiguous.
    EXPECT_EQ(copy.GetName(), "");
    // Shows the copied top speed indirectly: switching acceleration off sets the speed to it, 20
    // here instead of the copied 4.
    copy.SetUseAcceleration(true);
    copy.SetUseAcceleration(false);
    EXPECT_FLOAT_EQ(copy.GetSpeed(), 20.0f);
}

TEST_F(UnitTest, ADeletedUnitLeavesItsManager)
{
    UnitManager manager(nullptr);
    CUnit* first = new CUnit(nullptr);
    CUnit* second = new CUnit(nullptr);
    first->SetName("First");
    second->SetName("Second");
    manager.AdoptUnit(first);
    manager.AdoptUnit(second);
    EXPECT_EQ(first->GetId(), 1);
    EXPECT_EQ(second->GetId(), 2);
    EXPECT_EQ(manager.FindUnit("Second"), second);
    // The list holds plain pointers, so the unit has to take itself out when it is deleted
    // directly. Second then moves up to index 0, and an index outside the list gives null.
    delete first;
    EXPECT_EQ(manager.GetUnitCount(), 1);
    EXPECT_EQ(manager.GetUnitAt(0), second);
    EXPECT_EQ(manager.GetUnitAt(1), nullptr);
    EXPECT_EQ(manager.GetUnitAt(-1), nullptr);
    EXPECT_EQ(manager.FindUnit("First"), nullptr);
}

TEST_F(UnitTest, UnitsOwnedByTheManagerAndTheirScriptObjectsAreDeletedOnce)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    LuaClass<CUnit>::Register(L);
    LuaClass<UnitManager>::Register(L);
    ASSERT_EQ(luaL_dostring(L, "manager = UnitManager() deer = Unit() fox = Unit()"), 0);
    lua_getfield(L, LUA_GLOBALSINDEX, "manager");
    UnitManager* manager = LuaClass<UnitManager>::Check(L, -1);
    lua_getfield(L, LUA_GLOBALSINDEX, "deer");
    CUnit* deer = LuaClass<CUnit>::Check(L, -1);
    lua_getfield(L, LUA_GLOBALSINDEX, "fox");
    CUnit* fox = LuaClass<CUnit>::Check(L, -1);
    // References on the Lua stack would keep the three objects alive through the collections
    // below. Emptying it leaves the globals as their holders, which also keeps the native pointers
    // valid for now.
    lua_settop(L, 0);
    deer->SetName("Deer");
    fox->SetName("Fox");
    manager->AdoptUnit(deer);
    manager->AdoptUnit(fox);

    // The fox's script object goes first: the unit leaves the list.
    ASSERT_EQ(luaL_dostring(L, "fox = nil collectgarbage() collectgarbage()"), 0);
    EXPECT_EQ(manager->GetUnitCount(), 1);
    // The deer is still held by its script object when the manager goes.
    TestSupport::LogCapture log;
    // The manager deletes the deer's unit while the global still refers to it. The call on the
    // emptied script object is logged and does not raise an error, so the chunk succeeds.
    ASSERT_EQ(luaL_dostring(L, "manager = nil collectgarbage() collectgarbage() name = deer:GetName()"), 0);
    EXPECT_TRUE(log.Contains("Unit manager deleted. "));
    EXPECT_TRUE(log.Contains("Error at function Unit:GetName, the script object has no native object."));
    // Closing the state finalizes the deer's script object, which must not delete the unit a
    // second time.
    lua_close(L);
}

TEST_F(UnitTest, SpeedScriptMethods)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    LuaClass<CUnit>::Register(L);
    TestSupport::LogCapture log;
    // The numeric string '2' passes as a number and the distance 0.01 is raised silently, so the
    // log stays empty. The last switch from on to off replaces the speed 5 with the top speed 12.
    ASSERT_EQ(luaL_dostring(L,
                      "u = Unit() u:SetMaxSpeed(12) u:SetMinSpeed('2') u:SetAccelerationDist(0.01) "
                      "u:SetUseAcceleration(true) u:SetAccelerationType('Manual') u:SetDestSpeed(6) "
                      "u:SetSpeed(5) u:SetUseAcceleration(false) speed = u:GetSpeed() "
                      "current = u:GetCurrentMoveSpeed()"),
            0);
    // Starting at 0 makes the checks fail if a global could not be read.
    double speed = 0.0, current = 0.0;
    GetLuaGlobalNumber(L, "speed", speed);
    GetLuaGlobalNumber(L, "current", current);
    EXPECT_EQ(speed, 12.0);
    EXPECT_EQ(current, 12.0);
    EXPECT_TRUE(log.Messages().empty()) << log.Messages();

    struct Case {
        const char* call;
        const char* message;
    };
    // Covers wrong types, a missing argument and an explicit nil; the number 1 is no boolean here
    // either.
    const Case cases[] = {
            {"u:SetSpeed('fast')", "Units Error: bad parameters at function Unit::SetSpeed "},
            {"u:SetMaxSpeed({})", "Units Error: bad parameter(1) at function Unit::SetMaxSpeed expected number "},
            {"u:SetMinSpeed()", "Units Error: bad parameter(1) at function Unit::SetMinSpeed expected number "},
            {"u:SetAccelerationDist(true)",
                    "Units Error: bad parameter(1) at function Unit::SetAccelerationDist expected number "},
            {"u:SetDecelerationDist(nil)",
                    "Units Error: bad parameter(1) at function Unit::SetDecelerationDist expected number "},
            {"u:SetUseAcceleration(1)",
                    "Units Error: bad parameter(1) at function Unit::SetUseAcceleration expected boolean "},
            {"u:SetAccelerationType(false)",
                    "Units Error: bad parameter(1) at function Unit::SetAccelerationType expected string. "},
            {"u:SetDestSpeed('x')", "Units Error: bad parameter(1) at function Unit::SetDestSpeed expected number. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A fresh capture for each case, so a message from an earlier call cannot satisfy a later
        // check.
        TestSupport::LogCapture bad;
        ASSERT_EQ(luaL_dostring(L, c.call), 0);
        EXPECT_TRUE(bad.Contains(c.message)) << bad.Messages();
        // The name is empty because the script never set one.
        EXPECT_TRUE(bad.Contains("\tUnit name: \"\""));
    }
    lua_close(L);
}

} // namespace
