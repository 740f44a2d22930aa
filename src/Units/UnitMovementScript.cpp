// The script methods of movement and turning: goals, arcs, turning toward
// objects, units and points, distances, and the turning settings.
#include "Scene/Object.h"
#include "Units/LuaArguments.h"
#include "Units/SceneModelAccess.h"
#include "Units/ScriptObjects.h"
#include "Units/Unit.h"
#include "Units/UnitVectors.h"
#include "Utils/Log.h"

// Connects Lua scripts to the unit's movement and turning methods. Arguments are taken from the
// top of the stack, so the last parameter is read first. After a valid read the values go to the
// plain CUnit method, and the count returned tells Lua how many results were pushed. Many methods
// work out the expected stack height before reading and compare it later, which exposes a helper
// that takes or leaves too much. Setters share BoolSetter and NumberSetter, which receive the
// target as a member pointer.
bool CUnit::ReadBoolArgument(lua_State* L, bool& value, const char* message)
{
    if (GetLuaBoolean(L, value)) return true;
    LogPrintf(&MainLog, "%s", message);
    LogUnitName();
    return false;
}

// Common body of the boolean setters. A bad argument is logged and the setter is not called, so
// the old setting stays. A null label skips the stack check.
int CUnit::BoolSetter(lua_State* L, void (CUnit::*setter)(bool), const char* message, const char* label)
{
    // Must be taken before the read, while the argument is still on the stack.
    const int expected = lua_gettop(L) - 1;
    bool value = false;
    if (!ReadBoolArgument(L, value, message)) return 0;
    (this->*setter)(value);
    if (label != nullptr) CheckLuaStackSize(L, label, expected);
    return 0;
}

// A null result has two meanings, and isUserdata separates them: false means a wrong argument
// type, true means a wrapper that yields no object. Pass a null message when the caller logs the
// error itself.
Object* CUnit::ReadObjectArgument(lua_State* L, const char* message, bool& isUserdata)
{
    // The height test comes first because index -1 is not valid on an empty stack. Light userdata
    // is a bare pointer without a wrapper, yet lua_isuserdata accepts it, so it is excluded
    // separately.
    isUserdata = lua_gettop(L) > 0 && lua_isuserdata(L, -1) && !lua_islightuserdata(L, -1);
    if (!isUserdata) {
        if (message != nullptr) {
            LogPrintf(&MainLog, "%s", message);
            LogUnitName();
        }
        return nullptr;
    }
    lua_Object* wrapper = lua_Object::PopWrapper(L);
    return wrapper != nullptr ? wrapper->GetObject() : nullptr;
}

// The script gets true also when the goal is unchanged and nothing was built. A bad argument
// returns no value at all, which a script sees as nil.
int CUnit::lua_BuildPath(lua_State* L)
{
    // Three coordinates go and one boolean comes: with 4 values on entry, 2 must remain.
    const int expected = lua_gettop(L) - 3 + 1;
    D3DXVECTOR3 goal;
    if (!ReadPointArgument(L, goal, "Units Error: bad parameters at function Unit::BuildPath\n")) return 0;
    lua_pushboolean(L, BuildPath(goal));
    CheckLuaStackSize(L, "CUnit::BuildPath", expected);
    return 1;
}

// Meant to be called every frame with the same goal, as each call advances the unit by one step at
// most. The script gets no result and can ask OnPosition about arrival.
int CUnit::lua_FollowPath(lua_State* L)
{
    const int expected = lua_gettop(L) - 3;
    D3DXVECTOR3 goal;
    if (!ReadPointArgument(L, goal, "Units Error: bad parameters at function Unit::FollowPath (GoToPath)\n")) return 0;
    CheckLuaStackSize(L, "CUnit::FollowPath", expected);
    FollowPath(goal);
    return 0;
}

// Like FollowPath, this needs a call per frame; it walks a straight line instead of a surface
// path.
int CUnit::lua_MoveTo(lua_State* L)
{
    const int expected = lua_gettop(L) - 3;
    D3DXVECTOR3 goal;
    if (!ReadPointArgument(L, goal, "Units Error: bad parameters at function Unit::MoveTo (GoTo)\n")) return 0;
    CheckLuaStackSize(L, "CUnit::MoveTo", expected);
    MoveTo(goal);
    return 0;
}

