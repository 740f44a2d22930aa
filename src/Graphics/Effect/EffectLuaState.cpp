// The effect interpreter: a Lua 5.1 state limited to what generator scripts need.
#include "Engine/Effect/LuaMetaText.h"

#include "Graphics/Lua/LuaSandbox.h"

#include <lua.hpp>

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
    m_pState = NewScriptState();
    if (!m_pState) return;
    // Effect texts may come from mounted folders: nothing they run may reach
    // files, processes, the locale or the environment, nor run for ever.
    OpenSandboxedLibraries(m_pState, "effect Lua");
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
