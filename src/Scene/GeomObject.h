// GeomObject: the drawable node of the scene tree. It owns the meshes of one
// geometry record of the scene file, animates them between mesh frames,
// carries per-object render-state overrides and light exclusions, hands the
// scene's render queue one part per mesh and draws one mesh at a time.
#pragma once

#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Engine/Effect/Pass.h"
#include "Scene/Glow/GlowGeometry.h"
#include "Scene/Object.h"
#include "Scene/ObjectInformation.h"
#include "Scene/OctreeNode.h"
#include "Scene/RenderQueueObject.h"
#include "Utils/Timer.h"

namespace ScenePack {
class GeomObject;
}

class COctreeManager;
class CQueryRenderTimeEntity;
class CResourceManager;
class GeomObject;
class Light;
class Material;
class Mesh;
class Scene;
class SoftwareMesh;
class VertexBufferGroups;

typedef ComRef<Mesh> MeshRef;
typedef ComRef<SoftwareMesh> SoftwareMeshRef;

// The mesh-frame animation state of a geometry object.
class MeshFrameAnimation {
public:
    MeshFrameAnimation();

    // Nothing with fewer than two key times or an empty window.
    void Start(float start, float end, float timeOffset, float speed, int32_t loopCount, bool resetAtEnd);
    void Stop() { m_bPlaying = false; }
    bool IsPlaying() const { return m_bPlaying; }
    // The key frame before the animation time, the blend toward the next one
    // and the time itself (the last two may be null).
    void GetCurrentFrame(int32_t* index, float* blend, float* time);
    void AddKeyTime(float seconds) { m_KeyTimes.push_back(seconds); }
    size_t GetKeyTimeCount() const { return m_KeyTimes.size(); }
    const std::vector<float>& GetKeyTimes() const { return m_KeyTimes; }
    float GetDuration() const { return m_fDuration; }
    float GetStart() const { return m_fStart; }
    CLocalTimer& GetTimer() { return m_Timer; }

private:
    float m_fDuration = 0.0f;
    float m_fStart = 0.0f;
    int32_t m_nLoopCount = 0;
    bool m_bPlaying = false;
    bool m_bResetAtEnd = false;
    CLocalTimer m_Timer;
    std::vector<float> m_KeyTimes;
};

// One mesh of a geometry object in the render queue.
class GeomObjectPart : public RenderQueueObjectPart {
public:
    GeomObjectPart(GeomObject* owner, uint32_t meshIndex);

    int32_t GetSortKey() override;
    float GetDistance() const override { return m_fDistance; }
    void Render() override;

    void SetSortKey(int32_t key)
    {
        m_nSortKey = key;
        m_bKeyFixed = true;
    }
    int32_t GetCurrentSortKey() const { return m_nSortKey; }
    void SetTransparent(bool transparent) { m_bTransparent = transparent; }
    bool IsTransparent() const { return m_bTransparent; }
    Mesh* GetMesh() const;
    uint32_t GetMeshIndex() const { return m_nMeshIndex; }
    void SetMaterialFlag(bool flag);
    bool GetMaterialFlag() const { return m_bMaterialFlag; }
    // The scene's group table that numbers the opaque key; none (group 0) outside a scene.
    void SetBufferGroups(VertexBufferGroups* groups) { m_pBufferGroups = groups; }

private:
    int32_t m_nSortKey;
    float m_fDistance = 0.0f;
    GeomObject* m_pOwner;
    uint32_t m_nMeshIndex;
    bool m_bKeyFixed = false;
    bool m_bTransparent;
    bool m_bMaterialFlag = false;
    VertexBufferGroups* m_pBufferGroups = nullptr;
};

