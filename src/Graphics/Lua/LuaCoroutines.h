// coroutine.resume and coroutine.wrap that tell the script budget which thread
// runs: a coroutine made before the state held a long string would otherwise
// keep its long hook interval for up to a thousand instructions once resumed.
#pragma once

#include <lua.hpp>

// Replaces resume and wrap in the state's freshly opened coroutine library;
// they behave as the library's own.
void FollowCoroutines(lua_State* L);
