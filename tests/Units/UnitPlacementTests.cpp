// Placing units directly: occupied points, random points on a circle, scale,
// the height rate, and the script methods with their vectors.
#include "Scene/Object.h"
#include "Units/LuaArguments.h"
#include "Units/Unit.h"
#include "Units/UnitManager.h"
#include "Utils/Timer.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Fixture with two units of radius 1 in one manager. The named unit is the one being placed and
// has a dummy; the other stands at (10, 0, 0) as an obstacle, so points less than 2 units from it
// count as occupied.
class UnitPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTimerTestingMode();
        // The timer is global and shared between tests, so its speed is set again before each one.
        GetGlobalTimer()->SetSpeed(0.1f);
        unit = new CUnit(nullptr);
        unit->SetName("Deer");
        unit->SetRadius(1.0f);
        unit->SetDummy(&dummy);
        manager.AdoptUnit(unit);
        other = new CUnit(nullptr);
        other->SetRadius(1.0f);
        other->SetPositionValue({10, 0, 0});
        manager.AdoptUnit(other);
    }
    UnitManager manager {nullptr};
    Object dummy {std::string("Dummy")};
    CUnit* unit = nullptr;
    CUnit* other = nullptr;
};

TEST_F(UnitPlacementTest, SetPositionRefusesOccupiedPoints)
{
    // About 8 units from the other unit, well clear of the 2 units that the radii need.
    EXPECT_TRUE(unit->SetPosition({3, 4, 2}));
    EXPECT_EQ(unit->GetPosition(), D3DXVECTOR3(3, 4, 2));
    EXPECT_FLOAT_EQ(dummy.GetLocalMatrix()._41, 3.0f);
    EXPECT_FLOAT_EQ(dummy.GetLocalMatrix()._43, 2.0f); // lands at once, no climbing

    TestSupport::LogCapture log;
    // Only about 1.58 units from the other unit at (10, 0, 0), so the circles overlap and the call
    // must refuse.
    EXPECT_FALSE(unit->SetPosition({11.5f, 0.5f, 0}));
    EXPECT_TRUE(
            log.Contains("Error in function Unit:SetPosition. Failed to set new position, position already occupied."));
    EXPECT_TRUE(log.Contains("\tUnit name: \"Deer\""));
    EXPECT_EQ(unit->GetPosition(), D3DXVECTOR3(3, 4, 2));
    // The same point is accepted here, because the forced variant does not refuse occupied points.
    unit->ForceSetPosition({11.5f, 0.5f, 0});
    EXPECT_EQ(unit->GetPosition(), D3DXVECTOR3(11.5f, 0.5f, 0));
}

TEST_F(UnitPlacementTest, RandomPositionsLieOnTheCircle)
{
    // A fixed seed makes the sequence of random points repeatable.
    srand(7);
    for (int i = 0; i < 5; ++i) {
        // The circle comes no nearer to the other unit than 5 units, so no point on it is occupied
        // and each call must succeed.
        ASSERT_TRUE(unit->SetRandomPosition({0, 0, 0}, 5.0f));
        const D3DXVECTOR3 p = unit->GetPosition();
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 5.0f, 1e-4f);
        EXPECT_EQ(p.z, 0.0f);
    }
    // Every point of a small circle about the other unit is taken.
    const D3DXVECTOR3 before = unit->GetPosition();
    // Each candidate is 0.5 from the other unit, inside the 2 units needed, so the search has to
    // give up and return false with the unit unmoved.
    EXPECT_FALSE(unit->SetRandomPosition({10, 0, 0}, 0.5f));
    EXPECT_EQ(unit->GetPosition(), before);
}

TEST_F(UnitPlacementTest, ScaleHeightRateAndSurfaceSwitch)
{
    unit->SetScaleAndPlace(2.5f);
    EXPECT_FLOAT_EQ(unit->GetScale(), 2.5f);
    // For a turn about z this sum is 2.5 * (|cos| + |sin|): exactly 2.5 along an axis and up to
    // about 3.54 on a diagonal. The wide tolerance allows for a heading that is somewhat off the
    // axis.
    EXPECT_NEAR(std::fabs(dummy.GetLocalMatrix()._11) + std::fabs(dummy.GetLocalMatrix()._12), 2.5f, 0.8f);
    unit->SetZPosChangeSpeed(3.0f);
    TestSupport::LogCapture log;
    // A negative rate is logged and dropped, so the 3 set before must survive.
    unit->SetZPosChangeSpeed(-1.0f);
    EXPECT_TRUE(log.Contains("Units Error: Unable to set ZPosChangeSpeed as negative value. "));
    EXPECT_FLOAT_EQ(unit->GetZChangeSpeed(), 3.0f);
    unit->SetGetPositionFromSurface(false);
    EXPECT_FALSE(unit->GetPositionFromSurface());
    // The switch has to reach the unit's path as well, or the two would disagree on where heights
    // come from.
    EXPECT_FALSE(unit->GetPath().GetUseSurface());
}