// Takes the centre as parameter 1 and the end as parameter 2. The objects' positions are read anew
// at each call, so if either object moves, the arc is built again.
int CUnit::lua_FollowRoundPath(lua_State* L)
{
    const int expected = lua_gettop(L) - 2;
    bool isUserdata = false;
    // The end lies on top of the stack and must be read before the centre.
    Object* end = ReadObjectArgument(L, nullptr, isUserdata);
    if (!isUserdata) {
        LogPrintf(&MainLog, "Error at function CUnit::FollowRoundPath bad parameter(2). Expected lua_Object. \n");
        return 0;
    }
    Object* centre = ReadObjectArgument(L, nullptr, isUserdata);
    if (!isUserdata) {
        LogPrintf(&MainLog, "Error at function CUnit::FollowRoundPath bad parameter(1). Expected lua_Object. \n");
        return 0;
    }
    CheckLuaStackSize(L, "CUnit::FollowRoundPath", expected);
    // A wrapper without a scene object gives no arc to walk.
    if (centre == nullptr || end == nullptr) return 0;
    FollowRoundPath(WorldPosition(centre), WorldPosition(end));
    return 0;
}

// Same walk as FollowRoundPath, but from six numbers: the centre's x, y, z, then the end's x, y,
// z.
int CUnit::lua_FollowRoundPathPos(lua_State* L)
{
    float values[6] = {};
    // Counts down because the last parameter is on top: the first read fills values[5], the last
    // one values[0].
    for (int parameter = 6; parameter >= 1; --parameter) {
        if (!GetLuaNumber(L, values[parameter - 1])) {
            LogPrintf(&MainLog, "Units Error: bad parameter(%d) at function Unit::FollowRoundPathPos expected number\n",
                    parameter);
            LogUnitName();
            return 0;
        }
    }
    FollowRoundPath(D3DXVECTOR3(values[0], values[1], values[2]), D3DXVECTOR3(values[3], values[4], values[5]));
    return 0;
}

// Pushes false both for a wrong argument and for a wrapper without an object, so the script gets a
// boolean in every case.
int CUnit::lua_TurnToObject(lua_State* L)
{
    const int expected = lua_gettop(L) - 1 + 1;
    bool isUserdata = false;
    Object* object = ReadObjectArgument(
            L, "Units Error: bad parameters at function Unit::TurnToObject (TurnTo)\n", isUserdata);
    if (!isUserdata) {
        lua_pushboolean(L, 0);
        return 1;
    }
    // The null test must stay on the left, since it keeps WorldPosition from being called without
    // an object.
    lua_pushboolean(L, object != nullptr && TurnTo(WorldPosition(object)));
    CheckLuaStackSizeOwnLine(L, "ERROR: Function Unit:TurnTo stack size error. \n", expected);
    return 1;
}

int CUnit::lua_TurnToUnit(lua_State* L)
{
    const int expected = lua_gettop(L) - 1 + 1;
    CUnit* other = nullptr;
    if (!GetLuaUnit(L, other)) {
        LogPrintf(&MainLog, "Units Error: bad parameters at function Unit::TurnToUnit (TurnTo)\n");
        LogUnitName();
        lua_pushboolean(L, 0);
        return 1;
    }
    // Turns toward the other unit's dummy object, not its m_Position. A missing unit or dummy
    // gives false without turning.
    const bool faced = other != nullptr && other->m_pDummy != nullptr && TurnTo(WorldPosition(other->m_pDummy));
    lua_pushboolean(L, faced);
    CheckLuaStackSizeOwnLine(L, "ERROR: Function Unit:TurnToUnit stack size error. \n", expected);
    return 1;
}

