// The units' calls into the surface grid and the scene's geometry helpers.
#include "Units/SceneModelAccess.h"

#include "Graphics/BufferManager.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/GeometryUtils.h"
#include "Scene/RegularNet.h"
#include "Scene/Surface.h"

#include <algorithm>
#include <list>

namespace {

// Gives the units grid queries, mesh access and reparenting that mostly answer a missing object
// with a neutral value instead of failing. Surface searches fill a list that CopyPath turns into
// the caller's vector. Mesh calls go through CurrentMeshes, which starts at DefaultMeshes and can
// be swapped with SetGeomObjectMeshes; the default resolves a mesh index through MeshAt, so a bad
// index becomes null or no action.
bool CopyPath(bool found, const std::list<NetNode*>& path, std::vector<NetNode*>& nodes)
{
    // The nodes are replaced whatever found says, so callers must go by the returned flag and not
    // by the vector being filled.
    nodes.assign(path.begin(), path.end());
    return found;
}

Mesh* MeshAt(GeomObject* object, int index)
{
    // Valid indices run from 0 to the count minus one: with three meshes, 2 gives the last one,
    // while 3 and -1 give null.
    return object != nullptr && index >= 0 && static_cast<unsigned>(index) < object->GetMeshCount()
            ? object->GetMesh(static_cast<unsigned>(index))
            : nullptr;
}

// The scene model's geometry objects and their meshes.
class SceneGeomObjectMeshes final : public GeomObjectMeshes {
public:
    int GetMeshCount(GeomObject* object) override
    {
        return object != nullptr ? static_cast<int>(object->GetMeshCount()) : 0;
    }
    void GetLocalBounds(GeomObject* object, D3DXVECTOR3& low, D3DXVECTOR3& high) override
    {
        // Both corners are zeroed first, so a null object yields an empty box at the origin and
        // not stale values.
        low = high = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        if (object == nullptr) return;
        object->GetLocalBoundsMin(&low);
        object->GetLocalBoundsMax(&high);
    }
    // The meshes skin on the processor only.
    bool UsesHardwareSkinning(GeomObject*, int) override { return false; }
    void SetBoxCulling(GeomObject* object, int mesh, bool culling) override
    {
        if (Mesh* m = MeshAt(object, mesh)) m->SetCulling(culling);
    }
    void StartMeshAnimation(
            GeomObject* object, int startMs, int endMs, int offsetMs, float speed, int cycles, bool resetOnEnd) override
    {
        if (object == nullptr) return;
        // Negative times are raised to 0 before the cast, because -50 would otherwise wrap to
        // 4294967246 milliseconds.
        object->StartMeshAnimation(static_cast<uint32_t>(std::max(startMs, 0)),
                static_cast<uint32_t>(std::max(endMs, 0)), static_cast<uint32_t>(std::max(offsetMs, 0)), speed, cycles,
                resetOnEnd);
    }
    bool IsMeshAnimationPlaying(GeomObject* object) override
    {
        return object != nullptr && object->IsMeshAnimationPlaying();
    }
    void SetMeshAnimationSpeed(GeomObject* object, float speed) override
    {
        if (object != nullptr) object->GetMeshAnimation().GetTimer().SetSpeed(speed);
    }
    float GetMeshAnimationProgress(GeomObject* object) override
    {
        return object != nullptr ? object->GetMeshAnimationProgress() : 0.0f;
    }
    GeomObject* CloneGeomObject(GeomObject* source, const std::string& name, bool copyMeshes) override
    {
        // The source is dereferenced, so it must not be null. The clone is hung under the source's
        // parent only if construction left it without one, which avoids adding it twice; a source
        // without a parent gives a clone without one.
        auto* clone = new GeomObject(*source, name, copyMeshes);
        if (clone->GetParent() == nullptr && source->GetParent() != nullptr) source->GetParent()->AddChild(clone);
        return clone;
    }
    // A clone's meshes name the clone's own bones.
    void AppendBoneNameSuffix(GeomObject* object, const std::string& suffix) override
    {
        // A null object counts zero meshes and skips the loop, and the same count bounds i, so
        // MeshAt cannot return null here.
        for (int i = 0; i < GetMeshCount(object); ++i) MeshAt(object, i)->AppendBoneNameSuffix(suffix);
    }
    bool GetSkinSource(GeomObject* object, int mesh, MeshSkinSource& source) override
    {
        const Mesh* m = MeshAt(object, mesh);
        // This test comes before any write, so a false result leaves the caller's source as it
        // was.
        if (m == nullptr || m->GetVertexData().empty()) return false;
        source.vertexCount = m->GetVertexCount();
        source.vertexSize = m->GetStride();
        source.fvf = m->GetFVF();
        // The source borrows this pointer and copies no vertices, so it must be fetched again once
        // the mesh's vertex data is replaced.
        source.vertices = m->GetVertexData().data();
        const auto& records = m->GetBlendRecords();
        // Weights are handed out only when there is a record for each vertex: 100 vertices with 99
        // records give null. The empty test covers a vertex count of 0, which the size comparison
        // alone would let through.
        source.weights = records.size() >= static_cast<size_t>(source.vertexCount) && !records.empty()
                ? reinterpret_cast<const uint8_t*>(records.data())
                : nullptr;
        // A source may be reused for another mesh, whose bones must not pile up on the earlier
        // ones.
        source.bones.clear();
        for (const MeshBone& bone : m->GetBones()) source.bones.push_back({bone.name, bone.index});
        CManagedVertexBuffer* tangents = m->GetTangentStream();
        // The stream must hold 32 bytes for each vertex, so 100 vertices need at least 3200 bytes;
        // a shorter one counts as no tangents.
        source.tangents = tangents != nullptr && tangents->GetSize() >= static_cast<UINT>(source.vertexCount) * 32u
                ? static_cast<const uint8_t*>(tangents->Lock(false))
                : nullptr;
        return true;
    }
    uint8_t* LockVertices(GeomObject* object, int mesh) override
    {
        Mesh* m = MeshAt(object, mesh);
        return m != nullptr && m->GetVertexRange() != nullptr ? static_cast<uint8_t*>(m->GetVertexRange()->Lock(true))
                                                              : nullptr;
    }
    void UnlockVertices(GeomObject*, int) override { }
    void PrepareTangents(GeomObject* object, int mesh) override
    {
        if (Mesh* m = MeshAt(object, mesh)) m->EnsureTangents();
    }
    uint8_t* LockTangents(GeomObject* object, int mesh) override
    {
        Mesh* m = MeshAt(object, mesh);
        return m != nullptr && m->GetTangentStream() != nullptr
                ? static_cast<uint8_t*>(m->GetTangentStream()->Lock(true))
                : nullptr;
    }
    bool ReplaceVertexFormat(GeomObject* object, int mesh, uint32_t fvf, const std::vector<uint8_t>& vertices,
            const std::string& name) override
    {
        Mesh* m = MeshAt(object, mesh);
        return m != nullptr && m->ReplaceVertexFormat(fvf, vertices, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, name);
    }
    Material* GetMeshMaterial(GeomObject* object, int mesh) override
    {
        const Mesh* m = MeshAt(object, mesh);
        return m != nullptr ? m->GetMaterial() : nullptr;
    }
    void SetMeshMaterial(GeomObject* object, int mesh, Material* material) override
    {
        if (Mesh* m = MeshAt(object, mesh)) m->SetMaterial(material);
    }
};

SceneGeomObjectMeshes DefaultMeshes;
GeomObjectMeshes* CurrentMeshes = &DefaultMeshes;

} // namespace

