// The script class binding: construction, fields, methods, printing, type
// checks, collection, and native deletion without double deletes.
#include "Units/LuaArguments.h"
#include "Units/LuaClass.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Exercises the binding that lets scripts create and use native objects, with a small class that
// counts its living instances. The fixture registers Counter and Other in a new state, tests run
// script chunks through Run, and results come back through globals. The count in live shows when
// the collector, closing the state or native code deletes an object. Tests that close the state
// themselves set L to null, so that TearDown does not close it twice.
class Counter {
public:
    static const char className[];
    // The binding's list of script methods; an entry with two null pointers ends it.
    static const LuaClass<Counter>::RegType methods[];
    // Returns to zero when each object is deleted once; a missed deletion leaves it above zero.
    static int live;

    Counter() { ++live; }
    ~Counter() { --live; }

    // Like a plain Lua C function, a bound method returns the number of results it has pushed.
    int GetName(lua_State* L)
    {
        lua_pushstring(L, "counter");
        return 1;
    }
    int Add(lua_State* L)
    {
        float value = 0.0f;
        // An accepted number is popped by the reader. A refused one leaves total as it was, and
        // the call still returns the total.
        if (GetLuaNumber(L, value)) total += value;
        lua_pushnumber(L, total);
        return 1;
    }
    // Takes another Counter: a wrong userdata raises a script error.
    int Absorb(lua_State* L)
    {
        // Index 1 is the first argument and not the object itself: the binding has taken self off
        // the stack before the method runs.
        Counter* other = LuaClass<Counter>::Check(L, 1);
        if (other != nullptr) total += other->total;
        lua_settop(L, 0);
        return 0;
    }

    float total = 0.0f;
};

const char Counter::className[] = "Counter";
const LuaClass<Counter>::RegType Counter::methods[]
        = {{"GetName", &Counter::GetName}, {"Add", &Counter::Add}, {"Absorb", &Counter::Absorb}, {nullptr, nullptr}};
int Counter::live = 0;

// A second class, so that a wrong class can be passed.
class Other {
public:
    static const char className[];
    static const LuaClass<Other>::RegType methods[];
    explicit Other(lua_State*) { }
};
const char Other::className[] = "Other";
const LuaClass<Other>::RegType Other::methods[] = {{nullptr, nullptr}};

class LuaClassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter is static, so a leftover from an earlier test would otherwise shift the
        // counts in this one.
        Counter::live = 0;
        L = luaL_newstate();
        luaL_openlibs(L);
        LuaClass<Counter>::Register(L);
        LuaClass<Other>::Register(L);
    }
    void TearDown() override
    {
        if (L != nullptr) lua_close(L);
    }

    // Runs a chunk; returns the error text, or "" on success.
    std::string Run(const std::string& code)
    {
        // A failing chunk leaves its message on top of the stack, which is popped below so that
        // the height stays as it was.
        if (luaL_dostring(L, code.c_str()) == 0) return std::string();
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }
    std::string GlobalString(const char* name)
    {
        std::string value;
        GetLuaGlobalString(L, name, value);
        return value;
    }
    double GlobalNumber(const char* name)
    {
        // Stays -1 when the global cannot be read as a number, which keeps a missing result apart
        // from a real 0.
        double value = -1.0;
        GetLuaGlobalNumber(L, name, value);
        return value;
    }

    lua_State* L = nullptr;
};

TEST_F(LuaClassTest, RegistrationLeavesTheStackAsItFoundIt)
{
    lua_State* state = luaL_newstate();
    lua_pushnumber(state, 1);
    LuaClass<Counter>::Register(state);
    EXPECT_EQ(lua_gettop(state), 1);
    lua_close(state);
}

TEST_F(LuaClassTest, TwoStatesKeepTheirOwnMethods)
{
    lua_State* second = luaL_newstate();
    luaL_openlibs(second);
    // Shifts the numbering of registry references, so that a reference taken in one state would
    // name something else in the other.
    for (int i = 0; i < 5; ++i) { // other registry slots in this state
        lua_pushnumber(second, i);
        luaL_ref(second, LUA_REGISTRYINDEX);
    }
    LuaClass<Counter>::Register(second); // registered after the first state
    ASSERT_EQ(luaL_dostring(second, "b = Counter() b:Add(1)"), 0);
    ASSERT_EQ(Run("a = Counter() total = a:Add(4) name = a:GetName()"), "");
    EXPECT_DOUBLE_EQ(GlobalNumber("total"), 4.0);
    EXPECT_EQ(GlobalString("name"), "counter");
    lua_close(second);
    // The first state must keep working after the second is closed; a's total goes from 4 to 5.
    ASSERT_EQ(Run("total = a:Add(1)"), "");
    EXPECT_DOUBLE_EQ(GlobalNumber("total"), 5.0);
}

