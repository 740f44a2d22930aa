// Mesh: checking a file's mesh record, splitting off blend data, filling the
// pooled vertex and index ranges (reordered for the vertex cache when the
// mesh is static), copies and clones, and replacing ranges with new usages.
#include "Scene/Mesh.h"

#include <d3dx9mesh.h>

#include <algorithm>
#include <cstring>

#include "Scene/Material/Material.h"
#include "Graphics/TexMap/Map.h"
#include "Scene.pb/Scene.pb.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Scene/VertexLayout.h"
#include "Utils/DXErrorName.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/LogMessageBudget.h"
#include "Utils/MissingFunctionGuard.h"

namespace {

// Turns one mesh record of the scene file into CPU copies of vertices and indices plus pooled
// device ranges with the same contents. The constructor picks the normals mode, then CreateBuffers
// checks the record, splits off blend data, reorders static geometry, uploads it and attaches a
// material and bones. That order matters, because the blend split decides the vertex format, the
// buffer usage and whether reordering is allowed. Data and ranges are held by shared pointers, so
// copies share them, and the methods that change a range put a new one in its place and leave the
// old one to the other holders.
bool g_bMeshOptimisation = true;
// Raised by AddDrawnTriangles and set back to zero only by ResetDrawnTriangleCount; being
// unsigned, it wraps past 32 bits.
uint32_t g_nDrawnTriangles = 0;

// Position with blend weights, or the last weight as four bone indices.
constexpr uint32_t BlendBits = 0x100c;
// Position, three weights and four bone indices.
constexpr uint32_t BlendedPrefixBytes = 28;

} // namespace

// Read while a mesh builds its device buffers, so a change affects meshes created later and leaves
// existing ones in their order.
void Mesh::SetMeshOptimisation(bool optimise)
{
    g_bMeshOptimisation = optimise;
}

uint32_t Mesh::GetDrawnTriangleCount()
{
    return g_nDrawnTriangles;
}

void Mesh::ResetDrawnTriangleCount()
{
    g_nDrawnTriangles = 0;
}

void Mesh::AddDrawnTriangles(uint32_t count)
{
    g_nDrawnTriangles += count;
}

// The tests build on each other: the count is known to be non-negative and the stride non-zero
// before either enters the size comparison. CreateBuffers copies bytes without further bounds
// checks, so whatever it relies on has to be tested here.
std::string CheckMeshRecord(const ScenePack::Mesh& record)
{
    const int32_t count = record.numvertices();
    const uint32_t fvf = uint32_t(record.vertexformat());
    if (count < 0) return FormatString("it announces %d vertices", count);
    if (count > kMaxMeshVertices)
        return FormatString("it has %d vertices, more than 16-bit indices address (%d)", count, kMaxMeshVertices);
    const uint32_t stride = D3DXGetFVFVertexSize(fvf);
    if (stride == 0) return FormatString("its vertex format 0x%x has no vertex size", fvf);
    // A blended vertex must hold at least 12 bytes of position, 12 of weights and 4 of bone
    // indices, the 28 bytes that SplitBlendData cuts off.
    if ((fvf & BlendBits) && stride < BlendedPrefixBytes)
        return FormatString(
                "its vertices of %u bytes (format 0x%x) are too short for a position with blend data", stride, fvf);
    const size_t vertexBytes = record.vertices().size();
    // The product is taken in 64 bits so that a large count cannot wrap to a size that happens to
    // match.
    if (vertexBytes != uint64_t(count) * stride)
        return FormatString("its %zu vertex bytes are not %d vertices of %u bytes", vertexBytes, count, stride);
    const int32_t indexCount = record.numindices();
    if (indexCount < 0) return FormatString("it announces %d indices", indexCount);
    const size_t indexBytes = record.indices().size();
    // Surplus index bytes are accepted; only too few are refused.
    if (indexBytes < uint64_t(indexCount) * 2)
        return FormatString("its %zu index bytes hold fewer than its %d indices", indexBytes, indexCount);
    const uint8_t* indices = reinterpret_cast<const uint8_t*>(record.indices().data());
    // Only whole triangles are checked, since CreateBuffers drops the remainder: of 8 announced
    // indices, 6 are tested and 2 triangles kept.
    const size_t used = size_t(indexCount / 3) * 3;
    for (size_t i = 0; i < used; ++i) {
        // Assembled from two bytes, low one first, so the record's bytes need no 16-bit alignment:
        // 0x34 0x12 gives 0x1234.
        const uint32_t index = uint32_t(indices[2 * i]) | uint32_t(indices[2 * i + 1]) << 8;
        if (index >= uint32_t(count))
            return FormatString("index %u at position %zu is past its %d vertices", index, i, count);
    }
    return std::string();
}

