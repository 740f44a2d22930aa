// The class "Unit"'s method table and its speed methods.
#include "Units/LuaArguments.h"
#include "Units/Unit.h"

#include "Utils/Log.h"

// Exposes CUnit to Lua as the class "Unit": the table pairs each script name with a lua_ member
// function and ends with a null pair. A script name need not match the C++ one, as c_TurnToUnit
// and lua_TurnToUnit show. The setters here read their argument from the top of the stack and pass
// the converted value to a plain CUnit method, while the getters push one value; both return how
// many results they pushed. A bad argument is logged with the unit's name and leaves the unit
// unchanged. Several float setters share NumberSetter, which takes a pointer to the method to
// call.
const char CUnit::className[] = "Unit";

// The script class "Unit": 104 methods in a fixed order.
const LuaClass<CUnit>::RegType CUnit::methods[] = {
        {"SetPosition", &CUnit::lua_SetPosition},
        {"ForceSetPosition", &CUnit::lua_ForceSetPosition},
        {"SetRandomPosition", &CUnit::lua_SetRandomPosition},
        {"GetPosition", &CUnit::lua_GetPosition},
        {"GetDirection", &CUnit::lua_GetDirection},
        {"GetName", &CUnit::lua_GetName},
        {"AddSkeletalAnimation", &CUnit::lua_AddSkeletalAnimation},
        {"AddMeshAnimation", &CUnit::lua_AddMeshAnimation},
        {"AddMatrixAnimation", &CUnit::lua_AddMatrixAnimation},
        {"StartUnblockedAnimation", &CUnit::lua_StartUnblockedAnimation},
        {"StartUnblockedAnimationBlending", &CUnit::lua_StartUnblockedAnimationBlending},
        {"GetAnimationLength", &CUnit::lua_GetAnimationLength},
        {"StopAnimation", &CUnit::lua_StopAnimation},
        {"IsAnimationStarted", &CUnit::lua_IsAnimationStarted},
        {"BuildPath", &CUnit::lua_BuildPath},
        {"FollowPath", &CUnit::lua_FollowPath},
        {"FollowRoundPath", &CUnit::lua_FollowRoundPath},
        {"FollowRoundPathPos", &CUnit::lua_FollowRoundPathPos},
        {"MoveTo", &CUnit::lua_MoveTo},
        {"Move", &CUnit::lua_Move},
        {"OnPosition", &CUnit::lua_OnPosition},
        {"TurnToObject", &CUnit::lua_TurnToObject},
        {"c_TurnToUnit", &CUnit::lua_TurnToUnit},
        {"TurnToPosition", &CUnit::lua_TurnToPosition},
        {"TurnToPositionAtOnce", &CUnit::lua_TurnToPositionAtOnce},
        {"TurnToPathDirection", &CUnit::lua_TurnToPathDirection},
        {"GetDistanceToUnit", &CUnit::lua_GetDistanceToUnit},
        {"GetDistanceToObject", &CUnit::lua_GetDistanceToObject},
        {"Link", &CUnit::lua_Link},
        {"Unlink", &CUnit::lua_Unlink},
        {"SetSpeed", &CUnit::lua_SetSpeed},
        {"GetSpeed", &CUnit::lua_GetSpeed},
        {"SetUseSmoothRotation", &CUnit::lua_SetUseSmoothRotation},
        {"SetRotationSpeed", &CUnit::lua_SetRotationSpeed},
        {"GetRotationSpeed", &CUnit::lua_GetRotationSpeed},
        {"SetZPosChangeSpeed", &CUnit::lua_SetZPosChangeSpeed},
        {"GetZPosChangeSpeed", &CUnit::lua_GetZPosChangeSpeed},
        {"GetRadius", &CUnit::lua_GetRadius},
        {"SetRadius", &CUnit::lua_SetRadius},
        {"SetGetPositionFromSurface", &CUnit::lua_SetGetPositionFromSurface},
        {"SetAllowPriorityWhileResolving", &CUnit::lua_SetAllowPriorityWhileResolving},
        {"SetAnimationSpeed", &CUnit::lua_SetAnimationSpeed},
        {"OutputDebugInfo", &CUnit::lua_OutputDebugInfo},
        {"AddDebugString", &CUnit::lua_AddDebugString},
        {"AllowAvoidingCollisions", &CUnit::lua_AllowAvoidingCollisions},
        {"SetVisible", &CUnit::lua_SetVisible},
        {"SetMaxSpeed", &CUnit::lua_SetMaxSpeed},
        {"SetMinSpeed", &CUnit::lua_SetMinSpeed},
        {"SetAccelerationDist", &CUnit::lua_SetAccelerationDist},
        {"SetDecelerationDist", &CUnit::lua_SetDecelerationDist},
        {"SetUseAcceleration", &CUnit::lua_SetUseAcceleration},
        {"SetAccelerationType", &CUnit::lua_SetAccelerationType},
        {"SetDestSpeed", &CUnit::lua_SetDestSpeed},
        {"SetMaxRotSpeed", &CUnit::lua_SetMaxRotSpeed},
        {"SetMinRotSpeed", &CUnit::lua_SetMinRotSpeed},
        {"SetRotAccelerationDist", &CUnit::lua_SetRotAccelerationDist},
        {"SetRotDecelerationDist", &CUnit::lua_SetRotDecelerationDist},
        {"SetUseRotAcceleration", &CUnit::lua_SetUseRotAcceleration},
        {"IsValidSurfacePosition", &CUnit::lua_IsValidSurfacePosition},
        {"PushLowerPriorityFromPath", &CUnit::lua_PushLowerPriorityFromPath},
        {"SetUsageFrustumCulling", &CUnit::lua_SetUsageFrustumCulling},
        {"LyingInFrustum", &CUnit::lua_LyingInFrustum},
        {"SetBoundingBoxScale", &CUnit::lua_SetBoundingBoxScale},
        {"GetRandomSurfacePosition", &CUnit::lua_GetRandomSurfacePosition},
        {"GetRandomSurfacePositionEx", &CUnit::lua_GetRandomSurfacePositionEx},
        {"GetPathLength", &CUnit::lua_GetPathLength},
        {"GetPositionOnPath", &CUnit::lua_GetPositionOnPath},
        {"SetPositionOnPath", &CUnit::lua_SetPositionOnPath},
        {"SetCustomPath", &CUnit::lua_SetCustomPath},
        {"SetPathLoop", &CUnit::lua_SetPathLoop},
        {"BuildIntermediatePath", &CUnit::lua_BuildIntermediatePath},
        {"AddSpeedDependentAnimation", &CUnit::lua_AddSpeedDependentAnimation},
        {"GetNearestUnit", &CUnit::lua_GetNearestUnit},
        {"IsInFOV", &CUnit::lua_IsInFOV},
        {"SetFOV", &CUnit::lua_SetFOV},
        {"GetGeomObjectName", &CUnit::lua_GetGeomObjectName},
        {"GetRootDummyName", &CUnit::lua_GetRootDummyName},
        {"SetVariable", &CUnit::lua_SetVariable},
        {"GetVariable", &CUnit::lua_GetVariable},
        {"SetCollisionExternalAnimation", &CUnit::lua_SetCollisionExternalAnimation},
        {"EnableCollisionExtarnalAnimation", &CUnit::lua_EnableCollisionExtarnalAnimation},
        {"GetRandomSurfacePositionCollection", &CUnit::lua_GetRandomSurfacePositionCollection},
        {"SetUseSmoothPath", &CUnit::lua_SetUseSmoothPath},
        {"SetScale", &CUnit::lua_SetScale},
        {"GetScale", &CUnit::lua_GetScale},
        {"SetUseAnimationSet", &CUnit::lua_SetUseAnimationSet},
        {"AddAnimationToSet", &CUnit::lua_AddAnimationToSet},
        {"ClearAnimationSet", &CUnit::lua_ClearAnimationSet},
        {"AddSetAnimationParameters", &CUnit::lua_AddSetAnimationParameters},
        {"GetAnimationSpeed", &CUnit::lua_GetAnimationSpeed},
        {"SetAnimationSetLoop", &CUnit::lua_SetAnimationSetLoop},
        {"GetNumAnimationsInSet", &CUnit::lua_GetNumAnimationsInSet},
        {"GetNumAnimationsInSetName", &CUnit::lua_GetNumAnimationsInSetName},
        {"GetCurrentSetAnimation", &CUnit::lua_GetCurrentSetAnimation},
        {"AddCoroutine", &CUnit::lua_AddCoroutine},
        {"GetUnitState", &CUnit::lua_GetUnitState},
        {"WasCollisionDetected", &CUnit::lua_WasCollisionDetected},
        {"SetUserAngles", &CUnit::lua_SetUserAngles},
        {"SetUserAngleX", &CUnit::lua_SetUserAngleX},
        {"SetUserAngleY", &CUnit::lua_SetUserAngleY},
        {"SetUserAngleZ", &CUnit::lua_SetUserAngleZ},
        {"GetCurrentMoveSpeed", &CUnit::lua_GetCurrentMoveSpeed},
        {"TurnByAngle", &CUnit::lua_TurnByAngle},
        {"SetPositionFromObject", &CUnit::lua_SetPositionFromObject},
        {nullptr, nullptr},
};

