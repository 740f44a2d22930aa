// Scene: construction and clean-up, adding, removing and finding objects,
// materials and lights.
#include "Scene/Scene.h"

#include <algorithm>
#include <regex>

#include "Scene.pb/Scene.pb.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Light.h"
#include "Scene/LightManager.h"
#include "Scene/Mesh.h"
#include "Scene/ObjectInformation.h"
#include "Scene/OccluderManager.h"
#include "Scene/OctreeManager.h"
#include "Scene/RenderQueueObjectPart.h"
#include "Scene/SceneMaterials.h"
#include "Utils/Log.h"
#include "Utils/LogMessageBudget.h"
#include "Utils/NamePattern.h"

// Keeps a scene's objects and materials by name and deletes them at its end. AddObject wires an
// object into the root, the render queue, the occluders or the lights according to its type and
// name, and RemoveObject lets go of it without deleting it. The lookups go through the name maps,
// either exactly or by pattern. A light manager is created here but can be exchanged for a shared
// one, which the scene then doesn't own.
Scene::Scene(IDirect3DDevice9* device)
    : m_pRoot(new GeomObject("SceneRoot")), m_TextureCache(device), m_pDevice(device),
      m_pLightManager(new LightManager), m_pOccluders(new COccluderManager), m_pOctree(new COctreeManager(this))
{ }

Scene::~Scene()
{
    UnbindTuningValues();
    // A shared manager outlives this scene: take this scene's lights out of it.
    if (!m_bOwnsLightManager)
        for (Light* light : m_Lights) m_pLightManager->RemoveLight(light);
    for (auto& entry : m_Objects) delete entry.second;
    for (Object* object : m_Unnamed) delete object;
    for (auto& entry : m_Materials) DeleteSceneMaterial(entry.second);
    for (Material* material : m_ReplacedMaterials) DeleteSceneMaterial(material);
    m_TextureCache.Clear();
    if (m_bOwnsLightManager) delete m_pLightManager;
    delete m_pRoot;
    delete m_pOccluders;
    delete m_pOctree;
    // The camera may have been deleted above with the other objects, so its address is only
    // compared.
    if (Object::GetCurrentCamera() == m_pActiveCamera) Object::SetCurrentCamera(nullptr);
}

// The scene takes ownership even when the name is taken: such an object is not found by name or
// drawn through the queue, but it is deleted with the scene. A null object is ignored.
void Scene::AddObject(Object* object)
{
    if (!object) return;
    const std::string& name = object->GetName();
    const auto taken = m_Objects.find(name);
    // Added again: it is already in, and kept once (the scene deletes it once).
    if (taken != m_Objects.end() && taken->second == object) return;
    if (taken != m_Objects.end()) {
        CLogMessageBudget::Log("ERROR: object \"%s\" already exists in the scene!\n", name.c_str());
        // Adding the same rejected object twice must not list it twice, or the destructor would
        // delete it twice.
        if (std::find(m_Unnamed.begin(), m_Unnamed.end(), object) == m_Unnamed.end()) m_Unnamed.push_back(object);
        return;
    }
    m_Objects[name] = object;
    // The prefixes decide the billboard kind: "bb_tree" becomes a billboard with its axial setting
    // untouched, while "bb2_tree" has that setting turned off.
    if (name.compare(0, 3, "bb_") == 0) {
        object->SetBillboard(true);
    } else if (name.compare(0, 4, "bb2_") == 0) {
        object->SetBillboard(true);
        object->SetAxialBillboard(false);
    }
    // An object that already has a parent stays in its own hierarchy; the others hang from the
    // root.
    if (!object->GetParent()) m_pRoot->AddChild(object);
    if (object->GetType() == Object::GeomObjectType) {
        GeomObject* geom = static_cast<GeomObject*>(object);
        for (unsigned i = 0; i < geom->GetMeshCount(); ++i) geom->GetMesh(i)->SetOccluderManager(m_pOccluders);
        if (geom->GetMeshCount() > 0) {
            for (unsigned i = 0; i < geom->GetPartCount(); ++i) {
                GeomObjectPart* part = geom->GetGeomPart(i);
                if (!part) continue;
                part->SetBufferGroups(&m_BufferGroups);
                m_RenderQueue.push_back(part);
            }
            // The word may stand anywhere in the name but its case counts, so "WallOccluder1"
            // matches and "walloccluder" doesn't. An occluder serves the occlusion test only: it
            // is hidden and not tested itself.
            if (name.find("Occluder") != std::string::npos) {
                m_pOccluders->AddOccluder(geom);
                geom->SetOccludable(false);
                geom->SetVisible(false, false);
            }
        }
    } else if (object->GetType() == Object::LightType) {
        Light* light = static_cast<Light*>(object);
        // The device is set before the light is enabled, and the indices are updated once the
        // manager knows the light.
        light->SetDevice(m_pDevice);
        light->Enable();
        m_pLightManager->AddLight(light);
        m_pLightManager->UpdateLightIndices();
        m_Lights.push_back(light);
    }
}

