// Units driven by scripts: coroutines resumed by the manager's update, units
// deleted from inside an update, variables, and clean-up at the closing of
// the state with nothing left alive.
#include "LogCapture.h"
#include "UnitsScriptFixture.h"

#include <gtest/gtest.h>

namespace {

using UnitScriptTest = TestSupport::UnitsScriptTest;

// Walk yields three times, so three updates do its steps and a fourth is needed to let it run off
// its end.
TEST_F(UnitScriptTest, CoroutinesRunOneStepPerFrameAndStopWhenDone)
{
    CUnit* deer = AddUnit("Deer");
    ASSERT_EQ(Run("function Deer:Walk() for i = 1, 3 do steps = (steps or 0) + 1 me = self coroutine.yield() end end"),
            "");
    // This makes the thread and stores it in a global named after the unit, but runs none of it:
    // `steps` is 1 only after the first update.
    deer->CreateCoroutine(L, "Walk");
    ASSERT_EQ(Run("made = type(Deer_coroutine)"), "");
    std::string made;
    GetLuaGlobalString(L, "made", made);
    EXPECT_EQ(made, "thread");

    TestSupport::LogCapture log;
    for (int frame = 1; frame <= 3; ++frame) {
        manager->Update(L);
        EXPECT_EQ(Number("steps"), frame);
    }
    // rawequal ignores metamethods, so this proves that the `self` passed to the coroutine is the
    // very object in the global Deer.
    ASSERT_EQ(Run("same = rawequal(me, Deer)"), "");
    lua_getfield(L, LUA_GLOBALSINDEX, "same");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    // Frame 4 resumes the coroutine after its last yield and it finishes. Frames 5 and 6 must
    // leave it alone.
    for (int frame = 4; frame <= 6; ++frame) manager->Update(L);
    EXPECT_EQ(Number("steps"), 3.0);
    EXPECT_EQ(deer->GetRunningCoroutineCount(), 0u);
    // A finished coroutine no longer counts as running, but the unit still keeps its entry.
    EXPECT_EQ(deer->GetCoroutineCount(), 1u);
    EXPECT_FALSE(log.Contains("cannot resume dead coroutine")) << log.Messages();
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(UnitScriptTest, AFailingCoroutineIsReportedOnce)
{
    CUnit* deer = AddUnit("Deer");
    ASSERT_EQ(Run("function Deer:Idle() coroutine.yield() end function Deer:Fail() error('boom') end"), "");
    // One coroutine is made by the host and one by the script. Both go through the same numbering,
    // so the second global ends in 2.
    deer->CreateCoroutine(L, "Idle");
    ASSERT_EQ(Run("Deer:AddCoroutine('Fail')"), "");
    ASSERT_EQ(Run("second = type(Deer_coroutine2)"), "");
    std::string second;
    GetLuaGlobalString(L, "second", second);
    EXPECT_EQ(second, "thread");

    TestSupport::LogCapture log;
    // Fail breaks in the first update and must not be resumed in the other three, so its message
    // appears once. Idle ends normally in the second.
    for (int frame = 0; frame < 4; ++frame) manager->Update(L);
    EXPECT_EQ(log.Count("Error while updating units (coroutine Deer_coroutine2)."), 1u);
    EXPECT_EQ(log.Count("boom"), 1u);
    // The closing bracket matters: without it the text would also match the line about
    // Deer_coroutine2.
    EXPECT_FALSE(log.Contains("Deer_coroutine)"));

    // A function that does not exist is logged at once, yet the entry is still added, which makes
    // three.
    deer->CreateCoroutine(L, "Missing");
    EXPECT_TRUE(log.Contains("Error in CUnit::CreateCoroutine (unit: Deer, coroutine: Missing)."));
    EXPECT_EQ(deer->GetCoroutineCount(), 3u);
    const size_t lines = log.Lines().size();
    manager->Update(L);
    EXPECT_EQ(log.Lines().size(), lines); // never resumed
}

TEST_F(UnitScriptTest, UnitsDeletedDuringTheUpdate)
{
    CUnit* deer = AddUnit("Deer");
    CUnit* fox = AddUnit("Fox");
    CUnit* owl = AddUnit("Owl");
    // The deer deletes itself in the middle of its own step, and the fox deletes a unit that is
    // still waiting for its turn in the same update.
    ASSERT_EQ(Run("function Deer:Go() manager:DeleteUnit('Deer') deerAfter = true coroutine.yield() end "
                  "function Fox:Go() manager:DeleteUnit('Owl') foxSteps = (foxSteps or 0) + 1 coroutine.yield() "
                  "foxSteps = foxSteps + 1 end "
                  "function Owl:Go() owlRan = true end"),
            "");
    deer->CreateCoroutine(L, "Go");
    fox->CreateCoroutine(L, "Go");
    owl->CreateCoroutine(L, "Go");
    EXPECT_EQ(CUnit::GetLiveCount(), unitsBefore + 3);

    TestSupport::LogCapture log;
    // The deer and the owl are destroyed by the end of this call, as the live count shows, so
    // their pointers must not be used below it.
    manager->Update(L);
    // The deer finished its own step before it went; the owl went before its turn.
    lua_getfield(L, LUA_GLOBALSINDEX, "deerAfter");
    lua_getfield(L, LUA_GLOBALSINDEX, "owlRan");
    EXPECT_TRUE(lua_toboolean(L, -2));
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 2);
    EXPECT_EQ(manager->GetUnitCount(), 1);
    EXPECT_EQ(manager->GetUnitAt(0), fox);
    EXPECT_EQ(CUnit::GetLiveCount(), unitsBefore + 1);
    // The fox goes on after its yield, from 1 to 2, although the list of units changed around it.
    manager->Update(L);
    EXPECT_EQ(Number("foxSteps"), 2.0);
    // An unknown name is logged and raises no Lua error. The number 7 is taken as the name "7".
    ASSERT_EQ(Run("manager:DeleteUnit('Owl') manager:DeleteUnit(7)"), "");
    EXPECT_TRUE(log.Contains("Error while deleting unit. No unit with name. \"Owl\""));
    EXPECT_TRUE(log.Contains("Error while deleting unit. No unit with name. \"7\""));

    // The script objects of deleted units stay, without a unit behind them.
    ASSERT_EQ(Run("name = Deer:GetName()"), "");
    EXPECT_TRUE(log.Contains("Error at function Unit:GetName, the script object has no native object."));
    Close();
    EXPECT_EQ(log.Count("Unit manager deleted. "), 1u);
}

TEST_F(UnitScriptTest, VariablesAreTexts)
{
    CUnit* deer = AddUnit("Deer");
    TestSupport::LogCapture log;
    // The number 3 comes back as the text "3". A table as value or nil as name is refused with a
    // log line, and the chunk goes on. The refused second write to 'mood' must leave 'calm' in
    // place, which the host's own lookup checks below.
    ASSERT_EQ(Run("Deer:SetVariable('mood', 'calm') Deer:SetVariable('count', 3) "
                  "mood = Deer:GetVariable('mood') count = Deer:GetVariable('count') none = Deer:GetVariable('x') "
                  "Deer:SetVariable('mood', {}) Deer:SetVariable(nil, 'x') bad = Deer:GetVariable({})"),
            "");
    std::string mood, count;
    GetLuaGlobalString(L, "mood", mood);
    GetLuaGlobalString(L, "count", count);
    EXPECT_EQ(mood, "calm");
    EXPECT_EQ(count, "3");
    ASSERT_NE(deer->GetVariable("mood"), nullptr);
    EXPECT_EQ(*deer->GetVariable("mood"), "calm");
    lua_getfield(L, LUA_GLOBALSINDEX, "none");
    lua_getfield(L, LUA_GLOBALSINDEX, "bad");
    // An unknown name and a name of the wrong type both give nil; only the log tells them apart.
    EXPECT_TRUE(lua_isnil(L, -2));
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 2);
    EXPECT_TRUE(log.Contains("Error at function CUnit::SetVariable bad parameter 2, expected string."));
    EXPECT_TRUE(log.Contains("Error at function CUnit::SetVariable bad parameter 1, expected string."));
    EXPECT_TRUE(log.Contains("Error at function CUnit::GetVariable bad parameter 1, expected string."));
    EXPECT_TRUE(log.Contains("\tUnit name: \"Deer\""));
    EXPECT_FALSE(log.Contains("Stack size error")) << log.Messages();
}

TEST_F(UnitScriptTest, ClosingTheStateLeavesNoUnitAlive)
{
    // A unit whose coroutine could not be made is included, so that closing also has to clear such
    // an entry.
    AddUnit("Deer")->CreateCoroutine(L, "Missing");
    AddUnit("Fox");
    ASSERT_EQ(Run("Loose = Unit()"), ""); // a unit no manager holds
    // The loose unit counts as well, which makes three above the number alive before the test.
    EXPECT_EQ(CUnit::GetLiveCount(), unitsBefore + 3);
    manager->Update(L);
    Close();
    // TearDown checks the count.
}

} // namespace
