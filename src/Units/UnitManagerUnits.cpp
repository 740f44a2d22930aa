// Adding units over scene objects (natively or with a script object and an
// AI coroutine), cloning units with their object hierarchies, and the settings
// the manager hands down to every unit.
#include "Scene/GeomObject.h"
#include "Scene/Object.h"
#include "Scene/Scene.h"
#include "Units/LuaArguments.h"
#include "Units/SceneModelAccess.h"
#include "Units/ScriptLimits.h"
#include "Units/Unit.h"
#include "Units/UnitManager.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"

#include <deque>
#include <map>
#include <unordered_map>

namespace {

// How often the script method AddUnit met each unit name, for the whole process.
std::unordered_map<std::string, int>& UnitNameCounts()
{
    // Made on first use and shared by all managers in the process, so a name met under one manager
    // counts as met under the next. Nothing lowers a count, neither a failed add nor a deleted
    // unit.
    static std::unordered_map<std::string, int> counts;
    return counts;
}

// Names counted at most: scripts that make and delete units under new names
// would otherwise grow the process-wide count for ever. A name past it counts
// as met the first time.
constexpr size_t kMaxCountedUnitNames = 65536;

// Returns how often the name was met before this call: 0, then 1, then 2. lua_AddUnit makes
// numbered copies from 1 on.
int CountUnitName(const std::string& name)
{
    std::unordered_map<std::string, int>& counts = UnitNameCounts();
    const auto found = counts.find(name);
    if (found != counts.end()) return found->second++;
    if (counts.size() < kMaxCountedUnitNames) counts.emplace(name, 1);
    return 0;
}

// Finds objects of any type and gives null without a scene, which lets callers skip their own
// scene test.
Object* FindObject(const Scene* scene, const std::string& name)
{
    if (scene == nullptr) return nullptr;
    const auto& objects = scene->GetObjects();
    const auto found = objects.find(name);
    return found != objects.end() ? found->second : nullptr;
}

} // namespace

// Writes dummy and geometry as it goes, so they mean something to the caller just when the result
// is true. Both adds call it before they create anything.
bool UnitManager::CheckNewUnit(const std::string& dummyName, const std::string& meshName, const std::string& unitName,
        Object*& dummy, GeomObject*& geometry) const
{
    dummy = FindObject(m_pScene, dummyName);
    if (dummy == nullptr) {
        LogPrintf(&MainLog, "Error while adding unit. Unit dummy name \"%s\" is incorrect\n", dummyName.c_str());
        return false;
    }
    // A missing scene has already failed the dummy lookup above, so m_pScene is not null here.
    geometry = m_pScene->GetGeomObject(meshName);
    if (geometry == nullptr) {
        LogPrintf(&MainLog, "Error while adding unit. Unit mesh name \"%s\" is incorrect\n", meshName.c_str());
        return false;
    }
    if (FindUnit(unitName) != nullptr) {
        LogPrintf(&MainLog, "Error while adding unit. Unit with name \"%s\" already exist.\n", unitName.c_str());
        return false;
    }
    return true;
}

// Shared by both adds, once the checks have passed, so a name or object that is refused uses up no
// id. Ids start at 1 and go up by one for each unit set up here.
void UnitManager::SetUpUnit(CUnit* unit, Object* dummy, GeomObject* geometry, const std::string& unitName)
{
    unit->SetDummy(dummy);
    unit->SetGeometry(geometry);
    unit->SetName(unitName);
    unit->SetScene(m_pScene);
    if (m_pSurface != nullptr) unit->SetSurface(m_pSurface);
    unit->SetId(m_nNextUnitId++);
    unit->SetManager(this);
}

// Makes a unit with no global, script reference or AI coroutine. The checks come before the
// allocation, so a refusal leaves nothing to free.
CUnit* UnitManager::AddUnit(const std::string& dummyName, const std::string& meshName, const std::string& unitName)
{
    Object* dummy = nullptr;
    GeomObject* geometry = nullptr;
    if (!CheckNewUnit(dummyName, meshName, unitName, dummy, geometry)) return nullptr;
    CUnit* unit = new CUnit(m_pState);
    SetUpUnit(unit, dummy, geometry, unitName);
    Append(unit);
    return unit;
}

