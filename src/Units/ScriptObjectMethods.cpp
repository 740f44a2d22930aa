// The script methods of "lua_Scene", "lua_Object" and "lua_GeomObject":
// handing out object wrappers, object names by pattern, clones of unit
// hierarchies, and each object's transform, hierarchy and animations.
#include "Scene/Material/Material.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Object.h"
#include "Scene/Scene.h"
#include "Units/LuaArguments.h"
#include "Units/SceneModelAccess.h"
#include "Units/ScriptLimits.h"
#include "Units/ScriptObjects.h"
#include "Units/Unit.h"
#include "Units/UnitVectors.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/NamePattern.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <regex>

// Gives unit scripts access to the scene: a script asks a lua_Scene for an object by name, gets a
// wrapper stored in the Lua global of that name, and calls the wrapper's methods, which act on the
// scene object it points to. Methods with arguments take them off the top of the stack, so the
// last argument is read first, and each method returns how many results it pushed. A wrapper gets
// its object and its scene from MakeWrapper, and its methods test for a missing object before
// using it. Copies are charged to the script before they are built, so a refused clone leaves the
// scene as it was.
const LuaClass<lua_Scene>::RegType lua_Scene::methods[] = {
        {"GetObject", &lua_Scene::lua_GetObject},
        {"GetGeomObject", &lua_Scene::lua_GetGeomObject},
        {"FillTableWithObjectNames", &lua_Scene::lua_FillTableWithObjectNames},
        {"FillTableWithGeomObjectNames", &lua_Scene::lua_FillTableWithGeomObjectNames},
        {"CloneUnitObject", &lua_Scene::lua_CloneUnitObject},
        {"HasObject", &lua_Scene::lua_HasObject},
        {nullptr, nullptr},
};

// StartUnblockedAnimation is bound to the same function as StartAnimation, so the two names behave
// alike. The null pair marks the end of the table and has to stay last.
const LuaClass<lua_Object>::RegType lua_Object::methods[] = {
        {"GetPosition", &lua_Object::lua_GetPosition},
        {"SetPosition", &lua_Object::lua_SetPosition},
        {"AddAnimation", &lua_Object::lua_AddAnimation},
        {"StartAnimation", &lua_Object::lua_StartAnimation},
        {"StopAnimation", &lua_Object::lua_StopAnimation},
        {"Link", &lua_Object::lua_Link},
        {"Unlink", &lua_Object::lua_Unlink},
        {"Clone", &lua_Object::lua_Clone},
        {"GetName", &lua_Object::lua_GetName},
        {"IsAnimationStarted", &lua_Object::lua_IsAnimationStarted},
        {"StartUnblockedAnimation", &lua_Object::lua_StartAnimation},
        {"OutputDebugInfo", &lua_Object::lua_OutputDebugInfo},
        {"SetBoundingBoxSize", &lua_Object::lua_SetBoundingBoxSize},
        {"SetStartAnimationFromParent", &lua_Object::lua_SetStartAnimationFromParent},
        {"GetDistanceToUnit", &lua_Object::lua_GetDistanceToUnit},
        {"GetDistanceToCamera", &lua_Object::lua_GetDistanceToCamera},
        {"SetAnimationSpeed", &lua_Object::lua_SetAnimationSpeed},
        {"PrintHierarchyToLog", &lua_Object::lua_PrintHierarchyToLog},
        {"SetMatrixFromObject", &lua_Object::lua_SetMatrixFromObject},
        {"SetMatrixFromObjectAbs", &lua_Object::lua_SetMatrixFromObjectAbs},
        {"RotateX", &lua_Object::lua_RotateX},
        {"RotateY", &lua_Object::lua_RotateY},
        {"RotateZ", &lua_Object::lua_RotateZ},
        {"RotateParentZ", &lua_Object::lua_RotateParentZ},
        {"SetScale", &lua_Object::lua_SetScale},
        {"GetEulerAngles", &lua_Object::lua_GetEulerAngles},
        {"GetParentName", &lua_Object::lua_GetParentName},
        {nullptr, nullptr},
};

// The inherited lua_Object functions are listed again because this table is typed for
// lua_GeomObject. Clone differs between the two tables: here it is lua_CloneGeometry, which takes
// a postfix and a parent name and copies a whole hierarchy, while a plain object's Clone takes a
// postfix and copies one object.
const LuaClass<lua_GeomObject>::RegType lua_GeomObject::methods[] = {
        {"GetPosition", &lua_GeomObject::lua_GetPosition},
        {"SetPosition", &lua_GeomObject::lua_SetPosition},
        {"AddAnimation", &lua_GeomObject::lua_AddAnimation},
        {"StartAnimation", &lua_GeomObject::lua_StartAnimation},
        {"StopAnimation", &lua_GeomObject::lua_StopAnimation},
        {"Link", &lua_GeomObject::lua_Link},
        {"Unlink", &lua_GeomObject::lua_Unlink},
        {"Clone", &lua_GeomObject::lua_CloneGeometry},
        {"IsVisible", &lua_GeomObject::lua_IsVisible},
        {"SetVisible", &lua_GeomObject::lua_SetVisible},
        {"AddMeshAnimation", &lua_GeomObject::lua_AddMeshAnimation},
        {"AddSkeletalAnimation", &lua_GeomObject::lua_AddSkeletalAnimation},
        {"GetName", &lua_GeomObject::lua_GetName},
        {"IsAnimationStarted", &lua_GeomObject::lua_IsAnimationStarted},
        {"StartUnblockedAnimation", &lua_GeomObject::lua_StartAnimation},
        {"SetStartAnimationFromParent", &lua_GeomObject::lua_SetStartAnimationFromParent},
        {"SetMaterial", &lua_GeomObject::lua_SetMaterial},
        {"GetMaterialName", &lua_GeomObject::lua_GetMaterialName},
        {"GetDistanceToUnit", &lua_GeomObject::lua_GetDistanceToUnit},
        {"GetEulerAngles", &lua_GeomObject::lua_GetEulerAngles},
        {"GetParentName", &lua_GeomObject::lua_GetParentName},
        {nullptr, nullptr},
};

