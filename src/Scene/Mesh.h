// Mesh: one drawable piece of a geometry object. It copies one mesh record of
// the scene file into pooled vertex and index buffer ranges, keeps the scene
// material that draws it and its object-space box, answers cached frustum and
// occlusion tests and draws every pass of its material's technique. Meshes are
// shared by reference count between an object, its clones and their parts.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/RefCounter.h"
#include "Graphics/BufferManager.h"
#include "Scene/SceneLimits.h"
#include "Scene/TriangleTree.h"

namespace ScenePack {
class Mesh;
}

class COccluderManager;
class EffectVariable;
class GeomObject;
class Material;
class Object;
class Scene;
class SoftwareMesh;
class Technique;

// Per-vertex skinning data split off the file's vertices: three weights and
// four 8-bit bone indices.
struct BlendRecord {
    float weights[3];
    uint8_t bones[4];
};
static_assert(sizeof(BlendRecord) == 16, "blend records are 16 bytes");

struct MeshBone {
    std::string name;
    uint8_t index;
};

class Mesh : public RefCounter {
public:
    Mesh(const ScenePack::Mesh& record, Scene* scene, GeomObject* owner, uint32_t meshIndex, bool optimise);
    // Shares the vertex data, index data and buffer ranges of the source; no
    // occluder manager, not occluded, count 0.
    Mesh(const Mesh& source);
    Mesh& operator=(const Mesh&) = delete;
    // A copy with vertex data and a vertex range of its own.
    Mesh* Clone() const;

    void SetOwner(GeomObject* owner, uint32_t meshIndex)
    {
        m_pOwner = owner;
        m_nMeshIndex = meshIndex;
    }
    GeomObject* GetOwner() const { return m_pOwner; }
    uint32_t GetMeshIndex() const { return m_nMeshIndex; }
    void SetOccluderManager(COccluderManager* manager) { m_pOccluderManager = manager; }
    COccluderManager* GetOccluderManager() const { return m_pOccluderManager; }
    // False when the file's record was refused: the mesh is empty and draws nothing.
    bool IsValid() const { return m_bValid; }

    // --- Drawing and visibility -------------------------------------------------
    void Render(IDirect3DDevice9* device);
    bool IsInFrustum(bool recompute);
    bool IsInFrustum() { return IsInFrustum(true); }
    bool IsInPlanes(const D3DXPLANE planes[6]) const;
    bool IsOccluded(IDirect3DDevice9* device);
    bool IsOccluded();
    bool WasOccluded() const { return m_bOccluded; }
    void SelectVertexData(bool smoothed);
    void SetMaterial(Material* material);
    Material* GetMaterial() const { return m_pMaterial; }
    // Debug drawing: the wireframe, and lines along every vertex's normal (red),
    // tangent (green) and binormal (blue) as long as the normal line length.
    void DrawNormals();

    // --- Geometry access ----------------------------------------------------------
    D3DXVECTOR3* GetBoundsMin(D3DXVECTOR3* out, const D3DXMATRIX& matrix) const;
    D3DXVECTOR3* GetBoundsMax(D3DXVECTOR3* out, const D3DXMATRIX& matrix) const;
    const D3DXVECTOR3& GetLocalBoundsMin() const { return m_BoundsMin; }
    const D3DXVECTOR3& GetLocalBoundsMax() const { return m_BoundsMax; }
    // Copies at most size bytes; another FVF converts field by field.
    void GetVertices(void* destination, size_t size, uint32_t fvf) const;
    void CopyVerticesTo(IDirect3DVertexBuffer9* buffer) const;
    void CopyIndicesTo(IDirect3DIndexBuffer9* buffer) const;
    void GetIndices(void* destination, size_t size) const;
    const std::vector<uint8_t>& GetVertexData() const { return *m_pVertexData; }
    const std::vector<uint16_t>& GetIndexData() const { return *m_pIndexData; }
    void SortTrianglesByDistance(const D3DXVECTOR3& eye, const D3DXMATRIX& matrix);