GeomObjectMeshes& GetGeomObjectMeshes()
{
    // The reference is to whatever is installed at the time of the call; one kept across
    // SetGeomObjectMeshes still names the earlier object.
    return *CurrentMeshes;
}

void SetGeomObjectMeshes(GeomObjectMeshes* meshes)
{
    // Only the pointer is stored and nothing is deleted here, so an installed object must stay
    // alive until another, or null, replaces it.
    CurrentMeshes = meshes != nullptr ? meshes : &DefaultMeshes;
}

bool IsSurfaceInitialised(const Surface* surface)
{
    return surface != nullptr && surface->IsInitialised();
}

bool SurfaceIsValidPosition(Surface* surface, float x, float y, D3DXVECTOR3& position)
{
    // Without a surface every position is accepted and the caller's position is left untouched, z
    // included.
    return surface == nullptr || surface->IsValidPosition(x, y, &position);
}

NetNode* SurfaceGetNodeAt(Surface* surface, float x, float y)
{
    return IsSurfaceInitialised(surface) ? surface->GetNodeAt(x, y) : nullptr;
}

float SurfaceMeanCellSize(const Surface* surface)
{
    if (!surface) return 0.0f;
    const RegularNet& net = const_cast<Surface*>(surface)->GetNet();
    // Cells 2 wide and 4 high give 3.
    return 0.5f * (net.GetCellSizeX() + net.GetCellSizeY());
}