namespace {

// A format for LogObjectName, which supplies one string argument, so it must keep exactly one %s.
const char* const StarName = "\tlua_GeomObject name: \"%s\"\n";

// A null scene, an unknown name and a name stored with a null pointer all come back as null, so
// callers need a single test.
Object* FindNamed(const Scene* scene, const std::string& name)
{
    if (scene == nullptr) return nullptr;
    const auto found = scene->GetObjects().find(name);
    return found != scene->GetObjects().end() ? found->second : nullptr;
}

// Serves as the parent's world matrix for an object that has no parent. D3DXMATRIX's default
// constructor leaves the elements unset, hence the explicit fill.
D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

} // namespace

// --- lua_Scene ---------------------------------------------------------------------------

template <class T> lua_Object* lua_Scene::MakeWrapper(lua_State* L, Object* object)
{
    // Builds the wrapper by calling the Lua class's constructor through its global. The caller
    // must pass a non-null object, and afterwards reads the finished wrapper back from the global
    // named after that object. An earlier value in that global is replaced.
    GetRawGlobal(L, T::className);
    // The global may hold something other than the class, so the call is protected and its result
    // is checked. A failed lua_pcall leaves one error value and a successful one leaves one
    // result, so the single pop below balances the stack in either case.
    if (lua_pcall(L, 0, 1, 0) != 0 || !LuaClass<T>::Is(L, -1) || LuaClass<T>::Test(L, -1) == nullptr) {
        lua_pop(L, 1);
        return nullptr;
    }
    // The pointer is fetched while the new value is still on top of the stack, before it is stored
    // in the global.
    lua_Object* wrapper = LuaClass<T>::Test(L, -1);
    SetRawGlobal(L, object->GetName().c_str());
    wrapper->SetObject(object);
    wrapper->SetScene(m_pScene);
    AddLuaObject(wrapper);
    return wrapper;
}

// Reuses the wrapper if one of that name exists, otherwise makes one, and in both cases returns
// whatever the global of that name holds. After GetGeomObject has made a wrapper for the same
// name, that is the lua_GeomObject. Failures return nil with a log line.
int lua_Scene::lua_GetObject(lua_State* L)
{
    std::string name;
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error in function Scene:GetObject bad parameters\n");
        lua_pushnil(L);
        return 1;
    }
    if (!HasLuaObjectNamed(name)) {
        Object* object = FindNamed(m_pScene, name);
        if (object == nullptr || MakeWrapper<lua_Object>(L, object) == nullptr) {
            LogPrintf(&MainLog, "Error in function Scene:GetObject() no object with name \"%s\"\n", name.c_str());
            lua_pushnil(L);
            return 1;
        }
    }
    GetRawGlobal(L, name.c_str());
    return 1;
}

// Unlike GetObject, an existing wrapper is reused just when it is of the geometry kind. If the
// name is so far wrapped as a plain lua_Object, a warning is logged and a second wrapper is made,
// which takes over the global; the older wrapper still points to the same name's object.
int lua_Scene::lua_GetGeomObject(lua_State* L)
{
    std::string name;
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error in function Scene:GetObject bad parameters\n");
        lua_pushnil(L);
        return 1;
    }
    for (lua_Object* wrapper : m_Objects) {
        // Wrappers without an object are skipped before their name is compared.
        if (wrapper->GetObject() == nullptr || wrapper->GetObjectName() != name) continue;
        if (wrapper->GetKind() == lua_Object::KindGeomObject) {
            GetRawGlobal(L, name.c_str());
            return 1;
        }
        LogPrintf(&MainLog, "Warning. There is object and GeomObject in scene with name \"%s\"\n", name.c_str());
    }
    GeomObject* geometry = m_pScene != nullptr ? m_pScene->GetGeomObject(name) : nullptr;
    if (geometry == nullptr || MakeWrapper<lua_GeomObject>(L, geometry) == nullptr) {
        LogPrintf(&MainLog, "Error in function Scene:GetGeomObject() no object with name \"%s\"\n", name.c_str());
        lua_pushnil(L);
        return 1;
    }
    GetRawGlobal(L, name.c_str());
    return 1;
}