    // --- Ray tests and mesh-frame morphing ------------------------------------------
    bool IntersectRay(D3DXVECTOR3* hit, uint32_t* triangle, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
            const D3DXMATRIX& world) const;
    bool IntersectRay(
            D3DXVECTOR3* hit, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& world) const;
    void PrepareRayTests();
    const TriangleTreeNode& GetTriangleTree() const { return m_TriangleTree; }
    // Debug drawing: the cubes of the triangle tree that hold triangles, through the matrix.
    void DrawTriangleTree(const D3DXMATRIX& matrix) const { m_TriangleTree.Draw(matrix); }
    // Blends two frames' positions and normals into the vertex range; frames
    // with fewer vertices than the mesh are refused.
    bool MorphVertices(const SoftwareMesh& a, const SoftwareMesh& b, float t);

    // --- Tangent frames ----------------------------------------------------------------
    void PrepareTangents();
    void EnsureTangents();
    // The tangent cache files of this mesh ("<owner><mesh index>.mend" and
    // ".tbn", ".mends" and ".tbns" when smoothed) through the main storage:
    // true, with the vertex mapping, the mended indices and the tangent stream
    // taken from them, only when both are there and sound.
    bool LoadTangentCache(bool smoothed);
    // Writes both files into the "Tangents" folder; nothing before tangents were made.
    void SaveTangentCache(bool smoothed) const;
    // The first cache file alone: the vertex mapping and the mended indices.
    bool WriteMendFile(const std::string& path) const;
    bool ReadMendFile(const std::string& fileName);
    bool HasTangentStream() const;
    CManagedVertexBuffer* GetTangentStream() const;

    // --- Buffers -------------------------------------------------------------------------
    void SetVertexBufferUsage(DWORD usage);
    // Gives the mesh these vertices of another format, one per vertex, in a
    // vertex range and data of its own (copies keep what they shared). False,
    // with nothing changed, when the bytes are not whole vertices of the mesh.
    bool ReplaceVertexFormat(uint32_t fvf, const std::vector<uint8_t>& vertices, DWORD usage, const std::string& name);
    DWORD GetVertexBufferUsage() const;
    void ReleaseBuffers();
    IDirect3DVertexBuffer9* GetVertexBuffer() const;
    CManagedVertexBuffer* GetVertexRange() const { return m_pVertexBuffer.get(); }
    CManagedIndexBuffer* GetIndexRange() const { return m_pIndexBuffer.get(); }
    static bool CompareVertexBuffers(const Mesh* a, const Mesh* b);

    // --- Accessors -------------------------------------------------------------------------
    uint16_t GetVertexCount() const { return uint16_t(m_nVertexCount); }
    int32_t GetTriangleCount() const { return m_nTriangleCount; }
    int32_t GetIndexCount() const { return m_nTriangleCount * 3; }
    uint16_t GetIndex(int i) const { return (*m_pIndexData)[size_t(i)]; }
    int GetIndexSize() const { return 2; }
    int32_t GetStride() const { return m_nStride; }
    uint32_t GetFVF() const { return m_nFVF; }
    const std::vector<D3DXVECTOR3>& GetCorners() const { return m_Corners; }
    void SetCullMode(DWORD mode) { m_nCullMode = mode; }
    DWORD GetCullMode() const { return m_nCullMode; }
    void SetTransparent(bool transparent) { m_bTransparent = transparent; }
    bool IsTransparent() const { return m_bTransparent; }
    void SetCulling(bool culling) { m_bCulling = culling; }
    bool GetCulling() const { return m_bCulling; }
    void SetUsesVertexShader(bool uses) { m_bFixedVertexInput = !uses; }
    void SetUseMaterial(bool use) { m_bUseMaterial = use; }
    bool GetUseMaterial() const { return m_bUseMaterial; }
    void SetLogRenderInfo(bool log) { m_bLogRenderInfo = log; }
    const std::vector<BlendRecord>& GetBlendRecords() const { return m_BlendRecords; }
    const std::vector<MeshBone>& GetBones() const { return m_Bones; }
    const std::vector<uint32_t>& GetVertexMapping() const { return m_VertexMapping; }
    bool UsesSmoothedNormals() const { return m_bSmoothedNormals; }
    const std::vector<uint8_t>& GetSmoothedVertexData() const { return m_SmoothedVertexData; }