// Ownership goes back to the caller, as the scene no longer deletes the object.
void Scene::RemoveObject(Object* object)
{
    if (!object) return;
    // A selected object that leaves the scene is no longer selected.
    const auto it = std::find_if(m_Objects.begin(), m_Objects.end(),
            [object](const std::pair<const std::string, Object*>& entry) { return entry.second == object; });
    // An object the scene doesn't hold changes nothing.
    if (it == m_Objects.end()) return;
    m_Objects.erase(it);
    if (ObjectInformationView* view = ObjectInformationView::PeekInstance()) view->ForgetObject(object);
    if (object->GetType() != Object::GeomObjectType) return;
    GeomObject* geom = static_cast<GeomObject*>(object);
    // Nor does the octree: the object may outlive the scene.
    m_pOctree->OnObjectRemoved(geom);
    geom->SetOctreeManager(nullptr);
    // An occluder that leaves the scene leaves no record pointing at it.
    m_pOccluders->RemoveOccluder(geom);
    // The queue holds plain pointers to the parts, so they must leave it before the caller can
    // delete the object.
    for (unsigned i = 0; i < geom->GetPartCount(); ++i) {
        geom->GetGeomPart(i)->SetBufferGroups(nullptr);
        const auto part = std::find(m_RenderQueue.begin(), m_RenderQueue.end(), geom->GetPart(i));
        if (part != m_RenderQueue.end()) m_RenderQueue.erase(part);
    }
}

// A name that exists with another type gives null just like an unknown name. The typed getters
// below rely on this for their static casts.
Object* Scene::GetObject(const std::string& name, int type) const
{
    const auto it = m_Objects.find(name);
    if (it == m_Objects.end()) return nullptr;
    if (type == Object::Any || it->second->GetType() == type) return it->second;
    return nullptr;
}

GeomObject* Scene::GetGeomObject(const std::string& name) const
{
    return static_cast<GeomObject*>(GetObject(name, Object::GeomObjectType));
}

Light* Scene::GetLight(const std::string& name) const
{
    return static_cast<Light*>(GetObject(name, Object::LightType));
}

Camera* Scene::GetCamera(const std::string& name) const
{
    return static_cast<Camera*>(GetObject(name, Object::CameraType));
}

// Objects added by the callback are not visited in this run. The callback must not delete an
// object that is still to come, because the snapshot holds plain pointers.
void Scene::ForEachObjectMatching(const std::string& pattern, ObjectCallback callback, intptr_t value)
{
    // A callback may add objects; walk a snapshot.
    for (Object* object : GetObjectsMatching(pattern)) callback(object, value);
}

void Scene::ForEachObjectMatching(const std::string& pattern, SingleObjectCallback callback)
{
    for (Object* object : GetObjectsMatching(pattern)) callback(object);
}

// The pattern is compiled once and tested against the names under which the objects were added. An
// invalid pattern is logged and gives an empty list, so callers need not catch anything.
std::vector<Object*> Scene::GetObjectsMatching(const std::string& pattern) const
{
    std::vector<Object*> found;
    try {
        const std::regex expression = CompileNamePattern(pattern);
        for (const auto& entry : m_Objects)
            if (entry.second && MatchesNamePattern(entry.first, expression)) found.push_back(entry.second);
    } catch (const std::regex_error&) {
        LogPrintf(&MainLog, "Error: object name pattern \"%s\" is not a valid expression\n", pattern.c_str());
    }
    return found;
}

