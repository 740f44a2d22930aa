// The manager of one units scene's scripted units and of the named custom paths
// that scripts build from points and units follow.
//
// Teardown order: the scene and surface given to the manager must outlive the
// Lua state (closing it deletes the manager and its units, which hide their
// scene objects), or the host closes the state first. The manager and its
// units keep the state's main thread only, never a coroutine. A script that
// drops the manager while its Update runs has it deleted when Update returns.
#pragma once

#include "Units/LuaClass.h"
#include "Units/Path.h"

#include <d3dx9math.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CUnit;
class GeomObject;
class Object;
class Scene;
class Surface;

class UnitManager {
public:
    static const char className[];
    static const LuaClass<UnitManager>::RegType methods[];

    // With a state, keeps a reference to coroutine.resume for the units.
    explicit UnitManager(lua_State* L);
    UnitManager(const UnitManager&) = delete;
    UnitManager& operator=(const UnitManager&) = delete;
    ~UnitManager();

    void SetScene(Scene* scene) { m_pScene = scene; }
    void SetSurface(Surface* surface) { m_pSurface = surface; }
    Surface* GetSurface() const { return m_pSurface; }
    int GetResumeRef() const { return m_nResumeRef; }

    // --- Units --------------------------------------------------------------------
    // A unit over the scene's dummy and geometry objects of those names; null
    // (logged) for an unknown object or a name already taken.
    CUnit* AddUnit(const std::string& dummyName, const std::string& meshName, const std::string& unitName);
    // The same with a script object in the global unitName and the AI coroutine.
    CUnit* AddUnit(const std::string& dummyName, const std::string& meshName, const std::string& unitName,
            const std::string& aiFunction, lua_State* L);
    // A copy of the unit with its object hierarchy under name + postfix.
    CUnit* Clone(const std::string& name, const std::string& postfix);
    CUnit* Clone(const std::string& name, const std::string& postfix, const std::string& aiFunction, lua_State* L);
    bool CloneUnitHierarchy(const std::string& name, const std::string& postfix);
    // Clones root and its geometry and plain descendants into the scene under
    // name + postfix; returns the root's clone (null without a scene).
    Object* CloneObjectHierarchy(Object* root, const std::string& postfix);
    D3DXVECTOR3 GetRandomCollectionPosition(const std::string& name) const;
    void SetUsageFrustumCulling(bool use);
    void SetBoundingBoxScale(float scale);
    // Takes the unit out of the list without deleting it (the unit's destructor calls it).
    void RemoveUnit(CUnit* unit);
    // Appends a unit built elsewhere; the manager owns it from now on.
    void AdoptUnit(CUnit* unit);
    CUnit* FindUnit(const std::string& name) const;
    // Deletes the unit of that name; a unit in the middle of its own update
    // (deleted by its own coroutine) goes once that update has returned.
    void DeleteUnit(const std::string& name);
    // Every unit's update, in list order, on one script budget; units added
    // meanwhile wait for the next frame, units deleted meanwhile are skipped.
    void Update(lua_State* L);
    // The collector asks before deleting the manager: a script that drops its
    // last reference during Update has it deleted when Update ends.
    bool DeferDeletion();

    // Overlaps in the x-y plane: another unit closer than the two radii together.
    bool IsUnitOverlapping(const CUnit* unit) const;
    bool IsPositionOccupied(const D3DXVECTOR3& position, const CUnit* unit) const;
    // The other unit nearest in three dimensions; the first wins a tie.
    CUnit* GetNearestUnit(const CUnit* unit) const;
    // Also sets every unit's debug flag.
    void OutputDebugInfo(bool output);
    void SetCloneUnitMeshes(bool clone) { m_bCloneUnitMeshes = clone; }
    bool GetCloneUnitMeshes() const { return m_bCloneUnitMeshes; }
    int GetUnitCount() const { return static_cast<int>(m_Units.size()); }
    CUnit* GetUnitAt(int index) const;

