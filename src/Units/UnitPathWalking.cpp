// Walking custom and intermediate paths: one frame at a time with Move, placed
// at a distance, joined from one path onto another; and turning by an angle.
#include "Units/LuaArguments.h"
#include "Units/SceneModelAccess.h"
#include "Units/Unit.h"
#include "Units/UnitManager.h"
#include "Utils/Log.h"

// Walks a unit along the path held in m_Path, or places it at a given distance on it. A script
// usually copies a named path in with SetCustomPath, sets the distance, then calls Move each frame
// until m_bArrived is true. BuildIntermediatePath leads from the current place over to another
// named path. The methods share m_Path, m_fPathDistance and m_Direction with goal-directed
// movement, so the two ways of moving affect each other.
void CUnit::Move()
{
    UpdateSpeed();
    m_nState = StateMoving;
    const float previousHeight = m_Position.z;
    float d = m_fPathDistance + static_cast<float>(m_Timer.GetFrameTime()) * m_fSpeed;
    const bool ok = m_Path.GetPosition(d, m_Position);
    // At the end of the path the last direction is kept, so the unit does not swing round on
    // arrival.
    if (ok) m_Direction = m_Path.GetDirection();
    m_bArrived = !ok;
    // Stored from d after the call, so any change GetPosition makes to the distance carries over
    // to the next frame.
    m_fPathDistance = d;
    ApplyTransform(previousHeight);
}

// An unknown name leaves the current path in place. On success m_fPathDistance is not reset: a
// unit at distance 12 goes on from 12 on the new path unless SetPositionOnPath is called.
bool CUnit::SetCustomPath(const std::string& name)
{
    CPath* path = m_pManager != nullptr ? m_pManager->GetCustomPath(name) : nullptr;
    if (path == nullptr) {
        LogPrintf(&MainLog, "Failed to set custom path '%s' (doesn't exist)\n", name.c_str());
        return false;
    }
    // The unit walks its own copy, so its progress and settings do not go through the manager's
    // path.
    m_Path = *path;
    m_bArrived = false;
    return true;
}

// Works on the copies d and p until both checks have passed, so a refused placement leaves the
// unit as it was.
bool CUnit::SetPositionOnPath(float distance)
{
    float d = distance;
    D3DXVECTOR3 p = m_Position;
    if (!m_Path.GetPosition(d, p)) {
        LogPrintf(&MainLog, "Warning unable to set new path position, failed to get position from path.\n");
        LogUnitName();
        return false;
    }
    if (m_pManager != nullptr && m_pManager->IsPositionOccupied(p, this)) {
        LogPrintf(&MainLog, "Warning unable to set new path position, collisions detected.\n");
        LogUnitName();
        return false;
    }
    m_fPathDistance = d;
    m_Position = p;
    m_Direction = m_Path.GetDirection();
    // Compares the requested distance exactly: on a path of length 10, only 10 counts as arrived,
    // 9.99 does not.
    m_bArrived = distance == m_Path.GetLength();
    // Takes the height from the surface under the path point, and must run before the transform is
    // applied.
    if (m_bPositionFromSurface) SurfaceIsValidPosition(m_pSurface, m_Position.x, m_Position.y, m_Position);
    // Passes the new height as the previous one, so a jump along the path shows no height
    // difference.
    ApplyTransform(m_Position.z);
    return true;
}

// On success m_Path holds the joining path and arrival is set; on failure arrival is not written.
// A true result means that the path was built, even if the placement at its start was refused.
bool CUnit::BuildIntermediatePath(const std::string& name, float blendLength, float& arrival)
{
    CPath* target = m_pManager != nullptr ? m_pManager->GetCustomPath(name) : nullptr;
    if (target == nullptr) {
        LogPrintf(&MainLog, "Error at function CUnit::BuildIntermediatePath, no path with name %s.\n", name.c_str());
        LogUnitName();
        return false;
    }
    float joinEnd = 0.0f;
    if (!m_Path.BuildIntermediatePath(m_fPathDistance, target, joinEnd, blendLength)) {
        LogPrintf(&MainLog, "Error at function CUnit::BuildIntermediatePath failed to build path.\n");
        LogUnitName();
        return false;
    }
    // The old distance belonged to the old path, so the unit is moved to the start of the new one.
    SetPositionOnPath(0.0f);
    arrival = joinEnd;
    return true;
}

