// The class "Unit"'s method table and its speed methods.
#include "Units/LuaArguments.h"
#include "Units/Unit.h"

#include "Utils/Log.h"

const char CUnit::className[] = "Unit";

// Only the methods built so far; the rest of the table follows the unit's
// movement, collision and animation methods.
const LuaClass<CUnit>::RegType CUnit::methods[] = {
        {"SetPosition", &CUnit::lua_SetPosition},
        {"ForceSetPosition", &CUnit::lua_ForceSetPosition},
        {"SetRandomPosition", &CUnit::lua_SetRandomPosition},
        {"GetPosition", &CUnit::lua_GetPosition},
        {"GetDirection", &CUnit::lua_GetDirection},
        {"GetName", &CUnit::lua_GetName},
        {"Move", &CUnit::lua_Move},
        {"OnPosition", &CUnit::lua_OnPosition},
        {"SetSpeed", &CUnit::lua_SetSpeed},
        {"GetSpeed", &CUnit::lua_GetSpeed},
        {"SetZPosChangeSpeed", &CUnit::lua_SetZPosChangeSpeed},
        {"GetZPosChangeSpeed", &CUnit::lua_GetZPosChangeSpeed},
        {"GetRadius", &CUnit::lua_GetRadius},
        {"SetRadius", &CUnit::lua_SetRadius},
        {"SetGetPositionFromSurface", &CUnit::lua_SetGetPositionFromSurface},
        {"SetMaxSpeed", &CUnit::lua_SetMaxSpeed},
        {"SetMinSpeed", &CUnit::lua_SetMinSpeed},
        {"SetAccelerationDist", &CUnit::lua_SetAccelerationDist},
        {"SetDecelerationDist", &CUnit::lua_SetDecelerationDist},
        {"SetUseAcceleration", &CUnit::lua_SetUseAcceleration},
        {"SetAccelerationType", &CUnit::lua_SetAccelerationType},
        {"SetDestSpeed", &CUnit::lua_SetDestSpeed},
        {"GetCurrentMoveSpeed", &CUnit::lua_GetCurrentMoveSpeed},
        {"GetPathLength", &CUnit::lua_GetPathLength},
        {"GetPositionOnPath", &CUnit::lua_GetPositionOnPath},
        {"SetPositionOnPath", &CUnit::lua_SetPositionOnPath},
        {"SetCustomPath", &CUnit::lua_SetCustomPath},
        {"SetPathLoop", &CUnit::lua_SetPathLoop},
        {"BuildIntermediatePath", &CUnit::lua_BuildIntermediatePath},
        {"SetVariable", &CUnit::lua_SetVariable},
        {"GetVariable", &CUnit::lua_GetVariable},
        {"SetScale", &CUnit::lua_SetScale},
        {"GetScale", &CUnit::lua_GetScale},
        {"AddCoroutine", &CUnit::lua_AddCoroutine},
        {"TurnByAngle", &CUnit::lua_TurnByAngle},
        {nullptr, nullptr},
};

void CUnit::LogUnitName() const
{
    LogPrintf(&MainLog, "\tUnit name: \"%s\"\n", m_Name.c_str());
}

bool CUnit::ReadNumberArgument(lua_State* L, float& value, const char* message)
{
    if (GetLuaNumber(L, value)) return true;
    LogPrintf(&MainLog, "%s", message);
    LogUnitName();
    return false;
}

int CUnit::lua_GetName(lua_State* L)
{
    lua_pushstring(L, m_Name.c_str());
    return 1;
}

int CUnit::lua_SetSpeed(lua_State* L)
{
    float value = 0.0f;
    if (ReadNumberArgument(L, value, "Units Error: bad parameters at function Unit::SetSpeed \n")) SetSpeed(value);
    return 0;
}

int CUnit::lua_GetSpeed(lua_State* L)
{
    lua_pushnumber(L, GetSpeed());
    return 1;
}

int CUnit::lua_GetCurrentMoveSpeed(lua_State* L)
{
    lua_pushnumber(L, GetCurrentMoveSpeed());
    return 1;
}

int CUnit::NumberSetter(lua_State* L, void (CUnit::*setter)(float), const char* message, const char* label)
{
    const int expected = lua_gettop(L) - 1;
    float value = 0.0f;
    if (!ReadNumberArgument(L, value, message)) return 0;
    (this->*setter)(value);
    CheckLuaStackSize(L, label, expected);
    return 0;
}

int CUnit::lua_SetMaxSpeed(lua_State* L)
{
    return NumberSetter(L, &CUnit::SetMaxSpeed,
            "Units Error: bad parameter(1) at function Unit::SetMaxSpeed expected number \n", "CUnit::SetMaxSpeed");
}

int CUnit::lua_SetMinSpeed(lua_State* L)
{
    return NumberSetter(L, &CUnit::SetMinSpeed,
            "Units Error: bad parameter(1) at function Unit::SetMinSpeed expected number \n", "CUnit::SetMinSpeed");
}

int CUnit::lua_SetAccelerationDist(lua_State* L)
{
    return NumberSetter(L, &CUnit::SetAccelerationDist,
            "Units Error: bad parameter(1) at function Unit::SetAccelerationDist expected number \n",
            "CUnit::SetAccelerationDist");
}

int CUnit::lua_SetDecelerationDist(lua_State* L)
{
    return NumberSetter(L, &CUnit::SetDecelerationDist,
            "Units Error: bad parameter(1) at function Unit::SetDecelerationDist expected number \n",
            "CUnit::SetDecelerationDist");
}

int CUnit::lua_SetDestSpeed(lua_State* L)
{
    return NumberSetter(L, &CUnit::SetDestSpeed,
            "Units Error: bad parameter(1) at function Unit::SetDestSpeed expected number. \n", "CUnit::SetDestSpeed");
}

int CUnit::lua_SetUseAcceleration(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    bool use = false;
    if (!GetLuaBoolean(L, use)) {
        LogPrintf(&MainLog, "Units Error: bad parameter(1) at function Unit::SetUseAcceleration expected boolean \n");
        LogUnitName();
        return 0;
    }
    SetUseAcceleration(use);
    CheckLuaStackSize(L, "CUnit::SetUseAcceleration", expected);
    return 0;
}

int CUnit::lua_SetAccelerationType(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    std::string type;
    if (!GetLuaString(L, -1, type)) {
        LogPrintf(&MainLog, "Units Error: bad parameter(1) at function Unit::SetAccelerationType expected string. \n");
        LogUnitName();
        return 0;
    }
    SetAccelerationType(type);
    CheckLuaStackSize(L, "CUnit::SetAccelerationType", expected);
    return 0;
}
