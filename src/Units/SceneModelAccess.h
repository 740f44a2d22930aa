// What the units need of the placement surface and the scene model's helpers,
// as free functions over the scene model's types: the units keep their paths
// in vectors and tolerate a missing surface.
#pragma once

#include <d3dx9math.h>

#include <cstdint>
#include <string>
#include <vector>

class GeomObject;
class Material;
class NetNode;
class Object;
class Surface;

// A path can only be searched on an initialised surface.
bool IsSurfaceInitialised(const Surface* surface);
// Surface::IsValidPosition: true for an uninitialised surface; on a complete
// cell sets position.z to the height there.
bool SurfaceIsValidPosition(Surface* surface, float x, float y, D3DXVECTOR3& position);
// Surface::GetNodeAt.
NetNode* SurfaceGetNodeAt(Surface* surface, float x, float y);
// Half-sum of the grid's cell width and height (0 without a surface).
float SurfaceMeanCellSize(const Surface* surface);
// RegularNet::FindPath and RegularNet::FindPathFromPosition on the surface's grid.
bool SurfaceFindPath(Surface* surface, NetNode* from, NetNode* to, std::vector<NetNode*>& nodes, bool thin);
bool SurfaceFindPathFromPosition(
        Surface* surface, const D3DXVECTOR3& position, NetNode* target, std::vector<NetNode*>& nodes, bool thin);
D3DXVECTOR3 GetNodePosition(const NetNode* node);
// Surface::GetSurfacePoint, true on an uninitialised (or missing) surface.
bool SurfaceHasPoint(Surface* surface, float x, float y);
// A random grid node (ring: its distance from centre within the radii); null
// without an initialised surface or a node.
NetNode* SurfaceRandomNode(Surface* surface);
NetNode* SurfaceRandomNodeInRing(Surface* surface, float minRadius, float maxRadius, const D3DXVECTOR3& centre);
// A random node of the named node collection (rand() modulo its size); null
// when the collection is missing or empty.
NetNode* SurfaceRandomCollectionNode(Surface* surface, const std::string& name);
// RegularNet::AddNodesToCollectionByBoundingBox: the collection of that name, made empty when missing, and no node
// added (logged).
void SurfaceAddNodesToCollectionByBoundingBox(Surface* surface, const std::string& name, GeomObject* area);
void SurfaceAddNodesToCollection(Surface* surface, const std::string& name, const D3DXVECTOR3& position, float radius);

// An object's world position whether the object tree hands it out by value or
// by pointer (null gives the origin).
inline D3DXVECTOR3 AsPosition(const D3DXVECTOR3& position)
{
    return position;
}
inline D3DXVECTOR3 AsPosition(const D3DXVECTOR3* position)
{
    return position != nullptr ? *position : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

// The object's world position; the origin for no object.
D3DXVECTOR3 WorldPosition(const Object* object);

// Hangs the object under newParent keeping its place in the world: its local
// matrix becomes local × the old parent's world × inverse(newFrame). Nothing
// moves when newParent may not adopt it (it would become its own ancestor, or
// sit deeper than kMaxObjectDepth).
void Reparent(Object* object, Object* newParent, const D3DXMATRIX& newFrame);

// The scene's yaw and pitch of a direction, by reference.
void DirectionToYawPitch(const D3DXVECTOR3& direction, float& yaw, float& pitch);

// One mesh as skinning reads it: its vertices (the system copy) and their
// format, its bone records (name, palette index), its bone weights (16
// bytes a vertex: three float weights, four byte indices, 255 meaning none)
// and its tangent frames (32 bytes a vertex: tangent and binormal, four
// floats each; null without a tangent stream).
struct MeshSkinSource {
    int vertexCount = 0;
    int vertexSize = 0;
    uint32_t fvf = 0;
    const uint8_t* vertices = nullptr;
    const uint8_t* weights = nullptr;
    const uint8_t* tangents = nullptr;
    std::vector<std::pair<std::string, int>> bones;
};

// What the animations and the skinning need of a geometry object's meshes:
// their count and flags and the vertex-frame animation. The scene model's
// geometry objects answer through the default; a test installs its own.
class GeomObjectMeshes {
public:
    virtual int GetMeshCount(GeomObject* object) = 0;
    // The meshes' extremes in the object's own space.
    virtual void GetLocalBounds(GeomObject* object, D3DXVECTOR3& low, D3DXVECTOR3& high) = 0;
    virtual bool UsesHardwareSkinning(GeomObject* object, int mesh) = 0;
    virtual void SetBoxCulling(GeomObject* object, int mesh, bool culling) = 0;
    virtual void StartMeshAnimation(
            GeomObject* object, int startMs, int endMs, int offsetMs, float speed, int cycles, bool resetOnEnd)
            = 0;
    virtual bool IsMeshAnimationPlaying(GeomObject* object) = 0;
    virtual void SetMeshAnimationSpeed(GeomObject* object, float speed) = 0;
    // The vertex animation's time over its duration (0 when it has none).
    virtual float GetMeshAnimationProgress(GeomObject* object) = 0;
    // A clone named name under the source's parent; with copyMeshes its meshes
    // own their vertex data, else it shares the source's.
    virtual GeomObject* CloneGeomObject(GeomObject* source, const std::string& name, bool copyMeshes) = 0;
    // Appends suffix to every bone name of every mesh, so a clone's skeletal
    // animations address the clone's own bones.
    virtual void AppendBoneNameSuffix(GeomObject* object, const std::string& suffix) = 0;
    // False when the mesh has no vertex data to skin.
    virtual bool GetSkinSource(GeomObject* object, int mesh, MeshSkinSource& source) = 0;
    // The mesh's vertex bytes locked for rewriting (uploaded before the next
    // draw); null without a system copy.
    virtual uint8_t* LockVertices(GeomObject* object, int mesh) = 0;
    virtual void UnlockVertices(GeomObject* object, int mesh) = 0;
    // Builds the mesh's tangent frames now when its material needs them and
    // it has none yet.
    virtual void PrepareTangents(GeomObject* object, int mesh) = 0;
    // The mesh's tangent frames locked for rewriting; null without them.
    virtual uint8_t* LockTangents(GeomObject* object, int mesh) = 0;
    // Gives the mesh these vertices of another format (one per vertex) in a
    // dynamic vertex range of its own under the name; false when refused.
    virtual bool ReplaceVertexFormat(
            GeomObject* object, int mesh, uint32_t fvf, const std::vector<uint8_t>& vertices, const std::string& name)
            = 0;
    virtual Material* GetMeshMaterial(GeomObject* object, int mesh) = 0;
    virtual void SetMeshMaterial(GeomObject* object, int mesh, Material* material) = 0;

protected:
    ~GeomObjectMeshes() = default;
};

GeomObjectMeshes& GetGeomObjectMeshes();
// Null restores the scene model's own.
void SetGeomObjectMeshes(GeomObjectMeshes* meshes);
