// The string library's pattern functions for script states, over the bounded
// matcher: same arguments and results as Lua 5.1's, but a call that takes too
// many steps fails with "pattern too complex" instead of holding the state.
#pragma once

#include <lua.hpp>

int BoundedFind(lua_State* L);
int BoundedMatch(lua_State* L);
int BoundedGmatch(lua_State* L);
int BoundedGsub(lua_State* L);