// Expects the arguments (table, pattern). Matching names go into the table from index 1 upwards
// and the count is returned. The table is not emptied first: if it held five names and two match
// now, entries 3 to 5 keep their old values, so scripts should go by the count.
int lua_Scene::FillTable(
        lua_State* L, bool geometryOnly, const char* function, const char* countMessage, const char* checkName)
{
    const int expected = lua_gettop(L) - 1;
    std::string pattern;
    if (!GetLuaString(L, -1, pattern)) {
        LogPrintf(&MainLog, "%s", function);
        return 0;
    }
    // With the pattern taken off, the table must be the sole value left, at index 1, because the
    // loop below writes to that fixed index.
    if (lua_gettop(L) != 1 || !lua_istable(L, 1)) {
        lua_settop(L, 0);
        LogPrintf(&MainLog, "%s", countMessage);
        return 0;
    }
    int count = 0;
    // Compiling the pattern can throw, and so can matching with it. The exception is caught here
    // so that it does not travel through Lua's C frames; the count reached by then, 0 for a
    // pattern that does not compile, is still returned.
    try {
        const std::regex expression = CompileNamePattern(pattern);
        if (m_pScene != nullptr) {
            for (const auto& entry : m_pScene->GetObjects()) {
                if (entry.second == nullptr || !MatchesNamePattern(entry.first, expression)) continue;
                if (geometryOnly && entry.second->GetType() != Object::GeomObjectType) continue;
                lua_pushlstring(L, entry.first.data(), entry.first.size());
                // Incrementing before the store makes the first name land at index 1, as Lua
                // sequences expect. The raw store bypasses the table's metamethods and pops the
                // name.
                lua_rawseti(L, 1, ++count);
            }
        }
    } catch (const std::regex_error&) {
        LogPrintf(&MainLog, "Error at function %s bad pattern \"%s\".\n", checkName, PrintableText(pattern).c_str());
    }
    lua_pop(L, 1);
    lua_pushnumber(L, count);
    CheckLuaStackSize(L, checkName, expected + 1);
    return 1;
}

int lua_Scene::lua_FillTableWithObjectNames(lua_State* L)
{
    return FillTable(L, false, "Error at function CUnit::FillTableWithObjects bad parameter 1, expected string.\n",
            "Error at function CUnit::FillTableWithObjects invalid parameter count.\n", "Scene::FillTableWithObjects");
}

int lua_Scene::lua_FillTableWithGeomObjectNames(lua_State* L)
{
    return FillTable(L, true,
            "Error at function Scene::FillTableWithGeomObjectNames bad parameter 1, expected string.\n",
            "Error at function Scene::FillTableWithGeomObjectNames invalid parameter count.\n",
            "Scene::FillTableWithGeomObjectNames");
}

// Copies the GeomObjects at and under root one by one, keeping their parent links. Other object
// types are not copied: a geometry child of such a node gets its clone hung under the original
// node. Does nothing without a root or a scene.
void lua_Scene::CloneUnitObjectHierarchy(
        Object* root, const std::string& postfix, Scene* scene, bool copyMeshes, bool renameBoneRoots)
{
    if (root == nullptr || scene == nullptr) return;
    // The hierarchy is listed in full before the first clone is made, because clones may be added
    // under original parents and would otherwise turn up in the walk. Breadth-first order puts
    // each parent ahead of its children, so a parent's clone is already in the map when a child
    // needs it.
    std::vector<Object*> listed;
    std::deque<Object*> queue {root};
    while (!queue.empty()) {
        Object* object = queue.front();
        queue.pop_front();
        listed.push_back(object);
        for (Object* child : object->GetChildren()) queue.push_back(child);
    }
    GeomObjectMeshes& meshes = GetGeomObjectMeshes();
    // Matches the whole name and needs at least one character before the ending, so "_Bip01" alone
    // does not match. Static, so the expression is compiled once.
    static const std::regex boneRoot("(.+)(_Dummy01|_Bip01)");
    std::map<Object*, Object*> clones;
    for (Object* object : listed) {
        if (object->GetType() != Object::GeomObjectType) continue;
        Object* parent = object->GetParent();
        const auto cloned = clones.find(parent);
        // A parent that was cloned is replaced by its clone. Otherwise the original parent stays,
        // which is the case for root itself, so the copy becomes a sibling of the source.
        if (cloned != clones.end()) parent = cloned->second;
        // One object at a time, its materials copied under the postfix; linked here.
        GeomObject* clone
                = static_cast<GeomObject*>(object)->Clone(postfix, scene, parent, true, copyMeshes, false, false);
        if (parent != nullptr) parent->AddChild(clone);
        std::smatch match;
        const std::string& name = object->GetName();
        // The postfix goes before the bone-root ending, so skeletons stay recognisable.
        if (renameBoneRoots && std::regex_match(name, match, boneRoot))
            clone->SetName(match[1].str() + postfix + match[2].str());
        clones[object] = clone;
        scene->AddObject(clone);
    }
    // Runs after the last clone has been made and renamed. The cast holds because the map receives
    // nothing but GeomObject clones.
    for (const auto& pair : clones) meshes.AppendBoneNameSuffix(static_cast<GeomObject*>(pair.second), postfix);
}