// The angle is in radians, about the z axis: a quarter turn of 1.5708 takes direction (1, 0, 0) to
// (0, 1, 0).
void CUnit::TurnByAngle(float angle)
{
    D3DXMATRIX rotation;
    D3DXMatrixRotationZ(&rotation, angle);
    D3DXVECTOR3 turned;
    D3DXVec3TransformNormal(&turned, &m_Direction, &rotation);
    // Normalising after each turn keeps rounding errors from building up over many small turns.
    D3DXVec3Normalize(&m_Direction, &turned);
    ApplyTransform(m_Position.z);
}

// --- Script methods ------------------------------------------------------------------

int CUnit::lua_Move(lua_State*)
{
    Move();
    return 0;
}

// Reports the flag set by the last movement call; it computes nothing itself.
int CUnit::lua_OnPosition(lua_State* L)
{
    lua_pushboolean(L, m_bArrived);
    return 1;
}

int CUnit::lua_GetPathLength(lua_State* L)
{
    const int expected = lua_gettop(L) + 1;
    lua_pushnumber(L, m_Path.GetLength());
    CheckLuaStackSize(L, "CUnit::GetPathLength", expected);
    return 1;
}

int CUnit::lua_GetPositionOnPath(lua_State* L)
{
    const int expected = lua_gettop(L) + 1;
    lua_pushnumber(L, m_fPathDistance);
    CheckLuaStackSize(L, "CUnit::GetPositionOnPath", expected);
    return 1;
}

// Returns false when the place is refused, but no value when the argument is not a number.
int CUnit::lua_SetPositionOnPath(lua_State* L)
{
    const int expected = lua_gettop(L) - 1 + 1;
    float distance = 0.0f;
    if (!ReadNumberArgument(
                L, distance, "Error at function CUnit::SetPositionOnPath bad parameter 1, expected number.\n")) {
        return 0;
    }
    lua_pushboolean(L, SetPositionOnPath(distance));
    CheckLuaStackSize(L, "CUnit::SetPositionOnPath", expected);
    return 1;
}

// The script is not told whether the path exists; an unknown name shows only in the log.
int CUnit::lua_SetCustomPath(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    std::string name;
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error at function CUnit::SetCustomPath bad parameter 1, expected string.\n");
        LogUnitName();
        return 0;
    }
    SetCustomPath(name);
    CheckLuaStackSize(L, "CUnit::SetCustomPath", expected);
    return 0;
}

int CUnit::lua_SetPathLoop(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    bool loop = false;
    if (!GetLuaBoolean(L, loop)) {
        LogPrintf(&MainLog, "Error at function CUnit::SetPathLoop bad parameter 1 expected boolean.\n");
        LogUnitName();
        return 0;
    }
    // Applies to the unit's current path. SetCustomPath replaces m_Path, so the loop setting
    // should be made after it.
    m_Path.SetLoop(loop);
    CheckLuaStackSize(L, "CUnit::SetPathLoop", expected);
    return 0;
}

int CUnit::lua_BuildIntermediatePath(lua_State* L)
{
    const int expected = lua_gettop(L) - 2 + 1;
    float blend = 0.0f;
    std::string name;
    // The blend length is the second parameter and lies on top, so it is read before the name.
    if (!ReadNumberArgument(
                L, blend, "Error at function CUnit::BuildIntermediatePath bad parameter 2, expected number.\n")) {
        return 0;
    }
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error at function CUnit::BuildIntermediatePath bad parameter 1, expected string.\n");
        LogUnitName();
        return 0;
    }
    float arrival = 0.0f;
    if (BuildIntermediatePath(name, blend, arrival)) {
        lua_pushnumber(L, arrival);
    } else {
        // Failure gives nil, which cannot be confused with an arrival distance, not even 0.
        lua_pushnil(L);
    }
    CheckLuaStackSize(L, "CUnit::BuildIntermediatePath", expected);
    return 1;
}

int CUnit::lua_TurnByAngle(lua_State* L)
{
    return NumberSetter(L, &CUnit::TurnByAngle,
            "Error at function CUnit::TurnByAngle bad parameter 1, expected float.\n", "CUnit::TurnByAngle");
}