// Checks the name first because the global of that name is overwritten below; a duplicate would
// otherwise hide the script object of the existing unit.
CUnit* UnitManager::AddUnit(const std::string& dummyName, const std::string& meshName, const std::string& unitName,
        const std::string& aiFunction, lua_State* L)
{
    Object* dummy = nullptr;
    GeomObject* geometry = nullptr;
    if (!CheckNewUnit(dummyName, meshName, unitName, dummy, geometry)) return nullptr;
    const int top = lua_gettop(L);
    GetRawGlobal(L, CUnit::className);
    // The class global is called like a constructor, with no arguments and one result. The
    // protected call turns a script error into a status, so it cannot jump past this function's
    // C++ objects. The result must be of the unit class and hold a native unit.
    if (lua_pcall(L, 0, 1, 0) != 0 || !LuaClass<CUnit>::Is(L, -1) || LuaClass<CUnit>::Test(L, -1) == nullptr) {
        LogPrintf(&MainLog, "Error while adding unit. No script object for unit \"%s\"\n", unitName.c_str());
        // Drops the error message or the unsuitable result, so the caller finds its stack as it
        // was.
        lua_settop(L, top);
        return nullptr;
    }
    CUnit* unit = LuaClass<CUnit>::Test(L, -1);
    // Storing the global takes the object off the stack, so it is fetched again for luaL_ref,
    // which takes it off too. The registry reference keeps the object from being collected even if
    // a script later assigns something else to the global.
    SetRawGlobal(L, unitName.c_str());
    GetRawGlobal(L, unitName.c_str());
    unit->SetScriptRef(L, luaL_ref(L, LUA_REGISTRYINDEX));
    SetUpUnit(unit, dummy, geometry, unitName);
    unit->CreateCoroutine(L, aiFunction);
    // Appended last, after the script reference, scene objects and coroutine have been set, so no
    // half-prepared unit is handed over.
    Append(unit);
    lua_settop(L, top);
    return unit;
}

// With unit "tank" and postfix "_2", "tank" must exist and "tank_2" must not. An empty postfix
// would give the clone its source's own name, so it is refused with its own message.
bool UnitManager::CheckClone(const std::string& name, const std::string& postfix, const char* function) const
{
    if (FindUnit(name) == nullptr) {
        LogPrintf(&MainLog, "Error at function UnitManager::%s no unit with name %s.\n", function, name.c_str());
        return false;
    }
    if (postfix.empty()) {
        LogPrintf(&MainLog, "Error at function UnitManager::%s bad clone name postfix (postfix is empty string).\n",
                function);
        return false;
    }
    if (FindUnit(name + postfix) != nullptr) {
        LogPrintf(&MainLog,
                "Error at function UnitManager::%s bad clone name postfix (unit with name %s already exist).\n",
                function, (name + postfix).c_str());
        return false;
    }
    return true;
}

// Copies scene objects but makes no unit. The result follows the dummy itself: it is false if the
// dummy got no clone, whatever happened to its descendants.
bool UnitManager::CloneUnitHierarchy(const std::string& name, const std::string& postfix)
{
    if (!CheckClone(name, postfix, "CloneUnitHierarchy")) return false;
    CUnit* unit = FindUnit(name);
    return unit->GetDummy() != nullptr && CloneObjectHierarchy(unit->GetDummy(), postfix) != nullptr;
}

CUnit* UnitManager::Clone(const std::string& name, const std::string& postfix)
{
    if (!CheckClone(name, postfix, "Clone")) return nullptr;
    CUnit* source = FindUnit(name);
    // The result is not tested because AddUnit looks the copies up by name and logs a missing one.
    // With dummy "d", mesh "m" and postfix "_2" it needs "d_2" and "m_2", so a mesh outside the
    // dummy's hierarchy is not copied by this call.
    CloneUnitHierarchy(name, postfix);
    const std::string dummyName = source->GetDummy() != nullptr ? source->GetDummy()->GetName() : std::string();
    const std::string meshName = source->GetGeometry() != nullptr ? source->GetGeometry()->GetName() : std::string();
    CUnit* clone = AddUnit(dummyName + postfix, meshName + postfix, name + postfix);
    if (clone != nullptr) clone->CopySettings(*source);
    return clone;
}

