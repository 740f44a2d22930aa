// GeomObject: construction from the file record (meshes and mesh frames),
// copies and clones, and the loops over the meshes.
#include "Scene/GeomObject.h"

#include <algorithm>
#include <cfloat>

#include "Scene/Material/Material.h"
#include "Scene.pb/Scene.pb.h"
#include "Scene/Mesh.h"
#include "Scene/OctreeManager.h"
#include "Scene/QueryRenderTimeEntity.h"
#include "Scene/Scene.h"
#include "Scene/SoftwareMesh.h"
#include "Utils/Log.h"
#include "Utils/LogMessageBudget.h"

GeomObject::GeomObject(const ScenePack::GeomObject& record, Scene* scene) : Object(record.object())
{
    ReadMeshFrames(record, scene);
}

// The minimum starts above the maximum, which marks an empty box: the first point merged in by
// minimum and maximum replaces both.
GeomObject::GeomObject(const std::string& name) : Object(name)
{
    m_LocalBoundsMin = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
    m_LocalBoundsMax = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

// Members are copied one by one, so a new member must be added to this list or the copy starts
// with its default. The parts and the render-time query are left out on purpose, as they belong to
// one object.
GeomObject::GeomObject(const GeomObject& source, const std::string& name, bool deepCopyMeshes)
    : Object(source, name), m_ExcludingLights(source.m_ExcludingLights),
      m_bHasExcludingLights(source.m_bHasExcludingLights), m_Animation(source.m_Animation),
      m_KeyFrames(source.m_KeyFrames), m_bVisible(source.m_bVisible), m_Ambient(source.m_Ambient),
      m_bAmbient(source.m_bAmbient), m_nZWrite(source.m_nZWrite), m_DepthBias(source.m_DepthBias),
      m_nCullMode(source.m_nCullMode), m_SrcBlend(source.m_SrcBlend), m_DestBlend(source.m_DestBlend),
      m_FogColor(source.m_FogColor), m_AlphaTest(source.m_AlphaTest), m_AlphaBlend(source.m_AlphaBlend),
      m_SpareFloat(source.m_SpareFloat), m_FogEnable(source.m_FogEnable),
      m_fPreviousAnimationTime(source.m_fPreviousAnimationTime), m_Events(source.m_Events),
      m_nDebugFlags(source.m_nDebugFlags), m_bOccludable(source.m_bOccludable),
      m_pOctreeManager(source.m_pOctreeManager), m_bOctreeCullingEnabled(source.m_bOctreeCullingEnabled),
      m_LocalBoundsMin(source.m_LocalBoundsMin), m_LocalBoundsMax(source.m_LocalBoundsMax),
      m_bReceivesSceneLights(source.m_bReceivesSceneLights), m_FogDensity(source.m_FogDensity),
      m_Overrides(source.m_Overrides)
{
    // The octree's verdict on the source says nothing about the copy (m_bOctreeCulled stays false).
    for (size_t i = 0; i < source.m_Meshes.size(); ++i) {
        const Mesh* original = source.m_Meshes[i].Get();
        Mesh* mesh = deepCopyMeshes ? original->Clone() : new Mesh(*original);
        // The index is the mesh's present position in the source's list, which may differ from the
        // one it was loaded with if RemoveMesh has run.
        mesh->SetOwner(this, uint32_t(i));
        m_Meshes.push_back(MeshRef(mesh));
    }
}

// The scene takes an object out of its octree before deleting it
// (Scene::RemoveObject), or deletes the octree's records without reading them.
GeomObject::~GeomObject() = default;

// The first frame supplies the meshes that are drawn. With two or more frames each one, the first
// included, also becomes a key frame of software meshes; a single frame leaves the object without
// key frames.
void GeomObject::ReadMeshFrames(const ScenePack::GeomObject& record, Scene* scene)
{
    const int frames = record.meshframe_size();
    if (frames >= 2) m_KeyFrames.resize(size_t(frames));
    for (int c = 0; c < frames; ++c) {
        const ScenePack::MeshFrame& frame = record.meshframe(c);
        // File times are in milliseconds, key times in seconds: 1500 becomes 1.5.
        const float t = float(frame.time()) * 0.001f;
        const int meshes = std::min(frame.mesh_size(), kMaxMeshesPerFrame);
        if (meshes < frame.mesh_size())
            CLogMessageBudget::Log("Object %s: mesh frame %d holds %d meshes, the first %d kept\n", GetName().c_str(),
                    c, frame.mesh_size(), kMaxMeshesPerFrame);
        if (c == 0)
            for (int m = 0; m < meshes; ++m)
                m_Meshes.push_back(MeshRef(new Mesh(frame.mesh(m), scene, this, uint32_t(m), frames == 1)));
        if (frames >= 2) {
            // The key times and m_KeyFrames grow in step, so one index serves both.
            m_Animation.AddKeyTime(t);
            KeyFrame& key = m_KeyFrames[size_t(c)];
            key.time = t;
            for (int m = 0; m < meshes; ++m)
                key.meshes.push_back(SoftwareMeshRef(new SoftwareMesh(frame.mesh(m))));
            // A differing count is only logged. The key frame keeps its own number of meshes, so
            // code that pairs frames must not assume the first frame's count.
            if (frame.mesh_size() != record.meshframe(0).mesh_size())
                CLogMessageBudget::Log("Object %s: mesh frame %d holds %d meshes, the first holds %d\n",
                        GetName().c_str(), c, frame.mesh_size(), record.meshframe(0).mesh_size());
        }
    }
    // Measured last, since the bounds come from the meshes made above.
    GetLocalBoundsMin(&m_LocalBoundsMin);
    GetLocalBoundsMax(&m_LocalBoundsMax);
}

// Works from the top down: copy this object, give it its materials, hang it in the tree, then
// clone the children beneath it. The scene learns of it last, so descendants are added before
// their ancestor.
GeomObject* GeomObject::Clone(const std::string& suffix, Scene* scene, Object* parent, bool cloneMaterials,
        bool deepCopyMeshes, bool attach, bool recursive)
{
    GeomObject* clone = new GeomObject(*this, GetName() + suffix, deepCopyMeshes);
    if (cloneMaterials && scene) {
        for (const MeshRef& ref : clone->m_Meshes) {
            Mesh* mesh = ref.Get();
            Material* source = mesh->GetMaterial();
            if (!source) continue;
            const std::string key = source->GetName() + suffix;
            // Looked up before it is made, so meshes that shared a material share its copy too:
            // with suffix "_2" the first mesh using "wood" creates "wood_2" and the next one finds
            // it. A later clone with the same suffix reuses it as well.
            Material* material = scene->GetMaterial(key);
            if (!material) {
                material = new Material(*source, key);
                scene->SetMaterial(key, material);
            }
            mesh->SetMaterial(material);
        }
    }
    if (attach) {
        // Without a parent given, the clone becomes a sibling of its source.
        Object* newParent = parent ? parent : GetParent();
        if (newParent) newParent->AddChild(clone);
    }
    if (recursive) {
        // The list is copied because attaching clones can change child lists during the loop.
        const std::vector<Object*> children = GetChildren();
        for (Object* child : children) {
            // Lights and cameras are not geometry objects: they are not copied as one.
            if (child->GetType() != GeomObjectType) continue;
            // Passing the clone as the parent makes the new tree mirror the source's.
            static_cast<GeomObject*>(child)->Clone(
                    suffix, scene, clone, cloneMaterials, deepCopyMeshes, attach, recursive);
        }
    }
    if (attach && scene) scene->AddObject(clone);
    return clone;
}

bool GeomObject::IsTransparent() const
{
    // The first mesh alone decides for the whole object; an object with no meshes, or whose first
    // mesh has no material, counts as opaque.
    return !m_Meshes.empty() && m_Meshes[0].Get()->GetMaterial() && m_Meshes[0].Get()->IsTransparent();
}

void GeomObject::Invalidate()
{
    if (m_pOctreeManager) m_pOctreeManager->RemoveStaticObject(this);
    SetStatic(false);
    for (Object* child : GetChildren()) child->Invalidate();
}

// Takes only this object out of the octree; unlike Invalidate it leaves the children alone.
void GeomObject::OnStaticCleared()
{
    if (m_pOctreeManager) m_pOctreeManager->RemoveStaticObject(this);
}

void GeomObject::SetVisible(bool visible, bool recursive)
{
    m_bVisible = visible;
    if (!recursive) return;
    // The walk stops at a child of another type, so geometry below a light or camera keeps its
    // flag.
    for (Object* child : GetChildren())
        if (child->GetType() == GeomObjectType) static_cast<GeomObject*>(child)->SetVisible(visible, true);
}

Mesh* GeomObject::GetMesh(unsigned index) const
{
    return index < m_Meshes.size() ? m_Meshes[index].Get() : nullptr;
}

void GeomObject::RemoveMesh(Mesh* mesh)
{
    for (auto it = m_Meshes.begin(); it != m_Meshes.end(); ++it) {
        if (it->Get() != mesh) continue;
        // Erasing invalidates the iterator, hence the break. Later meshes move down one index:
        // with 0, 1 and 2, removing 1 turns 2 into 1. A mesh not in the list changes nothing.
        m_Meshes.erase(it);
        break;
    }
}

void GeomObject::ReplaceMaterial(Material* newMaterial, Material* oldMaterial)
{
    // A null oldMaterial matches the meshes that have no material and gives them the new one.
    for (const MeshRef& mesh : m_Meshes)
        if (mesh.Get()->GetMaterial() == oldMaterial) mesh.Get()->SetMaterial(newMaterial);
}

void GeomObject::SetMapFrameRate(unsigned framesPerSecond, int mapIndex)
{
    // The rate is set on the material, so other objects using the same material change too, unless
    // they were cloned with materials of their own.
    for (const MeshRef& mesh : m_Meshes)
        if (Material* material = mesh.Get()->GetMaterial()) material->SetMapFrameRate(framesPerSecond, mapIndex);
}

void GeomObject::SetAlphaRef(uint32_t alphaRef)
{
    // Set on the material as well, with the same effect on whatever else shares it.
    for (const MeshRef& mesh : m_Meshes)
        if (Material* material = mesh.Get()->GetMaterial()) material->SetAlphaRef(alphaRef);
}

void GeomObject::SetLogRenderInfo(bool log)
{
    for (const MeshRef& mesh : m_Meshes) mesh.Get()->SetLogRenderInfo(log);
}

void GeomObject::SortTriangles(const D3DXVECTOR3& eye)
{
    for (const MeshRef& mesh : m_Meshes) mesh.Get()->SortTrianglesByDistance(eye, GetWorldMatrix());
}

void GeomObject::PrepareRayTests()
{
    for (const MeshRef& mesh : m_Meshes) mesh.Get()->PrepareRayTests();
}

void GeomObject::SetCullMode(DWORD mode)
{
    // The mode is kept on the object and handed to the meshes it has now; a mesh added later does
    // not receive it from here.
    m_nCullMode = mode;
    for (const MeshRef& mesh : m_Meshes) mesh.Get()->SetCullMode(mode);
}

void GeomObject::SetPartsMaterialFlag(bool flag)
{
    // Reaches only the parts that exist already. They are made on request, so a part created after
    // this call starts with the flag off.
    for (const std::shared_ptr<GeomObjectPart>& part : m_Parts) part->SetMaterialFlag(flag);
}

void GeomObject::AttachRenderTimeQuery()
{
    if (!m_pRenderTimeQuery) m_pRenderTimeQuery = CQueryRenderTimeEntity::Create();
}