// Takes (name, postfix[, copyMeshes]) and returns the name with the postfix added. On bad
// arguments, an unknown object or a refused charge it returns no value, which a script sees as
// nil.
int lua_Scene::lua_CloneUnitObject(lua_State* L)
{
    bool copyMeshes = true;
    // The flag is optional, so it is taken off the stack just when a boolean is on top; otherwise
    // meshes are copied and the top value is read as the postfix.
    if (lua_gettop(L) > 0 && lua_type(L, -1) == LUA_TBOOLEAN) GetLuaBoolean(L, copyMeshes);
    std::string name, postfix;
    if (!GetLuaName(L, postfix, "Scene::CloneUnitObject")) {
        LogPrintf(&MainLog, "Error at function Scene::CloneUnitObject bad parameter 2, expected string.\n");
        return 0;
    }
    if (!GetLuaName(L, name, "Scene::CloneUnitObject")) {
        LogPrintf(&MainLog, "Error at function Scene::CloneUnitObject bad parameter 1, expected string.\n");
        return 0;
    }
    GeomObject* geometry = m_pScene != nullptr ? m_pScene->GetGeomObject(name) : nullptr;
    if (geometry == nullptr) {
        LogPrintf(&MainLog, "Error at function Scene::CloneUnitObject. Failed to find unit object %s in scene.\n",
                name.c_str());
        return 0;
    }
    // The hierarchy of the unit's root; a body at the top is its own root.
    Object* root = geometry->GetParent() != nullptr && geometry->GetParent() != m_pScene->GetRoot()
            ? geometry->GetParent()
            : geometry;
    // The charge covers each object under root, including those that are not geometry and will not
    // be cloned, so it can exceed what is copied. Ten objects cost 100000 instructions' worth of
    // work plus a share for their bytes. It must come before the cloning, which cannot be refused
    // halfway.
    if (!ChargeObjectCopies(L, root, postfix.size(), "Scene::CloneUnitObject")) return 0;
    CloneUnitObjectHierarchy(root, postfix, m_pScene, copyMeshes);
    const std::string cloneName = name + postfix;
    lua_pushlstring(L, cloneName.data(), cloneName.size());
    return 1;
}

// Asks the scene itself and makes no wrapper, so it leaves the script's globals alone. A bad
// argument gives false.
int lua_Scene::lua_HasObject(lua_State* L)
{
    std::string name;
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error in function Scene:GetObject bad parameters\n");
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushboolean(L, FindNamed(m_pScene, name) != nullptr);
    return 1;
}

// --- lua_Object --------------------------------------------------------------------------

void lua_Object::LogObjectName(const char* format) const
{
    LogPrintf(&MainLog, format, GetObjectName().c_str());
}

// For methods that have nothing useful to do without an object: logs the method's name and returns
// null. Getters that can answer with a default, such as GetPosition, test m_pObject themselves and
// log nothing.
Object* lua_Object::Required(const char* method) const
{
    if (m_pObject == nullptr) {
        LogPrintf(&MainLog, "Error at function %s, the script object holds no scene object.\n", method);
    }
    return m_pObject;
}

// Accepts either wrapper class as an argument, trying lua_GeomObject first. It takes one value off
// the stack, which callers count on when they work out the expected stack size, and they must
// handle a null result.
lua_Object* lua_Object::PopWrapper(lua_State* L)
{
    lua_Object* wrapper = LuaClass<lua_GeomObject>::Is(L, -1) ? LuaClass<lua_GeomObject>::Test(L, -1)
                                                              : LuaClass<lua_Object>::Check(L, -1);
    lua_pop(L, 1);
    return wrapper;
}

// Returns the position in world space, whereas SetPosition sets it relative to the parent, so
// reading back what was set gives the same numbers just when the parent's world matrix is the
// identity. Without an object the answer is (0, 0, 0).
int lua_Object::lua_GetPosition(lua_State* L)
{
    lua_settop(L, 0); // extra arguments are ignored
    PushLuaVector(L, m_pObject != nullptr ? WorldPosition(m_pObject) : D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    return 1;
}

// Replaces the whole local matrix with a translation, so any earlier rotation or scale is lost; a
// script has to call SetPosition before RotateX or SetScale, not after.
int lua_Object::lua_SetPosition(lua_State* L)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (!GetLuaNumber(L, z) || !GetLuaNumber(L, y) || !GetLuaNumber(L, x)) {
        LogPrintf(&MainLog, "Object Error: bad parameters at function Object::SetPosition\n");
        LogObjectName();
        return 0;
    }
    if (Required("lua_Object::SetPosition") == nullptr) return 0;
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    m_pObject->SetLocalMatrix(m);
    // The world matrix is refreshed at once from the parent's, so that a world-space read straight
    // afterwards sees the move. Rotate, SetScale and the SetMatrixFrom methods make no such call.
    m_pObject->UpdateWorldMatrix(
            m_pObject->GetParent() != nullptr ? m_pObject->GetParent()->GetWorldMatrix() : Identity());
    return 0;
}

int lua_Object::lua_AddAnimation(lua_State* L)
{
    m_Animations.AddAnimation(L, m_pObject);
    return 0;
}

int lua_Object::lua_StartAnimation(lua_State* L)
{
    m_Animations.Start(L);
    return 0;
}

int lua_Object::lua_StopAnimation(lua_State* L)
{
    m_Animations.Stop(L);
    return 0;
}

