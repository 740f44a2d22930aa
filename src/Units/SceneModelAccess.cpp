// The units' calls into the surface grid and the scene's geometry helpers.
#include "Units/SceneModelAccess.h"

#include "Scene/GeomObject.h"
#include "Scene/GeometryUtils.h"
#include "Scene/RegularNet.h"
#include "Scene/Surface.h"

#include <list>

namespace {

bool CopyPath(bool found, const std::list<NetNode*>& path, std::vector<NetNode*>& nodes)
{
    nodes.assign(path.begin(), path.end());
    return found;
}

// The geometry objects of the scene model as they stand: no meshes yet, so
// nothing to skin and no vertex animation to play.
class SceneGeomObjectMeshes final : public GeomObjectMeshes {
public:
    int GetMeshCount(GeomObject* object) override { return object != nullptr ? object->GetMeshCount() : 0; }
    void GetLocalBounds(GeomObject*, D3DXVECTOR3& low, D3DXVECTOR3& high) override
    {
        low = high = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
    bool UsesHardwareSkinning(GeomObject*, int) override { return false; }
    void SetBoxCulling(GeomObject*, int, bool) override { }
    void StartMeshAnimation(GeomObject*, int, int, int, float, int, bool) override { }
    bool IsMeshAnimationPlaying(GeomObject*) override { return false; }
    void SetMeshAnimationSpeed(GeomObject*, float) override { }
    float GetMeshAnimationProgress(GeomObject*) override { return 0.0f; }
    GeomObject* CloneGeomObject(GeomObject* source, const std::string& name, bool) override
    {
        auto* clone = new GeomObject(name);
        clone->SetLocalMatrix(source->GetLocalMatrix());
        clone->SetWorldMatrix(source->GetWorldMatrix());
        clone->SetVisible(source->IsVisible(), false);
        if (source->GetParent() != nullptr) source->GetParent()->AddChild(clone);
        return clone;
    }
    void AppendBoneNameSuffix(GeomObject*, const std::string&) override { }
    bool GetSkinSource(GeomObject*, int, MeshSkinSource&) override { return false; }
    uint8_t* LockVertices(GeomObject*, int) override { return nullptr; }
    void UnlockVertices(GeomObject*, int) override { }
    Material* GetMeshMaterial(GeomObject*, int) override { return nullptr; }
    void SetMeshMaterial(GeomObject*, int, Material*) override { }
};

SceneGeomObjectMeshes DefaultMeshes;
GeomObjectMeshes* CurrentMeshes = &DefaultMeshes;

} // namespace

GeomObjectMeshes& GetGeomObjectMeshes()
{
    return *CurrentMeshes;
}

void SetGeomObjectMeshes(GeomObjectMeshes* meshes)
{
    CurrentMeshes = meshes != nullptr ? meshes : &DefaultMeshes;
}

bool IsSurfaceInitialised(const Surface* surface)
{
    return surface != nullptr && surface->IsInitialised();
}

bool SurfaceIsValidPosition(Surface* surface, float x, float y, D3DXVECTOR3& position)
{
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
    return 0.5f * (net.GetCellSizeX() + net.GetCellSizeY());
}

bool SurfaceFindPath(Surface* surface, NetNode* from, NetNode* to, std::vector<NetNode*>& nodes, bool thin)
{
    nodes.clear();
    if (!IsSurfaceInitialised(surface)) return false;
    std::list<NetNode*> path;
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
    return collection != nullptr && collection->GetNodeCount() > 0 ? collection->GetRandomNode() : nullptr;
}

void SurfaceEnsureCollection(Surface* surface, const std::string& name)
{
    if (surface != nullptr && surface->GetNet().GetCollection(name) == nullptr)
        surface->GetNet().CreateCollection(name);
}

void SurfaceAddNodesToCollection(Surface* surface, const std::string& name, const D3DXVECTOR3& position, float radius)
{
    if (surface != nullptr) surface->GetNet().AddNodesToCollectionByPosition(radius, name, position);
}

void DirectionToYawPitch(const D3DXVECTOR3& direction, float& yaw, float& pitch)
{
    DirectionToYawPitch(direction, &yaw, &pitch);
}
