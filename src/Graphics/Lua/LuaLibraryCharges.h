// The library functions whose work grows with their input, charged to the
// running script's budget: one call copies megabytes, shifts or sorts a
// million elements, or collects the whole heap in a single instruction, where
// neither the count hook nor its clock reading would see it.
#pragma once

#include <lua.hpp>

// Replaces those functions in the state's freshly opened base, string and
// table libraries.
void ChargeLibraryWork(lua_State* L);

// Charges compiling bytes of source text (load, loadstring).
void ChargeCompiling(lua_State* L, size_t bytes);

// Calls the function in upvalue 1 with the caller's arguments and leaves all
// its results on the stack: how wrappers hand on to the library's own function.
int CallWrappedFunction(lua_State* L);
