// The script methods of collisions and views: the collision settings, frustum
// culling, the nearest unit, the field of view and the unit's state.
#include "Units/LuaArguments.h"
#include "Units/Unit.h"
#include "Units/UnitManager.h"
#include "Utils/Log.h"

// Gives scripts access to a unit's collision, culling and view state. Setters pass a member
// function to BoolSetter or NumberSetter, while queries push one result and check the stack
// height. A unit is returned to Lua by its name: PushScriptObject fetches the global variable
// named after it, or pushes nil when there is no unit. The script therefore gets whatever that
// global holds at the time of the call.
void CUnit::PushScriptObject(lua_State* L, const CUnit* unit) const
{
    if (unit == nullptr) {
        lua_pushnil(L);
        return;
    }
    GetRawGlobal(L, unit->m_Name.c_str());
}

int CUnit::lua_SetAllowPriorityWhileResolving(lua_State* L)
{
    return BoolSetter(L, &CUnit::SetAllowPriorityWhileResolving,
            "Units Error: bad parameters at function Unit::SetAllowPriorityWhileResolving \n", nullptr);
}

int CUnit::lua_AllowAvoidingCollisions(lua_State* L)
{
    return BoolSetter(L, &CUnit::SetAvoidCollisions,
            "Units Error: bad parameter(1) at function Unit::AllowAvoidingCollisions expected boolean \n", nullptr);
}

int CUnit::lua_PushLowerPriorityFromPath(lua_State* L)
{
    return BoolSetter(L, &CUnit::SetPushLowerPriority,
            "Units Error: bad parameter(1) at function Unit::PushLowerPriorityFromPath expected boolean \n",
            "CUnit::PushLowerPriorityFromPath");
}

int CUnit::lua_SetUsageFrustumCulling(lua_State* L)
{
    return BoolSetter(L, &CUnit::SetUsageFrustumCulling,
            "Units Error: bad parameter(1) at function Unit::SetUsageFrustumCulling expected boolean \n",
            "CUnit::SetUsageFrustumCulling");
}

int CUnit::lua_LyingInFrustum(lua_State* L)
{
    const int expected = lua_gettop(L) + 1;
    // While culling is in use the stored flag answers; otherwise the box is tested against the
    // frustum during this call.
    lua_pushboolean(L, m_bUseFrustumCulling ? m_bInFrustum : IsInViewFrustum());
    CheckLuaStackSize(L, "CUnit::LyingInFrustum", expected);
    return 1;
}

// The setter behind this rebuilds the box corners at once, so the next frustum test already uses
// the new scale.
int CUnit::lua_SetBoundingBoxScale(lua_State* L)
{
    return NumberSetter(L, &CUnit::SetBoundingBoxScale,
            "Units Error: bad parameter(1) at function Unit::SetBoundingBoxScale expected number \n",
            "CUnit::SetBoundingBoxScale");
}

int CUnit::lua_GetNearestUnit(lua_State* L)
{
    const int expected = lua_gettop(L) + 1;
    // A unit without a manager knows no others, so the script gets nil, as it does when this is
    // the manager's sole unit.
    PushScriptObject(L, m_pManager != nullptr ? m_pManager->GetNearestUnit(this) : nullptr);
    CheckLuaStackSize(L, "CUnit::GetNearestUnit", expected);
    return 1;
}

int CUnit::lua_IsInFOV(lua_State* L)
{
    // The unit argument is taken off and the answer pushed, which leaves the height unchanged.
    const int expected = lua_gettop(L) - 1 + 1;
    CUnit* other = nullptr;
    if (!GetLuaUnit(L, other)) {
        LogPrintf(&MainLog, "Error at function CUnit::IsInfront bad parameter 1, expected unit.\n");
        LogUnitName();
        // Pushes false on a bad argument, so the script still receives a boolean.
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushboolean(L, IsInFOV(other));
    CheckLuaStackSize(L, "CUnit::IsInfront", expected);
    return 1;
}

int CUnit::lua_SetFOV(lua_State* L)
{
    return NumberSetter(
            L, &CUnit::SetFOV, "Error at function CUnit::SetFOV bad parameter 1, expected number.\n", "CUnit::SetFOV");
}

int CUnit::lua_GetUnitState(lua_State* L)
{
    const int expected = lua_gettop(L) + 1;
    // Lua copies the text, so the pointer from GetStateName is not needed after this line.
    lua_pushstring(L, GetStateName());
    CheckLuaStackSize(L, "CUnit::GetUnitState", expected);
    return 1;
}

int CUnit::lua_WasCollisionDetected(lua_State* L)
{
    const int expected = lua_gettop(L) + 1;
    // Reports the stored result of detection; asking does not run a new test or reset the flag.
    lua_pushboolean(L, m_bCollisionDetected);
    CheckLuaStackSize(L, "CUnit::WasCollisiontDetected", expected);
    return 1;
}