// Both data vectors exist from the start, even if the record is refused, because the accessors
// dereference them without a null test.
Mesh::Mesh(const ScenePack::Mesh& record, Scene* scene, GeomObject* owner, uint32_t meshIndex, bool optimise)
    : m_pVertexData(std::make_shared<std::vector<uint8_t>>()), m_pIndexData(std::make_shared<std::vector<uint16_t>>()),
      m_pOwner(owner), m_nMeshIndex(meshIndex), m_pScene(scene)
{
    for (D3DXPLANE& plane : m_SavedPlanes) plane = D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);
    D3DXMatrixIdentity(&m_SavedWorld);
    // Has to be known before CreateBuffers, which passes it on to SelectVertexData.
    m_bSmoothedNormals = scene && owner && scene->MatchesMeshNamePattern(owner->GetName());
    CreateBuffers(record, scene, optimise);
    ComputeBoundsAndCorners();
}

// Shared pointers make the copy cheap: vertex data, index data, ranges and tangent streams are the
// same objects as the source's, while plain vectors such as the blend records are duplicated. The
// raw material pointer stays valid even for a default material, as m_pOwnMaterial is shared along
// with it.
Mesh::Mesh(const Mesh& source)
    : RefCounter(), m_pVertexData(source.m_pVertexData), m_SmoothedVertexData(source.m_SmoothedVertexData),
      m_BoneIndexMap(source.m_BoneIndexMap), m_bSmoothedNormalsReady(source.m_bSmoothedNormalsReady),
      m_nVertexCount(source.m_nVertexCount), m_pIndexData(source.m_pIndexData),
      m_nTriangleCount(source.m_nTriangleCount), m_pMaterial(source.m_pMaterial),
      m_pLastTechnique(source.m_pLastTechnique), m_bOmniTechnique(source.m_bOmniTechnique), m_nFVF(source.m_nFVF),
      m_BlendRecords(source.m_BlendRecords), m_bTransparent(source.m_bTransparent),
      m_pVertexBuffer(source.m_pVertexBuffer), m_nStride(source.m_nStride), m_pIndexBuffer(source.m_pIndexBuffer),
      m_nCullMode(source.m_nCullMode), m_BoundsMin(source.m_BoundsMin), m_BoundsMax(source.m_BoundsMax),
      m_Corners(source.m_Corners), m_bInFrustum(source.m_bInFrustum), m_SavedWorld(source.m_SavedWorld),
      m_bFrustumComputed(source.m_bFrustumComputed), m_bCulling(source.m_bCulling),
      m_bFixedVertexInput(source.m_bFixedVertexInput), m_bUseMaterial(source.m_bUseMaterial), m_Bones(source.m_Bones),
      m_bLogRenderInfo(source.m_bLogRenderInfo), m_pOwner(source.m_pOwner), m_nMeshIndex(source.m_nMeshIndex),
      m_pTangentStream(source.m_pTangentStream), m_pSmoothedTangentStream(source.m_pSmoothedTangentStream),
      m_bUploadedVertexMode(source.m_bUploadedVertexMode), m_pOccluderManager(nullptr), m_bOccluded(false),
      m_VertexMapping(source.m_VertexMapping), m_MendedIndices(source.m_MendedIndices),
      m_bCustomUsage(source.m_bCustomUsage), m_nCustomUsage(source.m_nCustomUsage),
      m_RayTestPositions(source.m_RayTestPositions), m_TriangleTree(source.m_TriangleTree), m_pScene(source.m_pScene),
      m_pBoneInfoBuffer(source.m_pBoneInfoBuffer), m_BoneOffsets(source.m_BoneOffsets),
      m_BoneObjects(source.m_BoneObjects), m_BoneConstants(source.m_BoneConstants), m_bBoneMode(source.m_bBoneMode),
      m_pBoneConstantMaterial(source.m_pBoneConstantMaterial), m_BoneConstantVariable(source.m_BoneConstantVariable),
      m_bBonesResolved(source.m_bBonesResolved), m_bSmoothedNormals(source.m_bSmoothedNormals),
      m_bValid(source.m_bValid), m_bTangentsRefused(source.m_bTangentsRefused), m_pOwnMaterial(source.m_pOwnMaterial)
{
    std::memcpy(m_SavedPlanes, source.m_SavedPlanes, sizeof(m_SavedPlanes));
}

