// Placing a unit directly: checked, forced and random positions, scale, the
// height rate and the surface switch, with their script methods.
#include "Units/LuaArguments.h"
#include "Units/SceneModelAccess.h"
#include "Units/Unit.h"
#include "Units/UnitManager.h"
#include "Utils/Log.h"
#include "Utils/NumericUtils.h"

#include <cmath>
#include <cstdlib>

// Puts a unit at a position, or changes what its placement depends on, for C++ callers and for the
// script methods that wrap them. SetPosition and SetRandomPosition reject a spot the manager
// reports as occupied or, with m_bPositionFromSurface set, one the surface refuses;
// ForceSetPosition goes ahead regardless. A new position is stored in m_Position before
// ApplyTransform gets its height, and a refused one leaves the unit where it was. The script
// methods take their arguments from the top of the Lua stack, so the last argument is read first.
bool CUnit::SetPosition(const D3DXVECTOR3& position)
{
    // The surface check is handed this copy, and what the copy holds afterwards is stored, so the
    // caller's vector stays unchanged.
    D3DXVECTOR3 p = position;
    if (m_pManager != nullptr && m_pManager->IsPositionOccupied(p, this)) {
        LogPrintf(&MainLog,
                "Error in function Unit:SetPosition. Failed to set new position, position already occupied.\n");
        LogUnitName();
        return false;
    }
    if (m_bPositionFromSurface && !SurfaceIsValidPosition(m_pSurface, p.x, p.y, p)) {
        LogPrintf(&MainLog,
                "Error in function Unit:SetPosition. Trying to set incorrect position. Position must be on surface\n");
        LogUnitName();
        return false;
    }
    m_Position = p;
    ApplyTransform(p.z);
    return true;
}

// Skips the occupancy test, so two units may end up on one spot. The surface is still asked, but
// its verdict does not stop the move.
void CUnit::ForceSetPosition(const D3DXVECTOR3& position)
{
    m_Position = position;
    if (m_bPositionFromSurface) SurfaceIsValidPosition(m_pSurface, m_Position.x, m_Position.y, m_Position);
    ApplyTransform(m_Position.z);
}

// Tries up to ten points on the circle around centre, at exactly radius and not inside it. With
// centre (10, 20), radius 5 and a quarter turn, the candidate is (10, 25). If all ten fail, the
// unit stays put and the caller gets false.
bool CUnit::SetRandomPosition(const D3DXVECTOR3& centre, float radius)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        const float angle = RandomFraction() * 6.2831855f;
        D3DXVECTOR3 candidate(centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius, centre.z);
        if (m_pManager != nullptr && m_pManager->IsPositionOccupied(candidate, this)) continue;
        if (m_bPositionFromSurface && !SurfaceIsValidPosition(m_pSurface, candidate.x, candidate.y, candidate)) {
            continue;
        }
        m_Position = candidate;
        ApplyTransform(candidate.z);
        return true;
    }
    return false;
}

void CUnit::SetScaleAndPlace(float scale)
{
    m_fScale = scale;
    ApplyTransform(m_Position.z);
}

void CUnit::SetZPosChangeSpeed(float speed)
{
    if (speed < 0.0f) {
        LogPrintf(&MainLog, "Units Error: Unable to set ZPosChangeSpeed as negative value. \n");
        return;
    }
    m_fZChangeSpeed = speed;
}

void CUnit::SetGetPositionFromSurface(bool fromSurface)
{
    m_bPositionFromSurface = fromSurface;
    // The path is told as well, so that the unit and its route agree about using the surface.
    m_Path.SetUseSurface(fromSurface);
}

// --- Script methods ------------------------------------------------------------------

bool CUnit::ReadPointArgument(lua_State* L, D3DXVECTOR3& point, const char* message)
{
    // z comes first because it lies on top of the stack. The chain stops at the first bad value,
    // so point may be partly filled when this returns false and must not be used then.
    if (ReadNumberArgument(L, point.z, message) && ReadNumberArgument(L, point.y, message)
            && ReadNumberArgument(L, point.x, message)) {
        return true;
    }
    return false;
}

// A refused position shows only in the log; the script gets no result.
int CUnit::lua_SetPosition(lua_State* L)
{
    D3DXVECTOR3 p;
    if (ReadPointArgument(L, p, "Units Error: bad parameters at function Unit::SetPosition\n")) SetPosition(p);
    return 0;
}

int CUnit::lua_ForceSetPosition(lua_State* L)
{
    const int expected = lua_gettop(L) - 3;
    D3DXVECTOR3 p;
    if (!ReadPointArgument(L, p, "Units Error: bad parameters at function Unit::ForceSetPosition\n")) return 0;
    ForceSetPosition(p);
    CheckLuaStackSize(L, "CUnit::ForceSetPosition", expected);
    return 0;
}

int CUnit::lua_SetRandomPosition(lua_State* L)
{
    // Four arguments go and one boolean is pushed, so a stack of 4 should end at 1.
    const int expected = lua_gettop(L) - 4 + 1;
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int parameter = 4; parameter >= 1; --parameter) {
        if (!GetLuaNumber(L, values[parameter - 1])) {
            LogPrintf(&MainLog, "Units Error: bad parameter(%d) at function Unit::SetRandomPosition expected number.\n",
                    parameter);
            LogUnitName();
            lua_pushboolean(L, 0);
            return 1;
        }
    }
    lua_pushboolean(L, SetRandomPosition(D3DXVECTOR3(values[0], values[1], values[2]), values[3]));
    CheckLuaStackSize(L, "Unit::SetRandomPosition", expected);
    return 1;
}

int CUnit::lua_GetPosition(lua_State* L)
{
    PushLuaVector(L, m_Position);
    return 1;
}

int CUnit::lua_GetDirection(lua_State* L)
{
    D3DXVECTOR3 direction;
    D3DXVec3Normalize(&direction, &m_Direction);
    PushLuaVector(L, direction);
    return 1;
}

int CUnit::lua_SetZPosChangeSpeed(lua_State* L)
{
    float value = 0.0f;
    if (ReadNumberArgument(
                L, value, "Units Error: bad parameter(1) at function Unit::SetZPosChangeSpeed expected number \n")) {
        SetZPosChangeSpeed(value);
    }
    return 0;
}

int CUnit::lua_GetZPosChangeSpeed(lua_State* L)
{
    lua_pushnumber(L, m_fZChangeSpeed);
    return 1;
}

int CUnit::lua_GetRadius(lua_State* L)
{
    lua_pushnumber(L, m_fRadius);
    return 1;
}

int CUnit::lua_SetRadius(lua_State* L)
{
    float value = 0.0f;
    if (ReadNumberArgument(L, value, "Units Error: bad parameters at function Unit::SetRadius \n")) m_fRadius = value;
    return 0;
}

int CUnit::lua_SetGetPositionFromSurface(lua_State* L)
{
    bool fromSurface = false;
    // A bad argument leaves both the unit's setting and the path's alone.
    if (!GetLuaBoolean(L, fromSurface)) {
        LogPrintf(&MainLog, "Units Error: bad parameters at function Unit::SetGetPositionFromSurface \n");
        LogUnitName();
        return 0;
    }
    SetGetPositionFromSurface(fromSurface);
    return 0;
}

int CUnit::lua_SetScale(lua_State* L)
{
    return NumberSetter(L, &CUnit::SetScaleAndPlace,
            "Error at function CUnit::SetScale bad parameter 1, expected float.\n", "CUnit::SetScale");
}

int CUnit::lua_GetScale(lua_State* L)
{
    lua_pushnumber(L, m_fScale);
    return 1;
}