// The argument is the child in both directions. Link hangs it under this object; Unlink hangs it
// under the scene's root, whatever its present parent is, and uses this wrapper just for its
// scene. If there is no new parent to be had, nothing changes and nothing is logged.
void lua_Object::Relink(lua_State* L, bool link)
{
    const char* verb = link ? "Link" : "Unlink";
    lua_Object* child = PopWrapper(L);
    if (child == nullptr) {
        LogPrintf(&MainLog, "lua_Object::%s wrong argument passed\n", verb);
        return;
    }
    if (child->m_pObject == nullptr) {
        LogPrintf(&MainLog, "lua_Object::%s lua_Object does not have attached Object\n", verb);
        return;
    }
    Object* object = child->m_pObject;
    Object* newParent = link ? m_pObject : (m_pScene != nullptr ? m_pScene->GetRoot() : nullptr);
    if (newParent == nullptr) return;
    // Link passes the new parent's world matrix. Unlink passes the root's local one, which equals
    // its world matrix as long as the root has no parent of its own.
    Reparent(object, newParent, link ? newParent->GetWorldMatrix() : newParent->GetLocalMatrix());
}

int lua_Object::lua_Link(lua_State* L)
{
    Relink(L, true);
    return 0;
}

int lua_Object::lua_Unlink(lua_State* L)
{
    Relink(L, false);
    return 0;
}

// Gives the script no result; the copy is reached through Scene:GetObject with the old name plus
// the postfix, so "Lamp" cloned with "_b" is "Lamp_b".
int lua_Object::lua_Clone(lua_State* L)
{
    std::string postfix;
    if (!GetLuaName(L, postfix, "lua_Object::Clone")) {
        LogPrintf(&MainLog, "Object Error: bad parameters at function lua_Object::Clone\n");
        LogObjectName();
        return 0;
    }
    if (Required("lua_Object::Clone") == nullptr || m_pScene == nullptr) return 0;
    // One object, its children stay with the original.
    if (!ChargeCopies(L, 1, sizeof(Object) + 128 + m_pObject->GetName().size() + postfix.size(), "lua_Object::Clone"))
        return 0;
    // The new object is handed to the scene by pointer and no other reference is kept here.
    m_pScene->AddObject(new Object(*m_pObject, m_pObject->GetName() + postfix));
    return 0;
}

int lua_Object::lua_GetName(lua_State* L)
{
    const std::string name = GetObjectName();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

// A bad argument is answered with false, so the script gets a boolean either way.
int lua_Object::lua_IsAnimationStarted(lua_State* L)
{
    std::string name;
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog,
                "Object Error: bad parameter(1) at function lua_Object::IsAnimationStarted. expected string\n");
        LogObjectName();
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_pushboolean(L, m_Animations.IsAnimationStarted(name));
    return 1;
}

int lua_Object::lua_OutputDebugInfo(lua_State* L)
{
    // Taken before the argument is popped: one argument on entry means an expected size of 0 at
    // the end. The other methods follow the same scheme, subtracting what they pop and adding what
    // they push.
    const int expected = lua_gettop(L) - 1;
    bool output = false;
    if (!GetLuaBoolean(L, output)) {
        LogPrintf(&MainLog, "Object Error: bad parameters at function lua_Object::OutputDebugInfo\n");
        LogObjectName();
        return 0;
    }
    m_bOutputDebugInfo = output;
    CheckLuaStackSize(L, "lua_Object::OutputDebugInfo", expected);
    return 0;
}

int lua_Object::lua_SetBoundingBoxSize(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    float size = 0.0f;
    if (!GetLuaNumber(L, size)) {
        LogPrintf(&MainLog, "Object Error: bad parameters at function lua_Object::SetBoundingBoxSize\n");
        LogObjectName();
        return 0;
    }
    m_fBoxSize = size;
    CheckLuaStackSize(L, "lua_Object::SetBoundingBoxSize", expected);
    return 0;
}

// Takes (flag, recursive). The second argument is on top of the stack, so it is read and reported
// on first.
int lua_Object::lua_SetStartAnimationFromParent(lua_State* L)
{
    const int expected = lua_gettop(L) - 2;
    bool flag = false, recursive = false;
    if (!GetLuaBoolean(L, recursive)) {
        LogPrintf(&MainLog,
                "Error at function lua_Object::SetStartAnimationFromParent bad parameter 2 expected boolean.\n");
        LogObjectName();
        return 0;
    }
    if (!GetLuaBoolean(L, flag)) {
        LogPrintf(&MainLog,
                "Error at function lua_Object::SetStartAnimationFromParent bad parameter 1 expected boolean.\n");
        LogObjectName();
        return 0;
    }
    if (Required("lua_Object::SetStartAnimationFromParent") != nullptr) {
        m_pObject->SetStartAnimationFromParent(flag, recursive);
    }
    CheckLuaStackSize(L, "lua_Object::SetStartAnimationFromParent", expected);
    return 0;
}