// The shared pointers drop their part of the data and ranges; owner, scene and material are plain
// pointers that the mesh does not delete.
Mesh::~Mesh() = default;

// Starts as a sharing copy and then replaces only the vertex data and vertex range. Index data,
// index range and tangent streams remain shared with the source.
Mesh* Mesh::Clone() const
{
    Mesh* clone = new Mesh(*this);
    clone->m_pVertexData = std::make_shared<std::vector<uint8_t>>(*m_pVertexData);
    if (m_pVertexBuffer) {
        clone->m_pVertexBuffer = NewVertexRange(m_pVertexBuffer->GetSize(), DefaultVertexUsage(),
                FormatString("%s_mesh%02u_clone", OwnerName(), m_nMeshIndex));
        // The contents come from the source's range rather than its vertex data, so whatever the
        // range holds at this moment is what the clone draws.
        std::memcpy(clone->m_pVertexBuffer->Lock(true), m_pVertexBuffer->Lock(false), m_pVertexBuffer->GetSize());
    }
    return clone;
}

const char* Mesh::OwnerName() const
{
    return m_pOwner ? m_pOwner->GetName().c_str() : "";
}

// An owner "door" with mesh index 3 gives "door_mesh03".
std::string Mesh::RangeName() const
{
    // The owner's name is data: it goes in as an argument, never as the format.
    return FormatString("%s_mesh%02u", OwnerName(), m_nMeshIndex);
}

// A usage set through SetVertexBufferUsage wins. Otherwise meshes with split blend data get a
// dynamic range and the rest a static one, which is why SplitBlendData must run before the range
// is made.
DWORD Mesh::DefaultVertexUsage() const
{
    if (m_bCustomUsage) return m_nCustomUsage | D3DUSAGE_WRITEONLY;
    return (m_BlendRecords.empty() ? 0 : D3DUSAGE_DYNAMIC) | D3DUSAGE_WRITEONLY;
}

// Takes the format from m_nFVF, so that must already describe the bytes about to be stored.
std::shared_ptr<CManagedVertexBuffer> Mesh::NewVertexRange(size_t size, DWORD usage, const std::string& name) const
{
    return CVertexBufferManager::Instance()->CreateBuffer(
            UINT(size), m_nFVF, usage, D3DPOOL_DEFAULT, false, name.c_str());
}

void Mesh::CreateBuffers(const ScenePack::Mesh& record, Scene* scene, bool optimise)
{
    m_nFVF = uint32_t(record.vertexformat());
    if (m_nFVF & D3DFVF_DIFFUSE)
        CLogMessageBudget::Log("Object %s[%u] have vertex color.\n", OwnerName(), m_nMeshIndex);
    // Format and stride are set even for a refused record, as the format is decoded again below
    // for the light map.
    m_nStride = int32_t(D3DXGetFVFVertexSize(m_nFVF));

    const std::string refusal = CheckMeshRecord(record);
    if (!refusal.empty()) {
        if (record.numvertices() > kMaxMeshVertices)
            CLogMessageBudget::Log("ERROR: Object %s contain more than 65535 vertices\n", OwnerName());
        CLogMessageBudget::Log("Mesh %s[%u] refused: %s\n", OwnerName(), m_nMeshIndex, refusal.c_str());
        m_bValid = false;
        m_nVertexCount = 0;
        m_nTriangleCount = 0;
    } else {
        m_nVertexCount = record.numvertices();
        m_pVertexData->assign(record.vertices().begin(), record.vertices().end());
        if (m_nFVF & BlendBits) SplitBlendData();
        m_nTriangleCount = record.numindices() / 3;
        // Sized by whole triangles, which cuts off one or two trailing indices and matches the
        // range that CheckMeshRecord tested.
        m_pIndexData->resize(size_t(m_nTriangleCount) * 3);
        if (!m_pIndexData->empty())
            std::memcpy(m_pIndexData->data(), record.indices().data(), m_pIndexData->size() * sizeof(uint16_t));
        // Blend records run parallel to the vertices by position. Reordering moves only the vertex
        // bytes, so a mesh with blend records keeps its file order; otherwise vertices would pick
        // up the weights of others.
        CreateDeviceBuffers(optimise && g_bMeshOptimisation && m_BlendRecords.empty());
        SelectVertexData(m_bSmoothedNormals);
    }

    // The material, also for a refused mesh, so every mesh has one.
    Material* material = scene ? scene->GetMaterial(record.materialname()) : nullptr;
    if (!material) {
        m_pOwnMaterial = std::make_shared<Material>();
        m_pOwnMaterial->SetName(record.materialname());
        material = m_pOwnMaterial.get();
    } else {
        VertexLayout layout;
        DecodeFVF(&layout, m_nFVF);
        Map* lightMap = material->GetMaterialEffect().GetLightMap();
        // With a single set of texture coordinates, index 0 is the only one the light map can
        // read.
        if (lightMap->GetTextureCount() > 0 && layout.nTexCoordSets == 1) lightMap->SetTexCoordIndex(0);
    }
    SetMaterial(material);

    // Bones are kept only when the blend data was really split off; a layout left in place has no
    // records and gets no bones.
    if (!m_BlendRecords.empty()) {
        const int bones = std::min(record.bone_size(), kMaxBones);
        if (bones < record.bone_size())
            CLogMessageBudget::Log("Mesh %s[%u]: %d bones, the first %d kept\n", OwnerName(), m_nMeshIndex,
                    record.bone_size(), kMaxBones);
        for (int i = 0; i < bones; ++i)
            m_Bones.push_back(MeshBone {record.bone(i).name(), uint8_t(record.bone(i).index())});
    }
}