    // --- Skinning (MeshSkinning.cpp) ------------------------------------------------------
    // On: the blend data becomes a second stream (made once) and the mesh is never frustum-culled.
    void SetBoneMode(bool on);
    bool IsBoneMode() const { return m_bBoneMode; }
    void CreateBoneInfoBuffer();
    // Before a pass: the bone matrices into the technique's "BoneMatrices" and the stream set.
    void SetupSkinning(IDirect3DDevice9* device, UINT stream);
    // Finds the bones among the scene's objects with their bind-pose offsets.
    void ResolveBones();
    bool AreBonesResolved() const { return m_bBonesResolved; }
    // The three rows of every bone's 4 x 3 matrix for the current pose.
    void UpdateBoneConstants();
    const std::vector<D3DXVECTOR4>& GetBoneConstants() const { return m_BoneConstants; }
    void AppendBoneNameSuffix(const std::string& suffix);
    void RenameBone(const std::string& oldName, const std::string& newName);
    uint32_t RemapBoneIndex(uint32_t index) const;
    size_t GetBoneCount() const { return m_Bones.size(); }
    const MeshBone& GetBone(size_t position) const { return m_Bones[position]; }
    uint8_t GetBoneIndex(size_t position) const { return m_Bones[position].index; }
    size_t GetBoneObjectCount() const { return m_BoneObjects.size(); }
    Object* GetBoneObject(size_t index) const { return m_BoneObjects[index]; }
    const D3DXMATRIX& GetBoneOffset(size_t index) const { return m_BoneOffsets[index]; }
    CManagedVertexBuffer* GetBoneInfoBuffer() const { return m_pBoneInfoBuffer.get(); }
    void DrawBoneBoxes();

    void WriteMeshInfo(const std::string& directory);

    // Process-wide switches and counters.
    static void SetMeshOptimisation(bool optimise);
    static uint32_t GetDrawnTriangleCount();
    static void ResetDrawnTriangleCount();
    static void AddDrawnTriangles(uint32_t count);
    // The length of the debug lines of DrawNormals (0 draws none).
    static void SetNormalLength(float length);
    static float GetNormalLength();

private:
    ~Mesh() override;

    void CreateBuffers(const ScenePack::Mesh& record, Scene* scene, bool optimise);
    void SplitBlendData();
    void CreateDeviceBuffers(bool optimise);
    std::shared_ptr<CManagedVertexBuffer> NewVertexRange(size_t size, DWORD usage, const std::string& name) const;
    std::string RangeName() const;
    DWORD DefaultVertexUsage() const;
    void ComputeSmoothedNormals();
    void ComputeBoundsAndCorners();
    const char* OwnerName() const;
    // Tangent frames.
    bool ComputeTangents(bool smoothed, bool fromCache);
    std::vector<struct MenderVertex> FillMenderVertices(bool smoothed, size_t count) const;
    void CreateMendedVertexBuffer(bool smoothed);
    void CreateMendedIndexBuffer();
    void CreateTangentStream(bool smoothed, const std::vector<struct MenderVertex>& records);
    // Puts the vertices of the array in the order of the vertex mapping.
    void RemapVertexArray(std::vector<uint8_t>& vertices) const;
    std::string TangentCacheName(bool smoothed, bool frames) const;
    std::shared_ptr<CManagedVertexBuffer>& CurrentTangentStream();

