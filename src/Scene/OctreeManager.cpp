// COctreeManager: collecting the static objects, building the tree over their
// boxes, the per-frame culling pass, removal of objects that move again, and
// the debug views.
#include "Scene/OctreeManager.h"

#include <algorithm>

#include "DrawingUtils/DebugInfo.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/Scene.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"

// Keeps one record per still geometry object, sorts the records' boxes into a tree and lets the
// tree mark what the camera cannot see. BuildOctree collects and then rebuilds; after that Update
// clears the culled flags and has them set anew on each call. The manager owns the records and the
// root node but not the objects, which are given a pointer back to it. A record that goes must
// leave the nodes and the list and have its object's culled flag cleared, as RemoveStaticObject
// does.
COctreeManager::COctreeManager(Scene* scene) : m_pScene(scene), m_pRoot(new COctreeNode) { }

COctreeManager::~COctreeManager()
{
    for (StaticObjectRecord* record : m_StaticObjects) delete record;
    m_StaticObjects.clear();
    m_ExcludedObjects.clear();
    delete m_pRoot;
}

GeomObject* COctreeManager::ObjectOf(const StaticObjectRecord* record)
{
    // Holds for the manager's own records, since CollectStaticObjects makes them from GeomObjects
    // alone.
    return static_cast<GeomObject*>(record->pObject);
}

void COctreeManager::BuildOctree(int kind, int depth)
{
    CollectStaticObjects();
    RebuildOctree(kind, depth);
}

void COctreeManager::RebuildOctree(int kind, int depth)
{
    // Boxes are refreshed before Build sorts by them; records fresh from a collection still hold
    // zero boxes here.
    for (StaticObjectRecord* record : m_StaticObjects) UpdateBoundingPoints(record);
    m_pRoot->Build(m_StaticObjects, kind, nullptr, depth);
}

void COctreeManager::CollectStaticObjects()
{
    if (!m_pScene) return;
    std::vector<GeomObject*> bones;
    for (GeomObject* object : m_pScene->GetGeomObjectsMatching(".*")) {
        // Set before the filters below, so objects that get no record know the manager too.
        object->SetOctreeManager(this);
        if (object->GetMeshCount() == 0 || object->IsBillboard()) continue;
        bool skinned = false;
        for (unsigned i = 0; i < object->GetMeshCount(); ++i) {
            for (const MeshBone& bone : object->GetMesh(i)->GetBones()) {
                skinned = true;
                // A bone may already have a record or get one later in this loop, so it is only
                // noted here and invalidated once the loop is done.
                GeomObject* found = m_pScene->GetGeomObject(bone.name);
                if (found && std::find(bones.begin(), bones.end(), found) == bones.end()) bones.push_back(found);
            }
        }
        // A skinned object moves with its bones.
        if (skinned) continue;
        if (std::find(m_ExcludedObjects.begin(), m_ExcludedObjects.end(), object) != m_ExcludedObjects.end()) continue;
        // Collecting twice keeps one record per object.
        if (IsStaticObject(object)) continue;
        object->SetStatic(true);
        m_StaticObjects.push_back(new StaticObjectRecord {object, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0)});
    }
    // Bones and whatever hangs below a moving object of the root move too.
    for (GeomObject* bone : bones) bone->Invalidate();
    // A copy, so the loop holds even if Invalidate changes the root's own list.
    const std::vector<Object*> children = m_pScene->GetRoot()->GetChildren();
    for (Object* child : children)
        if (!child->IsStatic()) child->Invalidate();
}

void COctreeManager::UpdateBoundingPoints(StaticObjectRecord* record)
{
    GeomObject* object = ObjectOf(record);
    if (object->GetMeshCount() == 0) {
        LogPrintf(&MainLog,
                "Error while updating bounding points for static object %s, object doesn't contain meshes.\n",
                object->GetName().c_str());
        // The tree still gets a defined box. Collection demands at least one mesh, so a collected
        // object that ends up here has lost its meshes since.
        record->boxMax = record->boxMin = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return;
    }
    object->GetWorldBoundsMax(&record->boxMax, false);
    object->GetWorldBoundsMin(&record->boxMin, false);
}

bool COctreeManager::IsStaticObject(const GeomObject* object) const
{
    return std::any_of(m_StaticObjects.begin(), m_StaticObjects.end(),
            [object](const StaticObjectRecord* record) { return ObjectOf(record) == object; });
}