// Cuts each vertex into position plus remainder, which stay in the vertex data, and a 16-byte
// BlendRecord. With position, blend data, a normal and one 2D texture coordinate, 48 bytes become
// 32 in the stream and 16 in the record. An early return leaves data, format and stride as they
// were.
void Mesh::SplitBlendData()
{
    const uint32_t oldStride = uint32_t(m_nStride);
    // Keeps the unsigned subtraction below from wrapping.
    if (oldStride < BlendedPrefixBytes) return;
    const uint32_t newFVF = (m_nFVF & ~BlendBits) | D3DFVF_XYZ;
    const uint32_t newStride = D3DXGetFVFVertexSize(newFVF);
    const uint32_t rest = oldStride - BlendedPrefixBytes;
    // The new format must be exactly the position followed by what the old vertex held after its blend data.
    if (newStride != 12 + rest) {
        LogPrintf(&MainLog,
                "Mesh %s[%u]: blend data of format 0x%x left in place, its layout is not position, weights, "
                "bone indices\n",
                OwnerName(), m_nMeshIndex, m_nFVF);
        return;
    }
    const size_t count = size_t(m_nVertexCount);
    std::vector<uint8_t> split(count * newStride);
    m_BlendRecords.resize(count);
    const uint8_t* source = m_pVertexData->data();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* vertex = source + i * oldStride;
        uint8_t* target = split.data() + i * newStride;
        std::memcpy(target, vertex, 12);
        // Three float weights and four index bytes, offsets 12 to 27 of the old vertex, fill the
        // record exactly.
        std::memcpy(&m_BlendRecords[i], vertex + 12, sizeof(BlendRecord));
        std::memcpy(target + 12, vertex + BlendedPrefixBytes, rest);
    }
    *m_pVertexData = std::move(split);
    m_nFVF = newFVF;
    m_nStride = int32_t(newStride);
}

namespace {

// A remap from an optimiser is used only when it is a permutation of 0..n-1.
bool IsPermutation(const std::vector<DWORD>& remap)
{
    // With n entries, all below n and none repeated, every slot is hit once: {1,0,2} passes and
    // {1,1,2} fails. A repeat would overwrite one element and leave another slot zeroed, and an
    // entry past the end would index outside the arrays.
    std::vector<bool> seen(remap.size(), false);
    for (DWORD entry : remap) {
        if (entry >= remap.size() || seen[entry]) return false;
        seen[entry] = true;
    }
    return true;
}

// Wine's D3DX has no D3DXOptimizeVertices (its stub raises): once it has
// raised, it is not called again.
bool g_bVertexOptimiserMissing = false;

} // namespace

// The missing function is remembered for the whole process, so later calls return E_NOTIMPL at
// once. After a failure the remap may still be zeros, so callers must look at the result before
// using it.
HRESULT OptimizeVertexOrder(const std::vector<uint16_t>& indices, uint32_t vertexCount, std::vector<DWORD>& remap)
{
    remap.assign(vertexCount, 0);
    if (g_bVertexOptimiserMissing) return E_NOTIMPL;
    HRESULT hr = E_FAIL;
    const bool returned = CallUnlessMissing([&] {
        hr = D3DXOptimizeVertices(indices.data(), UINT(indices.size() / 3), vertexCount, FALSE, remap.data());
    });
    if (returned) return hr;
    g_bVertexOptimiserMissing = true;
    return E_NOTIMPL;
}

