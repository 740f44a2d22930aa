// Coroutine helpers of the script proxy and the control values.
#include "Units/ProxyCoroutines.h"

#include "Graphics/Lua/LuaSandbox.h"

// Creates, resumes and drops script coroutines by calling the coroutine library's own create and
// resume under lua_pcall, so a script error becomes a message on the stack. A caller creates, then
// resumes, and reads a failure with LuaErrorText. After a failure, ForgetFailedCoroutine clears
// the global that holds the coroutine.
bool CreateLuaCoroutine(lua_State* L, int functionIndex)
{
    functionIndex = functionIndex < 0 ? lua_gettop(L) + functionIndex + 1 : functionIndex;
    GetRawGlobal(L, "coroutine");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushstring(L, "the coroutine library is missing");
        return false;
    }
    lua_pushliteral(L, "create");
    lua_rawget(L, -2);
    lua_remove(L, -2);
    lua_pushvalue(L, functionIndex);
    return lua_pcall(L, 1, 1, 0) == 0;
}

int ResumeLuaCoroutine(lua_State* L, int coroutineIndex, int argumentIndex)
{
    // Both indices become absolute before anything is pushed, since the pushes would shift a
    // negative one: with four values on the stack, -1 becomes 4. An argumentIndex of 0 stays 0.
    coroutineIndex = coroutineIndex < 0 ? lua_gettop(L) + coroutineIndex + 1 : coroutineIndex;
    argumentIndex = argumentIndex < 0 ? lua_gettop(L) + argumentIndex + 1 : argumentIndex;
    const int base = lua_gettop(L);
    GetRawGlobal(L, "coroutine");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushstring(L, "the coroutine library is missing");
        return 1;
    }
    lua_pushliteral(L, "resume");
    lua_rawget(L, -2);
    lua_remove(L, -2);
    lua_pushvalue(L, coroutineIndex);
    int arguments = 1;
    if (argumentIndex != 0) {
        lua_pushvalue(L, argumentIndex);
        ++arguments;
    }
    if (lua_pcall(L, arguments, LUA_MULTRET, 0) != 0) return 1;
    const int results = lua_gettop(L) - base;
    // resume reports an error inside the coroutine as false plus a message, while lua_pcall itself
    // still succeeds.
    if (results == 2 && lua_type(L, base + 1) == LUA_TBOOLEAN && !lua_toboolean(L, base + 1)) return 2;
    return 0;
}

void ForgetFailedCoroutine(lua_State* L, const char* globalName)
{
    GetRawGlobal(L, globalName);
    lua_State* thread = lua_tothread(L, -1);
    lua_pop(L, 1);
    // Only an error status clears the global; a yielded or finished coroutine stays there.
    if (thread == nullptr || lua_status(thread) == 0 || lua_status(thread) == LUA_YIELD) return;
    lua_pushnil(L);
    SetRawGlobal(L, globalName);
}

const char* LuaErrorText(lua_State* L, int index)
{
    const char* text = lua_tostring(L, index);
    return text != nullptr ? text : "(error object is not a string)";
}
