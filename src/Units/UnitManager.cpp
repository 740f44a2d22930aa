// The unit manager's life cycle and its script class.
#include "Units/UnitManager.h"

#include "Units/Unit.h"
#include "Units/UnitVectors.h"
#include "Utils/Log.h"

#include <algorithm>
#include <cmath>

// Owns the units, keeps them sorted by id and steps them once per frame. AdoptUnit gives a unit
// its manager and the next id, and the distance queries walk the same list. Scripts run during
// Update and may delete units or the manager, so these deletions are put off: the unit being
// stepped goes to m_DeferredDeletes, and the manager itself is marked by m_bDeleteAfterUpdate.
const char UnitManager::className[] = "UnitManager";

// The null pair marks the end of the table, so new entries belong above it.
const LuaClass<UnitManager>::RegType UnitManager::methods[] = {
        {"AddUnit", &UnitManager::lua_AddUnit},
        {"SetUsageFrustumCulling", &UnitManager::lua_SetUsageFrustumCulling},
        {"SetBoundingBoxScale", &UnitManager::lua_SetBoundingBoxScale},
        {"OutputDebugInfo", &UnitManager::lua_OutputDebugInfo},
        {"Clone", &UnitManager::lua_Clone},
        {"GetUnit", &UnitManager::lua_GetUnit},
        {"AddCustomPathPoint", &UnitManager::lua_AddCustomPathPoint},
        {"BuildCustomPath", &UnitManager::lua_BuildCustomPath},
        {"RebuildCustomPath", &UnitManager::lua_RebuildCustomPath},
        {"SetPathLoop", &UnitManager::lua_SetPathLoop},
        {"GetCustomPathLength", &UnitManager::lua_GetCustomPathLength},
        {"AddNodesToCollectionByPosition", &UnitManager::lua_AddNodesToCollectionByPosition},
        {"AddNodesToCollectionByBoundingBox", &UnitManager::lua_AddNodesToCollectionByBoundingBox},
        {"ReversePathPoints", &UnitManager::lua_ReversePathPoints},
        {"SetCloneUnitMeshes", &UnitManager::lua_SetCloneUnitMeshes},
        {"DeleteUnit", &UnitManager::lua_DeleteUnit},
        {nullptr, nullptr},
};

// Saves coroutine.resume before scripts can replace it; CUnit::ResumeCoroutines calls the saved
// function. Without a coroutine table m_nResumeRef is left as it was initialised.
UnitManager::UnitManager(lua_State* L) : m_pState(L)
{
    if (L == nullptr) return;
    GetRawGlobal(L, "coroutine");
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "resume");
        lua_rawget(L, -2);
        m_nResumeRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_pop(L, 1);
}

UnitManager::~UnitManager()
{
    // Detaches the script object first, so that Lua's collector does not delete this manager a
    // second time.
    LuaClass<UnitManager>::Forget(this);
    // Each unit leaves the list as it is deleted; a unit whose script object
    // still exists must not be deleted again by its collector.
    while (!m_Units.empty()) {
        CUnit* unit = m_Units.front();
        LuaClass<CUnit>::Forget(unit);
        delete unit;
        // Makes sure the loop ends even if the unit did not take itself off the list. The deleted
        // pointer is just compared, not followed.
        if (!m_Units.empty() && m_Units.front() == unit) m_Units.erase(m_Units.begin());
    }
    DeleteCustomPaths();
    if (m_pState != nullptr && m_nResumeRef != -1) luaL_unref(m_pState, LUA_REGISTRYINDEX, m_nResumeRef);
    LogPrintf(&MainLog, "Unit manager deleted. \n");
}

void UnitManager::RemoveUnit(CUnit* unit)
{
    m_Units.erase(std::remove(m_Units.begin(), m_Units.end(), unit), m_Units.end());
}

// Null and units already in the list are ignored, so a unit appears once. Ids rise with every
// adoption, which gives later units priority in collisions.
void UnitManager::AdoptUnit(CUnit* unit)
{
    if (unit == nullptr || std::find(m_Units.begin(), m_Units.end(), unit) != m_Units.end()) return;
    unit->SetManager(this);
    unit->SetId(m_nNextUnitId++);
    Append(unit);
}

void UnitManager::Append(CUnit* unit)
{
    m_Units.push_back(unit);
    // Keeps the list in id order whatever id the new unit carries; units with equal ids stay in
    // the order they were added.
    std::stable_sort(
            m_Units.begin(), m_Units.end(), [](const CUnit* a, const CUnit* b) { return a->GetId() < b->GetId(); });
}

