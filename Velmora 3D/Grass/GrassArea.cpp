// Grass generation: preparation from the sample and surface objects, the
// density-guided scatter into sub-areas, baking every copy into one vertex
// and one index array, and the pooled buffers that keep them.
#include "Grass/GrassArea.h"

#include <d3dx9.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "DrawingUtils/DebugInfo.h"
#include "Scene/Material/Material.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/Map.h"
#include "Grass/GrassController.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/Surface.h"
#include "Utils/Log.h"
#include "Utils/NumericUtils.h"

namespace {

// Builds a surface's grass once on the CPU and keeps only what drawing needs. Create runs Prepare,
// which resolves the surface and the sample's sizes, then Generate, which scatters items into
// sub-areas and bakes them into byte arrays, then CreateBuffers, which uploads those arrays. The
// steps share the instance counts and the index width, so their order is fixed. Once Generate has
// run, the working arrays are freed whether or not it succeeded. Per view, UpdateCamera refreshes
// the distances that IsSubAreaDrawn tests.
bool HasTexture(Map* map)
{
    return map && map->GetCurrentTexture() != nullptr;
}

// Folds a coordinate that left [0, 1] by up to one width back into it.
float Mirror(float t)
{
    if (t < 0.0f) t = -t;
    if (t > 1.0f) t = 2.0f - t;
    return t;
}

} // namespace

// m_pDevice is read from m_pResourceManager, which works because the header declares the manager
// first; members are initialised in declaration order.
GrassArea::GrassArea(GrassController* controller, Scene* scene, const D3DCAPS9* caps)
    : m_pController(controller), m_pResourceManager(CResourceManager::Instance()),
      m_pDevice(m_pResourceManager->GetDevice()), m_pCaps(caps), m_pScene(scene), m_Timer(1.0f, 0.0f, GetGlobalTimer())
{
    for (D3DXVECTOR3& corner : m_BoxCorners) corner = D3DXVECTOR3(0, 0, 0);
    D3DXMatrixIdentity(&m_ProjectionMatrix);
}

GrassArea::~GrassArea() = default;

std::string GrassArea::GetSurfaceName() const
{
    return m_pDesc && m_pDesc->surfaceObject ? m_pDesc->surfaceObject->GetName() : std::string();
}

bool GrassArea::Create(const GrassAreaDesc& desc)
{
    // The new copy is made before the old description is released, so desc may refer to the area's
    // own current one.
    m_pDesc.reset(new GrassAreaDesc(desc));
    if (!Prepare()) return false;
    const bool generated = Generate();
    const bool baked = generated && CreateBuffers();
    // Runs on failure too, so a failed generation does not keep its arrays or the height map.
    FreeGenerationData();
    m_bCreated = generated && baked;
    return m_bCreated;
}

// The area's references to the old buffers are dropped before new ones are requested. The outcome
// is read through IsCreated.
void GrassArea::Recreate(const GrassAreaDesc& desc)
{
    m_pVertexBuffer.reset();
    m_pIndexBuffer.reset();
    ResetGenerationFields();
    LogPrintf(&MainLog, "Recreating grass.\n");
    Create(desc);
}

// Clears only what generation produces. Drawing settings such as waves, ambient, culling and draw
// distance are left alone and survive a Recreate.
void GrassArea::ResetGenerationFields()
{
    m_pSurface = nullptr;
    m_SampleVertices.clear();
    m_SampleIndices.clear();
    m_Vertices.clear();
    m_Indices.clear();
    m_nFVF = 0;
    m_nVertexSize = 0;
    m_nInstanceVertexCount = m_nInstanceTriangleCount = m_nInstanceIndexCount = 0;
    m_nInstanceVertexBytes = m_nInstanceIndexBytes = 0;
    m_nVertexCount = m_nTriangleCount = 0;
    m_nVertexBytes = m_nIndexBytes = 0;
    m_IndexFormat = D3DFMT_UNKNOWN;
    m_nSampleIndexSize = m_nBufferIndexSize = 0;
    m_pSampleMaterial = m_pSurfaceMaterial = nullptr;
    m_SubAreas.clear();
    for (D3DXVECTOR3& corner : m_BoxCorners) corner = D3DXVECTOR3(0, 0, 0);
    m_bCreated = false;
}

