// The argument readers and the stack-balance check.
#include "Units/LuaArguments.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Checks how native functions read Lua arguments and globals, and how they detect an unbalanced
// stack. Each test gets a new state without libraries, closed again in TearDown. The argument
// readers remove a value they accept and leave a rejected one in place, so the tests compare the
// stack height after each call as well as the result. The global readers must leave the height as
// it was.
class LuaArgumentsTest : public ::testing::Test {
protected:
    void SetUp() override { L = luaL_newstate(); }
    void TearDown() override { lua_close(L); }
    lua_State* L;
};

TEST_F(LuaArgumentsTest, NumberReader)
{
    struct Case {
        const char* what;
        // Null stands for calling the reader on an empty stack.
        void (*push)(lua_State*);
        bool ok;
        float value;
        // Null in the accepted cases, where the log is not examined.
        const char* logged;
    };
    const Case cases[] = {
            {"number", [](lua_State* s) { lua_pushnumber(s, 3.25); }, true, 3.25f, nullptr},
            {"numeric string", [](lua_State* s) { lua_pushstring(s, "2.5"); }, true, 2.5f, nullptr},
            {"boolean", [](lua_State* s) { lua_pushboolean(s, 1); }, false, 0.0f,
                    "GetLuaNumber: wrong value type boolean, expected number"},
            {"text", [](lua_State* s) { lua_pushstring(s, "abc"); }, false, 0.0f,
                    "GetLuaNumber: wrong value type string, expected number"},
            {"empty stack", nullptr, false, 0.0f, "GetLuaNumber: wrong value type no value, expected number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lua_settop(L, 0);
        if (c.push != nullptr) {
            // With this filler the height is 2 before the call, so an accepted argument must leave
            // 1; a reader that cleared the stack would leave 0.
            lua_pushnil(L); // below the argument, must stay
            c.push(L);
        }
        const int before = lua_gettop(L);
        // Made anew for each case, so a message from an earlier case cannot satisfy this one.
        TestSupport::LogCapture log;
        float value = 0.0f;
        EXPECT_EQ(GetLuaNumber(L, value), c.ok);
        if (c.ok) {
            EXPECT_FLOAT_EQ(value, c.value);
            EXPECT_EQ(lua_gettop(L), before - 1);
        } else {
            EXPECT_EQ(lua_gettop(L), before);
            EXPECT_TRUE(log.Contains(c.logged)) << log.Messages();
        }
    }
}

TEST_F(LuaArgumentsTest, StringAndBooleanReaders)
{
    std::string text;
    lua_pushnumber(L, 7);
    EXPECT_TRUE(GetLuaString(L, -1, text));
    EXPECT_EQ(text, "7");
    EXPECT_EQ(lua_gettop(L), 0);
    // The stack is empty here, so index -1 refers to nothing and the reader has to refuse it.
    EXPECT_FALSE(GetLuaString(L, -1, text));
    lua_pushstring(L, "first");
    lua_pushboolean(L, 0);
    EXPECT_TRUE(GetLuaString(L, 1, text)); // removed from below the top
    EXPECT_EQ(text, "first");
    EXPECT_EQ(lua_gettop(L), 1);
    lua_pushnil(L);
    EXPECT_FALSE(GetLuaString(L, -1, text));
    lua_pop(L, 1);

    bool flag = true;
    EXPECT_TRUE(GetLuaBoolean(L, flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(lua_gettop(L), 0);
    // The boolean reader goes by type, not by truth: the number 1 is refused although Lua treats
    // it as true, and nil is refused although Lua treats it as false.
    for (int pushNumber = 0; pushNumber < 2; ++pushNumber) {
        if (pushNumber)
            lua_pushnumber(L, 1);
        else
            lua_pushnil(L);
        EXPECT_FALSE(GetLuaBoolean(L, flag));
        EXPECT_EQ(lua_gettop(L), 1);
        lua_settop(L, 0);
    }
}

TEST_F(LuaArgumentsTest, GlobalReadersLeaveTheStackAlone)
{
    luaL_openlibs(L);
    ASSERT_EQ(luaL_dostring(L, "s = 'text' n = '4.5' b = true x = {}"), 0);
    // A value of the host's own; the height must still be 1 after six reads, three of which fail.
    lua_pushnil(L);
    std::string text;
    double number = 0.0;
    bool flag = false;
    EXPECT_TRUE(GetLuaGlobalString(L, "s", text));
    EXPECT_EQ(text, "text");
    EXPECT_TRUE(GetLuaGlobalNumber(L, "n", number));
    EXPECT_DOUBLE_EQ(number, 4.5);
    EXPECT_TRUE(GetLuaGlobalBoolean(L, "b", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(GetLuaGlobalString(L, "x", text));
    EXPECT_FALSE(GetLuaGlobalNumber(L, "s", number));
    EXPECT_FALSE(GetLuaGlobalBoolean(L, "missing", flag));
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(LuaArgumentsTest, StackCheckLogsBothHeights)
{
    lua_pushnil(L);
    TestSupport::LogCapture log;
    EXPECT_TRUE(CheckLuaStackSize(L, "Fn", 1));
    EXPECT_TRUE(log.Messages().empty());
    // One value is on the stack and three are claimed, so both numbers appear in the log.
    EXPECT_FALSE(CheckLuaStackSize(L, "Fn", 3));
    EXPECT_TRUE(log.Contains("Error: Stack size error at function \"Fn\"."));
    EXPECT_TRUE(log.Contains("       Correct stack size: 3, current size: 1."));
    EXPECT_FALSE(CheckLuaStackSizeOwnLine(L, "ERROR: own line. \n", 0));
    EXPECT_TRUE(log.Contains("ERROR: own line. "));
    EXPECT_TRUE(log.Contains("       Stack size before 0 after 1"));
    // The checks only compare and report; they do not bring the stack to the expected height.
    EXPECT_EQ(lua_gettop(L), 1);
}

} // namespace
