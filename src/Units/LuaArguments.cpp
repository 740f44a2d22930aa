// Script argument readers and the stack-balance check of the units' bindings.
#include "Units/LuaArguments.h"

#include "Units/LuaClass.h"
#include "Units/Unit.h"
#include "Utils/Log.h"

#include <cfloat>

// Moves values between the Lua stack and native variables. The argument readers without an index
// take the top value and pop it on success, so a method reads its last argument first, and a
// refused value stays for another reader to try. The global readers push one value and pop it
// again whatever its type. The two stack checks only compare heights and log a difference.
bool GetLuaString(lua_State* L, int index, std::string& value)
{
    if (lua_gettop(L) == 0 || !lua_isstring(L, index)) return false;
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    // The text belongs to Lua and may be collected once its value leaves the stack, so it is
    // copied before the removal. Passing the length keeps embedded zero bytes.
    value.assign(text, length);
    lua_remove(L, index);
    return true;
}

bool GetLuaNumber(lua_State* L, float& value)
{
    if (lua_gettop(L) == 0 || !lua_isnumber(L, -1)) {
        const char* type = lua_gettop(L) == 0 ? "no value" : lua_typename(L, lua_type(L, -1));
        LogPrintf(&MainLog, "GetLuaNumber: wrong value type %s, expected number\n", type);
        return false;
    }
    // A number beyond the float range (1e39) has no float, and NaN or an infinity as a position or a speed sends the
    // path and movement code into endless loops.
    const double number = lua_tonumber(L, -1);
    if (!(number >= -FLT_MAX && number <= FLT_MAX)) {
        LogPrintf(&MainLog, "GetLuaNumber: %g is no finite number in the float range\n", number);
        return false;
    }
    value = static_cast<float>(number);
    lua_pop(L, 1);
    return true;
}

bool LuaNumberToInt(double number, int& value)
{
    // Written so that NaN fails both comparisons.
    if (!(number > -2147483649.0 && number < 2147483648.0)) return false;
    // The cast drops the fraction, which is why the lower bound lies a whole unit below the
    // smallest int: -2147483648.5 still becomes -2147483648, and 2147483647.9 becomes 2147483647.
    // Likewise 2.7 gives 2 and -2.7 gives -2.
    value = static_cast<int>(number);
    return true;
}

bool GetLuaInteger(lua_State* L, int& value)
{
    if (lua_gettop(L) == 0 || !lua_isnumber(L, -1)) {
        const char* type = lua_gettop(L) == 0 ? "no value" : lua_typename(L, lua_type(L, -1));
        LogPrintf(&MainLog, "GetLuaInteger: wrong value type %s, expected number\n", type);
        return false;
    }
    if (!LuaNumberToInt(lua_tonumber(L, -1), value)) {
        LogPrintf(&MainLog, "GetLuaInteger: %g is no whole number in the int range\n", lua_tonumber(L, -1));
        return false;
    }
    lua_pop(L, 1);
    return true;
}

bool GetLuaBoolean(lua_State* L, bool& value)
{
    // The type is tested first because lua_toboolean turns every value except false and nil into
    // true, even the number 0.
    if (lua_gettop(L) == 0 || lua_type(L, -1) != LUA_TBOOLEAN) return false;
    value = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return true;
}

bool GetLuaGlobalString(lua_State* L, const char* name, std::string& value)
{
    GetRawGlobal(L, name);
    const bool ok = lua_isstring(L, -1) != 0;
    if (ok) {
        size_t length = 0;
        // For a number, lua_tolstring rewrites the stack slot as a string; the slot is a copy, so
        // the global itself stays a number.
        const char* text = lua_tolstring(L, -1, &length);
        value.assign(text, length);
    }
    lua_pop(L, 1);
    return ok;
}

bool GetLuaGlobalNumber(lua_State* L, const char* name, double& value)
{
    GetRawGlobal(L, name);
    const bool ok = lua_isnumber(L, -1) != 0;
    if (ok) value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return ok;
}

bool GetLuaGlobalBoolean(lua_State* L, const char* name, bool& value)
{
    GetRawGlobal(L, name);
    const bool ok = lua_type(L, -1) == LUA_TBOOLEAN;
    if (ok) value = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return ok;
}

bool CheckLuaStackSize(lua_State* L, const char* function, int expected)
{
    const int current = lua_gettop(L);
    if (current == expected) return true;
    LogPrintf(&MainLog, "Error: Stack size error at function \"%s\".\n", function);
    LogPrintf(&MainLog, "       Correct stack size: %d, current size: %d.\n", expected, current);
    return false;
}

bool CheckLuaStackSizeOwnLine(lua_State* L, const char* firstLine, int expected)
{
    const int current = lua_gettop(L);
    if (current == expected) return true;
    // The line is passed as an argument, not as the format, so a percent sign in it prints as it
    // stands. It must bring its own line break.
    LogPrintf(&MainLog, "%s", firstLine);
    LogPrintf(&MainLog, "       Stack size before %d after %d\n", expected, current);
    return false;
}

void PushLuaVector(lua_State* L, const D3DXVECTOR3& v)
{
    lua_createtable(L, 3, 0);
    lua_pushnumber(L, v.x);
    lua_rawseti(L, -2, 1);
    lua_pushnumber(L, v.y);
    lua_rawseti(L, -2, 2);
    lua_pushnumber(L, v.z);
    lua_rawseti(L, -2, 3);
    // Both branches take this value off again: lua_setmetatable pops the table it attaches,
    // lua_pop drops anything else. Either way only the new vector is left on top.
    GetRawGlobal(L, "Vector");
    if (lua_istable(L, -1)) {
        lua_setmetatable(L, -2);
    } else {
        lua_pop(L, 1);
    }
}

bool GetLuaUnit(lua_State* L, CUnit*& unit)
{
    if (lua_gettop(L) == 0 || !lua_isuserdata(L, -1) || lua_islightuserdata(L, -1)) return false;
    unit = LuaClass<CUnit>::Check(L, -1);
    // The pointer does not keep the unit alive: once no script reference to the userdata is left,
    // the collector can delete the unit.
    lua_pop(L, 1);
    return true;
}