bool GrassArea::Prepare()
{
    GrassAreaDesc& desc = *m_pDesc;
    if (!desc.Validate()) {
        LogPrintf(&MainLog, "Error while generating grass. Bad parameters passed.\n");
        return false;
    }
    m_pSurface = desc.surface;
    // A surface supplied in the description takes precedence; otherwise the controller provides
    // one for the requested cell grid.
    if (!m_pSurface) {
        m_pSurface = m_pController ? m_pController->GetSurface(desc.surfaceObject, desc.widthCells, desc.heightCells)
                                   : nullptr;
        if (!m_pSurface) {
            LogPrintf(&MainLog, "Error while generating grass. Unable to generate surface.\n");
            return false;
        }
        ComputeBox();
    }
    if (desc.sample->GetMeshCount() != 1) {
        LogPrintf(&MainLog,
                "Error while generating grass. Grass sample(\"%s\") has wrong number of meshes. One mesh required.\n",
                desc.sample->GetName().c_str());
        return false;
    }
    Mesh* sampleMesh = desc.sample->GetMesh(0);
    m_pSampleMaterial = sampleMesh->GetMaterial();
    // Missing textures only cause warnings here and below; generation goes on without them.
    if (!m_pSampleMaterial || !HasTexture(m_pSampleMaterial->GetMaterialEffect().GetDiffuseAlphaMap()))
        LogPrintf(&MainLog, "Warning. Diffuse and alpha textures must be in one map in grass instance material.\n");

    Mesh* surfaceMesh = desc.surfaceObject->GetMeshCount() ? desc.surfaceObject->GetMesh(0) : nullptr;
    m_pSurfaceMaterial = surfaceMesh ? surfaceMesh->GetMaterial() : nullptr;
    const bool lightMap = m_pSurfaceMaterial && HasTexture(m_pSurfaceMaterial->GetMaterialEffect().GetLightMap());
    if (!lightMap) LogPrintf(&MainLog, "Warning. Grass surface must have a lightmap.\n");

    m_nInstanceVertexCount = sampleMesh->GetVertexCount();
    m_nInstanceTriangleCount = sampleMesh->GetTriangleCount();
    m_nInstanceIndexCount = 3 * m_nInstanceTriangleCount;
    m_nFVF = GrassVertexFVF;
    // Three position floats and one three-float texture coordinate give 24 bytes, the size of
    // GrassVertex. WriteInstance steps through the vertices by that struct, so the format and the
    // struct must change together.
    m_nVertexSize = int(D3DXGetFVFVertexSize(m_nFVF));
    m_nInstanceVertexBytes = uint32_t(m_nInstanceVertexCount * m_nVertexSize);
    m_nSampleIndexSize = 2;
    // Starts at 16 bits; Generate widens it to 4 bytes when the copy count needs that.
    m_nBufferIndexSize = 2;
    m_IndexFormat = D3DFMT_INDEX16;

    if (!lightMap)
        LogPrintf(&MainLog, "Warning. No lightmap on grass surface. \"%s\"\n", desc.surfaceObject->GetName().c_str());
    if (desc.surfaceObject->GetMeshCount() != 1)
        LogPrintf(&MainLog, "Warning. Grass surface must contain one mesh. \"%s\"\n",
                desc.surfaceObject->GetName().c_str());
    return true;
}