// A distance of 0 also stands for a bad argument, a missing unit or a wrapper without an object,
// so a script cannot tell these from standing exactly at the unit.
int lua_Object::lua_GetDistanceToUnit(lua_State* L)
{
    // One argument is popped and one result pushed, so the size should end as it began.
    const int expected = lua_gettop(L);
    CUnit* unit = nullptr;
    if (!GetLuaUnit(L, unit)) {
        LogPrintf(&MainLog, "Error at function lua_Object::GetDistanceToUnit bad parameter 1, expected unit.\n");
        LogObjectName();
        lua_pushnumber(L, 0.0);
        return 1;
    }
    const float distance
            = unit != nullptr && m_pObject != nullptr ? Distance(WorldPosition(m_pObject), unit->GetPosition()) : 0.0f;
    lua_pushnumber(L, distance);
    CheckLuaStackSize(L, "lua_Object::GetDistanceToUnit", expected);
    return 1;
}

int lua_Object::lua_GetDistanceToCamera(lua_State* L)
{
    // Without a camera (or an object) the distance is 0.
    const Camera* camera = Camera::GetActive();
    float distance = 0.0f;
    if (camera != nullptr && m_pObject != nullptr) distance = Distance(WorldPosition(m_pObject), WorldPosition(camera));
    lua_pushnumber(L, distance);
    return 1;
}

// Takes (name, speed), with the speed on top of the stack and therefore read first.
int lua_Object::lua_SetAnimationSpeed(lua_State* L)
{
    float speed = 0.0f;
    std::string name;
    if (!GetLuaNumber(L, speed)) {
        LogPrintf(&MainLog, "Error: bad parameter(2) at function lua_Object::SetAnimationSpeeed. expected number\n");
        LogObjectName();
        return 0;
    }
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error: bad parameter(1) at function lua_Object::SetAnimationSpeeed. expected string\n");
        LogObjectName();
        return 0;
    }
    m_Animations.SetAnimationSpeed(name, speed);
    return 0;
}

// Prints the object and everything under it depth-first, with one dash per level. For A with
// children B and D, where B has a child C, the log shows "A", -"B", --"C", -"D".
int lua_Object::lua_PrintHierarchyToLog(lua_State*)
{
    if (Required("lua_Object::PrintHierarchyToLog") == nullptr) return 0;
    LogPrintf(&MainLog, "Hierarchy.\n");
    std::vector<std::pair<const Object*, int>> stack {{m_pObject, 0}};
    while (!stack.empty()) {
        // Copied rather than bound by reference, because pop_back destroys the element on the next
        // line.
        const auto [object, depth] = stack.back();
        stack.pop_back();
        LogPrintf(&MainLog, "%s\"%s\"\n", std::string(static_cast<size_t>(depth), '-').c_str(),
                object->GetName().c_str());
        const auto& children = object->GetChildren();
        // Pushed in reverse so that the first child is popped, and printed, first.
        for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back({*child, depth + 1});
    }
    return 0;
}

// Copies the local matrix, so this object takes the same pose relative to its own parent as the
// source has to its parent. If either side has no object, nothing changes and nothing is logged.
int lua_Object::lua_SetMatrixFromObject(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    const lua_Object* source = PopWrapper(L);
    if (source != nullptr && source->m_pObject != nullptr && m_pObject != nullptr) {
        m_pObject->SetLocalMatrix(source->m_pObject->GetLocalMatrix());
    }
    CheckLuaStackSize(L, "lua_Object::SetMatrixFromObject", expected);
    return 0;
}

// Writes the source's world matrix into this object's local one. The two coincide in the world
// when this object's parent has an identity world matrix; under any other parent, that parent's
// transform is applied on top.
int lua_Object::lua_SetMatrixFromObjectAbs(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    const lua_Object* source = PopWrapper(L);
    if (source != nullptr && source->m_pObject != nullptr && m_pObject != nullptr) {
        m_pObject->SetLocalMatrix(source->m_pObject->GetWorldMatrix());
    }
    CheckLuaStackSize(L, "lua_Object::SetMatrixFromObjectAbs", expected);
    return 0;
}

// The shared body of the four rotation methods. The axis must be 0, 1 or 2 for X, Y or Z, since no
// other value fills the rotation matrix; name is used for messages. The turn adds to the present
// orientation rather than replacing it.
int lua_Object::Rotate(lua_State* L, int axis, bool parentFrame, const char* name)
{
    const int expected = lua_gettop(L) - 1;
    float degrees = 0.0f;
    if (!GetLuaNumber(L, degrees)) {
        LogPrintf(&MainLog, "Object Error: bad parameter (1) at function lua_Object::%s expected number\n", name);
        LogObjectName();
        return 0;
    }
    if (Required("lua_Object::Rotate") != nullptr) {
        // Degrees to radians, multiplying by pi and by 1/180: 90 becomes about 1.5708.
        const float radians = degrees * 3.1415927f * 0.0055555557f;
        D3DXMATRIX rotation;
        if (axis == 0) D3DXMatrixRotationX(&rotation, radians);
        if (axis == 1) D3DXMatrixRotationY(&rotation, radians);
        if (axis == 2) D3DXMatrixRotationZ(&rotation, radians);
        const D3DXMATRIX& local = m_pObject->GetLocalMatrix();
        // D3DX matrices act on row vectors, so the left factor applies first. With rotation on the
        // left the object turns about its own axes and stays in place. With it on the right the
        // offset from the parent turns too: by RotateParentZ(90), an object at (1, 0, 0) moves to
        // (0, 1, 0).
        m_pObject->SetLocalMatrix(parentFrame ? local * rotation : rotation * local);
    }
    CheckLuaStackSize(L, (std::string("lua_Object::") + name).c_str(), expected);
    return 0;
}