// For indices 2,0,3, 0,3,1 and five vertices, the first pass numbers 2, 0, 3, 1 as 0 to 3 and the
// second gives unused vertex 4 the last place, so remap is {1,3,0,2,4}. The result is a
// permutation by construction.
std::vector<DWORD> VertexOrderOfFirstUse(const std::vector<uint16_t>& indices, uint32_t vertexCount)
{
    std::vector<DWORD> remap(vertexCount, DWORD(-1));
    DWORD next = 0;
    for (uint16_t index : indices)
        if (index < vertexCount && remap[index] == DWORD(-1)) remap[index] = next++;
    for (DWORD& entry : remap)
        if (entry == DWORD(-1)) entry = next++;
    return remap;
}

// Triangles are reordered first and vertices second, because the vertex order follows the sequence
// in which the final triangle list uses them. The work is done on references to the mesh's own
// data, so CPU copies and device ranges end up in the same order.
void Mesh::CreateDeviceBuffers(bool optimise)
{
    const std::string name = RangeName();
    std::vector<uint16_t>& indices = *m_pIndexData;
    std::vector<uint8_t>& vertices = *m_pVertexData;
    const UINT triangles = UINT(m_nTriangleCount), count = UINT(m_nVertexCount), stride = UINT(m_nStride);

    m_pIndexBuffer = CIndexBufferManager::Instance()->CreateBuffer(UINT(indices.size() * sizeof(uint16_t)),
            D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, name.c_str());
    if (optimise && triangles > 0) {
        std::vector<DWORD> faceRemap(triangles);
        const HRESULT hr = D3DXOptimizeFaces(indices.data(), triangles, count, FALSE, faceRemap.data());
        if (FAILED(hr) || !IsPermutation(faceRemap)) {
            LogPrintf(&MainLog, "FAILED to optimize mesh (parent object %s) index buffer: %s\n", OwnerName(),
                    FAILED(hr) ? GetDXErrorName(hr) : "not a permutation");
            // Without a usable triangle order the vertex step is skipped too, and the mesh keeps
            // the file's order.
            optimise = false;
        } else {
            std::vector<uint16_t> reordered(indices.size());
            // The face remap reads new to old: with {2,0,1}, the first triangle written is old
            // triangle 2.
            for (UINT i = 0; i < triangles; ++i)
                std::memcpy(&reordered[i * 3], &indices[faceRemap[i] * 3], 3 * sizeof(uint16_t));
            indices = std::move(reordered);
        }
    }

    m_pVertexBuffer = NewVertexRange(vertices.size(), DefaultVertexUsage(), name);
    if (optimise && count > 0 && triangles > 0) {
        std::vector<DWORD> vertexRemap(count);
        const HRESULT hr = OptimizeVertexOrder(indices, count, vertexRemap);
        if (FAILED(hr) || !IsPermutation(vertexRemap)) {
            CLogMessageBudget::Log("FAILED to optimize mesh (parent object %s) vertex buffer: %s\n", OwnerName(),
                    FAILED(hr) ? GetDXErrorName(hr) : "not a permutation");
            // The order the reordered triangles first use the vertices in still suits the vertex cache.
            vertexRemap = VertexOrderOfFirstUse(indices, count);
        }
        std::vector<uint8_t> reordered(vertices.size());
        // The vertex remap runs the other way, old to new, so vertex i is written to slot
        // vertexRemap[i].
        for (UINT i = 0; i < count; ++i)
            std::memcpy(&reordered[size_t(vertexRemap[i]) * stride], &vertices[size_t(i) * stride], stride);
        // The indices must follow the moved vertices: with the remap {1,3,0,2,4}, triangle 2,0,3
        // becomes 0,1,2.
        for (uint16_t& index : indices) index = uint16_t(vertexRemap[index]);
        vertices = std::move(reordered);
    }
    // Uploaded last, once both orders are final; empty data is skipped, so no range is locked for
    // it.
    if (!indices.empty()) std::memcpy(m_pIndexBuffer->Lock(true), indices.data(), indices.size() * sizeof(uint16_t));
    if (!vertices.empty()) std::memcpy(m_pVertexBuffer->Lock(true), vertices.data(), vertices.size());
}