// Cuts the wanted count to what the vertex index and primitive limits allow, switching to 32-bit
// indices only when 16 bits are too few and the device can address more. With 100 vertices per
// copy, 16 bits hold 65535 / 100 = 655 copies. A request for 1000 becomes 655 if MaxVertexIndex is
// 65535, but stays 1000 with 32-bit indices if it is 1048575.
int GrassArea::LimitCopyCount(
        int wanted, int verticesPerCopy, int trianglesPerCopy, const D3DCAPS9& caps, bool* use32BitIndices)
{
    // An empty sample makes no copies (and no division by zero).
    if (verticesPerCopy <= 0 || trianglesPerCopy <= 0 || wanted <= 0) return 0;
    const int64_t maxVertexIndex = int64_t(caps.MaxVertexIndex);
    if (!*use32BitIndices) {
        const int64_t limit16 = std::min<int64_t>(maxVertexIndex, 65535) / verticesPerCopy;
        if (wanted > limit16) {
            if (maxVertexIndex > 65535) {
                *use32BitIndices = true;
                wanted = int(std::min<int64_t>(wanted, maxVertexIndex / verticesPerCopy));
            } else {
                wanted = int(limit16);
            }
        }
    } else {
        wanted = int(std::min<int64_t>(wanted, maxVertexIndex / verticesPerCopy));
    }
    // Multiplied in 64 bits, as copies times triangles can exceed an int. An earlier switch to
    // 32-bit indices stands even if this cut makes the count small again.
    if (int64_t(caps.MaxPrimitiveCount) < int64_t(wanted) * trianglesPerCopy)
        wanted = int(int64_t(caps.MaxPrimitiveCount) / trianglesPerCopy);
    return wanted;
}

// v runs against y, so the surface's maximum y maps to v = 0. With x from -10 to 10, x = 12 gives
// 1.1, which is mirrored to 0.9. Both extents must be non-zero.
void GrassArea::GridCoordinates(float x, float y, float* u, float* v) const
{
    const float extentX = m_pSurface->GetMaxX() - m_pSurface->GetMinX();
    const float extentY = m_pSurface->GetMaxY() - m_pSurface->GetMinY();
    *u = Mirror((x - m_pSurface->GetMinX()) / extentX);
    *v = Mirror(1.0f - (y - m_pSurface->GetMinY()) / extentY);
}

// Applies the same density test as the scatter loop in Generate. A minHeight of 51 gives a
// threshold of 0.2, so 0.15 is refused; zero density is refused even when minHeight is 0. The
// density is written for refused points too.
bool GrassArea::AcceptsPoint(const D3DXVECTOR3& point, float* height)
{
    if (!m_pDesc || !m_pSurface) return false;
    float u, v;
    GridCoordinates(point.x, point.y, &u, &v);
    const float d = m_pDesc->SampleHeightMap(u, v);
    if (height) *height = d;
    return !(d == 0.0f || float(m_pDesc->minHeight) / 255.0f > d);
}