CUnit* UnitManager::Clone(
        const std::string& name, const std::string& postfix, const std::string& aiFunction, lua_State* L)
{
    // These two tests repeat ones in CheckClone so that an unknown unit or empty postfix is
    // reported ahead of an empty AI function name.
    if (FindUnit(name) == nullptr) {
        LogPrintf(&MainLog, "Error at function UnitManager::Clone no unit with name %s.\n", name.c_str());
        return nullptr;
    }
    if (postfix.empty()) {
        LogPrintf(&MainLog, "Error at function UnitManager::Clone bad clone name postfix (postfix is empty string).\n");
        return nullptr;
    }
    if (aiFunction.empty()) {
        LogPrintf(&MainLog,
                "Error at function UnitManager::Clone bad AI function name (AI function name is empty string).\n");
        return nullptr;
    }
    if (!CheckClone(name, postfix, "Clone")) return nullptr;
    // Past the state's cap on units nothing is copied.
    if (!HoldForUnitsScript(L, ScriptHeld::Unit, "UnitManager::Clone")) return nullptr;
    CUnit* source = FindUnit(name);
    CloneUnitHierarchy(name, postfix);
    const std::string dummyName = source->GetDummy() != nullptr ? source->GetDummy()->GetName() : std::string();
    const std::string meshName = source->GetGeometry() != nullptr ? source->GetGeometry()->GetName() : std::string();
    CUnit* clone = AddUnit(dummyName + postfix, meshName + postfix, name + postfix, aiFunction, L);
    if (clone == nullptr) {
        // The hold was taken before copying, so a failed add must give it back, or the state would
        // count a unit that does not exist.
        ReleaseForUnitsScript(L, ScriptHeld::Unit, 1);
        return nullptr;
    }
    // From here the hold belongs to the clone and must not be released by this function.
    clone->SetHeldForScript();
    clone->CopySettings(*source);
    return clone;
}

// Works in passes: list the hierarchy, make the clones, link them and add them to the scene, then
// rename bones. Null can also mean that the root itself got no clone, even though some descendants
// did.
Object* UnitManager::CloneObjectHierarchy(Object* root, const std::string& postfix)
{
    // Clones belong to the scene: without one there is nobody to own them.
    if (root == nullptr || m_pScene == nullptr) return nullptr;
    // Charged before the first allocation, so a refusal leaves no partial copy. Without a state
    // there is nothing to charge and the copy goes ahead.
    if (m_pState != nullptr && !ChargeObjectCopies(m_pState, root, postfix.size(), "UnitManager: cloning a unit"))
        return nullptr;
    std::vector<std::pair<Object*, Object*>> pairs;
    std::deque<Object*> queue {root};
    // Lists the originals breadth first before anything is linked. A clone may be attached to an
    // original parent inside this tree, and a walk still under way could then meet the clone and
    // copy it again.
    while (!queue.empty()) {
        Object* object = queue.front();
        queue.pop_front();
        pairs.push_back({object, nullptr});
        for (Object* child : object->GetChildren()) queue.push_back(child);
    }
    GeomObjectMeshes& meshes = GetGeomObjectMeshes();
    std::map<Object*, Object*> clones;
    for (auto& pair : pairs) {
        Object* source = pair.first;
        const std::string name = source->GetName() + postfix;
        if (source->GetType() == Object::GeomObjectType) {
            pair.second = meshes.CloneGeomObject(static_cast<GeomObject*>(source), name, m_bCloneUnitMeshes);
        } else if (source->GetType() == Object::PlainType) {
            pair.second = new Object(*source, name);
        }
        // Objects of other types, and geometry whose cloning gave null, stay out of the map, so
        // the linking below does not take them for copied parents.
        if (pair.second != nullptr) clones[source] = pair.second;
    }
    for (auto& pair : pairs) {
        Object* clone = pair.second;
        if (clone == nullptr) continue;
        Object* parent = pair.first->GetParent();
        const auto cloned = clones.find(parent);
        // Uses the parent's clone if there is one, else the original parent. With root A under P,
        // child B and postfix "_2", B_2 goes under A_2 and A_2 goes under P beside A. An object
        // without a parent finds no entry, and its clone stays without one.
        if (cloned != clones.end()) parent = cloned->second;
        if (parent != nullptr) parent->AddChild(clone);
        if (FindObject(m_pScene, clone->GetName()) != nullptr) {
            LogPrintf(
                    &MainLog, "[Clone] ERROR: Scene already contains object with name %s\n", clone->GetName().c_str());
        }
        m_pScene->AddObject(clone);
    }
    // A separate last pass, so bone names change after all clones are named, linked and in the
    // scene. They get the same postfix as the object names.
    for (auto& pair : pairs) {
        if (pair.second != nullptr && pair.second->GetType() == Object::GeomObjectType) {
            meshes.AppendBoneNameSuffix(static_cast<GeomObject*>(pair.second), postfix);
        }
    }
    // The walk starts with the root, so the first pair is the root's and the list is not empty.
    return pairs.front().second;
}

