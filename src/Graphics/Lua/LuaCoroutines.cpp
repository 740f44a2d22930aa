// Resuming through the library's own resume inside a protected call, so the
// resumer is followed again however the coroutine ends.
#include "Graphics/Lua/LuaCoroutines.h"

#include "Graphics/Lua/LuaSandbox.h"

namespace {

// Resumes the coroutine at index 1 with the arguments above it by the
// library's resume at resumeIndex; leaves its results (true or false first).
int Resume(lua_State* L, int resumeIndex)
{
    lua_State* coroutine = lua_tothread(L, 1);
    luaL_argcheck(L, coroutine != nullptr, 1, "coroutine expected");
    FollowScriptThread(coroutine);
    lua_pushvalue(L, resumeIndex);
    lua_insert(L, 1);
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    FollowScriptThread(L);
    if (status != 0) return lua_error(L);
    return lua_gettop(L);
}

// coroutine.resume: the library's resume in upvalue 1.
int FollowedResume(lua_State* L)
{
    return Resume(L, lua_upvalueindex(1));
}

// A function made by coroutine.wrap: the library's resume in upvalue 1, the coroutine in upvalue 2. An error in the
// coroutine is raised again with where the call was made, as the library's wrap does.
int FollowedWrapped(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_insert(L, 1);
    Resume(L, lua_upvalueindex(1));
    if (lua_toboolean(L, 1)) return lua_gettop(L) - 1;
    if (lua_isstring(L, -1)) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

// coroutine.wrap: the library's create in upvalue 1, its resume in upvalue 2.
int FollowedWrap(lua_State* L)
{
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_insert(L, -2);
    lua_pushcclosure(L, FollowedWrapped, 2);
    return 1;
}

} // namespace

void FollowCoroutines(lua_State* L)
{
    lua_getfield(L, LUA_GLOBALSINDEX, LUA_COLIBNAME);
    const int library = lua_gettop(L);
    lua_getfield(L, library, "create");
    lua_getfield(L, library, "resume");
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, FollowedResume, 1);
    lua_setfield(L, library, "resume");
    lua_pushcclosure(L, FollowedWrap, 2);
    lua_setfield(L, library, "wrap");
    lua_pop(L, 1);
}