bool GrassArea::Generate()
{
    GrassAreaDesc& desc = *m_pDesc;
    Mesh* sampleMesh = desc.sample->GetMesh(0);
    m_SampleVertices.assign(m_nInstanceVertexBytes, 0);
    if (!m_SampleVertices.empty()) sampleMesh->GetVertices(m_SampleVertices.data(), m_SampleVertices.size(), m_nFVF);
    m_SampleIndices.assign(size_t(m_nInstanceIndexCount) * m_nSampleIndexSize, 0);
    if (!m_SampleIndices.empty()) sampleMesh->GetIndices(m_SampleIndices.data(), m_SampleIndices.size());
    m_Vertices.clear();
    m_Indices.clear();

    // Cells across times copies per cell times cells down: 10 * 3 * 4 asks for 120 copies.
    const float wantedF = float(desc.widthCells) * desc.grassesPerCell * float(desc.heightCells);
    int wanted = TruncatedInt(wantedF);
    bool use32 = m_IndexFormat == D3DFMT_INDEX32;
    D3DCAPS9 caps = {};
    // Without device caps the limits stay zero, so no copies are allowed and generation ends in
    // the error below.
    if (m_pCaps) caps = *m_pCaps;
    wanted = LimitCopyCount(wanted, m_nInstanceVertexCount, m_nInstanceTriangleCount, caps, &use32);
    if (use32) {
        m_IndexFormat = D3DFMT_INDEX32;
        m_nBufferIndexSize = 4;
    }
    // Must follow the choice of index width above.
    m_nInstanceIndexBytes = uint32_t(m_nInstanceIndexCount * m_nBufferIndexSize);

    const float originX = m_pSurface->GetMinX();
    const float originY = m_pSurface->GetMinY();
    const float rangeX = m_pSurface->GetMaxX() - originX;
    const float rangeY = m_pSurface->GetMaxY() - originY;
    const float cellWidth = rangeX / float(desc.widthSubAreas);
    const float cellHeight = rangeY / float(desc.heightSubAreas);
    m_SubAreas.clear();
    // Neighbouring rectangles compute their common edge with the same formula, so no gap is left
    // between them. A point that two of them contain goes to the first in this order.
    for (int c = 0; c < desc.widthSubAreas; ++c)
        for (int r = 0; r < desc.heightSubAreas; ++r)
            m_SubAreas.emplace_back(
                    new GrassSubArea(this, originX + float(c) * cellWidth, originY + float(r) * cellHeight,
                            originX + float(c + 1) * cellWidth, originY + float(r + 1) * cellHeight));

    desc.LockHeightMap();
    int placed = 0;
    const float threshold = float(desc.minHeight) / 255.0f;
    // Bounds the loop when much of the surface refuses grass: 500 wanted copies get at most 5000
    // tries, and running out simply leaves fewer copies.
    const int64_t maxAttempts = int64_t(wanted) * 10;
    for (int64_t attempt = 0; attempt < maxAttempts && placed < wanted; ++attempt) {
        const float x = RandomFraction() * rangeX + originX;
        const float y = RandomFraction() * rangeY + originY;
        D3DXVECTOR3 point;
        if (!m_pSurface->GetSurfacePoint(x, y, &point)) continue;
        float u, v;
        GridCoordinates(x, y, &u, &v);
        const float d = desc.SampleHeightMap(u, v);
        if (d == 0.0f || threshold > d) continue;
        GrassSubArea* target = nullptr;
        for (const std::unique_ptr<GrassSubArea>& subArea : m_SubAreas)
            if (subArea->Contains(x, y)) {
                target = subArea.get();
                break;
            }
        if (!target) continue;
        // Denser spots grow larger grass, reduced by a random share. With d = 0.8, maxScaleDelta =
        // 0.5, totalScale = 2 and a random 0.5, the scale is (0.8 - 0.2) * 2 = 1.2.
        const float scale = (d - RandomFraction() * desc.maxScaleDelta * d) * desc.totalScale;
        target->AddItem(GrassItem {point.x, point.y, point.z, scale});
        ++placed;
    }
    m_Vertices.resize(size_t(placed) * m_nInstanceVertexBytes);
    m_Indices.resize(size_t(placed) * m_nInstanceIndexCount * m_nBufferIndexSize);
    desc.UnlockHeightMap();

    // Empty sub-areas go before the corners are computed and the copies numbered, so later passes
    // see only those holding grass.
    m_SubAreas.erase(std::remove_if(m_SubAreas.begin(), m_SubAreas.end(),
                             [](const std::unique_ptr<GrassSubArea>& s) { return s->GetItemCount() == 0; }),
            m_SubAreas.end());
    float halfWidth, height;
    SampleExtents(&halfWidth, &height);
    for (const std::unique_ptr<GrassSubArea>& subArea : m_SubAreas) subArea->ComputeCorners(halfWidth, height);

    // Copies are numbered across sub-areas in list order, so the copies of one sub-area lie next
    // to each other in both arrays.
    int copies = 0;
    for (const std::unique_ptr<GrassSubArea>& subArea : m_SubAreas)
        for (int i = 0; i < subArea->GetItemCount(); ++i) WriteInstance(*subArea->GetItem(i), copies++);

    if (copies == 0) {
        LogPrintf(&MainLog, "Error while generating grass. No grass were added to surface \"%s\". \n",
                GetSurfaceName().c_str());
        return false;
    }
    m_nIndexBytes = uint32_t(copies) * uint32_t(m_nInstanceIndexCount) * 2u * (m_nBufferIndexSize == 4 ? 2u : 1u);
    // 24 is the size of GrassVertex.
    m_nVertexBytes = uint32_t(copies) * uint32_t(m_nInstanceVertexCount) * 24u;
    m_nTriangleCount = copies * m_nInstanceTriangleCount;
    m_nVertexCount = copies * m_nInstanceVertexCount;
    return true;
}

