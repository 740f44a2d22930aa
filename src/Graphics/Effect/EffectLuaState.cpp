// The effect interpreter: a Lua 5.1 state limited to what generator scripts need.
#include "Engine/Effect/LuaMetaText.h"

#include <lua.hpp>

namespace {

// Effect texts may come from mounted folders: nothing they run may reach
// files, processes or the environment. Generators keep string, table, math
// and os.setlocale/clock/date/time.
void RemoveUnsafeFunctions(lua_State* L)
{
    static const char* const baseNames[] = {"dofile", "loadfile"};
    for (const char* name : baseNames) {
        lua_pushnil(L);
        lua_setfield(L, LUA_GLOBALSINDEX, name);
    }
    lua_getfield(L, LUA_GLOBALSINDEX, "os");
    if (lua_istable(L, -1)) {
        static const char* const osNames[] = {"execute", "remove", "rename", "exit", "getenv", "tmpname"};
        for (const char* name : osNames) {
            lua_pushnil(L);
            lua_setfield(L, -2, name);
        }
    }
    lua_pop(L, 1);
}

void OpenLibrary(lua_State* L, lua_CFunction open, const char* name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

} // namespace

EffectLuaState::EffectLuaState()
{
    Open();
}

EffectLuaState::~EffectLuaState()
{
    if (m_pState) lua_close(m_pState);
}

void EffectLuaState::Open()
{
    m_pState = luaL_newstate();
    if (!m_pState) return;
    OpenLibrary(m_pState, luaopen_base, "");
    OpenLibrary(m_pState, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(m_pState, luaopen_math, LUA_MATHLIBNAME);
    OpenLibrary(m_pState, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(m_pState, luaopen_os, LUA_OSLIBNAME);
    RemoveUnsafeFunctions(m_pState);
}

void EffectLuaState::SetVariableTableName(const std::string& name)
{
    m_variableTableName = name;
    InstallVariableTable();
}

void EffectLuaState::InstallVariableTable()
{
    if (m_variableTableName.empty() || !m_pState) return;
    lua_State* L = m_pState;
    lua_createtable(L, 0, 0);
    lua_setfield(L, LUA_GLOBALSINDEX, m_variableTableName.c_str());
    lua_pushcclosure(L, LuaVariableIndex, 0);
    lua_setfield(L, LUA_GLOBALSINDEX, "__variable_index");
    lua_getfield(L, LUA_GLOBALSINDEX, m_variableTableName.c_str());
    lua_createtable(L, 0, 1);
    lua_getfield(L, LUA_GLOBALSINDEX, "__variable_index");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

void EffectLuaState::RegisterFunction(lua_CFunction function, const std::string& name)
{
    m_functions.emplace_back(function, name);
    if (!m_pState) return;
    lua_pushcclosure(m_pState, function, 0);
    lua_setfield(m_pState, LUA_GLOBALSINDEX, name.c_str());
}

void EffectLuaState::Reset()
{
    if (m_pState) lua_close(m_pState);
    Open();
    InstallVariableTable();
    if (!m_pState) return;
    for (const auto& function : m_functions) {
        lua_pushcclosure(m_pState, function.first, 0);
        lua_setfield(m_pState, LUA_GLOBALSINDEX, function.second.c_str());
    }
}
