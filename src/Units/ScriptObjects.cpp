// The scene and object wrappers' life cycle: handing wrappers out, deleting them
// with the scene, and keeping the scene's list in step with the collector.
#include "Units/ScriptObjects.h"

#include "DrawingUtils/DebugInfo.h"
#include "Scene/Object.h"
#include "Units/DebugProjection.h"
#include "Units/SceneModelAccess.h"
#include "Units/LuaArguments.h"
#include "Units/Proxy.h"
#include "Utils/Log.h"

#include <algorithm>
#include <set>

namespace {

int LiveObjectCount = 0;

// Every live scene wrapper, so that a wrapper deleted by the collector leaves
// the lists that still hold it.
std::set<lua_Scene*>& LiveScenes()
{
    static std::set<lua_Scene*> scenes;
    return scenes;
}

// Cuts the userdata in the global name off from its wrapper once that wrapper
// was taken away (its block no longer holds an object).
template <class T> void DetachGlobal(lua_State* L, const std::string& name)
{
    GetRawGlobal(L, name.c_str());
    if (LuaClass<T>::Is(L, -1) && LuaClass<T>::Test(L, -1) == nullptr) LuaClass<T>::Detach(L, -1);
    lua_pop(L, 1);
}

} // namespace

const char lua_Object::className[] = "lua_Object";
const char lua_GeomObject::className[] = "lua_GeomObject";
const char lua_Scene::className[] = "lua_Scene";

lua_Object::lua_Object()
{
    ++LiveObjectCount;
}

int lua_Object::GetLiveCount()
{
    return LiveObjectCount;
}

lua_Object::~lua_Object()
{
    --LiveObjectCount;
    // Deleted by native code: its userdata, if any, must not reach it again.
    LuaClass<lua_Object>::Forget(this);
    if (m_bOutputDebugInfo) {
        LogPrintf(&MainLog,
                m_nKind == KindGeomObject ? "\t\tLuaObject \"%s\" deleted.\n" : "\tLuaObject \"%s\" deleted.\n",
                GetObjectName().c_str());
    }
    lua_Scene::OnWrapperDeleted(this);
}

std::string lua_Object::GetObjectName() const
{
    return m_pObject != nullptr ? m_pObject->GetName() : std::string();
}

void lua_Object::DrawDebugInfo()
{
    if (!m_bOutputDebugInfo || m_pObject == nullptr) return;
    const D3DXVECTOR3 position = AsPosition(m_pObject->GetPosition());
    const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
    CDebugInfo* overlay = CDebugInfo::Instance();
    unsigned x = 0, y = 0;
    if (ProjectDebugPoint(position, x, y)) overlay->AddText(x, y, GetObjectName(), white, false);
    const D3DXVECTOR3 half(m_fBoxSize * 0.5f, m_fBoxSize * 0.5f, m_fBoxSize * 0.5f);
    D3DXVECTOR3 corners[8];
    FillBoxCorners(corners, position - half, position + half);
    overlay->DrawBoxCorners(corners, white);
}

lua_GeomObject::~lua_GeomObject()
{
    LuaClass<lua_GeomObject>::Forget(this);
    if (m_bOutputDebugInfo) LogPrintf(&MainLog, "\tLuaGeomObject \"%s\" deleted.\n", GetObjectName().c_str());
}

lua_Scene::lua_Scene()
{
    LiveScenes().insert(this);
}

int lua_Scene::GetLiveCount()
{
    return static_cast<int>(LiveScenes().size());
}

lua_Scene::~lua_Scene()
{
    LuaClass<lua_Scene>::Forget(this);
    LiveScenes().erase(this);
    if (m_pOwner != nullptr) m_pOwner->OnSceneWrapperDeleted(this);
}

bool lua_Scene::AddLuaObject(lua_Object* wrapper)
{
    if (wrapper == nullptr || std::find(m_Objects.begin(), m_Objects.end(), wrapper) != m_Objects.end()) return false;
    m_Objects.push_back(wrapper);
    return true;
}

bool lua_Scene::HasLuaObject(const Object* object) const
{
    return std::any_of(
            m_Objects.begin(), m_Objects.end(), [object](lua_Object* w) { return w->GetObject() == object; });
}

bool lua_Scene::HasLuaObjectNamed(const std::string& name) const
{
    return std::any_of(m_Objects.begin(), m_Objects.end(),
            [&name](lua_Object* w) { return w->GetObject() != nullptr && w->GetObjectName() == name; });
}

void lua_Scene::OnWrapperDeleted(lua_Object* wrapper)
{
    for (lua_Scene* scene : LiveScenes()) {
        auto& list = scene->m_Objects;
        list.erase(std::remove(list.begin(), list.end(), wrapper), list.end());
    }
}

void lua_Scene::DeleteWrapper(lua_State* L, lua_Object* wrapper, const char* checkName)
{
    const int top = lua_gettop(L);
    const std::string name = wrapper->GetObjectName();
    const bool geometry = wrapper->GetKind() == lua_Object::KindGeomObject;
    // The userdata must not reach the wrapper again: neither a method nor the collector.
    if (geometry) {
        LuaClass<lua_GeomObject>::Forget(static_cast<lua_GeomObject*>(wrapper));
    } else {
        LuaClass<lua_Object>::Forget(wrapper);
    }
    delete wrapper; // leaves m_Objects through OnWrapperDeleted
    if (geometry) {
        DetachGlobal<lua_GeomObject>(L, name);
    } else {
        DetachGlobal<lua_Object>(L, name);
    }
    CheckLuaStackSize(L, checkName, top);
}

void lua_Scene::DeleteLuaObject(lua_State* L, lua_Object* wrapper)
{
    if (wrapper != nullptr) DeleteWrapper(L, wrapper, "lua_Scene::DeleteLuaObject");
}

void lua_Scene::DeleteLuaGeomObject(lua_State* L, lua_GeomObject* wrapper)
{
    if (wrapper != nullptr) DeleteWrapper(L, wrapper, "lua_Scene::DeleteLuaGeomObject");
}

void lua_Scene::DeleteAllLuaObjects(lua_State* L)
{
    // Each deletion takes its wrapper out of the list.
    const std::vector<lua_Object*> wrappers = m_Objects;
    for (lua_Object* wrapper : wrappers) {
        if (wrapper->GetKind() == lua_Object::KindGeomObject) {
            DeleteLuaGeomObject(L, static_cast<lua_GeomObject*>(wrapper));
        } else if (wrapper->GetKind() == lua_Object::KindObject) {
            DeleteLuaObject(L, wrapper);
        }
    }
    m_Objects.clear();
}

void lua_Scene::DrawDebugInfo()
{
    for (lua_Object* wrapper : m_Objects) wrapper->DrawDebugInfo();
}