// Compares names exactly and returns the first match, which is the unit with the lowest id if a
// name occurs twice.
CUnit* UnitManager::FindUnit(const std::string& name) const
{
    for (CUnit* unit : m_Units) {
        if (unit->GetName() == name) return unit;
    }
    return nullptr;
}

CUnit* UnitManager::GetUnitAt(int index) const
{
    return index < 0 || index >= static_cast<int>(m_Units.size()) ? nullptr : m_Units[static_cast<size_t>(index)];
}

void UnitManager::DeleteUnit(const std::string& name)
{
    CUnit* unit = FindUnit(name);
    if (unit == nullptr) {
        LogPrintf(&MainLog, "Error while deleting unit. No unit with name. \"%s\"\n", name.c_str());
        return;
    }
    if (unit == m_pUpdatingUnit) {
        // Its coroutine is still running on it: out of the list now, deleted later.
        RemoveUnit(unit);
        LuaClass<CUnit>::Forget(unit);
        // The unit lives on until its step is over, but must no longer reach this manager.
        unit->SetManager(nullptr);
        m_DeferredDeletes.push_back(unit);
        return;
    }
    delete unit;
}

// True tells the caller to leave the manager alone, because Update will delete it when it
// finishes.
bool UnitManager::DeferDeletion()
{
    if (m_bUpdating) m_bDeleteAfterUpdate = true;
    return m_bUpdating;
}

void UnitManager::Update(lua_State* L)
{
    // A script running inside a step may call Update again; the nested call does nothing.
    if (m_bUpdating) return;
    m_bUpdating = true;
    // One budget for every unit's step of this frame.
    ResetScriptBudget(L, "UnitManager:Update");
    // Steps may add or remove units, which would upset a walk over m_Units itself. Units added now
    // get their first step in the next frame.
    const std::vector<CUnit*> units = m_Units;
    RunProtected(L, "UnitManager:Update", [this, &units](lua_State* S) {
        for (CUnit* unit : units) {
            // The copy can hold units deleted by an earlier step, so a pointer is looked up in the
            // live list before it is used.
            if (std::find(m_Units.begin(), m_Units.end(), unit) == m_Units.end()) continue;
            m_pUpdatingUnit = unit;
            unit->Update(S);
            m_pUpdatingUnit = nullptr;
            // The unit's step has returned, so none of its coroutines is running any more and it
            // can be destroyed.
            for (CUnit* deleted : m_DeferredDeletes) delete deleted;
            m_DeferredDeletes.clear();
        }
        if (lua_gettop(S) != 0) {
            LogPrintf(&MainLog, "ERROR: Function UnitManager:Update stack size error. \n");
            LogPrintf(&MainLog, "       Stack size before %d after %d\n", 0, lua_gettop(S));
        }
    });
    // A unit's step stopped by an error leaves these behind.
    m_pUpdatingUnit = nullptr;
    for (CUnit* deleted : m_DeferredDeletes) delete deleted;
    m_DeferredDeletes.clear();
    m_bUpdating = false;
    if (m_bDeleteAfterUpdate) {
        // No member may be touched after this, hence the return before the paths are drawn.
        delete this;
        return;
    }
    DrawCustomPaths();
}

bool UnitManager::IsUnitOverlapping(const CUnit* unit) const
{
    return unit != nullptr && IsPositionOccupied(unit->GetPosition(), unit);
}

bool UnitManager::IsPositionOccupied(const D3DXVECTOR3& position, const CUnit* unit) const
{
    // The unit supplies the radius and is left out of the search. With null the position is tested
    // as a bare point against all units.
    const float radius = unit != nullptr ? unit->GetRadius() : 0.0f;
    for (const CUnit* other : m_Units) {
        if (other == unit) continue;
        if (PlanarDistance(position, other->GetPosition()) < radius + other->GetRadius()) return true;
    }
    return false;
}

CUnit* UnitManager::GetNearestUnit(const CUnit* unit) const
{
    CUnit* nearest = nullptr;
    float best = 0.0f;
    for (CUnit* other : m_Units) {
        // For a null unit all entries are skipped and the result is null. Distances include
        // height, unlike the flat overlap test, and on a tie the lower id wins.
        if (other == unit || unit == nullptr) continue;
        const D3DXVECTOR3 d = other->GetPosition() - unit->GetPosition();
        const float distance = D3DXVec3Length(&d);
        if (nearest == nullptr || distance < best) {
            nearest = other;
            best = distance;
        }
    }
    return nearest;
}

void UnitManager::OutputDebugInfo(bool output)
{
    m_bOutputDebugInfo = output;
    // Reaches the units in the list at this moment; the stored flag remembers the setting.
    for (CUnit* unit : m_Units) unit->SetDebugOutput(output);
}