// Bakes one item into slot number copy of both arrays. The sample is scaled, turned about the
// vertical z axis and then moved to the item's place relative to the surface object, so the
// vertices are not in world space.
void GrassArea::WriteInstance(const GrassItem& item, int copy)
{
    const D3DXVECTOR3* origin = m_pDesc->surfaceObject->GetPosition();
    const D3DXVECTOR3 offset = D3DXVECTOR3(item.x, item.y, item.z) - (origin ? *origin : D3DXVECTOR3(0, 0, 0));

    D3DXMATRIX rotation, scaling, matrix;
    D3DXMatrixRotationYawPitchRoll(&rotation, 0.0f, 0.0f, RandomFraction() * 2.0f * D3DX_PI - D3DX_PI);
    D3DXMatrixScaling(&scaling, item.scale, item.scale, item.scale);
    D3DXMatrixMultiply(&matrix, &scaling, &rotation);

    const size_t vertexStart = size_t(copy) * m_nInstanceVertexBytes;
    if (m_Vertices.size() < vertexStart + m_nInstanceVertexBytes)
        m_Vertices.resize(vertexStart + m_nInstanceVertexBytes);
    if (m_nInstanceVertexBytes) std::memcpy(&m_Vertices[vertexStart], m_SampleVertices.data(), m_nInstanceVertexBytes);
    for (int i = 0; i < m_nInstanceVertexCount; ++i) {
        // Goes through a local copy because the array holds raw bytes. The texture u and v stay as
        // sampled; the scale field is overwritten with this copy's own.
        GrassVertex vertex;
        uint8_t* at = &m_Vertices[vertexStart + size_t(i) * sizeof(GrassVertex)];
        std::memcpy(&vertex, at, sizeof vertex);
        vertex.scale = item.scale;
        D3DXVECTOR3 position(vertex.x, vertex.y, vertex.z);
        D3DXVec3TransformCoord(&position, &position, &matrix);
        position += offset;
        vertex.x = position.x;
        vertex.y = position.y;
        vertex.z = position.z;
        std::memcpy(at, &vertex, sizeof vertex);
    }

    const size_t indexStart = size_t(copy) * m_nInstanceIndexCount * m_nBufferIndexSize;
    const size_t indexBytes = size_t(m_nInstanceIndexCount) * m_nBufferIndexSize;
    if (m_Indices.size() < indexStart + indexBytes) m_Indices.resize(indexStart + indexBytes);
    // Moves the sample's indices to this copy's vertices: for copy 3 of a 100-vertex sample the
    // base is 300, so index 7 becomes 307.
    const uint32_t base = uint32_t(copy) * uint32_t(m_nInstanceVertexCount);
    for (int i = 0; i < m_nInstanceIndexCount; ++i) {
        uint16_t index;
        std::memcpy(&index, &m_SampleIndices[size_t(i) * 2], 2);
        if (m_nBufferIndexSize == 4) {
            const uint32_t wide = uint32_t(index) + base;
            std::memcpy(&m_Indices[indexStart + size_t(i) * 4], &wide, 4);
        } else {
            // The narrowing loses nothing, because LimitCopyCount keeps every index within 16 bits
            // in this mode.
            const uint16_t narrow = uint16_t(index + base);
            std::memcpy(&m_Indices[indexStart + size_t(i) * 2], &narrow, 2);
        }
    }
}