// Gives the origin when no node is found, which a caller cannot tell from a node that lies there.
D3DXVECTOR3 UnitManager::GetRandomCollectionPosition(const std::string& name) const
{
    NetNode* node = SurfaceRandomCollectionNode(m_pSurface, name);
    return node != nullptr ? GetNodePosition(node) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

// Reaches the units in the list now. The manager stores no value, so a unit added later does not
// get it; the same holds for SetBoundingBoxScale.
void UnitManager::SetUsageFrustumCulling(bool use)
{
    for (CUnit* unit : m_Units) unit->SetUsageFrustumCulling(use);
}

void UnitManager::SetBoundingBoxScale(float scale)
{
    for (CUnit* unit : m_Units) unit->SetBoundingBoxScale(scale);
}

// --- Script methods ------------------------------------------------------------------

int UnitManager::lua_AddUnit(lua_State* L)
{
    std::string names[4]; // dummy, mesh, unit, AI function
    // The AI function name lies on top, so the array is filled from its end. A bad argument
    // returns no value, while the later failures return nil.
    for (int i = 3; i >= 0; --i) {
        if (!GetLuaName(L, names[i], "UnitManager::AddUnit")) {
            LogPrintf(&MainLog, "Units Error: bad parameters at function UnitManager::AddUnit\n");
            return 0;
        }
    }
    std::string& dummyName = names[0];
    std::string& meshName = names[1];
    std::string& unitName = names[2];
    // Past the state's cap on units nothing is counted or copied.
    if (!HoldForUnitsScript(L, ScriptHeld::Unit, "UnitManager::AddUnit")) {
        lua_pushnil(L);
        return 1;
    }
    // Counted before the add is tried, so a failed add also moves the number on for the next call
    // with this name.
    const int earlier = CountUnitName(unitName);
    // The second call with dummy "d", mesh "m" and unit "tank" has earlier = 1 and suffix "_01".
    // It copies to "d_01" and "m_01" and names the unit "_m_01", after the mesh and not after
    // "tank".
    if (earlier >= 1) {
        // A numbered copy of the objects for every further unit of that name.
        const std::string suffix = FormatString("_%02i", earlier);
        // A numbered unit that exists already: nothing to copy.
        if (FindUnit("_" + meshName + suffix) != nullptr) {
            LogPrintf(&MainLog, "Error while adding unit. Unit with name \"_%s%s\" already exist.\n", meshName.c_str(),
                    suffix.c_str());
            ReleaseForUnitsScript(L, ScriptHeld::Unit, 1);
            lua_pushnil(L);
            return 1;
        }
        if (Object* dummy = FindObject(m_pScene, dummyName)) CloneObjectHierarchy(dummy, suffix);
        // The original mesh must be looked up before the suffix is added to meshName, which from
        // then on names the copy.
        GeomObject* geometry = m_pScene != nullptr ? m_pScene->GetGeomObject(meshName) : nullptr;
        meshName += suffix;
        // A mesh under the dummy has been copied with it. One that lies elsewhere has no copy yet
        // and is cloned on its own.
        if (geometry != nullptr && m_pScene->GetGeomObject(meshName) == nullptr) {
            CloneObjectHierarchy(geometry, suffix);
        }
        dummyName += suffix;
        unitName = "_" + meshName;
    }
    CUnit* unit = AddUnit(dummyName, meshName, unitName, names[3], L);
    if (unit != nullptr) {
        unit->SetHeldForScript();
        // Pushes the object through the registry reference, so the result does not depend on what
        // the global holds.
        lua_rawgeti(L, LUA_REGISTRYINDEX, unit->GetScriptRef());
    } else {
        // Gives back the hold taken above, since no unit exists to carry it.
        ReleaseForUnitsScript(L, ScriptHeld::Unit, 1);
        lua_pushnil(L);
    }
    return 1;
}

int UnitManager::lua_SetUsageFrustumCulling(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    bool use = false;
    if (!GetLuaBoolean(L, use)) {
        LogPrintf(&MainLog,
                "Error at function UnitManager::SetUsageFrustumCulling() bad parameter 1, boolean expected.\n");
        return 0;
    }
    SetUsageFrustumCulling(use);
    CheckLuaStackSize(L, "UnitManager::SetUsageFrustumCulling", expected);
    return 0;
}

int UnitManager::lua_SetBoundingBoxScale(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    float scale = 0.0f;
    if (!GetLuaNumber(L, scale)) {
        LogPrintf(&MainLog, "Error at function UnitManager::SetBoundingBoxScale() bad parameter 1 number expected.\n");
        return 0;
    }
    SetBoundingBoxScale(scale);
    CheckLuaStackSize(L, "UnitManager::SetBoundingBoxScale", expected);
    return 0;
}

int UnitManager::lua_Clone(lua_State* L)
{
    // Three arguments go and one boolean comes, so 4 on entry gives 2. The check therefore runs
    // after the push.
    const int expected = lua_gettop(L) - 3 + 1;
    std::string names[3]; // unit, postfix, AI function
    for (int i = 2; i >= 0; --i) {
        if (!GetLuaName(L, names[i], "UnitManager::Clone")) {
            LogPrintf(&MainLog, "Error at function UnitManager::Clone() bad parameter %d string expected.\n", i + 1);
            lua_pushboolean(L, 0);
            return 1;
        }
    }
    // The script gets a success flag, not the unit; the clone itself is in the global named name +
    // postfix.
    lua_pushboolean(L, Clone(names[0], names[1], names[2], L) != nullptr);
    CheckLuaStackSize(L, "UnitManager::Clone", expected);
    return 1;
}

int UnitManager::lua_GetUnit(lua_State* L)
{
    const int expected = lua_gettop(L);
    std::string name;
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error at function UnitManager::GetUnit bad parameter 1 expected string.\n");
        lua_pushnil(L);
        return 1;
    }
    // The list decides whether the unit exists, since a global of that name could be anything. The
    // value returned is still whatever the global holds now, so a script that reassigned it gets
    // its own value back, and a unit added natively was given no global.
    if (FindUnit(name) == nullptr) {
        LogPrintf(&MainLog, "Error at function UnitManager::GetUnit no unit with name %s.\n", name.c_str());
        lua_pushnil(L);
    } else {
        GetRawGlobal(L, name.c_str());
    }
    CheckLuaStackSize(L, "UnitManager::GetUnit", expected);
    return 1;
}