// A range's usage is fixed when it is created, so a different one means a new range, a copy of the
// contents and a swap. Sharing copies of the mesh keep the old range. The usage is stored even if
// there is no range yet, and DefaultVertexUsage applies it later.
void Mesh::SetVertexBufferUsage(DWORD usage)
{
    if (m_pVertexBuffer && m_pVertexBuffer->GetUsage() != usage) {
        std::shared_ptr<CManagedVertexBuffer> range = NewVertexRange(m_pVertexBuffer->GetSize(), usage, RangeName());
        std::memcpy(range->Lock(true), m_pVertexBuffer->Lock(false), m_pVertexBuffer->GetSize());
        m_pVertexBuffer = range;
    }
    std::shared_ptr<CManagedVertexBuffer>& tangents = CurrentTangentStream();
    if (tangents && tangents->GetUsage() != usage) {
        // Created directly rather than by NewVertexRange, since the tangent stream has its own
        // format and not the mesh's.
        std::shared_ptr<CManagedVertexBuffer> range = CVertexBufferManager::Instance()->CreateBuffer(
                tangents->GetSize(), tangents->GetFormat(), usage, D3DPOOL_DEFAULT, false, RangeName().c_str());
        std::memcpy(range->Lock(true), tangents->Lock(false), tangents->GetSize());
        tangents = range;
    }
    m_bCustomUsage = true;
    m_nCustomUsage = usage;
}

// The size test comes before any member changes, so a refusal leaves the mesh intact: 100 vertices
// of a 32-byte format need exactly 3200 bytes. Vertex count and indices stay, so the new vertices
// must be in the mesh's current order.
bool Mesh::ReplaceVertexFormat(uint32_t fvf, const std::vector<uint8_t>& vertices, DWORD usage, const std::string& name)
{
    const UINT stride = D3DXGetFVFVertexSize(fvf);
    if (stride == 0 || m_nVertexCount <= 0 || vertices.size() != size_t(stride) * size_t(m_nVertexCount)) return false;
    std::shared_ptr<CManagedVertexBuffer> range = CVertexBufferManager::Instance()->CreateBuffer(
            UINT(vertices.size()), fvf, usage, D3DPOOL_DEFAULT, false, name.c_str());
    std::memcpy(range->Lock(true), vertices.data(), vertices.size());
    m_nFVF = fvf;
    m_nStride = int32_t(stride);
    m_pVertexBuffer = range;
    // A new vector instead of an assignment into the old one, which copies of this mesh may still
    // share.
    m_pVertexData = std::make_shared<std::vector<uint8_t>>(vertices);
    // The smoothed copy was of the old layout.
    m_SmoothedVertexData.clear();
    m_bSmoothedNormalsReady = false;
    return true;
}

DWORD Mesh::GetVertexBufferUsage() const
{
    return m_pVertexBuffer ? m_pVertexBuffer->GetUsage() : 0;
}

// Gives up only this mesh's share; a range lives on while a copy holds it. The CPU data stays, and
// GetVertexBuffer returns null afterwards.
void Mesh::ReleaseBuffers()
{
    m_pVertexBuffer.reset();
    m_pIndexBuffer.reset();
}

IDirect3DVertexBuffer9* Mesh::GetVertexBuffer() const
{
    return m_pVertexBuffer ? m_pVertexBuffer->GetBuffer() : nullptr;
}

// An ordering for sorting that puts meshes from the same pooled vertex buffer next to each other;
// two such meshes compare as equal. Neither pointer may be null.
bool Mesh::CompareVertexBuffers(const Mesh* a, const Mesh* b)
{
    return a->GetVertexBuffer() < b->GetVertexBuffer();
}

// Returns the member itself by reference, so SetVertexBufferUsage can put a new range in the slot
// of the current normals mode.
std::shared_ptr<CManagedVertexBuffer>& Mesh::CurrentTangentStream()
{
    return m_bSmoothedNormals ? m_pSmoothedTangentStream : m_pTangentStream;
}

// Answers for the current normals mode only; a stream made for the other mode does not count.
bool Mesh::HasTangentStream() const
{
    return (m_bSmoothedNormals ? m_pSmoothedTangentStream : m_pTangentStream) != nullptr;
}

CManagedVertexBuffer* Mesh::GetTangentStream() const
{
    return (m_bSmoothedNormals ? m_pSmoothedTangentStream : m_pTangentStream).get();
}
