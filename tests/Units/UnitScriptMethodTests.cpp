// The script class "Unit" as scripts see it: its method table, arguments read
// last first, the messages of bad arguments and their fallback results, and
// the surface, linking and animation-set methods driven from scripts.
#include "LogCapture.h"
#include "UnitsSceneFixture.h"

#include "DrawingUtils/DebugInfo.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>

namespace {

using TestSupport::LogCapture;

// Fixture with a full scene and one unit, "Doe", built on the creature "Deer" and reachable from
// scripts as the global u. Tests drive it through Run and Frame and compare what scripts get with
// the state of the native unit.
class UnitScriptMethodTest : public TestSupport::UnitsSceneTest {
protected:
    void SetUp() override
    {
        UnitsSceneTest::SetUp();
        // Registered here so that scripts can construct these wrappers and receive scene objects,
        // as the linking test does.
        LuaClass<lua_Scene>::Register(L);
        LuaClass<lua_Object>::Register(L);
        LuaClass<lua_GeomObject>::Register(L);
        AddCreature("Deer");
        ASSERT_EQ(Run("function Unit:Idle() coroutine.yield() end"), "");
        // Idle is passed by name, so the script function is defined first. It does nothing but
        // yield, which leaves the unit to the test.
        doe = manager->AddUnit("DeerDummy", "Deer", "Doe", "Idle", L);
        ASSERT_NE(doe, nullptr);
        // The new unit is already a script global under its own name; u is a short alias for the
        // calls below.
        ASSERT_EQ(Run("u = Doe u:SetRadius(1)"), "");
    }
    CUnit* doe = nullptr;
};

TEST_F(UnitScriptMethodTest, TheTableHoldsTheMethodsInTheirOrder)
{
    // The table ends with an entry whose name is null, so that entry must stay last.
    size_t count = 0;
    while (CUnit::methods[count].name != nullptr) ++count;
    // Adding, removing or moving a method has to be matched by the count and the indices below; 0
    // and 103 are the first and last entries.
    EXPECT_EQ(count, 104u);
    EXPECT_STREQ(CUnit::methods[0].name, "SetPosition");
    EXPECT_STREQ(CUnit::methods[22].name, "c_TurnToUnit");
    EXPECT_STREQ(CUnit::methods[63].name, "GetRandomSurfacePosition");
    EXPECT_STREQ(CUnit::methods[103].name, "SetPositionFromObject");
    for (size_t i = 0; i < count; ++i) {
        // Scripts find methods by name, so a repeated name would make one of the two unreachable.
        // Starting at i + 1 compares each pair once.
        for (size_t j = i + 1; j < count; ++j) EXPECT_STRNE(CUnit::methods[i].name, CUnit::methods[j].name);
    }
}

TEST_F(UnitScriptMethodTest, BadArgumentsAreLoggedWithTheUnitAndTheirFallback)
{
    struct Case {
        const char* call;
        const char* message;
        const char* result; // the fallback as tostring shows it
    };
    // Each call has at least one unusable argument. The fallback depends on the method, false for
    // some and nil for others, and scripts may branch on it, so both the message and the result
    // are fixed here.
    const Case cases[] = {
            {"u:SetRandomPosition('a', 2, 3, 4)",
                    "Units Error: bad parameter(1) at function Unit::SetRandomPosition expected number.", "false"},
            {"u:StopAnimation('walk')", "Units Error: bad parameters at function Unit::StopAnimation", "nil"},
            {"u:StartUnblockedAnimation('walk', 1, true, 1)",
                    "Units Error: bad parameters (4: bResetOnEnd) at function Unit::StartUnblockedAnimation", "nil"},
            {"u:StartUnblockedAnimationBlending('walk', 1, 'x', true, false)",
                    "Units Error: bad parameter 3 at function Unit::StartUnblockedAnimationBlending", "nil"},
            {"u:TurnToObject(5)", "Units Error: bad parameters at function Unit::TurnToObject (TurnTo)", "false"},
            {"u:TurnToPosition(1, 2)", "Units Error: bad parameters at function Unit::TurnToPosition (GoTo)", "nil"},
            {"u:GetDistanceToUnit('x')", "Units Error: bad parameters at function Unit::GetDistanceToUnit()", "false"},
            {"u:IsInFOV(nil)", "Error at function CUnit::IsInfront bad parameter 1, expected unit.", "false"},
            {"u:IsValidSurfacePosition(1, 2, 'z')",
                    "Units Error: bad parameter(3) at function Unit::IsValidSurfacePosition", "false"},
            {"u:GetRandomSurfacePosition('x')",
                    "Units Error: bad parameter(1) at function Unit::GetRandomSurfacePosition expected number", "nil"},
            {"u:FollowRoundPathPos(1, 2, 3, 4, 5, 'x')",
                    "Units Error: bad parameter(6) at function Unit::FollowRoundPathPos expected number", "nil"},
            {"u:AddSetAnimationParameters('walk', 1, {})",
                    "Error at function CUnit::AddSetAnimationParameters bad parameter 3, expected number.", "nil"},
            {"u:SetUseSmoothRotation(1)",
                    "Error at function CUnit::SetUseSmoothRotation bad parameter 1, expected boolean.", "nil"},
            {"u:AddSpeedDependentAnimation('walk', 0)",
                    "Failed to add speed dependent animation, unit speed must be > 0.", "nil"},
            {"u:AddAnimationToSet('walk')", "Error at CUnit::AddAnimationToSet failed to add animation walk to set,",
                    "nil"},
            {"u:Link(3)", "Units Error: bad parameters at function Unit::Link", "nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        LogCapture log;
        // The inner parentheses cut the call to exactly one value. A method that returns nothing
        // then gives nil, where tostring with no argument at all would raise an error.
        ASSERT_EQ(Run(std::string("r = tostring((") + c.call + "))"), "");
        EXPECT_TRUE(log.Contains(c.message)) << log.Messages();
        EXPECT_EQ(String("r"), c.result);
    }
    LogCapture log;
    ASSERT_EQ(Run("u:SetRandomPosition('a', 2, 3, 4)"), "");
    EXPECT_TRUE(log.Contains("\tUnit name: \"Doe\""));
    // Even a refused call must leave the stack balanced; leftovers would pile up over many calls.
    EXPECT_EQ(lua_gettop(L), 0);
    // A userdata of another class is the class check's script error.
    EXPECT_NE(Run("u:GetDistanceToUnit(manager)"), "");
}

TEST_F(UnitScriptMethodTest, GetLuaUnitTakesAUnitOffTheStackAndLeavesOtherValues)
{
    lua_pushnil(L); // below the argument, must stay
    lua_getfield(L, LUA_GLOBALSINDEX, "u");
    CUnit* unit = nullptr;
    // On success the unit is popped, which is why only the nil below it remains.
    ASSERT_TRUE(GetLuaUnit(L, unit));
    EXPECT_EQ(doe, unit);
    EXPECT_EQ(1, lua_gettop(L));
    struct Case {
        const char* what;
        void (*push)(lua_State*);
    };
    // The text is the real unit's name, which shows that no lookup by name happens. The light
    // userdata is a bare pointer, here to the Lua state, and must not be taken for a unit.
    const Case cases[] = {
            {"number", [](lua_State* s) { lua_pushnumber(s, 3); }},
            {"text", [](lua_State* s) { lua_pushstring(s, "Doe"); }},
            {"light userdata", [](lua_State* s) { lua_pushlightuserdata(s, s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the value that the previous refused call left behind and keeps just the nil at the
        // bottom.
        lua_settop(L, 1);
        c.push(L);
        unit = doe;
        EXPECT_FALSE(GetLuaUnit(L, unit));
        EXPECT_EQ(2, lua_gettop(L)) << "the value stays";
    }
    lua_settop(L, 0);
    // With nothing on the stack the call must return false instead of reading below the bottom.
    EXPECT_FALSE(GetLuaUnit(L, unit)) << "an empty stack";
}

TEST_F(UnitScriptMethodTest, TheBoundingBoxIsDrawnWhereTheDummyCarriesIt)
{
    // Away from the origin, so corners drawn without the world transform would fail the
    // comparison.
    doe->ForceSetPosition(D3DXVECTOR3(30.0f, 20.0f, 0.0f));
    // A frame has to pass so that the dummy's world matrix takes in the new position before it is
    // read.
    Frame();
    const D3DXVECTOR3* box = doe->GetBoxCorners();
    const D3DXMATRIX& world = doe->GetDummy()->GetWorldMatrix();
    CDebugInfo* overlay = CDebugInfo::Instance();
    // The overlay is a shared instance, so earlier lines are removed first and this test's own
    // lines at the end.
    overlay->Clear();
    doe->DrawBoundingBox();
    // A reference into the overlay, so the checks must come before the final Clear.
    const std::vector<SimpleMeshVertex>& lines = overlay->GetLines().GetVertices();
    // Twelve edges with two end points each; no vertex is shared between lines.
    ASSERT_EQ(24u, lines.size());
    // Corners 0 to 3 form one face, 4 to 7 the opposite one, and the last four edges join them.
    // The order counts: edge e fills vertices 2e and 2e + 1, so {4, 5}, the fifth edge, is found
    // at 8 and 9.
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6},
            {3, 7}};
    for (int e = 0; e < 12; ++e) {
        SCOPED_TRACE(e);
        for (int end = 0; end < 2; ++end) {
            D3DXVECTOR3 expected;
            D3DXVec3TransformCoord(&expected, &box[edges[e][end]], &world);
            const SimpleMeshVertex& v = lines[size_t(2 * e + end)];
            EXPECT_NEAR(expected.x, v.x, 1e-4f);
            EXPECT_NEAR(expected.y, v.y, 1e-4f);
            EXPECT_NEAR(expected.z, v.z, 1e-4f);
            EXPECT_EQ(0xFFFFFFFFu, v.color) << "white";
        }
    }
    // The loop takes its expected values from the same matrix as the drawing, so this rough check
    // confirms separately that the matrix really places the box near x = 30.
    EXPECT_NEAR(30.0f, lines[0].x, 20.0f) << "the box stands at the unit";
    overlay->Clear();
}

TEST_F(UnitScriptMethodTest, NumbersOutsideTheIntRangeAreRefused)
{
    struct Case {
        const char* call;
        const char* message;
    };
    // 0/0 is not a number, 1/0 is infinite, and 1e10 and -3e9 lie outside the 32-bit range of
    // about plus or minus 2.147e9. Converting such a value to int is undefined in C++, so it has
    // to be refused before the cast.
    const Case cases[] = {
            {"u:StartUnblockedAnimation('walk', 0/0, true, true)",
                    "Units Error: bad parameters (2: fNumberOfCycles) at function Unit::StartUnblockedAnimation"},
            {"u:StartUnblockedAnimation('walk', 1e10, true, true)",
                    "Units Error: bad parameters (2: fNumberOfCycles) at function Unit::StartUnblockedAnimation"},
            {"u:StartUnblockedAnimationBlending('walk', 1/0, 0.5, true, false)",
                    "Units Error: bad parameter 2 at function Unit::StartUnblockedAnimationBlending"},
            {"u:StartUnblockedAnimationBlending('walk', -3e9, 0.5, true, false)",
                    "Units Error: bad parameter 2 at function Unit::StartUnblockedAnimationBlending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        LogCapture log;
        ASSERT_EQ(Run(c.call), "");
        EXPECT_TRUE(log.Contains(c.message)) << log.Messages();
    }
}

TEST_F(UnitScriptMethodTest, NumbersWithoutAFloatAreRefused)
{
    // An arc round a centre at -1e39 (an infinity as a float) hung the unit's next step for ever.
    const char* const calls[] = {"u:FollowRoundPathPos(-1e39, 5, 0, 15, 5, 0)", "u:FollowRoundPathPos(5, 5, 0, 15, 0/0, 0)",
            "u:MoveTo(1/0, 5, 0)", "u:SetSpeed(-1/0)", "u:SetPosition(3e38 * 10, 1, 0)"};
    // -1e39 and 3e38 * 10 are finite as Lua doubles but exceed the largest float, about 3.4e38.
    // Checking the double for infinity alone would let them through, to become infinite once
    // narrowed.
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        LogCapture log;
        ASSERT_EQ(Run(call), "");
        EXPECT_TRUE(log.Contains("is no finite number in the float range")) << log.Messages();
        EXPECT_EQ(lua_gettop(L), 0);
    }
    // A bad value might do harm only when the unit next moves, so a few frames run before position
    // and speed are checked.
    for (int frame = 0; frame < 3; ++frame) Frame();
    const D3DXVECTOR3 at = doe->GetPosition();
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    EXPECT_TRUE(std::isfinite(doe->GetSpeed()));
}

TEST_F(UnitScriptMethodTest, NativeCallsInAnEndlessLoopCountAgainstTheFramesBudget)
{
    // Each call walks native code: counted as single instructions, a loop of them held the frame for seconds.
    ASSERT_EQ(Run("calls = 0 function Unit:Spin() while true do self:GetSpeed() calls = calls + 1 end end "
                  "u:AddCoroutine('Spin')"),
            "");
    LogCapture log;
    // Spin never yields, so this call can return only because the instruction budget stops the
    // script.
    Frame();
    EXPECT_TRUE(log.Contains("Script \"UnitManager:Update\" stopped")) << log.Messages();
    // The lower bound shows that the script had a fair share of work before it was stopped, and
    // not that it failed at once.
    EXPECT_GT(Number("calls"), 1000.0);
    // Each GetSpeed is charged the native call cost, so the quotient is the most calls that fit;
    // with a budget of 1000 and a cost of 10 it would be 100. The loop's own instructions are
    // charged too and push the real count lower.
    EXPECT_LE(Number("calls"), double(kScriptInstructionBudget / kNativeCallCost));
}

TEST_F(UnitScriptMethodTest, SettingsRoundTripThroughScripts)
{
    ASSERT_EQ(Run("u:SetRotationSpeed(90) rot = u:GetRotationSpeed() u:SetUserAngles(0, 90, 0) "
                  "u:SetFOV(1) u:SetScale(2) scale = u:GetScale() state = u:GetUnitState() "
                  "u:SetVariable('mood', 'calm') mood = u:GetVariable('mood') "
                  "hit = u:WasCollisionDetected() inside = u:IsValidSurfacePosition(30, 20, 0) "
                  "outside = u:IsValidSurfacePosition(300, 20, 0)"),
            "");
    // Scripts give degrees while the unit stores radians, so 90 is held as half of pi and
    // converted back by the getter.
    EXPECT_FLOAT_EQ(doe->GetRotationSpeed(), 1.5707963f);
    EXPECT_NEAR(Number("rot"), 90.0, 1e-4);
    EXPECT_EQ(Number("scale"), 2.0);
    // The script never sets a state, so this is the one the unit already had.
    EXPECT_EQ(String("state"), "Moving");
    EXPECT_EQ(String("mood"), "calm");
    EXPECT_FALSE(Bool("hit"));
    EXPECT_TRUE(Bool("inside"));
    // The surface grid spans 0 to 60 in x and 0 to 40 in y, so x = 300 is off it while (30, 20) is
    // on it.
    EXPECT_FALSE(Bool("outside"));
}

TEST_F(UnitScriptMethodTest, RandomSurfacePositionsFallBackToTheWholeGrid)
{
    ASSERT_EQ(Run("p = u:GetRandomSurfacePosition(5) x = p[1] "
                  "q = u:GetRandomSurfacePositionEx(30, 20, 0, 1000, 2000) qx, qy = q[1], q[2] "
                  "r = u:GetRandomSurfacePositionEx(31, 21, 0, 0, 5) rx, ry = r[1], r[2]"),
            "");
    EXPECT_GE(Number("x"), 0.0);
    EXPECT_LE(Number("x"), 60.0);
    // The ring from 1000 to 2000 units lies wholly outside the 60 by 40 grid.
    EXPECT_GE(Number("qx"), 0.0); // no node in the ring: any node
    EXPECT_LE(Number("qy"), 40.0);
    // The node (30, 20) is about 1.41 from (31, 21) and is the only one within 5, so the random
    // choice has a single possible outcome.
    EXPECT_EQ(Number("rx"), 30.0);
    EXPECT_EQ(Number("ry"), 20.0);
}

TEST_F(UnitScriptMethodTest, LinkedObjectsKeepTheirWorldPlacementAndFollowTheUnit)
{
    // Placed at (3, 4, 0) before it joins the scene; those are the world coordinates that linking
    // and unlinking must preserve.
    auto* stick = new Object(std::string("Stick"));
    D3DXMATRIX m;
    stick->SetLocalMatrix(*D3DXMatrixTranslation(&m, 3, 4, 0));
    scene.AddObject(stick);
    ASSERT_EQ(Run("u:ForceSetPosition(10, 10, 0)"), "");
    // Brings the dummy's world matrix up to the unit's new position before linking, since the
    // stick's local matrix has to be worked out against it.
    scene.GetRoot()->UpdateHierarchy();
    lua_Scene* wrapper = nullptr;
    ASSERT_EQ(Run("s = lua_Scene()"), "");
    lua_getfield(L, LUA_GLOBALSINDEX, "s");
    wrapper = LuaClass<lua_Scene>::Test(L, -1);
    // The global s still refers to the userdata, so it is not collected and the wrapper pointer
    // stays valid after the pop.
    lua_pop(L, 1);
    // A wrapper made by a script has no scene yet, so it gets one before GetObject is called on
    // it.
    wrapper->SetScene(&scene);
    ASSERT_EQ(Run("stick = s:GetObject('Stick') u:Link(stick)"), "");
    EXPECT_EQ(stick->GetParent(), doe->GetDummy());
    // The parent now stands at (10, 10, 0), yet the world x is still 3: the local matrix was
    // changed to make up for the new parent.
    EXPECT_FLOAT_EQ(stick->GetWorldMatrix()._41, 3.0f);
    ASSERT_EQ(Run("u:Unlink(stick)"), "");
    EXPECT_EQ(stick->GetParent(), scene.GetRoot());
    // Back under the root, local and world placement agree again, apart from rounding in the
    // matrix inversion.
    EXPECT_NEAR(stick->GetLocalMatrix()._41, 3.0f, 1e-5f);
    EXPECT_NEAR(stick->GetLocalMatrix()._42, 4.0f, 1e-5f);

    // Copying the stick's placement snaps the unit there at once.
    ASSERT_EQ(Run("u:SetPositionFromObject(stick) p = u:GetPosition() px, py = p[1], p[2]"), "");
    EXPECT_NEAR(Number("px"), 3.0, 1e-5);
    EXPECT_NEAR(Number("py"), 4.0, 1e-5);

    LogCapture log;
    // A wrapper without an object behind it is logged and ignored and raises no script error.
    ASSERT_EQ(Run("u:Link(lua_Object())"), "");
    EXPECT_TRUE(log.Contains("CUnit::Link lua_Object does not have attached Object"));
    ASSERT_EQ(Run("u:SetVisible(false)"), "");
    // Visibility set on the unit must reach the creature's geometry in the scene.
    EXPECT_FALSE(scene.GetGeomObject("Deer")->IsVisible());
    // Comes last, when no script needs the objects handed out by the wrapper any more.
    wrapper->DeleteAllLuaObjects(L);
}

TEST_F(UnitScriptMethodTest, SpeedDependentAnimationsFollowSpeedAndScale)
{
    ASSERT_EQ(Run("u:AddMatrixAnimation('walk', 0, 30) u:AddSpeedDependentAnimation('walk', 0.0001) "
                  "u:SetSpeed(2) u:AddMatrixAnimation('trot', 0, 30) u:AddSpeedDependentAnimation('trot', 3)"),
            "");
    doe->UpdateSpeedDependentAnimations();
    // Speed 2 divided by 0.0001 would be 20000; the expected 2000 shows that a limit applies to
    // very small values.
    EXPECT_FLOAT_EQ(doe->GetAnimations().FindEntry("walk")->speed, 2000.0f);
    doe->SetSpeed(6.0f);
    doe->SetScale(2.0f);
    doe->UpdateSpeedDependentAnimations();
    // The unit's speed is divided by the given value times the scale: 6 / (3 * 2) = 1. A larger
    // unit covers more ground per cycle, so its animation plays more slowly.
    EXPECT_FLOAT_EQ(doe->GetAnimations().FindEntry("trot")->speed, 1.0f);
    ASSERT_EQ(Run("speed = u:GetAnimationSpeed('trot') none = u:GetAnimationSpeed('gallop')"), "");
    EXPECT_EQ(Number("speed"), 1.0);
    // An unknown animation reads as speed 0 and is not a script error.
    EXPECT_EQ(Number("none"), 0.0);
}

TEST_F(UnitScriptMethodTest, AnimationSetsAreUsedUpEntryByEntry)
{
    ASSERT_EQ(Run("u:AddMatrixAnimation('walk', 0, 30) u:AddMatrixAnimation('turn', 0, 15) "
                  "u:AddAnimationToSet('walk') u:AddAnimationToSet('walk') u:AddAnimationToSet('turn') "
                  "n = u:GetNumAnimationsInSetName('walk') cur = u:GetCurrentSetAnimation()"),
            "");
    // Adding the same animation twice makes two entries. The matrix animations are defined first,
    // because a set refuses names the unit does not know.
    EXPECT_EQ(Number("n"), 2.0);
    EXPECT_EQ(String("cur"), "walk");
    // Drops the entry in use and returns the one after it: walk, walk, turn becomes walk, turn.
    EXPECT_EQ(doe->NextSetAnimation(), "walk");
    EXPECT_EQ(doe->GetNumAnimationsInSetName("walk"), 1);
    EXPECT_EQ(doe->NextSetAnimation(), "turn");
    // Using up the last entry leaves the set empty, which is reported as an empty name.
    EXPECT_EQ(doe->NextSetAnimation(), "");
    EXPECT_EQ(doe->GetNumAnimationsInSet(), 0);

    // A looping set comes round again.
    ASSERT_EQ(Run("u:AddAnimationToSet('walk') u:AddAnimationToSet('turn') u:SetAnimationSetLoop(true)"), "");
    // The set was empty before the two additions, so walk is current and turn comes next.
    EXPECT_EQ(doe->NextSetAnimation(), "turn");
    EXPECT_EQ(doe->NextSetAnimation(), "walk");
    // In a looping set the entries stay, so the count is still 2 after a full round.
    EXPECT_EQ(doe->GetNumAnimationsInSet(), 2);

    // Parameters decide the speed while the set plays; none stop the unit.
    ASSERT_EQ(Run("u:ClearAnimationSet() u:AddAnimationToSet('walk') u:AddSetAnimationParameters('walk', 2, 4) "
                  "u:SetUseAnimationSet(true)"),
            "");
    // A speed the set must replace: at progress 0 the first parameter, 2, applies and neither this
    // 9 nor the second parameter, 4.
    doe->SetSpeed(9.0f);
    doe->UpdateAnimationSet();
    EXPECT_FLOAT_EQ(doe->GetSpeed(), 2.0f); // just started: progress 0
    EXPECT_EQ(doe->GetLastAnimation().name, "");
    ASSERT_EQ(Run("u:ClearAnimationSet() u:AddAnimationToSet('turn')"), "");
    // SetUseAnimationSet is not called again, so the speed of 0 also shows that clearing the set
    // does not switch its use off.
    doe->UpdateAnimationSet();
    EXPECT_FLOAT_EQ(doe->GetSpeed(), 0.0f);
}

} // namespace