// Expects name, x, y, z and radius, read from the top down. A bad argument ends the call without a
// message or a change.
int UnitManager::lua_AddNodesToCollectionByPosition(lua_State* L)
{
    const int expected = lua_gettop(L) - 5;
    float values[4] = {}; // x, y, z, radius
    for (int i = 3; i >= 0; --i) {
        if (!GetLuaNumber(L, values[i])) return 0;
    }
    std::string name;
    if (!GetLuaString(L, -1, name)) return 0;
    SurfaceAddNodesToCollection(m_pSurface, name, D3DXVECTOR3(values[0], values[1], values[2]), values[3]);
    CheckLuaStackSize(L, "UnitManager::AddNodesToCollectionByPosition", expected);
    return 0;
}

int UnitManager::lua_AddNodesToCollectionByBoundingBox(lua_State* L)
{
    const int expected = lua_gettop(L) - 2;
    std::string name, objectName;
    // The object name is the last argument, so it is read first; || keeps that order and skips the
    // second read when the first fails.
    if (!GetLuaString(L, -1, objectName) || !GetLuaString(L, -1, name)) return 0;
    GeomObject* area = m_pScene != nullptr ? m_pScene->GetGeomObject(objectName) : nullptr;
    if (area == nullptr)
        LogPrintf(&MainLog, "Error at UnitManager::AddNodesToCollectionByBoundingBox, no geom object with name %s.\n",
                objectName.c_str());
    else
        SurfaceAddNodesToCollectionByBoundingBox(m_pSurface, name, area);
    CheckLuaStackSize(L, "UnitManager::AddNodesToCollectionByBoundingBox", expected);
    return 0;
}
