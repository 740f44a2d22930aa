// The Lua set-up the units' script tests share: a fresh state with the
// player's own library set and the fixed-step global clock, script runners and
// global readers, and a leak check of units and object wrappers at teardown.
#pragma once

#include "Graphics/Lua/LuaSandbox.h"
#include "Units/LuaArguments.h"
#include "Units/LuaClass.h"
#include "Units/Proxy.h"
#include "Units/ScriptObjects.h"
#include "Units/Unit.h"
#include "Units/UnitManager.h"
#include "Utils/Timer.h"

#include <gtest/gtest.h>

#include <string>

namespace TestSupport {

// A state as the player makes it; derived fixtures register what they need.
// Its entries are timed by a stand-in clock that stands still unless a test
// moves it (AdvanceScriptClock) or gives each reading a step, so a loaded
// machine never stops a script.
class LuaStateTest : public ::testing::Test {
protected:
    static double& ScriptClockNow()
    {
        static double now = 0.0;
        return now;
    }
    static double& ScriptClockStep()
    {
        static double step = 0.0;
        return step;
    }
    static double StandInClock() { return ScriptClockNow() += ScriptClockStep(); }
    static void AdvanceScriptClock(double seconds) { ScriptClockNow() += seconds; }

    void SetUp() override
    {
        ScriptClockStep() = 0.0;
        previousClock = SetScriptClock(StandInClock);
        SetTimerTestingMode();
        GetGlobalTimer()->SetSpeed(frameTime);
        unitsBefore = CUnit::GetLiveCount();
        wrappersBefore = lua_Object::GetLiveCount();
        L = InitLuaState();
    }
    void TearDown() override
    {
        Close();
        SetScriptClock(previousClock);
        EXPECT_EQ(CUnit::GetLiveCount(), unitsBefore);
        EXPECT_EQ(lua_Object::GetLiveCount(), wrappersBefore);
    }
    void Close()
    {
        if (L != nullptr) lua_close(L);
        L = nullptr;
    }
    // Runs a chunk; the error text, or empty on success.
    std::string Run(const std::string& code)
    {
        if (luaL_dostring(L, code.c_str()) == 0) return std::string();
        std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error without text)";
        lua_pop(L, 1);
        return message;
    }
    double Number(const char* name, double fallback = -12345.0)
    {
        double value = fallback;
        GetLuaGlobalNumber(L, name, value);
        return value;
    }
    std::string String(const char* name)
    {
        std::string value;
        GetLuaGlobalString(L, name, value);
        return value;
    }
    bool Bool(const char* name)
    {
        GetRawGlobal(L, name);
        const bool value = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return value;
    }
    bool IsNil(const char* name)
    {
        GetRawGlobal(L, name);
        const bool nil = lua_isnil(L, -1);
        lua_pop(L, 1);
        return nil;
    }
    // Advances the global clock by one frame.
    void NextFrame() { GetGlobalTimer()->Update(); }

    // Seconds a frame of the fixed-step clock; set before SetUp runs.
    float frameTime = 0.1f;
    int unitsBefore = 0;
    int wrappersBefore = 0;
    ScriptClock previousClock = nullptr;
    lua_State* L = nullptr;
};

// The classes "Unit" and "UnitManager" and a manager in the global "manager".
class UnitsScriptTest : public LuaStateTest {
protected:
    void SetUp() override
    {
        LuaStateTest::SetUp();
        LuaClass<CUnit>::Register(L);
        LuaClass<UnitManager>::Register(L);
        ASSERT_EQ(Run("manager = UnitManager()"), "");
        lua_getfield(L, LUA_GLOBALSINDEX, "manager");
        manager = LuaClass<UnitManager>::Check(L, -1);
        lua_pop(L, 1);
    }
    // A unit whose script object is the global of its name, owned by the manager.
    CUnit* AddUnit(const std::string& name)
    {
        EXPECT_EQ(Run(name + " = Unit()"), "");
        lua_getfield(L, LUA_GLOBALSINDEX, name.c_str());
        CUnit* unit = LuaClass<CUnit>::Check(L, -1);
        lua_pop(L, 1);
        unit->SetName(name);
        manager->AdoptUnit(unit);
        return unit;
    }

    UnitManager* manager = nullptr;
};

} // namespace TestSupport