// A bad argument returns nothing here, whereas TurnToObject and TurnToUnit return false.
int CUnit::lua_TurnToPosition(lua_State* L)
{
    const int expected = lua_gettop(L) - 3 + 1;
    D3DXVECTOR3 point;
    if (!ReadPointArgument(L, point, "Units Error: bad parameters at function Unit::TurnToPosition (GoTo)\n")) {
        return 0;
    }
    lua_pushboolean(L, TurnTo(point));
    CheckLuaStackSizeOwnLine(L, "ERROR: Function Unit:TurnToUnit stack size error. \n", expected);
    return 1;
}

// Has no result to report, unlike TurnToPosition. Each coordinate has its own message, so the log
// tells which one was wrong.
int CUnit::lua_TurnToPositionAtOnce(lua_State* L)
{
    static const char* const messages[3]
            = {"Error: At function CUnit::TurnToPositionAtOnce wrong parameter(1) expected number(X position.)\n",
                    "Error: At function CUnit::TurnToPositionAtOnce wrong parameter(2) expected number(Y position.)\n",
                    "Error: At function CUnit::TurnToPositionAtOnce wrong parameter(3) expected number(Z position.)\n"};
    const int expected = lua_gettop(L) - 3;
    float values[3] = {};
    for (int parameter = 3; parameter >= 1; --parameter) {
        if (!GetLuaNumber(L, values[parameter - 1])) {
            LogPrintf(&MainLog, "%s", messages[parameter - 1]);
            return 0;
        }
    }
    TurnToPositionAtOnce(D3DXVECTOR3(values[0], values[1], values[2]));
    CheckLuaStackSize(L, "CUnit::TurnToPositionAtOnce", expected);
    return 0;
}

int CUnit::lua_TurnToPathDirection(lua_State* L)
{
    const int expected = lua_gettop(L) - 3 + 1;
    D3DXVECTOR3 goal;
    if (!ReadPointArgument(L, goal, "Units Error: bad parameters at function Unit::TurnToPathDirection (GoTo)\n")) {
        lua_pushboolean(L, 0);
        return 1;
    }
    // The result is not pushed yet, hence one less than expected: with 3 values on entry, expected
    // is 1 and the height here must be 0.
    CheckLuaStackSize(L, "CUnit::TurnToPathDirection", expected - 1);
    lua_pushboolean(L, TurnToPathDirection(goal));
    return 1;
}

