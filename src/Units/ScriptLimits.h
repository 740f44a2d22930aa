// What one units script state may make the host keep: the length of a name it
// hands over, how many units, coroutines and variables it holds, and the
// memory of the objects it copies, charged against the state's memory cap.
#pragma once

#include <lua.hpp>

#include <cstddef>
#include <string>

class Object;

// Longest object, unit, function or variable name (and clone postfix) a script may hand over.
constexpr size_t kMaxScriptNameLength = 256;
// Longest value of a unit's string variable.
constexpr size_t kMaxScriptVariableLength = 4096;
// Per state; our scenes' scripts hold a few dozen of each.
constexpr size_t kMaxScriptUnits = 256;
constexpr size_t kMaxScriptCoroutines = 1024;
constexpr size_t kMaxScriptVariables = 4096;
// Seconds one entry into the script (its load, Proxy:Init, a frame's update,
// an event) may run by the wall clock, beside its instruction budget: a frame
// at 4 fps, far above what our units take.
constexpr double kScriptEntrySeconds = 0.25;

enum class ScriptHeld { Unit, Coroutine, Variable };

// GetLuaString for a name: a string over kMaxScriptNameLength is refused with
// a log line naming the function, and left on the stack.
bool GetLuaName(lua_State* L, std::string& value, const char* function);

// One more native thing of that kind for the state, unless its cap is
// reached (one log line naming the function, the first time per state).
bool HoldForUnitsScript(lua_State* L, ScriptHeld kind, const char* function);
void ReleaseForUnitsScript(lua_State* L, ScriptHeld kind, size_t count);

// Charges copying objects of bytes in all against the running entry's budget
// (false, with its log line, past it: the script stops at its next
// instruction) and the state's memory cap (false, logged the first time per
// state, when the copies do not fit). Nothing is charged to memory on false.
bool ChargeCopies(lua_State* L, size_t objects, size_t bytes, const char* function);

// ChargeCopies for the object and everything under it, each renamed with a
// postfix of postfixLength.
bool ChargeObjectCopies(lua_State* L, const Object* root, size_t postfixLength, const char* function);

// Charges bytes of native memory (a variable, a name); false when they do not
// fit, logged the first time per state.
bool ChargeNativeMemory(lua_State* L, size_t bytes, const char* function);