TEST_F(LuaClassTest, EveryWayOfConstructingMakesAnObject)
{
    ASSERT_EQ(Run("a = Counter() b = Counter.new() c = Counter:new() d = Counter('ignored')"), "");
    EXPECT_EQ(Counter::live, 4);
    ASSERT_EQ(Run("name = a:GetName() total = c:Add(2.5)"), "");
    EXPECT_EQ(GlobalString("name"), "counter");
    EXPECT_DOUBLE_EQ(GlobalNumber("total"), 2.5);
}

TEST_F(LuaClassTest, ToStringNamesTheClassAndTheAddress)
{
    ASSERT_EQ(Run("o = Counter() text = tostring(o)"), "");
    const std::string text = GlobalString("text");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(text.rfind("Counter (", 0), 0u) << text;
    EXPECT_EQ(text.back(), ')');
    EXPECT_GT(text.size(), std::string("Counter ()").size());
}

TEST_F(LuaClassTest, FieldsLiveInTheObjectAndMethodsShadowThem)
{
    // Foo is stored for o alone, so p.Foo is nil. Assigning GetName on o does not hide the bound
    // method, and the metatable is the global class table itself.
    ASSERT_EQ(Run("o = Counter() p = Counter() o.Foo = 1 o.GetName = 1 "
                  "foo = o.Foo other = p.Foo name = o:GetName() mt = (getmetatable(o) == Counter)"),
            "");
    EXPECT_DOUBLE_EQ(GlobalNumber("foo"), 1.0);
    EXPECT_EQ(GlobalString("name"), "counter");
    lua_getfield(L, LUA_GLOBALSINDEX, "other");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_getfield(L, LUA_GLOBALSINDEX, "mt");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 2);
}

TEST_F(LuaClassTest, AWrongUserdataRaisesAnErrorNamingTheExpectedClass)
{
    const std::string error = Run("o = Counter() x = Other() o:Absorb(x)");
    EXPECT_NE(error.find("Counter expected"), std::string::npos) << error;
    // Called with a dot, so the Other object arrives as self and the check on self has to refuse
    // it.
    const std::string selfError = Run("Counter.GetName(Other())");
    EXPECT_NE(selfError.find("Counter expected"), std::string::npos) << selfError;
}

TEST_F(LuaClassTest, ClosingTheStateDeletesEveryObjectOnce)
{
    // Ten objects are held by globals and two by nothing, so the full collection takes the count
    // from 12 to 10.
    ASSERT_EQ(Run("for i = 1, 10 do _G['c' .. i] = Counter() end Counter() Counter()"), "");
    EXPECT_EQ(Counter::live, 12);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Counter::live, 10);
    lua_close(L);
    L = nullptr;
    EXPECT_EQ(Counter::live, 0);
}

TEST_F(LuaClassTest, AnObjectDeletedByNativeCodeIsNotDeletedAgain)
{
    ASSERT_EQ(Run("o = Counter()"), "");
    lua_getfield(L, LUA_GLOBALSINDEX, "o");
    Counter* object = LuaClass<Counter>::Check(L, -1);
    // The global o still refers to the userdata, so popping it does not expose the object to
    // collection.
    lua_pop(L, 1);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(LuaClass<Counter>::IsBound(object));
    // Must come before the delete: it cuts the tie between userdata and object, so that neither a
    // method call nor the collector uses the freed pointer.
    LuaClass<Counter>::Forget(object);
    delete object;
    EXPECT_EQ(Counter::live, 0);

    TestSupport::LogCapture log;
    // After Forget a method call is logged without raising an error, and fields stored on the
    // script object still work.
    EXPECT_EQ(Run("o.x = 5 r = o:GetName() x = o.x"), "");
    EXPECT_TRUE(log.Contains("Error at function Counter:GetName, the script object has no native object."));
    EXPECT_DOUBLE_EQ(GlobalNumber("x"), 5.0);
    lua_close(L); // the collector finds no object to delete
    L = nullptr;
    EXPECT_EQ(Counter::live, 0);
}

TEST_F(LuaClassTest, ADetachedUserdataReachesNeitherMethodsNorTheCollector)
{
    ASSERT_EQ(Run("o = Counter()"), "");
    lua_getfield(L, LUA_GLOBALSINDEX, "o");
    Counter* object = LuaClass<Counter>::Check(L, -1);
    // Takes the userdata's stack index and not the object. Unlike after Forget, a method call then
    // raises a script error.
    LuaClass<Counter>::Detach(L, -1);
    lua_pop(L, 1);
    delete object;
    EXPECT_NE(Run("o:GetName()"), "");
    lua_close(L);
    L = nullptr;
    EXPECT_EQ(Counter::live, 0);
}

} // namespace