    std::shared_ptr<std::vector<uint8_t>> m_pVertexData;
    std::vector<uint8_t> m_SmoothedVertexData;
    std::map<uint32_t, uint32_t> m_BoneIndexMap;
    bool m_bSmoothedNormalsReady = false;
    int32_t m_nVertexCount = 0;
    std::shared_ptr<std::vector<uint16_t>> m_pIndexData;
    int32_t m_nTriangleCount = 0;
    Material* m_pMaterial = nullptr;
    Technique* m_pLastTechnique = nullptr;
    bool m_bOmniTechnique = false;
    uint32_t m_nFVF = 0;
    std::vector<BlendRecord> m_BlendRecords;
    bool m_bTransparent = false;
    std::shared_ptr<CManagedVertexBuffer> m_pVertexBuffer;
    int32_t m_nStride = 0;
    std::shared_ptr<CManagedIndexBuffer> m_pIndexBuffer;
    DWORD m_nCullMode = 0;
    D3DXVECTOR3 m_BoundsMin;
    D3DXVECTOR3 m_BoundsMax;
    std::vector<D3DXVECTOR3> m_Corners;
    D3DXPLANE m_SavedPlanes[6];
    bool m_bInFrustum = true;
    D3DXMATRIX m_SavedWorld;
    bool m_bFrustumComputed = false;
    bool m_bCulling = true;
    bool m_bFixedVertexInput = true;
    bool m_bUseMaterial = true;
    std::vector<MeshBone> m_Bones;
    bool m_bLogRenderInfo = false;
    GeomObject* m_pOwner = nullptr;
    uint32_t m_nMeshIndex = 0;
    std::shared_ptr<CManagedVertexBuffer> m_pTangentStream;
    std::shared_ptr<CManagedVertexBuffer> m_pSmoothedTangentStream;
    bool m_bUploadedVertexMode = false;
    COccluderManager* m_pOccluderManager = nullptr;
    bool m_bOccluded = false;
    std::vector<uint32_t> m_VertexMapping;
    std::vector<uint32_t> m_MendedIndices;
    bool m_bCustomUsage = false;
    DWORD m_nCustomUsage = 0;
    std::vector<D3DXVECTOR3> m_RayTestPositions;
    TriangleTreeNode m_TriangleTree;
    Scene* m_pScene = nullptr;
    // Skinning state.
    std::shared_ptr<CManagedVertexBuffer> m_pBoneInfoBuffer;
    std::vector<D3DXMATRIX> m_BoneOffsets;
    std::vector<Object*> m_BoneObjects;
    std::vector<D3DXVECTOR4> m_BoneConstants;
    bool m_bBoneMode = false;
    Material* m_pBoneConstantMaterial = nullptr;
    std::weak_ptr<EffectVariable> m_BoneConstantVariable;
    bool m_bBonesResolved = false;
    bool m_bSmoothedNormals = false;
    bool m_bValid = true;
    // Tangents that could not be made (too many vertices after mending) are
    // not tried again every frame.
    bool m_bTangentsRefused = false;
    // A default material made for a name the scene lacks; the mesh keeps it alive.
    std::shared_ptr<Material> m_pOwnMaterial;
};

// The object's world matrix at the start of its animation: its first key
// frame times those of its ancestors (identity for an object without frames).
D3DXMATRIX GetBindPoseMatrix(const Object* object);

// Why a file's mesh record can't be built (its vertex and index bytes, index
// bounds, vertex count and blend layout), or empty when it can.
std::string CheckMeshRecord(const ScenePack::Mesh& record);

// D3DXOptimizeVertices' order for the vertex cache (remap[old] = new), or its
// failure; E_NOTIMPL where the D3DX build lacks the function.
HRESULT OptimizeVertexOrder(const std::vector<uint16_t>& indices, uint32_t vertexCount, std::vector<DWORD>& remap);

// The vertex order that the triangle list first touches them in (the order a
// vertex cache wants); vertices no triangle uses come last. remap[old] = new.
std::vector<DWORD> VertexOrderOfFirstUse(const std::vector<uint16_t>& indices, uint32_t vertexCount);

// Sorts the triangle list in place by the mean distance of its corners from
// the eye (positions transformed by the matrix): far first or near first.
void SortTrianglesByDistance(const D3DXVECTOR3& eye, const D3DXMATRIX& matrix, bool farFirst, const uint8_t* positions,
        int32_t vertexCount, int32_t stride, uint16_t* triangles, int32_t triangleCount);