bool SurfaceFindPath(Surface* surface, NetNode* from, NetNode* to, std::vector<NetNode*>& nodes, bool thin)
{
    // Clearing first means that an uninitialised surface leaves no path from an earlier search
    // behind.
    nodes.clear();
    if (!IsSurfaceInitialised(surface)) return false;
    std::list<NetNode*> path;
    // The path is passed by reference, so CopyPath reads it only after the search has filled it,
    // in whatever order the arguments are evaluated.
    return CopyPath(surface->FindPath(from, to, path, thin), path, nodes);
}

bool SurfaceFindPathFromPosition(
        Surface* surface, const D3DXVECTOR3& position, NetNode* target, std::vector<NetNode*>& nodes, bool thin)
{
    nodes.clear();
    if (!IsSurfaceInitialised(surface)) return false;
    std::list<NetNode*> path;
    return CopyPath(surface->FindPathFromPosition(position, target, path, thin), path, nodes);
}

D3DXVECTOR3 GetNodePosition(const NetNode* node)
{
    return node ? node->GetPosition() : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

bool SurfaceHasPoint(Surface* surface, float x, float y)
{
    // No surface counts as having the point, whereas the node lookups answer null in that case.
    if (!IsSurfaceInitialised(surface)) return true;
    D3DXVECTOR3 point;
    return surface->GetSurfacePoint(x, y, &point);
}

NetNode* SurfaceRandomNode(Surface* surface)
{
    return IsSurfaceInitialised(surface) ? surface->GetRandomNode() : nullptr;
}

NetNode* SurfaceRandomNodeInRing(Surface* surface, float minRadius, float maxRadius, const D3DXVECTOR3& centre)
{
    return IsSurfaceInitialised(surface) ? surface->GetRandomNodeInRing(minRadius, maxRadius, centre) : nullptr;
}

NetNode* SurfaceRandomCollectionNode(Surface* surface, const std::string& name)
{
    if (surface == nullptr) return nullptr;
    const NodeCollection* collection = surface->GetNet().GetCollection(name);
    // The count is tested before drawing, as an empty collection has no node to pick.
    return collection != nullptr && collection->GetNodeCount() > 0 ? collection->GetRandomNode() : nullptr;
}

void SurfaceAddNodesToCollectionByBoundingBox(Surface* surface, const std::string& name, GeomObject* area)
{
    if (surface != nullptr) surface->GetNet().AddNodesToCollectionByBoundingBox(name, area);
}

void SurfaceAddNodesToCollection(Surface* surface, const std::string& name, const D3DXVECTOR3& position, float radius)
{
    if (surface != nullptr) surface->GetNet().AddNodesToCollectionByPosition(radius, name, position);
}

D3DXVECTOR3 WorldPosition(const Object* object)
{
    return object != nullptr ? AsPosition(object->GetPosition()) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void Reparent(Object* object, Object* newParent, const D3DXMATRIX& newFrame)
{
    // Refusal comes before any change, so the object keeps its parent and matrices. newParent
    // itself must not be null.
    if (!newParent->CanAdopt(object)) return;
    D3DXMATRIX parentWorld, inverse;
    // An object without a parent uses identity here, as its local matrix already places it in the
    // world.
    D3DXMatrixIdentity(&parentWorld);
    if (object->GetParent() != nullptr) parentWorld = object->GetParent()->GetWorldMatrix();
    // D3DXMatrixInverse returns null for a matrix that has no inverse, such as one with a zero
    // scale. Identity then stands in, and the object's world matrix becomes its local one.
    if (D3DXMatrixInverse(&inverse, nullptr, &newFrame) == nullptr) D3DXMatrixIdentity(&inverse);
    // With plain offsets, local x 2 under a parent at x 10 is world x 12; a new frame at x 5 makes
    // local x 7. The place is kept when newFrame equals newParent's world matrix, which the update
    // below multiplies back in.
    object->SetLocalMatrix(object->GetLocalMatrix() * parentWorld * inverse);
    if (object->GetParent() != nullptr) object->GetParent()->RemoveChild(object);
    newParent->AddChild(object);
    object->UpdateWorldMatrix(newParent->GetWorldMatrix());
}

void DirectionToYawPitch(const D3DXVECTOR3& direction, float& yaw, float& pitch)
{
    // Passing addresses selects the overload that takes pointers, so this does not call itself.
    DirectionToYawPitch(direction, &yaw, &pitch);
}
