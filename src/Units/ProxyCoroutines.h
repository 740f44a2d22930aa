// Running script functions as coroutines from the host, with protected calls.
#pragma once

#include <lua.hpp>

// Pushes coroutine.create(function at index) (protected); on failure pushes the
// error message instead and returns false.
bool CreateLuaCoroutine(lua_State* L, int functionIndex);
// Resumes the coroutine at index with the value at argumentIndex (0: none) in
// protected mode, keeping every result on the stack above the present top.
// Returns 0 on success, 1 when the call itself failed (message on top), 2 when
// the coroutine reported an error (message on top).
int ResumeLuaCoroutine(lua_State* L, int coroutineIndex, int argumentIndex);
// A coroutine that failed keeps the stack of its failed call, every local in
// it, for as long as anything refers to it. The host drops the reference it
// made, the global of that name, once the coroutine there has failed, so that
// a run that failed at the memory cap does not keep the state at it.
void ForgetFailedCoroutine(lua_State* L, const char* globalName);
// The text of the value at index, or a placeholder for values without one.
const char* LuaErrorText(lua_State* L, int index);
