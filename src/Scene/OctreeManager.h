// COctreeManager: a scene's static-object octree (or quadtree). Building it
// freezes the scene's still geometry objects (static flag) and sorts their
// world boxes into nodes; once a frame the nodes outside the active camera's
// view mark their objects octree-culled, so drawing skips them without a
// test per mesh. An object that moves again (Invalidate) leaves the tree.
#pragma once

#include <string>
#include <vector>

#include "Scene/OctreeNode.h"

class GeomObject;
class Object;
class Scene;

class COctreeManager {
public:
    explicit COctreeManager(Scene* scene);
    ~COctreeManager();
    COctreeManager(const COctreeManager&) = delete;
    COctreeManager& operator=(const COctreeManager&) = delete;

    // kind: COctreeNode::KindOctree, KindQuadtree, or anything else for a
    // single node. Collects the static objects first; Rebuild does not.
    void BuildOctree(int kind, int depth);
    void RebuildOctree(int kind, int depth);
    void CollectStaticObjects();

    // Drops the object's record from every node and clears its culled flag;
    // nothing for an object without a record.
    void RemoveStaticObject(GeomObject* object);
    void OnObjectRemoved(Object* object);
    // Never made static by the next collection.
    void AddExcludedStaticObject(GeomObject* object);
    void AddExcludedStaticObject(const std::string& name);

    // The per-frame pass with the active camera's view planes.
    void Update();
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_bEnabled; }
    void ResetCulled();
    int CountCulled() const;
    void SetMeshCulling(bool culling);

    void DrawDebug() const;
    void DrawStatistics() const;
    void PrintStaticObjects() const;

    size_t GetStaticObjectCount() const { return m_StaticObjects.size(); }
    bool IsStaticObject(const GeomObject* object) const;
    const COctreeNode& GetRoot() const { return *m_pRoot; }

    // The record's box: the object's world box without children (the point
    // 0 for an object without meshes, which is logged).
    static void UpdateBoundingPoints(StaticObjectRecord* record);

private:
    static GeomObject* ObjectOf(const StaticObjectRecord* record);

    Scene* m_pScene;
    std::vector<StaticObjectRecord*> m_StaticObjects;
    std::vector<GeomObject*> m_ExcludedObjects;
    COctreeNode* m_pRoot;
    bool m_bEnabled = true;
};
