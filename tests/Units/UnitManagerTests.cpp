// The manager's overlap and nearest-unit tests, blocked paths, and the
// settings it hands down to its units.
#include "Units/Unit.h"
#include "Units/UnitManager.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Checks how a manager answers geometric questions about its units (overlaps, the nearest one,
// blocked paths) and how debug and mesh-cloning settings take effect. Units are put straight into
// the fixture's manager with a name, a position and a radius, with no scene behind them. The path
// test passes that same manager to CPath, which looks there for units in the way. The script test
// leaves the fixture's manager alone and makes its own in a fresh Lua state.
class UnitManagerTest : public ::testing::Test {
protected:
    CUnit* Add(const char* name, const D3DXVECTOR3& position, float radius)
    {
        // On the heap because adopting hands the unit to the manager: the tests delete none
        // themselves.
        CUnit* unit = new CUnit(nullptr);
        unit->SetName(name);
        unit->SetPositionValue(position);
        unit->SetRadius(radius);
        manager.AdoptUnit(unit);
        return unit;
    }
    UnitManager manager {nullptr};
};

TEST_F(UnitManagerTest, OverlapsAreMeasuredInTheGroundPlane)
{
    CUnit* a = Add("A", {0, 0, 0}, 1.0f);
    CUnit* b = Add("B", {1.5f, 0, 50}, 1.0f); // far above, still overlapping
    CUnit* c = Add("C", {10, 0, 0}, 2.0f);
    EXPECT_TRUE(manager.IsUnitOverlapping(a));
    EXPECT_TRUE(manager.IsUnitOverlapping(b));
    EXPECT_FALSE(manager.IsUnitOverlapping(c));
    // Exactly the two radii apart does not overlap.
    EXPECT_FALSE(manager.IsPositionOccupied({7, 0, 0}, a));
    // C is now 2.9 away, less than the radii 1 + 2; from x = 7 it was exactly 3, which still
    // counts as free.
    EXPECT_TRUE(manager.IsPositionOccupied({7.1f, 0, 0}, a));
    // The unit itself is skipped.
    EXPECT_FALSE(manager.IsPositionOccupied({10, 0, 0}, c));
    EXPECT_TRUE(manager.IsPositionOccupied({0.5f, 0, 0}, c));
}

TEST_F(UnitManagerTest, NearestUnitInThreeDimensions)
{
    CUnit* a = Add("A", {0, 0, 0}, 1.0f);
    // Only 1 away in the ground plane but about 10.05 in space, so A's nearest unit must be
    // another: height counts here, unlike in the overlap test.
    CUnit* high = Add("High", {1, 0, 10}, 1.0f);
    CUnit* first = Add("First", {0, 5, 0}, 1.0f);
    CUnit* tie = Add("Tie", {5, 0, 0}, 1.0f);
    // First and Tie are both 5 away; the unit added earlier wins.
    EXPECT_EQ(manager.GetNearestUnit(a), first);
    EXPECT_EQ(manager.GetNearestUnit(high), a);
    (void)tie;
    UnitManager alone(nullptr);
    CUnit* only = new CUnit(nullptr);
    alone.AdoptUnit(only);
    EXPECT_EQ(alone.GetNearestUnit(only), nullptr);
}

TEST_F(UnitManagerTest, PathsBlockedByOtherUnits)
{
    CUnit* walker = Add("Walker", {0, 0, 0}, 1.0f);
    CPath path;
    path.SetLine({0, 0, 0}, {20, 0, 0});
    EXPECT_FALSE(path.IsBlocked(walker, &manager, 10, 15.0f));
    CUnit* standing = Add("Standing", {12, 0.5f, 0}, 1.0f);
    EXPECT_TRUE(path.IsBlocked(walker, &manager, 10, 15.0f));
    // With radii of 1 + 1 and 0.5 to the side, the walker would touch Standing from about x =
    // 10.06, beyond the 9 units looked at.
    EXPECT_FALSE(path.IsBlocked(walker, &manager, 10, 9.0f)); // stops short of it
    EXPECT_FALSE(path.IsBlocked(walker, &manager, 0, 15.0f));
    EXPECT_TRUE(path.IsBlocked(walker, &manager, 10, -1.0f));
    // Reaching the end counts as blocked.
    standing->SetPositionValue({100, 100, 0});
    EXPECT_TRUE(path.IsBlocked(walker, &manager, 4, 40.0f));
}

TEST_F(UnitManagerTest, DebugOutputReachesEveryUnit)
{
    CUnit* a = Add("A", {0, 0, 0}, 1.0f);
    CUnit* b = Add("B", {5, 0, 0}, 1.0f);
    manager.OutputDebugInfo(true);
    EXPECT_TRUE(a->GetDebugOutput());
    EXPECT_TRUE(b->GetDebugOutput());
    TestSupport::LogCapture log;
    manager.DeleteUnit("A");
    EXPECT_TRUE(log.Contains("\tUnit \"A\" deleted."));
    EXPECT_EQ(manager.GetUnitCount(), 1);
}

TEST_F(UnitManagerTest, SettingsFromScripts)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    LuaClass<UnitManager>::Register(L);
    TestSupport::LogCapture log;
    // A wrong type is logged and not raised, so the chunk runs to its end. The number 1 does not
    // pass for a boolean, and the refused 'no' leaves the earlier false in place.
    ASSERT_EQ(luaL_dostring(L,
                      "m = UnitManager() m:SetCloneUnitMeshes(false) m:OutputDebugInfo(true) "
                      "m:OutputDebugInfo(1) m:SetCloneUnitMeshes('no')"),
            0);
    lua_getfield(L, LUA_GLOBALSINDEX, "m");
    UnitManager* m = LuaClass<UnitManager>::Check(L, -1);
    lua_pop(L, 1);
    EXPECT_FALSE(m->GetCloneUnitMeshes());
    EXPECT_TRUE(log.Contains("Error at function UnitManager::OutputDebugInfo() bad parameter 1 boolean expected."));
    EXPECT_TRUE(log.Contains("Error at function UnitManager::SetCloneUnitMeshes bad parameter 1, boolean expected. "));
    lua_close(L);
}

} // namespace