int lua_Object::lua_RotateX(lua_State* L)
{
    return Rotate(L, 0, false, "RotateX");
}

int lua_Object::lua_RotateY(lua_State* L)
{
    return Rotate(L, 1, false, "RotateY");
}

int lua_Object::lua_RotateZ(lua_State* L)
{
    return Rotate(L, 2, false, "RotateZ");
}

int lua_Object::lua_RotateParentZ(lua_State* L)
{
    return Rotate(L, 2, true, "RotateParentZ");
}

// Multiplies the present scale instead of setting it: SetScale(2) called twice gives a factor of
// 4, and 0.5 undoes one 2. After a factor of 0 no later call can bring the size back. The scaling
// is on the left, so the object's position is kept.
int lua_Object::lua_SetScale(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    float factor = 0.0f;
    if (!GetLuaNumber(L, factor)) {
        LogPrintf(&MainLog, "Object Error: bad parameter (1) at function lua_Object::SetScale expected number\n");
        LogObjectName();
        return 0;
    }
    if (Required("lua_Object::SetScale") != nullptr) {
        D3DXMATRIX scaling;
        D3DXMatrixScaling(&scaling, factor, factor, factor);
        m_pObject->SetLocalMatrix(scaling * m_pObject->GetLocalMatrix());
    }
    CheckLuaStackSize(L, "lua_Object::SetScale", expected);
    return 0;
}

// Returns two angles in radians, not the degrees that the Rotate methods take, read from the world
// matrix; the third component is 0. Without an object the result is (0, 0, 0).
int lua_Object::lua_GetEulerAngles(lua_State* L)
{
    const int expected = lua_gettop(L) + 1;
    float a = 0.0f, b = 0.0f;
    if (m_pObject != nullptr) {
        const D3DXMATRIX& w = m_pObject->GetWorldMatrix();
        // Rounding or a scaled matrix can push the element past 1, where asin gives NaN, hence the
        // clamp. With no other transform, RotateY(30) makes _13 equal to -0.5 and a about -0.5236.
        a = std::asin(std::max(-1.0f, std::min(1.0f, w._13)));
        // The sign flips when a reaches the float value of pi/2, that is when _13 was clamped to
        // or equal to 1. Below that, a plain RotateZ(30) has _21 = -0.5 and _22 = 0.866, which
        // gives b of about 0.5236.
        b = a < 1.5707964f ? -std::atan2(w._21, w._22) : std::atan2(w._21, w._22);
    }
    PushLuaVector(L, D3DXVECTOR3(a, b, 0.0f));
    CheckLuaStackSize(L, "lua_Object::GetEulerAngles", expected);
    return 1;
}

// Without an object the result is an empty string, not nil.
int lua_Object::lua_GetParentName(lua_State* L)
{
    const std::string name = m_pObject != nullptr ? m_pObject->GetParentName() : std::string();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

// --- lua_GeomObject ----------------------------------------------------------------------

GeomObject* lua_GeomObject::Geometry() const
{
    return m_pObject != nullptr && m_pObject->GetType() == Object::GeomObjectType ? static_cast<GeomObject*>(m_pObject)
                                                                                  : nullptr;
}

int lua_GeomObject::lua_IsVisible(lua_State* L)
{
    lua_pushboolean(L, Geometry() != nullptr && Geometry()->IsVisible());
    return 1;
}

// Applies the flag to the object and then to its direct children that are geometry, passing a
// different second argument for those. Children of other types are skipped, and this loop does not
// look beneath them.
int lua_GeomObject::lua_SetVisible(lua_State* L)
{
    bool visible = false;
    if (!GetLuaBoolean(L, visible)) {
        LogPrintf(&MainLog, "Object Error: bad parameters at function lua_GeomObject::SetVisible\n");
        LogObjectName();
        return 0;
    }
    GeomObject* geometry = Geometry();
    if (geometry == nullptr) return 0;
    geometry->SetVisible(visible, false);
    for (Object* child : geometry->GetChildren()) {
        if (child->GetType() == Object::GeomObjectType) static_cast<GeomObject*>(child)->SetVisible(visible, true);
    }
    return 0;
}

int lua_GeomObject::lua_AddMeshAnimation(lua_State* L)
{
    const int expected = lua_gettop(L) - 3;
    float start = 0.0f, end = 0.0f;
    std::string name;
    if (!GetLuaNumber(L, end) || !GetLuaNumber(L, start) || !GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "lua_GeomObject Error: bad parameters at function lua_GeomObject::AddMeshAnimation\n");
        LogObjectName(StarName);
        return 0;
    }
    m_Animations.AddMeshAnimation(name, Geometry(), static_cast<int>(start), static_cast<int>(end));
    CheckLuaStackSize(L, "lua_GeomObject::AddMeshAnimation", expected);
    return 0;
}