    // --- Custom paths -----------------------------------------------------------
    void AddCustomPathPoint(const D3DXVECTOR3& position) { m_PendingPathPoints.push_back(position); }
    void ReversePathPoints();
    void BuildCustomPath(const std::string& name, const std::string& type);
    void RebuildCustomPath(const std::string& name, const std::string& type);
    void BuildCustomPathPoints(const std::string& name, bool rebuild);
    void BuildCustomPathPolyline(const std::string& name, bool rebuild);
    void BuildCustomPathPointsSurface(const std::string& name, bool rebuild);
    void BuildCustomPathFilletRect(const std::string& name, bool rebuild);
    void SetPathLoop(const std::string& name, bool loop);
    // Null for an unknown name and for a name whose last build failed.
    CPath* GetCustomPath(const std::string& name);
    float GetCustomPathLength(const std::string& name);
    void DeleteCustomPaths();
    // Draws every path in name order when debug output is on; the second form always.
    void DrawCustomPaths();
    void DrawCustomPathsAlways();
    const std::vector<D3DXVECTOR3>& GetPendingPathPoints() const { return m_PendingPathPoints; }
    bool HasCustomPathName(const std::string& name) const { return m_CustomPaths.count(name) != 0; }

    // --- Script methods ---------------------------------------------------------
    int lua_AddUnit(lua_State* L);
    int lua_SetUsageFrustumCulling(lua_State* L);
    int lua_SetBoundingBoxScale(lua_State* L);
    int lua_Clone(lua_State* L);
    int lua_GetUnit(lua_State* L);
    int lua_AddNodesToCollectionByPosition(lua_State* L);
    int lua_AddNodesToCollectionByBoundingBox(lua_State* L);
    int lua_AddCustomPathPoint(lua_State* L);
    int lua_BuildCustomPath(lua_State* L);
    int lua_RebuildCustomPath(lua_State* L);
    int lua_SetPathLoop(lua_State* L);
    int lua_GetCustomPathLength(lua_State* L);
    int lua_ReversePathPoints(lua_State* L);
    int lua_DeleteUnit(lua_State* L);
    int lua_OutputDebugInfo(lua_State* L);
    int lua_SetCloneUnitMeshes(lua_State* L);

private:
    // Steps shared by both adds: the objects exist and the name is free.
    bool CheckNewUnit(const std::string& dummyName, const std::string& meshName, const std::string& unitName,
            Object*& dummy, GeomObject*& geometry) const;
    void SetUpUnit(CUnit* unit, Object* dummy, GeomObject* geometry, const std::string& unitName);
    // Checks of both clones; false (logged) when the clone cannot be made.
    bool CheckClone(const std::string& name, const std::string& postfix, const char* function) const;
    void Append(CUnit* unit);

    using PathBuild = bool (CPath::*)(const std::vector<D3DXVECTOR3>&);
    // The frame shared by the point builders: build into the stored path (on a
    // rebuild) or a new one, store it on success, drop it on failure.
    void BuildFromPoints(const std::string& name, bool rebuild, const std::vector<D3DXVECTOR3>& points, PathBuild build,
            const char* failure);
    std::unique_ptr<CPath> TakePathForBuild(const std::string& name, bool rebuild);

    std::vector<CUnit*> m_Units;
    CUnit* m_pUpdatingUnit = nullptr;
    std::vector<CUnit*> m_DeferredDeletes;
    bool m_bUpdating = false;
    bool m_bDeleteAfterUpdate = false;
    Scene* m_pScene = nullptr;
    Surface* m_pSurface = nullptr;
    int m_nNextUnitId = 1;
    lua_State* m_pState;
    int m_nResumeRef = -1;
    // A name may stay without a path after a failed rebuild.
    std::map<std::string, std::unique_ptr<CPath>> m_CustomPaths;
    std::vector<D3DXVECTOR3> m_PendingPathPoints;
    bool m_bOutputDebugInfo = false;
    bool m_bCloneUnitMeshes = true;
};
