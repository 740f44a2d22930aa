// A unit's questions about the placement surface (random points, node
// collections), copying another object's placement, hanging objects under the
// dummy and back, visibility and the unit's object names.
#include "Scene/GeomObject.h"
#include "Scene/Object.h"
#include "Scene/Scene.h"
#include "Units/LuaArguments.h"
#include "Units/SceneModelAccess.h"
#include "Units/ScriptObjects.h"
#include "Units/Unit.h"
#include "Units/UnitManager.h"
#include "Utils/Log.h"

#include <algorithm>
#include <cmath>

// Lets a unit take over another object's place, carry scene objects, be shown or hidden, and ask
// for points on its surface. SetPositionFromObject copies the position and the turn about Z from a
// world matrix, without an occupancy or surface test, and applies them with smooth rotation off.
// Link hangs an object under the unit's dummy and Unlink hangs it under the scene root, both
// through Reparent. The script methods unpack a wrapper, a string or numbers from the top of the
// stack before calling these or querying the surface.
void CUnit::SetPositionFromObject(Object* object)
{
    if (object == nullptr) return;
    const D3DXMATRIX& m = object->GetWorldMatrix();
    m_Position = D3DXVECTOR3(m._41, m._42, m._43);
    // The clamp keeps asin defined when _13 lies beyond 1 or -1, as scaling or rounding can cause.
    // For a plain turn about Z, _21 is -sin and _22 is cos, so phi is the turn angle itself.
    const float phi = std::asin(std::max(-1.0f, std::min(1.0f, m._13))) < 1.5707964f ? -std::atan2(m._21, m._22)
                                                                                     : std::atan2(m._21, m._22);
    // A unit with turn 0 faces -Y, hence the quarter turn back: phi 0 gives (0, -1) and phi of
    // half pi gives (1, 0).
    m_Direction = D3DXVECTOR3(std::cos(phi - 1.5707964f), std::sin(phi - 1.5707964f), 0.0f);
    // Off only for this ApplyTransform, so that the copied direction is not treated as a smooth
    // turn; the unit's own setting returns afterwards.
    const bool smooth = m_bSmoothRotation;
    m_bSmoothRotation = false;
    ApplyTransform(m_Position.z);
    m_bSmoothRotation = smooth;
}

void CUnit::SetVisibleFlag(bool visible)
{
    // Both must exist; a unit with a dummy but no geometry is left as it is.
    if (m_pGeometry == nullptr || m_pDummy == nullptr) return;
    if (m_pDummy->GetType() == Object::GeomObjectType) static_cast<GeomObject*>(m_pDummy)->SetVisible(visible, false);
    for (Object* child : m_pDummy->GetChildren()) {
        if (child->GetType() == Object::GeomObjectType) static_cast<GeomObject*>(child)->SetVisible(visible, true);
    }
}

void CUnit::Link(Object* object)
{
    // An object cannot hang under itself, so passing the dummy is dropped without a message.
    if (object == nullptr || m_pDummy == nullptr || object == m_pDummy) return;
    Reparent(object, m_pDummy, m_pDummy->GetWorldMatrix());
}

void CUnit::Unlink(Object* object)
{
    Object* root = m_pScene != nullptr ? m_pScene->GetRoot() : nullptr;
    if (object == nullptr || root == nullptr || object == root) return;
    Reparent(object, root, root->GetLocalMatrix());
}

// --- Script methods ------------------------------------------------------------------

int CUnit::lua_SetPositionFromObject(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    const lua_Object* wrapper = lua_Object::PopWrapper(L);
    if (wrapper != nullptr) SetPositionFromObject(wrapper->GetObject());
    CheckLuaStackSize(L, "lua_Object::SetPositionFromObject", expected);
    return 0;
}

namespace {

// The wrapper of a "lua_Object" argument for Link and Unlink; logs its messages.
Object* LinkArgument(lua_State* L, const char* verb, bool& ok)
{
    // Set first so that each early return counts as failure; only the last path sets it to true.
    ok = false;
    // lua_isuserdata is also true for light userdata, which is a bare pointer, so that kind is
    // excluded separately before PopWrapper.
    if (lua_gettop(L) == 0 || !lua_isuserdata(L, -1) || lua_islightuserdata(L, -1)) return nullptr;
    const lua_Object* wrapper = lua_Object::PopWrapper(L);
    if (wrapper == nullptr) {
        LogPrintf(&MainLog, "CUnit::%s wrong argument passed\n", verb);
        return nullptr;
    }
    if (wrapper->GetObject() == nullptr) {
        LogPrintf(&MainLog, "CUnit::%s lua_Object does not have attached Object\n", verb);
        return nullptr;
    }
    ok = true;
    return wrapper->GetObject();
}

} // namespace