// Follows an error message with a second, indented line, so that the log tells which unit's call
// failed.
void CUnit::LogUnitName() const
{
    LogPrintf(&MainLog, "\tUnit name: \"%s\"\n", m_Name.c_str());
}

// Reads one float from the top of the stack; the callers' expected sizes count that value as
// removed. Because of this, several calls in a row read a list of arguments from last to first, as
// ReadPointArgument does. False means the message and the unit's name are already logged, so the
// caller only has to leave.
bool CUnit::ReadNumberArgument(lua_State* L, float& value, const char* message)
{
    if (GetLuaNumber(L, value)) return true;
    // Printed through "%s" so that a percent sign in message is not taken as a format.
    LogPrintf(&MainLog, "%s", message);
    LogUnitName();
    return false;
}

int CUnit::lua_GetName(lua_State* L)
{
    // Lua makes its own copy of the string, so the script's value outlives a change to m_Name.
    lua_pushstring(L, m_Name.c_str());
    return 1;
}

// Works like NumberSetter but without the stack check; on a bad argument the old speed stays.
int CUnit::lua_SetSpeed(lua_State* L)
{
    float value = 0.0f;
    if (ReadNumberArgument(L, value, "Units Error: bad parameters at function Unit::SetSpeed \n")) SetSpeed(value);
    return 0;
}