// Takes (name, skeleton, start, end). Both strings are read from the top of the stack, so the
// skeleton has to be read before the name.
int lua_GeomObject::lua_AddSkeletalAnimation(lua_State* L)
{
    const int expected = lua_gettop(L) - 4;
    float start = 0.0f, end = 0.0f;
    std::string name, skeleton;
    if (!GetLuaNumber(L, end) || !GetLuaNumber(L, start) || !GetLuaString(L, -1, skeleton)
            || !GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "lua_GeomObject Error: bad parameters at function lua_GeomObject::AddSkeletalAnimation\n");
        LogObjectName(StarName);
        return 0;
    }
    m_Animations.AddSkeletalAnimation(
            name, static_cast<int>(start), static_cast<int>(end), m_pScene, skeleton, GetObjectName());
    CheckLuaStackSize(L, "lua_GeomObject::AddSkeletalAnimation", expected);
    return 0;
}

// Takes (postfix, parentName). Both strings are required; to keep the source's parent, a script
// passes a name the scene does not have. Nothing is returned, so the copies have to be looked up
// by name.
int lua_GeomObject::lua_CloneGeometry(lua_State* L)
{
    std::string postfix, parentName;
    if (!GetLuaName(L, parentName, "lua_GeomObject::Clone") || !GetLuaName(L, postfix, "lua_GeomObject::Clone")) {
        LogPrintf(&MainLog, "Object Error: bad parameters at function lua_GeomObject::Clone\n");
        LogObjectName();
        return 0;
    }
    GeomObject* geometry = Geometry();
    if (geometry == nullptr || m_pScene == nullptr) return 0;
    // Charged for the full hierarchy before the copy, since Clone below is asked for all of it in
    // one call.
    if (!ChargeObjectCopies(L, geometry, postfix.size(), "lua_GeomObject::Clone")) return 0;
    // The whole hierarchy under the postfix with its own materials and meshes,
    // hung under the named parent (else the source's) and entered into the scene.
    geometry->Clone(postfix, m_pScene, FindNamed(m_pScene, parentName), true, true, true, true);
    return 0;
}

// Takes (material name, mesh number), with meshes counted from 0. The material is checked before
// the mesh number, so if both are wrong just the missing material is logged.
int lua_GeomObject::lua_SetMaterial(lua_State* L)
{
    const int expected = lua_gettop(L) - 2;
    float index = 0.0f;
    std::string name;
    if (!GetLuaNumber(L, index)) {
        LogPrintf(&MainLog,
                "lua_GeomObject Error: bad parameter 2 at function lua_GeomObject::SetMaterial expected number.\n");
        LogObjectName(StarName);
        return 0;
    }
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog,
                "lua_GeomObject Error: bad parameter 1 at function lua_GeomObject::SetMaterial expected string.\n");
        LogObjectName(StarName);
        return 0;
    }
    Material* material = m_pScene != nullptr ? m_pScene->GetMaterial(name) : nullptr;
    GeomObjectMeshes& meshes = GetGeomObjectMeshes();
    const int count = meshes.GetMeshCount(Geometry());
    int mesh = -1;
    // The sign is tested on the float first: -0.5 would be cut to 0 and pass as a valid mesh, and
    // NaN fails the comparison too. With 3 meshes, 0 to 2 are accepted and 3 is refused.
    const bool inRange = index >= 0.0f && LuaNumberToInt(index, mesh) && mesh < count;
    if (material == nullptr) {
        LogPrintf(&MainLog, "Error at function lua_GeomObject::SetMaterial, no material with name %s.\n", name.c_str());
        LogObjectName(StarName);
    } else if (!inRange) {
        LogPrintf(&MainLog, "Error at function lua_GeomObject::SetMaterial, mesh number must be in range [%d, %d].\n",
                0, count - 1);
        LogObjectName(StarName);
    } else {
        meshes.SetMeshMaterial(Geometry(), mesh, material);
    }
    CheckLuaStackSize(L, "lua_GeomObject::SetMaterial", expected);
    return 0;
}

// A number out of range, or a mesh without a material, gives an empty string; an argument that is
// not a number gives no result at all.
int lua_GeomObject::lua_GetMaterialName(lua_State* L)
{
    const int expected = lua_gettop(L);
    float index = 0.0f;
    if (!GetLuaNumber(L, index)) {
        LogPrintf(&MainLog,
                "lua_GeomObject Error: bad parameter 1 at function lua_GeomObject::GetMaterialName expected number.\n");
        LogObjectName(StarName);
        return 0;
    }
    GeomObjectMeshes& meshes = GetGeomObjectMeshes();
    const int count = meshes.GetMeshCount(Geometry());
    int mesh = -1;
    std::string name;
    // The whole condition is negated, rather than each comparison reversed, so that NaN counts as
    // out of range. Because of the short circuit, mesh is used as an index just after a successful
    // conversion.
    if (!(index >= 0.0f && LuaNumberToInt(index, mesh) && mesh < count)) {
        LogPrintf(&MainLog,
                "Error at function lua_GeomObject::GetMaterialName, mesh number must be in range [%d, %d].\n", 0,
                count - 1);
        LogObjectName(StarName);
    } else if (const Material* material = meshes.GetMeshMaterial(Geometry(), mesh)) {
        name = material->GetName();
    }
    lua_pushlstring(L, name.data(), name.size());
    CheckLuaStackSize(L, "lua_GeomObject::GetMaterialName", expected);
    return 1;
}