// Takes a compiled expression, so nothing is compiled or logged here, and a caller can use it for
// several searches.
std::vector<GeomObject*> Scene::GetGeomObjectsMatching(const std::regex& expression) const
{
    std::vector<GeomObject*> found;
    for (const auto& entry : m_Objects)
        if (entry.second && entry.second->GetType() == Object::GeomObjectType
                && MatchesNamePattern(entry.first, expression))
            found.push_back(static_cast<GeomObject*>(entry.second));
    return found;
}

std::vector<GeomObject*> Scene::GetGeomObjectsMatching(const std::string& pattern) const
{
    std::vector<GeomObject*> found;
    for (Object* object : GetObjectsMatching(pattern))
        if (object->GetType() == Object::GeomObjectType) found.push_back(static_cast<GeomObject*>(object));
    return found;
}

Material* Scene::GetMaterial(const std::string& name) const
{
    const auto it = m_Materials.find(name);
    return it == m_Materials.end() ? nullptr : it->second;
}

// The index is a position in the map's iteration order, so adding a material can shift it. An
// index out of range gives null.
Material* Scene::GetMaterialByIndex(int index) const
{
    if (index < 0 || index >= int(m_Materials.size())) return nullptr;
    auto it = m_Materials.begin();
    std::advance(it, index);
    return it->second;
}

std::vector<Material*> Scene::GetMaterialsMatching(const std::string& pattern) const
{
    std::vector<Material*> found;
    try {
        const std::regex expression = CompileNamePattern(pattern);
        for (const auto& entry : m_Materials)
            if (MatchesNamePattern(entry.first, expression)) found.push_back(entry.second);
    } catch (const std::regex_error&) {
        LogPrintf(&MainLog, "Error: material name pattern \"%s\" is not a valid expression\n", pattern.c_str());
    }
    return found;
}

void Scene::ForEachMaterialMatching(const std::string& pattern, MaterialCallback callback, intptr_t value)
{
    for (Material* material : GetMaterialsMatching(pattern)) callback(material, value);
}

void Scene::ForEachMaterialMatching(const std::string& pattern, SingleMaterialCallback callback)
{
    for (Material* material : GetMaterialsMatching(pattern)) callback(material);
}

void Scene::DisableOccluders()
{
    m_pOccluders->Disable();
}

void Scene::EnableOccluders()
{
    m_pOccluders->Enable();
}

bool Scene::MatchesMeshNamePattern(const std::string& name) const
{
    for (const std::string& pattern : m_MeshNamePatterns) {
        // The try block sits inside the loop so that one invalid pattern doesn't keep the later
        // ones from being tested.
        try {
            if (MatchesNamePattern(name, CompileNamePattern(pattern))) return true;
        } catch (const std::regex_error&) {
            // An invalid pattern names no mesh, as in every other matcher.
        }
    }
    return false;
}

void Scene::SetLightManager(LightManager* manager)
{
    // Passing the current manager again must do nothing, as an owned one would be deleted and then
    // used.
    if (!manager || manager == m_pLightManager) return;
    if (m_bOwnsLightManager) delete m_pLightManager;
    // From here on the manager belongs to the caller and must outlive the scene, whose destructor
    // still takes its lights out of it.
    m_bOwnsLightManager = false;
    m_pLightManager = manager;
    for (Light* light : m_Lights) manager->AddLight(light);
    manager->UpdateLightIndices();
}

// The lights stay registered with the manager, and the indices are updated once after the loop
// instead of per light.
void Scene::DisableAllLights()
{
    for (Light* light : m_Lights) light->Disable();
    m_pLightManager->UpdateLightIndices();
}

// Enables each light of the scene, including those that were switched off one by one before.
void Scene::EnableAllLights()
{
    for (Light* light : m_Lights) light->Enable();
    m_pLightManager->UpdateLightIndices();
}