// LinkArgument is a free function and cannot name the unit, so the name is logged here after it
// fails.
int CUnit::lua_Link(lua_State* L)
{
    if (lua_gettop(L) == 0 || !lua_isuserdata(L, -1)) {
        LogPrintf(&MainLog, "Units Error: bad parameters at function Unit::Link\n");
        LogUnitName();
        return 0;
    }
    bool ok = false;
    Object* object = LinkArgument(L, "Link", ok);
    if (!ok) {
        LogUnitName();
        return 0;
    }
    Link(object);
    return 0;
}

int CUnit::lua_Unlink(lua_State* L)
{
    if (lua_gettop(L) == 0 || !lua_isuserdata(L, -1)) {
        LogPrintf(&MainLog, "Units Error: bad parameters at function Unit::UnLink\n");
        LogUnitName();
        return 0;
    }
    bool ok = false;
    Object* object = LinkArgument(L, "Unlink", ok);
    if (!ok) {
        LogUnitName();
        return 0;
    }
    Unlink(object);
    return 0;
}

int CUnit::lua_SetVisible(lua_State* L)
{
    return BoolSetter(L, &CUnit::SetVisibleFlag,
            "Units Error: bad parameter(1) at function Unit::SetVisible expected boolean \n", nullptr);
}

int CUnit::lua_GetRootDummyName(lua_State* L)
{
    const int expected = lua_gettop(L) + 1;
    lua_pushstring(L, m_pDummy != nullptr ? m_pDummy->GetName().c_str() : "");
    CheckLuaStackSize(L, "CUnit::GetRootDummyName", expected);
    return 1;
}

int CUnit::lua_GetGeomObjectName(lua_State* L)
{
    const int expected = lua_gettop(L) + 1;
    lua_pushstring(L, m_pGeometry != nullptr ? m_pGeometry->GetName().c_str() : "");
    CheckLuaStackSize(L, "CUnit::GetGeomObjectName", expected);
    return 1;
}

int CUnit::lua_IsValidSurfacePosition(lua_State* L)
{
    const int expected = lua_gettop(L) - 3 + 1;
    float values[3] = {};
    for (int parameter = 3; parameter >= 1; --parameter) {
        if (!GetLuaNumber(L, values[parameter - 1])) {
            LogPrintf(&MainLog, "Units Error: bad parameter(%d) at function Unit::IsValidSurfacePosition\n", parameter);
            LogUnitName();
            lua_pushboolean(L, 0);
            return 1;
        }
    }
    // The third number must be given and be readable, but only x and y decide.
    lua_pushboolean(L, SurfaceHasPoint(m_pSurface, values[0], values[1]));
    CheckLuaStackSize(L, "CUnit::IsValidSurfacePosition", expected);
    return 1;
}

int CUnit::lua_GetRandomSurfacePosition(lua_State* L)
{
    if (lua_gettop(L) > 0) {
        if (!lua_isnil(L, -1) && !lua_isnumber(L, -1)) {
            LogPrintf(&MainLog,
                    "Units Error: bad parameter(1) at function Unit::GetRandomSurfacePosition expected "
                    "number \n");
            LogUnitName();
            return 0;
        }
        lua_pop(L, 1); // the count is not used
    }
    NetNode* node = SurfaceRandomNode(m_pSurface);
    // A nil tells the script that the surface gave no node.
    if (node == nullptr) {
        lua_pushnil(L);
    } else {
        PushLuaVector(L, GetNodePosition(node));
    }
    return 1;
}

int CUnit::lua_GetRandomSurfacePositionEx(lua_State* L)
{
    const int expected = lua_gettop(L) - 5 + 1;
    float values[5] = {};
    for (int parameter = 5; parameter >= 1; --parameter) {
        if (!GetLuaNumber(L, values[parameter - 1])) {
            LogPrintf(&MainLog,
                    "Units Error: bad parameter(%d) at function Unit::GetRandomSurfacePositionEx expected number \n",
                    parameter);
            LogUnitName();
            return 0;
        }
    }
    NetNode* node
            = SurfaceRandomNodeInRing(m_pSurface, values[3], values[4], D3DXVECTOR3(values[0], values[1], values[2]));
    // If the ring yields no node, one is drawn from the whole surface, so the point may lie
    // outside the ring.
    if (node == nullptr) node = SurfaceRandomNode(m_pSurface);
    PushLuaVector(L, GetNodePosition(node));
    CheckLuaStackSize(L, "CUnit::GetRandomSurfacePositionEx", expected);
    return 1;
}

int CUnit::lua_GetRandomSurfacePositionCollection(lua_State* L)
{
    // The string goes and the vector comes, so the height should end as it began.
    const int expected = lua_gettop(L) - 1 + 1;
    std::string name;
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog,
                "Error at function CUnit::GetRandomSurfacePositionCollection bad parameter 1, expected string.\n");
        LogUnitName();
        return 0;
    }
    // Without a manager the script gets the origin, which it cannot tell from a real point there.
    PushLuaVector(
            L, m_pManager != nullptr ? m_pManager->GetRandomCollectionPosition(name) : D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    CheckLuaStackSize(L, "CUnit::GetRandomSurfacePositionCollection", expected);
    return 1;
}