void COctreeManager::RemoveStaticObject(GeomObject* object)
{
    const auto found = std::find_if(m_StaticObjects.begin(), m_StaticObjects.end(),
            [object](const StaticObjectRecord* record) { return ObjectOf(record) == object; });
    if (found == m_StaticObjects.end()) return;
    StaticObjectRecord* record = *found;
    // The nodes let go before the record is deleted, or they would be left with a pointer to freed
    // memory.
    m_pRoot->RemoveObject(object);
    m_StaticObjects.erase(found);
    delete record;
    // ResetCulled no longer reaches this object, so a mark left here would stay and keep it from
    // being drawn.
    object->SetOctreeCulled(false);
}

void COctreeManager::OnObjectRemoved(Object* object)
{
    // The type check makes the downcast valid; objects of other types have no record to remove.
    if (object && object->GetType() == Object::GeomObjectType) RemoveStaticObject(static_cast<GeomObject*>(object));
}

void COctreeManager::AddExcludedStaticObject(GeomObject* object)
{
    // Affects later collections only: an object that already has a record keeps it until
    // RemoveStaticObject.
    if (object) m_ExcludedObjects.push_back(object);
}

void COctreeManager::AddExcludedStaticObject(const std::string& name)
{
    GeomObject* object = m_pScene ? m_pScene->GetGeomObject(name) : nullptr;
    if (!object) {
        LogPrintf(&MainLog, "Error at function COctreeManager::AddExcludedStaticObject no object with name %s\n",
                name.c_str());
        return;
    }
    m_ExcludedObjects.push_back(object);
}

void COctreeManager::Update()
{
    if (m_StaticObjects.empty() || !m_bEnabled) return;
    // Old marks go first, so an object whose node has come back into view is not held back by the
    // previous result.
    ResetCulled();
    m_pRoot->UpdateVisibility(Camera::GetActiveFrustumPlanes());
}

void COctreeManager::SetEnabled(bool enabled)
{
    // Update does nothing while disabled, so marks left standing would keep their objects hidden.
    if (m_bEnabled && !enabled) ResetCulled();
    m_bEnabled = enabled;
}

void COctreeManager::ResetCulled()
{
    for (StaticObjectRecord* record : m_StaticObjects) record->pObject->SetOctreeCulled(false);
}

int COctreeManager::CountCulled() const
{
    return int(std::count_if(m_StaticObjects.begin(), m_StaticObjects.end(),
            [](const StaticObjectRecord* record) { return record->pObject->IsOctreeCulled(); }));
}

void COctreeManager::SetMeshCulling(bool culling)
{
    // Reaches only the objects that have a record now; ones collected later keep the setting they
    // had.
    for (StaticObjectRecord* record : m_StaticObjects) {
        GeomObject* object = ObjectOf(record);
        for (unsigned i = 0; i < object->GetMeshCount(); ++i) object->GetMesh(i)->SetCulling(culling);
    }
}

void COctreeManager::DrawDebug() const
{
    DrawStatistics();
    CDebugInfo* debug = CDebugInfo::Instance();
    m_pRoot->DrawBoxes(debug);
    const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
    for (const StaticObjectRecord* record : m_StaticObjects) {
        // The stored box as last refreshed, which is what the tree was built from, not the
        // object's present bounds.
        const D3DXVECTOR3 &lo = record->boxMin, &hi = record->boxMax;
        D3DXVECTOR3 corners[8];
        FillBoxCorners(corners, lo, hi);
        debug->DrawBoxCorners(corners, white);
    }
}

void COctreeManager::DrawStatistics() const
{
    CDebugInfo* debug = CDebugInfo::Instance();
    const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
    debug->AddText(200, 100, FormatString("Total object count: %u", unsigned(m_StaticObjects.size())), white, false);
    debug->AddText(200, 120, FormatString("Cctree occluded count: %d", CountCulled()), white, false);
}

void COctreeManager::PrintStaticObjects() const
{
    LogPrintf(&MainLog, "==================================================\n");
    LogPrintf(&MainLog, "= Scene static objects (%d)\n", int(m_StaticObjects.size()));
    int number = 1;
    // Numbers start at 1 and are padded to four places: the seventh object prints as "(   7)".
    for (const StaticObjectRecord* record : m_StaticObjects)
        LogPrintf(&MainLog, "(% 4i) Static object: \"%s\"\n", number++, ObjectOf(record)->GetName().c_str());
    LogPrintf(&MainLog, "==================================================\n");
}