// The 1 returned is the number of results: Lua hands that many values from the top of the stack to
// the script.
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

// Shared body for setters that take one float. The member pointer picks the setter, message is
// logged if the argument cannot be read as a number, and label names the method in the stack
// check. Another setter of this kind needs only a short handler and a table entry, provided it is
// a void member of CUnit with a single float parameter.
int CUnit::NumberSetter(lua_State* L, void (CUnit::*setter)(float), const char* message, const char* label)
{
    // Taken before the argument is read, since the read changes the height: one value on the stack
    // gives an expected size of 0.
    const int expected = lua_gettop(L) - 1;
    float value = 0.0f;
    // Leaving here skips the stack check too, and the setter is not called, so the unit keeps its
    // old value.
    if (!ReadNumberArgument(L, value, message)) return 0;
    (this->*setter)(value);
    // Runs last, when the argument should be gone and nothing has been pushed.
    CheckLuaStackSize(L, label, expected);
    return 0;
}

// No range is checked here or in NumberSetter; the value reaches SetMaxSpeed as the script gave
// it.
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

// Spelled out by hand because NumberSetter takes float setters only; the steps and their order are
// the same.
int CUnit::lua_SetUseAcceleration(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    bool use = false;
    // On failure use is not applied, so its initial false cannot be mistaken for a request to
    // switch acceleration off.
    if (!GetLuaBoolean(L, use)) {
        LogPrintf(&MainLog, "Units Error: bad parameter(1) at function Unit::SetUseAcceleration expected boolean \n");
        LogUnitName();
        return 0;
    }
    SetUseAcceleration(use);
    CheckLuaStackSize(L, "CUnit::SetUseAcceleration", expected);
    return 0;
}

// Checks only that the argument is a string. The name is passed on as it stands, so an unknown one
// is a matter for SetAccelerationType and is not reported here.
int CUnit::lua_SetAccelerationType(lua_State* L)
{
    // The string is counted as removed, like the numbers elsewhere: a stack of 1 should end at 0.
    const int expected = lua_gettop(L) - 1;
    std::string type;
    // Index -1 is the top of the stack, where the last argument lies.
    if (!GetLuaString(L, -1, type)) {
        LogPrintf(&MainLog, "Units Error: bad parameter(1) at function Unit::SetAccelerationType expected string. \n");
        LogUnitName();
        return 0;
    }
    SetAccelerationType(type);
    CheckLuaStackSize(L, "CUnit::SetAccelerationType", expected);
    return 0;
}
