// Reading script arguments and globals, and the stack-balance check that every
// script method of the units runs after its work.
#pragma once

#include <d3dx9math.h>
#include <lua.hpp>

#include <string>

// The value at index when it is a string or a number (as its text); removed
// from the stack on success. Logs nothing.
bool GetLuaString(lua_State* L, int index, std::string& value);
// The top value when it is a number or a numeric string within the float
// range (NaN and infinities refused); popped on success, logged and left in
// place otherwise.
bool GetLuaNumber(lua_State* L, float& value);
// A script number as an int: false for NaN, infinities and values outside the
// int range (casting those is undefined); the whole part otherwise.
bool LuaNumberToInt(double number, int& value);
// The top value when it is a number that fits an int; popped on success,
// logged and left in place otherwise.
bool GetLuaInteger(lua_State* L, int& value);
// The top value when it is a boolean (numbers and nil do not count); popped on success.
bool GetLuaBoolean(lua_State* L, bool& value);

class CUnit;

// The top value when it is a full userdata, popped: its unit (null for a unit
// that was removed). A userdata of another class raises the class check's script
// error. False, with the stack as it was, for any other value. Logs nothing.
bool GetLuaUnit(lua_State* L, CUnit*& unit);

// Globals read with the same type rules; the stack is left as it was.
bool GetLuaGlobalString(lua_State* L, const char* name, std::string& value);
bool GetLuaGlobalNumber(lua_State* L, const char* name, double& value);
bool GetLuaGlobalBoolean(lua_State* L, const char* name, bool& value);

// Logs the two stack-size lines when the height differs from the expected one;
// corrects nothing. Returns whether the height was right.
bool CheckLuaStackSize(lua_State* L, const char* function, int expected);

// For methods with a first line of their own: that line, then the height
// expected and the height found.
bool CheckLuaStackSizeOwnLine(lua_State* L, const char* firstLine, int expected);

// Pushes a new table {x, y, z} (keys 1 to 3) whose metatable is the script's
// global "Vector" when it has one.
void PushLuaVector(lua_State* L, const D3DXVECTOR3& v);
