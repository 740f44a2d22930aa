// Scene: one loaded scene. It reads scene files through the main storage into
// a tree of named objects under "SceneRoot", keeps the files' materials, the
// lights with their manager and the active camera, and once a frame updates
// the tree, activates the camera, applies the lights and draws its render
// queue in sorted order.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Graphics/Effect/EffectManager.h"
#include "Graphics/TexMap/SceneTextureCache.h"
#include "Graphics/TexMap/TextureSources.h"
#include "Scene/LightTuningValues.h"
#include "Scene/SceneLimits.h"
#include "Scene/SceneLoadingProgress.h"
#include "Scene/VertexBufferGroups.h"
#include "Utils/LoadBudget.h"

namespace ScenePack {
class Scene;
}

class CSceneFileAhead;
class Camera;
class COccluderManager;
class COctreeManager;
class GeomObject;
class Light;
class LightManager;
class Material;
class Object;
class RenderQueueObjectPart;

class Scene : public EffectUpdateObserver {
public:
    // Told once per loaded item (SceneLoadingProgress.h).
    using CLoadingProgressHandler = CSceneLoadingProgressHandler;

    typedef void (*ObjectCallback)(Object* object, intptr_t value);
    typedef void (*MaterialCallback)(Material* material, intptr_t value);
    typedef void (*SingleObjectCallback)(Object* object);
    typedef void (*SingleMaterialCallback)(Material* material);

    explicit Scene(IDirect3DDevice9* device);
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // --- Loading ----------------------------------------------------------------
    // Parses a file into the parse cache, or takes it from the worker that parsed it while the program started;
    // returns its item count (0 when the storage has no such file).
    int32_t ParseSceneFile(const std::string& path, CSceneFileAhead* ahead = nullptr);
    void LoadScene(const std::string& path, CLoadingProgressHandler* handler);
    void MatchNamePatterns(const std::string& name, bool before);
    void AddLoadHook(const std::string& pattern, const std::function<void(bool)>& hook);
    int32_t GetItemCount() const { return m_nItemCount; }
    // A file larger than this is refused before parsing, with a log line (kMaxSceneFileBytes unless set).
    void SetMostFileBytes(uint32_t bytes) { m_nMostFileBytes = bytes; }
    // What each file's records may make (CLoadBudget's defaults unless set): the records past it are refused.
    void SetLoadBudget(uint64_t bytes, uint64_t records)
    {
        m_nLoadBudgetBytes = bytes;
        m_nLoadBudgetRecords = records;
    }

    // --- Objects -------------------------------------------------------------------
    void AddObject(Object* object);
    void RemoveObject(Object* object);
    Object* GetObject(const std::string& name, int type) const;
    GeomObject* GetGeomObject(const std::string& name) const;
    Light* GetLight(const std::string& name) const;
    Camera* GetCamera(const std::string& name) const;
    GeomObject* GetRoot() const { return m_pRoot; }
    // Objects whose whole name matches, in ascending name order.
    void ForEachObjectMatching(const std::string& pattern, ObjectCallback callback, intptr_t value);
    void ForEachObjectMatching(const std::string& pattern, SingleObjectCallback callback);
    std::vector<Object*> GetObjectsMatching(const std::string& pattern) const;
    std::vector<GeomObject*> GetGeomObjectsMatching(const std::string& pattern) const;
    // For a caller that compiled the pattern once (CompileNamePattern) to match it more than once.
    std::vector<GeomObject*> GetGeomObjectsMatching(const std::regex& expression) const;
    const std::map<std::string, Object*>& GetObjects() const { return m_Objects; }

    // --- Materials and textures --------------------------------------------------
    Material* GetMaterial(const std::string& name) const;
    void SetMaterial(const std::string& name, Material* material) { m_Materials[name] = material; }
    int GetMaterialCount() const { return int(m_Materials.size()); }
    Material* GetMaterialByIndex(int index) const;
    // Materials whose whole name matches, in ascending name order.
    void ForEachMaterialMatching(const std::string& pattern, MaterialCallback callback, intptr_t value);
    void ForEachMaterialMatching(const std::string& pattern, SingleMaterialCallback callback);
    // The textures the scene's maps loaded, one reference held per texture. A
    // cached texture takes over the caller's reference and replaces what was
    // stored under (name, map type).
    void CacheTexture(const std::string& name, int mapType, IDirect3DBaseTexture9* texture)
    {
        m_TextureCache.Replace(name, mapType, texture);
    }
    IDirect3DBaseTexture9* GetCachedTexture(const std::string& name, int mapType) const
    {
        return m_TextureCache.Find(name, mapType);
    }
    void AddMeshNamePattern(const std::string& pattern) { m_MeshNamePatterns.push_back(pattern); }
    bool MatchesMeshNamePattern(const std::string& name) const;