// A wrong argument gives false and a null unit gives the number 0, so a script can tell the two
// apart by type.
int CUnit::lua_GetDistanceToUnit(lua_State* L)
{
    const int expected = lua_gettop(L) - 1 + 1;
    CUnit* other = nullptr;
    if (!GetLuaUnit(L, other)) {
        LogPrintf(&MainLog, "Units Error: bad parameters at function Unit::GetDistanceToUnit()\n");
        LogUnitName();
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushnumber(L, other != nullptr ? Distance(other->m_Position, m_Position) : 0.0f);
    CheckLuaStackSizeOwnLine(L, "ERROR: Function Unit:GetDistanceToUnit stack size error. \n", expected);
    return 1;
}

// Measures from the object's world position to m_Position, with the same false and 0 results as
// GetDistanceToUnit.
int CUnit::lua_GetDistanceToObject(lua_State* L)
{
    const int expected = lua_gettop(L) - 1 + 1;
    bool isUserdata = false;
    Object* object = ReadObjectArgument(
            L, "Units Error: bad parameters at function Unit::GetDistanceToObject()\n", isUserdata);
    if (!isUserdata) {
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushnumber(L, object != nullptr ? Distance(WorldPosition(object), m_Position) : 0.0f);
    CheckLuaStackSize(L, "CUnit::GetDistanceToObject", expected);
    return 1;
}

// --- Turning settings --------------------------------------------------------------------

int CUnit::lua_SetUseSmoothRotation(lua_State* L)
{
    return BoolSetter(L, &CUnit::SetSmoothRotationFlag,
            "Error at function CUnit::SetUseSmoothRotation bad parameter 1, expected boolean.\n",
            "CUnit::SetUseSmoothRotation");
}

// The script gives degrees per the setter it calls; a bad argument leaves the speed unchanged.
int CUnit::lua_SetRotationSpeed(lua_State* L)
{
    float value = 0.0f;
    if (ReadNumberArgument(L, value, "Units Error: bad parameters at function Unit::SetRotationSpeed \n")) {
        SetRotationSpeedDegrees(value);
    }
    return 0;
}

int CUnit::lua_GetRotationSpeed(lua_State* L)
{
    // The member is in radians and scripts work in degrees: a stored 3.14159 is returned as 180.
    lua_pushnumber(L, m_fRotationSpeed * 57.295776f);
    return 1;
}

// The value is handed over without a degree conversion here, and the same goes for the minimum
// speed and the two distances below.
int CUnit::lua_SetMaxRotSpeed(lua_State* L)
{
    return NumberSetter(L, &CUnit::SetMaxRotSpeed,
            "Units Error: bad parameter(1) at function Unit::SetMaxRotSpeed expected number \n",
            "CUnit::SetMaxRotSpeed");
}

int CUnit::lua_SetMinRotSpeed(lua_State* L)
{
    return NumberSetter(L, &CUnit::SetMinRotSpeed,
            "Units Error: bad parameter(1) at function Unit::SetMinRotSpeed expected number \n",
            "CUnit::SetMinRotSpeed");
}

int CUnit::lua_SetRotAccelerationDist(lua_State* L)
{
    return NumberSetter(L, &CUnit::SetRotAccelerationDist,
            "Units Error: bad parameter(1) at function Unit::SetRotAccelerationDist expected number \n",
            "CUnit::SetRotAccelerationDist");
}

int CUnit::lua_SetRotDecelerationDist(lua_State* L)
{
    return NumberSetter(L, &CUnit::SetRotDecelerationDist,
            "Units Error: bad parameter(1) at function Unit::SetRotDecelerationDist expected number \n",
            "CUnit::SetRotDecelerationDist");
}

int CUnit::lua_SetUseRotAcceleration(lua_State* L)
{
    return BoolSetter(L, &CUnit::SetUseRotAcceleration,
            "Units Error: bad parameter(1) at function Unit::SetUseRotAcceleration expected boolean \n",
            "CUnit::SetUseRotAcceleration");
}

int CUnit::lua_SetUseSmoothPath(lua_State* L)
{
    return BoolSetter(L, &CUnit::SetUseSmoothPath,
            "Error at function CUnit::SetUseSmoothPath bad parameter 1, expected boolean.\n",
            "CUnit::SetUseSmoothPath");
}

// Sets all three angles together. The vector only carries three numbers in degrees; it is not a
// point.
int CUnit::lua_SetUserAngles(lua_State* L)
{
    const int expected = lua_gettop(L) - 3;
    D3DXVECTOR3 degrees;
    if (!ReadPointArgument(L, degrees, "Units Error: bad parameters at function Unit::SetUserAngles\n")) return 0;
    // SetUserAngles takes radians, so 90 becomes about 1.5708.
    SetUserAngles(degrees.x * 0.017453294f, degrees.y * 0.017453294f, degrees.z * 0.017453294f);
    CheckLuaStackSize(L, "CUnit::SetUserAngles", expected);
    return 0;
}

// The single-axis methods convert nothing here; they pass degrees to setters made for them, while
// SetUserAngles above converts first.
int CUnit::lua_SetUserAngleX(lua_State* L)
{
    return NumberSetter(L, &CUnit::SetUserAngleXDegrees,
            "Units Error: bad parameters at function Unit::SetUserAngleX \n", "CUnit::SetUserAngleX");
}

int CUnit::lua_SetUserAngleY(lua_State* L)
{
    return NumberSetter(L, &CUnit::SetUserAngleYDegrees,
            "Units Error: bad parameters at function Unit::SetUserAngleY \n", "CUnit::SetUserAngleY");
}

int CUnit::lua_SetUserAngleZ(lua_State* L)
{
    return NumberSetter(L, &CUnit::SetUserAngleZDegrees,
            "Units Error: bad parameters at function Unit::SetUserAngleZ \n", "CUnit::SetUserAngleZ");
}