TEST_F(UnitPlacementTest, ScriptMethods)
{
    // A plain Lua state of its own, with just the standard libraries and the unit class; it is
    // closed at the end of the test.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    LuaClass<CUnit>::Register(L);
    // The script defines Vector before it calls any getter, since returned vectors are expected to
    // carry that global table as their metatable. The random placement comes last, after the
    // position has been read into p.
    ASSERT_EQ(luaL_dostring(L,
                      "Vector = {} u = Unit() u:SetRadius(2) r = u:GetRadius() u:ForceSetPosition(1, 2, 3) "
                      "p = u:GetPosition() isVector = (getmetatable(p) == Vector) px, py, pz = p[1], p[2], p[3] "
                      "d = u:GetDirection() len = math.sqrt(d[1] * d[1] + d[2] * d[2] + d[3] * d[3]) "
                      "u:SetScale(3) s = u:GetScale() u:SetZPosChangeSpeed(4) z = u:GetZPosChangeSpeed() "
                      "ok = u:SetRandomPosition(0, 0, 0, 2)"),
            0);
    // No value expected below is 0, so a global that was never set cannot pass by accident.
    double r = 0, px = 0, py = 0, pz = 0, len = 0, s = 0, z = 0;
    GetLuaGlobalNumber(L, "r", r);
    GetLuaGlobalNumber(L, "px", px);
    GetLuaGlobalNumber(L, "py", py);
    GetLuaGlobalNumber(L, "pz", pz);
    GetLuaGlobalNumber(L, "len", len);
    GetLuaGlobalNumber(L, "s", s);
    GetLuaGlobalNumber(L, "z", z);
    EXPECT_EQ(r, 2.0);
    EXPECT_EQ(px, 1.0);
    EXPECT_EQ(py, 2.0);
    EXPECT_EQ(pz, 3.0);
    // The direction is a unit vector, compared with a tolerance because its parts come from
    // floats.
    EXPECT_NEAR(len, 1.0, 1e-6);
    EXPECT_EQ(s, 3.0);
    EXPECT_EQ(z, 4.0);
    bool isVector = false, ok = false;
    GetLuaGlobalBoolean(L, "isVector", isVector);
    GetLuaGlobalBoolean(L, "ok", ok);
    EXPECT_TRUE(isVector);
    EXPECT_TRUE(ok);

    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
            {"u:SetPosition(1, 2, 'z')", "Units Error: bad parameters at function Unit::SetPosition"},
            {"u:ForceSetPosition(nil, 2, 3)", "Units Error: bad parameters at function Unit::ForceSetPosition"},
            {"bad = u:SetRandomPosition(1, 2, 3, {})",
                    "Units Error: bad parameter(4) at function Unit::SetRandomPosition expected number."},
            {"bad = u:SetRandomPosition('x', 2, 3, 4)",
                    "Units Error: bad parameter(1) at function Unit::SetRandomPosition expected number."},
            {"u:SetZPosChangeSpeed(true)",
                    "Units Error: bad parameter(1) at function Unit::SetZPosChangeSpeed expected number "},
            {"u:SetRadius()", "Units Error: bad parameters at function Unit::SetRadius "},
            {"u:SetGetPositionFromSurface(0)",
                    "Units Error: bad parameters at function Unit::SetGetPositionFromSurface "},
            {"u:SetScale('big')", "Error at function CUnit::SetScale bad parameter 1, expected float."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        TestSupport::LogCapture log;
        // A return of 0 means the chunk ran without a Lua error; bad arguments are only logged.
        ASSERT_EQ(luaL_dostring(L, c.call), 0);
        EXPECT_TRUE(log.Contains(c.message)) << log.Messages();
    }
    // Starts as true, so the false below must come from the script: a refused SetRandomPosition
    // returns false and not nil.
    bool bad = true;
    EXPECT_TRUE(GetLuaGlobalBoolean(L, "bad", bad));
    EXPECT_FALSE(bad);
    lua_close(L);
}

} // namespace