    // --- Cameras and lights -------------------------------------------------------
    Camera* GetActiveCamera() const { return m_pActiveCamera; }
    void SetActiveCamera(Camera* camera) { m_pActiveCamera = camera; }
    // The debug camera (created from the active camera's view when there is
    // none yet) becomes the active camera.
    void UseControlledCamera();
    LightManager* GetLightManager() const { return m_pLightManager; }
    COccluderManager* GetOccluderManager() const { return m_pOccluders; }
    // Meshes are no longer tested against the occluders until they are enabled again.
    void DisableOccluders();
    void EnableOccluders();
    // Takes a manager it does not own (the units scene shares the main one).
    void SetLightManager(LightManager* manager);
    const std::vector<Light*>& GetLights() const { return m_Lights; }
    void DisableAllLights();
    void EnableAllLights();
    D3DCOLOR GetAmbientColor() const { return m_AmbientColor; }

    // --- Static octree (SceneOctree.cpp) ---------------------------------------------
    COctreeManager* GetStaticOctree() const { return m_pOctree; }
    void BuildStaticOctree(int kind, int depth);
    void RemoveStaticObject(GeomObject* object);
    // The octree's record of a geometry object; nothing for other objects.
    void OnObjectRemoved(Object* object);
    void AddExcludedStaticObject(const std::string& name);
    void AddExcludedStaticObject(GeomObject* object);
    void DrawStaticOctree();
    void SetStaticOctreeEnabled(bool enabled);
    void UpdateStaticOctree();
    int CountCulledStaticObjects() const;
    void PrintStaticObjects() const;

    // --- Per frame -------------------------------------------------------------------
    void Update();
    void UpdateWithoutQueue();
    void AddRenderPart(RenderQueueObjectPart* part) { m_RenderQueue.push_back(part); }
    const std::vector<RenderQueueObjectPart*>& GetRenderQueue() const { return m_RenderQueue; }
    const VertexBufferGroups& GetBufferGroups() const { return m_BufferGroups; }

    // --- Tuning values ------------------------------------------------------------------
    // Binds the lights (LightTuningValues.h) and the materials to the values under the prefix, which ends with '.'
    // ("Scene.").
    void RegisterTuningValues(TuningControl* tuning, const std::string& prefix);
    void RegisterLightTuningValues(const std::string& prefix, TuningControl* tuning);
    void RegisterMaterialTuningValues(const std::string& prefix, TuningControl* tuning);
    void OnEffectUpdated(const EffectPtr& effect) override;

private:
    // The file as the main storage serves it, parsed: one in memory here, one on disk read and parsed on a worker
    // under the start's deadline (nothing of it is opened on this thread). Null when no storage has it; an empty
    // scene when it was refused (logged) or given up.
    std::unique_ptr<ScenePack::Scene> ReadSceneFile(const std::string& path);

    void LoadParsed(const std::string& path, ScenePack::Scene* file, CLoadingProgressHandler* handler);
    // Builds the file's records; every object made is appended to made first.
    void LoadRecords(
            const std::string& path, ScenePack::Scene* file, CLoadingProgressHandler* handler, std::vector<Object*>* made);
    // Hangs the file's objects under the parents their records name, within kMaxObjectDepth, without loops.
    void LinkFileObjects(const std::map<std::string, Object*>& local);
    // Takes the objects out of the scene and deletes them.
    void DiscardObjects(const std::vector<Object*>& objects);
    void UnbindTuningValues();
    std::vector<Material*> GetMaterialsMatching(const std::string& pattern) const;

    std::map<std::string, Object*> m_Objects;
    GeomObject* m_pRoot;
    std::map<std::string, Material*> m_Materials;
    std::vector<Light*> m_Lights;
    Camera* m_pActiveCamera = nullptr;
    SceneTextureCache m_TextureCache;
    IDirect3DDevice9* m_pDevice;
    bool m_bOwnsLightManager = true;
    LightManager* m_pLightManager;
    D3DCOLOR m_AmbientColor = 0;
    std::map<std::string, std::function<void(bool)>> m_LoadHooks;
    std::vector<RenderQueueObjectPart*> m_RenderQueue;
    // The queue sorted by key and distance in Update.
    struct SortedPart {
        int32_t key;
        float distance;
        RenderQueueObjectPart* part;
    };
    std::vector<SortedPart> m_SortedQueue;
    VertexBufferGroups m_BufferGroups;
    std::unordered_map<std::string, std::unique_ptr<ScenePack::Scene>> m_ParseCache;
    int32_t m_nItemCount = 0;
    uint32_t m_nMostFileBytes = kMaxSceneFileBytes;
    uint64_t m_nLoadBudgetBytes = CLoadBudget::DefaultBytes;
    uint64_t m_nLoadBudgetRecords = CLoadBudget::DefaultRecords;
    TuningControl* m_pTuning = nullptr;
    std::vector<std::string> m_MeshNamePatterns;

    // The prefix the values were registered with; effect reloads use it again.
    std::string m_strTuningPrefix;
    TuningControl::CSetsByKey<LightTuningValues> m_LightValues;
    // Objects the name map does not hold (dropped for a taken name): they may
    // still hang in the tree or in exclusion lists, so they live as long as
    // the scene.
    std::vector<Object*> m_Unnamed;
    std::vector<Material*> m_ReplacedMaterials;
    COccluderManager* m_pOccluders;
    COctreeManager* m_pOctree;
};

// A name as tuning values use it: blanks and full stops become underscores.
std::string MakeTuningName(const std::string& name);