// Half the longer horizontal side and the full height of the unscaled sample: bounds of 2 by 3 by
// 1 give 1.5 and 1.
void GrassArea::SampleExtents(float* halfWidth, float* height) const
{
    D3DXVECTOR3 lo, hi;
    m_pDesc->sample->GetWorldBoundsMin(&lo, false);
    m_pDesc->sample->GetWorldBoundsMax(&hi, false);
    *halfWidth = std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f;
    *height = hi.z - lo.z;
}

// The surface's bounds widened by the sample's half width on each side and raised by its height,
// since grass stands beyond the points it grows from.
void GrassArea::ComputeBox()
{
    float halfWidth, height;
    SampleExtents(&halfWidth, &height);
    FillBoxCorners(m_BoxCorners,
            D3DXVECTOR3(
                    m_pSurface->GetMinX() - halfWidth, m_pSurface->GetMinY() - halfWidth, m_pSurface->GetMinHeight()),
            D3DXVECTOR3(m_pSurface->GetMaxX() + halfWidth, m_pSurface->GetMaxY() + halfWidth,
                    m_pSurface->GetMaxHeight() + height));
}

bool GrassArea::CreateBuffers()
{
    m_pVertexBuffer = CVertexBufferManager::Instance()->CreateBuffer(
            m_nVertexBytes, m_nFVF, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, "GrassArea");
    // The smaller of the two sizes is copied, so the read cannot run past the end of the array.
    std::memcpy(m_pVertexBuffer->Lock(true), m_Vertices.data(), std::min<size_t>(m_nVertexBytes, m_Vertices.size()));
    m_pIndexBuffer = CIndexBufferManager::Instance()->CreateBuffer(
            m_nIndexBytes, m_IndexFormat, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, "GrassArea");
    std::memcpy(m_pIndexBuffer->Lock(true), m_Indices.data(), std::min<size_t>(m_nIndexBytes, m_Indices.size()));
    return true;
}

void GrassArea::FreeGenerationData()
{
    // Swapping with an empty temporary releases the memory, whereas clear would keep the capacity.
    std::vector<uint8_t>().swap(m_SampleVertices);
    std::vector<uint8_t>().swap(m_SampleIndices);
    std::vector<uint8_t>().swap(m_Vertices);
    std::vector<uint8_t>().swap(m_Indices);
    for (const std::unique_ptr<GrassSubArea>& subArea : m_SubAreas) subArea->ClearItems();
    m_pDesc->ReleaseHeightMap();
}

// Call this before IsSubAreaDrawn, which reads the distances stored here. The area's own distance
// is measured to the surface object's position, not to the nearest grass.
void GrassArea::UpdateCamera(const D3DXVECTOR3& camera)
{
    m_CameraPosition = camera;
    const D3DXVECTOR3* position = m_pDesc && m_pDesc->surfaceObject ? m_pDesc->surfaceObject->GetPosition() : nullptr;
    m_SurfacePosition = position ? *position : D3DXVECTOR3(0, 0, 0);
    const D3DXVECTOR3 between = m_SurfacePosition - m_CameraPosition;
    m_fDistance = D3DXVec3Length(&between);
    for (const std::unique_ptr<GrassSubArea>& subArea : m_SubAreas) subArea->UpdateDistance(camera);
}

bool GrassArea::UpdateVisibility(const D3DXPLANE planes[6])
{
    // Missing planes count as visible, the same as culling switched off.
    m_bVisible = !m_bFrustumCulling || !planes || BoxPassesPlanes(m_BoxCorners, planes);
    return m_bVisible;
}

bool GrassArea::IsSubAreaDrawn(GrassSubArea* subArea, const D3DXPLANE planes[6]) const
{
    // A sub-area exactly at the limit is not drawn. The cheap distance test comes first, so the
    // planes are not tested for distant sub-areas.
    if (!(m_fMaxDrawDistance > subArea->GetDistance())) return false;
    return !m_bFrustumCulling || !planes || subArea->UpdateVisibility(planes);
}