class GeomObject : public Object,
                   public CObjectInformation,
                   public RenderQueueObject,
                   public GlowGeometry,
                   public OctreeCullable {
public:
    // Sort keys of the render queue: opaque parts 100000 plus their vertex
    // buffer's group, transparent ones after them all.
    static constexpr int32_t OpaqueSortKey = 100000;
    static constexpr int32_t TransparentSortKey = 200000;

    // Debug drawing bits.
    enum DebugFlags {
        DebugAxes = 0x01,
        DebugBox = 0x02,
        DebugName = 0x08,
        DebugNameOffScreen = 0x10,
        DebugNormals = 0x20,
        DebugAll = 0x3f
    };

    typedef std::function<void(int32_t, GeomObject*, float)> MeshEventCallback;

    struct KeyFrame {
        float time = 0.0f;
        std::vector<SoftwareMeshRef> meshes;
    };

    GeomObject(const ScenePack::GeomObject& record, Scene* scene);
    explicit GeomObject(const std::string& name);
    // A copy under a new name without children, modifiers or parts; its meshes
    // are clones with vertex ranges of their own (deep) or share the source's.
    GeomObject(const GeomObject& source, const std::string& name, bool deepCopyMeshes);
    ~GeomObject() override;

    // A copy named source name + suffix; lights, cameras and other
    // non-geometry children of a recursive clone are left out.
    GeomObject* Clone(const std::string& suffix, Scene* scene, Object* parent, bool cloneMaterials, bool deepCopyMeshes,
            bool attach, bool recursive);

    int GetType() const override { return GeomObjectType; }
    bool IsRenderable() const override { return true; }
    bool IsTransparent() const override;
    void UpdateAnimation() override;
    bool IsVisible() const override { return m_bVisible; }
    // The object-information interface (the rest is below: HitTest).
    const std::string& GetName() const override { return Object::GetName(); }
    const D3DXVECTOR3* GetPosition() const override { return Object::GetPosition(); }
    uint32_t GetVertexCount() const override;
    uint32_t GetFaceCount() const override;
    // Moves again: leaves the static octree and clears the static flag of
    // the whole sub-tree.
    void Invalidate() override;

    // --- The glow pass ---------------------------------------------------------------
    // Depth only, with the plain occluder material, or the alpha-tested one that
    // borrows the mesh's alpha map so its holes stay open.
    void RenderOccluderMesh(IDirect3DDevice9* device, unsigned meshIndex, Material* occluderMaterial,
            Material* alphaOccluderMaterial) override;
    // Widens the extents by the world box as the active camera sees it.
    void GetScreenExtent(float& minX, float& minY, float& maxX, float& maxY) const override;

    // --- Drawing ------------------------------------------------------------------
    void RenderMesh(IDirect3DDevice9* device, unsigned meshIndex) override;
    void DrawDebugInfo(unsigned meshIndex);
    unsigned GetPartCount() const override { return unsigned(m_Meshes.size()); }
    // Made on first request; parts are asked for in order from 0.
    RenderQueueObjectPart* GetPart(unsigned index) override;
    GeomObjectPart* GetGeomPart(unsigned index);
    static GeomObject* GetCurrentRenderObject();
    void ApplyRenderStates(CResourceManager* cache);
    // Switches off, and adds to the list, the lights that must not reach this object.
    void CullLights(std::vector<Light*>* switchedOff);

    // --- Visibility and the tree ------------------------------------------------
    // Also sets the flag of every geometry child (and theirs) when recursive.
    void SetVisible(bool visible, bool recursive) override;
    bool IsOccludable() const { return m_bOccludable; }
    void SetOccludable(bool occludable = true) { m_bOccludable = occludable; }
    void ClearOccludable() { m_bOccludable = false; }
    void SetOctreeCulled(bool culled) override { m_bOctreeCulled = culled; }
    bool IsOctreeCulled() const override { return m_bOctreeCulled; }
    // The static octree that may hold the object (not owned).
    void SetOctreeManager(COctreeManager* manager) { m_pOctreeManager = manager; }
    COctreeManager* GetOctreeManager() const { return m_pOctreeManager; }
    void SetOctreeCullingEnabled(bool enabled) { m_bOctreeCullingEnabled = enabled; }
    bool IsInFrustum();

    // --- Meshes --------------------------------------------------------------------
    unsigned GetMeshCount() const override { return unsigned(m_Meshes.size()); }
    Mesh* GetMesh(unsigned index) const;
    void RemoveMesh(Mesh* mesh);
    void ReplaceMaterial(Material* newMaterial, Material* oldMaterial);
    void SetMapFrameRate(unsigned framesPerSecond, int mapIndex);
    void SetAlphaRef(uint32_t alphaRef);
    void SetLogRenderInfo(bool log);
    void SortTriangles(const D3DXVECTOR3& eye);
    void PrepareRayTests();
    // Skinned drawing of every mesh that has bone data.
    void SetBoneMode(bool on);
    bool AllMeshesInBoneMode() const;
    // Sets or clears the material flag of every part.
    void SetPartsMaterialFlag(bool flag);
    // Gives the object a render-time query unless it has one; a copy starts without.
    void AttachRenderTimeQuery();
    void DetachRenderTimeQuery() { m_pRenderTimeQuery = nullptr; }
    CQueryRenderTimeEntity* GetRenderTimeQuery() const { return m_pRenderTimeQuery; }

    // --- Mesh-frame animation ---------------------------------------------------------
    void StartMeshAnimation(
            uint32_t startMs, uint32_t endMs, uint32_t offsetMs, float speed, int32_t loopCount, bool resetAtEnd);
    bool IsMeshAnimationPlaying() const { return m_Animation.IsPlaying(); }
    MeshFrameAnimation& GetMeshAnimation() { return m_Animation; }
    float GetMeshAnimationProgress();
    int32_t GetMeshAnimationFrameTime();
    void AddAnimationEvent(float seconds, const MeshEventCallback& callback, int32_t value);
    void AddKeyFrame(uint32_t timeMs, const std::vector<SoftwareMeshRef>& meshes);
    size_t GetKeyFrameCount() const { return m_KeyFrames.size(); }
    const KeyFrame& GetKeyFrame(size_t index) const { return m_KeyFrames[index]; }
    int32_t GetFirstKeyFrameTime() const;
    int32_t GetLastKeyFrameTime() const;

    // --- Bounds and queries --------------------------------------------------------------
    // Over the meshes under the world matrix; with children, over every geometry child too.
    void GetWorldBoundsMin(D3DXVECTOR3* out, bool recursive) const;
    void GetWorldBoundsMax(D3DXVECTOR3* out, bool recursive) const;
    void GetLocalBoundsMin(D3DXVECTOR3* out) const;
    void GetLocalBoundsMax(D3DXVECTOR3* out) const;
    D3DXVECTOR3 GetLocalSize() const;
    // The hit nearest the origin over all meshes (rays in world space).
    bool IntersectRay(D3DXVECTOR3* nearest, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) const;
    void GetScreenExtent(const class Camera* camera, float* minX, float* minY, float* maxX, float* maxY) const;
    bool HitTest(unsigned x, unsigned y, float* distance) override;

    // --- Render-state overrides ------------------------------------------------------------
    void SetAmbient(D3DCOLOR color)
    {
        m_Ambient = color;
        m_bAmbient = true;
    }
    void ClearAmbient() { m_bAmbient = false; }
    bool HasAmbient() const { return m_bAmbient; }
    D3DCOLOR GetAmbient() const { return m_Ambient; }
    // The names the scene loader and the player already use for the ambient override.
    void SetAmbientOverride(D3DCOLOR color) { SetAmbient(color); }
    bool HasAmbientOverride() const { return HasAmbient(); }
    D3DCOLOR GetAmbientOverride() const { return GetAmbient(); }
    void SetZWriteEnable(DWORD value) { m_nZWrite = value; }
    DWORD GetZWriteEnable() const { return m_nZWrite; }
    void SetSrcBlend(DWORD value) { SetOverride(m_SrcBlend, value); }
    void SetDestBlend(DWORD value) { SetOverride(m_DestBlend, value); }
    void SetFogColor(D3DCOLOR color) { SetOverride(m_FogColor, color); }
    D3DCOLOR GetFogColor() const { return m_FogColor.value; }
    void SetAlphaTestEnable(DWORD value) { SetOverride(m_AlphaTest, value); }
    void SetFogEnable(uint8_t value) { SetOverride(m_FogEnable, value); }
    void SetDepthBias(float bias) { SetOverride(m_DepthBias, bias); }
    void DisableAlphaBlend() { SetOverride(m_AlphaBlend, DWORD(0)); }
    void SetFogDensity(float density) { SetOverride(m_FogDensity, density); }
    void SetSpareFloat(float value) { SetOverride(m_SpareFloat, value); }
    void ClearSpareFloat() { m_SpareFloat.enabled = false; }
    void SetRenderStateOverride(DWORD state, DWORD value) { m_Overrides[state] = value; }
    void RemoveRenderStateOverride(DWORD state) { m_Overrides.erase(state); }
    void SetCullMode(DWORD mode);
    DWORD GetCullMode() const { return m_nCullMode; }

    // --- Lights ----------------------------------------------------------------------------------
    void AddExcludingLight(Light* light)
    {
        m_ExcludingLights.push_back(light);
        m_bHasExcludingLights = true;
    }
    bool HasExcludingLights() const { return m_bHasExcludingLights; }
    const std::vector<Light*>& GetExcludingLights() const { return m_ExcludingLights; }
    void SetReceivesSceneLights(bool receives) { m_bReceivesSceneLights = receives; }

    // --- Debug drawing -----------------------------------------------------------------------------
    void ShowAllDebugInfo() { m_nDebugFlags |= DebugAll; }
    void HideAllDebugInfo() { m_nDebugFlags &= ~uint32_t(DebugAll); }
    void SetDebugFlags(uint32_t flags) { m_nDebugFlags = flags; }
    uint32_t GetDebugFlags() const { return m_nDebugFlags; }
    static void SetDebugAxisLength(float length);

protected:
    // Moved by its local position: it leaves the static octree too.
    void OnStaticCleared() override;

private:
    template <class T> struct Override {
        T value;
        bool enabled;
    };
    template <class T, class V> static void SetOverride(Override<T>& o, V value)
    {
        o.value = T(value);
        o.enabled = true;
    }
    void ReadMeshFrames(const ScenePack::GeomObject& record, Scene* scene);
    void SwitchLightOff(Light* light, std::vector<Light*>* switchedOff);

    std::vector<MeshRef> m_Meshes;
    std::vector<Light*> m_ExcludingLights;
    bool m_bHasExcludingLights = false;
    MeshFrameAnimation m_Animation;
    std::vector<KeyFrame> m_KeyFrames;
    bool m_bVisible = true;
    D3DCOLOR m_Ambient = 0;
    bool m_bAmbient = false;
    DWORD m_nZWrite = 1;
    Override<float> m_DepthBias {0.0f, false};
    DWORD m_nCullMode = D3DCULL_NONE;
    Override<DWORD> m_SrcBlend {0, false};
    Override<DWORD> m_DestBlend {0, false};
    Override<DWORD> m_FogColor {0, false};
    Override<DWORD> m_AlphaTest {0, false};
    Override<DWORD> m_AlphaBlend {0, false};
    Override<float> m_SpareFloat {0.0f, false};
    Override<uint8_t> m_FogEnable {1, false};
    float m_fPreviousAnimationTime = 0.0f;
    struct MeshEvent {
        float time;
        MeshEventCallback callback;
        int32_t value;
    };
    std::vector<MeshEvent> m_Events;
    uint32_t m_nDebugFlags = 0;
    bool m_bOccludable = true;
    COctreeManager* m_pOctreeManager = nullptr;
    bool m_bOctreeCullingEnabled = true;
    bool m_bOctreeCulled = false;
    D3DXVECTOR3 m_LocalBoundsMin;
    D3DXVECTOR3 m_LocalBoundsMax;
    std::vector<std::shared_ptr<GeomObjectPart>> m_Parts;
    bool m_bReceivesSceneLights = true;
    Override<float> m_FogDensity {0.0f, false};
    std::map<DWORD, DWORD> m_Overrides;
    CQueryRenderTimeEntity* m_pRenderTimeQuery = nullptr; // the process-wide list's
};
