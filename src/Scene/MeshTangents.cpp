// Mesh: tangent frames for bump-mapped effects. On the first pass that needs
// them the mesh runs our tangent generator (or reads the tangent cache),
// rebuilds its vertex and index ranges in the generator's vertex order and
// makes the 32-byte-per-vertex tangent stream.
#include "Scene/Mesh.h"

#include <cstring>

#include "Scene/Material/Material.h"
#include "Scene/GeomObject.h"
#include "Scene/TangentCache.h"
#include "Scene/TangentMender.h"
#include "Utils/Log.h"

// Gives a mesh its tangent stream when its material needs one, and reorders the mesh's geometry to
// match. EnsureTangents leaves once either stream exists, PrepareTangents picks the cache or the
// generator, and ComputeTangents rebuilds the buffers. What ties the steps together is
// m_VertexMapping, which holds the old vertex behind each new one, and m_MendedIndices. Both must
// be filled, by LoadTangentCache or by MendTangents, before the mended buffers are created.
void Mesh::EnsureTangents()
{
    if (m_pTangentStream || m_pSmoothedTangentStream || !m_pMaterial) return;
    if (m_pMaterial->IsDirty()) m_pMaterial->UpdateEffect();
    if (m_pMaterial->NeedsTangents()) PrepareTangents();
}

void Mesh::PrepareTangents()
{
    // m_bTangentsRefused remembers that mending failed, so the generator is not run again on every
    // pass.
    if (!m_pVertexBuffer || m_nTriangleCount <= 0 || m_bTangentsRefused) return;
    const bool smoothed = m_bSmoothedNormals;
    if (!IsTangentCacheEnabled()) {
        ComputeTangents(smoothed, false);
        return;
    }
    // A successful load has already made the tangent stream and filled the mapping, so
    // ComputeTangents only has to rebuild the vertex and index data.
    if (LoadTangentCache(smoothed)) {
        ComputeTangents(smoothed, true);
        return;
    }
    // Saving comes last because it reads back the stream, mapping and indices that ComputeTangents
    // has just made.
    if (ComputeTangents(smoothed, false)) SaveTangentCache(smoothed);
}

// With frames false this names the file of mapping and indices, with frames true the file of
// tangent records. A mesh without an owner uses an empty owner name.
std::string Mesh::TangentCacheName(bool smoothed, bool frames) const
{
    return TangentCacheFileName(m_pOwner ? m_pOwner->GetName() : std::string(), m_nMeshIndex, smoothed, frames);
}

// Reads into a local first, so a failed read leaves the mesh's mapping and indices as they were.
bool Mesh::ReadMendFile(const std::string& fileName)
{
    MendData read;
    if (!::ReadMendFile(fileName.c_str(), uint32_t(m_nVertexCount), read)) return false;
    m_VertexMapping = std::move(read.mapping);
    m_MendedIndices = std::move(read.indices);
    return true;
}

bool Mesh::WriteMendFile(const std::string& path) const
{
    return ::WriteMendFile(path, MendData {m_VertexMapping, m_MendedIndices});
}

bool Mesh::LoadTangentCache(bool smoothed)
{
    // Both files are checked before the mesh takes either, so a cache with one
    // file missing or damaged leaves the mesh as it was for the generator.
    MendData mend;
    std::vector<TangentFrameRecord> frames;
    if (!::ReadMendFile(TangentCacheName(smoothed, false).c_str(), uint32_t(m_nVertexCount), mend)) return false;
    // The frames are counted against the mapping, not m_nVertexCount, because mending can add
    // vertices: 100 vertices mended to 120 need 120 frames.
    if (!ReadTangentFrames(TangentCacheName(smoothed, true).c_str(), uint32_t(mend.mapping.size()), frames))
        return false;
    m_VertexMapping = std::move(mend.mapping);
    m_MendedIndices = std::move(mend.indices);
    std::shared_ptr<CManagedVertexBuffer>& target = smoothed ? m_pSmoothedTangentStream : m_pTangentStream;
    target = CVertexBufferManager::Instance()->CreateBuffer(UINT(frames.size() * sizeof(TangentFrameRecord)),
            TangentFrameFVF, DefaultVertexUsage(), D3DPOOL_DEFAULT, false, RangeName().c_str());
    if (!frames.empty()) std::memcpy(target->Lock(true), frames.data(), frames.size() * sizeof(TangentFrameRecord));
    return true;
}

void Mesh::SaveTangentCache(bool smoothed) const
{
    const CManagedVertexBuffer* stream = (smoothed ? m_pSmoothedTangentStream : m_pTangentStream).get();
    // Without a stream, mapping or indices there is no complete result, so nothing is written.
    if (!stream || m_VertexMapping.empty() || m_MendedIndices.empty()) return;
    // The record count comes from the buffer's size: 3200 bytes at 32 bytes each are 100 frames.
    std::vector<TangentFrameRecord> frames(stream->GetSize() / sizeof(TangentFrameRecord));
    std::memcpy(frames.data(), const_cast<CManagedVertexBuffer*>(stream)->Lock(false),
            frames.size() * sizeof(TangentFrameRecord));
    ::SaveTangentCache("Tangents", m_pOwner ? m_pOwner->GetName() : std::string(), m_nMeshIndex, smoothed,
            MendData {m_VertexMapping, m_MendedIndices}, frames);
}

std::vector<MenderVertex> Mesh::FillMenderVertices(bool smoothed, size_t count) const
{
    const uint32_t set = m_pMaterial ? m_pMaterial->GetMaterialEffect().GetBumpMap()->GetTexCoordIndex() : 0;
    const std::vector<uint8_t>& source = smoothed ? m_SmoothedVertexData : *m_pVertexData;
    std::vector<MenderVertex> records(count);
    for (size_t i = 0; i < count; ++i) {
        // An empty mapping means the mesh's own order. Otherwise record i comes from the old
        // vertex it was made from: with the mapping 0, 1, 2, 1, record 3 is a second copy of
        // vertex 1.
        const size_t vertex = m_VertexMapping.empty() ? i : m_VertexMapping[i];
        records[i] = MenderVertexFromPacked(source.data() + vertex * size_t(m_nStride), uint32_t(m_nStride), set);
    }
    return records;
}

// Returns false only when mending is refused, and by then no buffer or vertex array has been
// replaced. On the cache path the records serve only for their count.
bool Mesh::ComputeTangents(bool smoothed, bool fromCache)
{
    if (smoothed && !m_bSmoothedNormalsReady) ComputeSmoothedNormals();
    std::vector<MenderVertex> records;
    if (!fromCache) {
        // MendTangents works on this copy, so m_pIndexData stays intact if it refuses.
        m_MendedIndices.assign(m_pIndexData->begin(), m_pIndexData->end());
        // A mapping left from before would make FillMenderVertices read the vertices in the wrong
        // order.
        m_VertexMapping.clear();
        records = FillMenderVertices(smoothed, size_t(m_nVertexCount));
        std::vector<uint32_t> mapping;
        if (!MendTangents(records, m_MendedIndices, mapping)) {
            // 16-bit indices can't address a mesh that grows past 65535 vertices.
            LogPrintf(&MainLog, "Mesh %s[%u]: no tangent frames, mending its %d vertices would pass %u\n", OwnerName(),
                    m_nMeshIndex, m_nVertexCount, kMaxMendedVertices);
            m_MendedIndices.clear();
            m_bTangentsRefused = true;
            return false;
        }
        m_VertexMapping = std::move(mapping);
    } else {
        records = FillMenderVertices(smoothed, m_VertexMapping.size());
    }

    // Must run before the arrays are remapped below: it reads them through the mapping in their
    // old order, and remapping first would apply the mapping twice.
    CreateMendedVertexBuffer(smoothed);
    CreateMendedIndexBuffer();
    // The second stream must follow the new vertex order and count.
    if (!m_BlendRecords.empty()) {
        // CreateMendedVertexBuffer has already put m_BlendRecords in the new order, so this has to
        // come after it.
        CreateBoneInfoBuffer();
        m_bBonesResolved = false;
    }
    // This mesh's data changes order: copies that shared it keep theirs.
    m_pVertexData = std::make_shared<std::vector<uint8_t>>(*m_pVertexData);
    RemapVertexArray(*m_pVertexData);
    // The smoothed copy is remapped whichever mode was asked for, so both arrays stay in step with
    // the one index list.
    if (!m_SmoothedVertexData.empty()) RemapVertexArray(m_SmoothedVertexData);
    m_pIndexData = std::make_shared<std::vector<uint16_t>>(m_MendedIndices.begin(), m_MendedIndices.end());
    m_nVertexCount = int32_t(records.size());
    m_nTriangleCount = int32_t(m_MendedIndices.size() / 3);
    if (!fromCache) CreateTangentStream(smoothed, records);
    return true;
}

void Mesh::CreateMendedVertexBuffer(bool smoothed)
{
    // The records are overwritten in place while being looked up by old index, so the lookup needs
    // an untouched copy.
    const std::vector<BlendRecord> kept = m_BlendRecords;
    if (!kept.empty()) m_BlendRecords.resize(m_VertexMapping.size());
    const std::vector<uint8_t>& source = smoothed ? m_SmoothedVertexData : *m_pVertexData;
    m_pVertexBuffer = NewVertexRange(m_VertexMapping.size() * size_t(m_nStride), DefaultVertexUsage(), RangeName());
    uint8_t* locked = static_cast<uint8_t*>(m_pVertexBuffer->Lock(true));
    for (size_t i = 0; i < m_VertexMapping.size(); ++i) {
        std::memcpy(locked + i * m_nStride, source.data() + size_t(m_VertexMapping[i]) * m_nStride, size_t(m_nStride));
        if (!kept.empty()) m_BlendRecords[i] = kept[m_VertexMapping[i]];
    }
    // Records whether the buffer now holds the smoothed or the plain vertices.
    m_bUploadedVertexMode = smoothed;
}

void Mesh::CreateMendedIndexBuffer()
{
    m_pIndexBuffer = CIndexBufferManager::Instance()->CreateBuffer(UINT(m_MendedIndices.size() * sizeof(uint16_t)),
            D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, RangeName().c_str());
    uint16_t* locked = static_cast<uint16_t*>(m_pIndexBuffer->Lock(true));
    // Narrowing generated indices to 16 bits loses nothing, since MendTangents refuses a mesh that
    // would grow too large.
    for (size_t i = 0; i < m_MendedIndices.size(); ++i) locked[i] = uint16_t(m_MendedIndices[i]);
}

// Makes one frame per record, so the records must already be in the mended order for the stream to
// line up with the vertex buffer.
void Mesh::CreateTangentStream(bool smoothed, const std::vector<MenderVertex>& records)
{
    std::shared_ptr<CManagedVertexBuffer>& target = smoothed ? m_pSmoothedTangentStream : m_pTangentStream;
    const std::vector<TangentFrameRecord> frames = MakeTangentFrames(records);
    target = CVertexBufferManager::Instance()->CreateBuffer(UINT(frames.size() * sizeof(TangentFrameRecord)),
            TangentFrameFVF, DefaultVertexUsage(), D3DPOOL_DEFAULT, false, RangeName().c_str());
    if (!frames.empty()) std::memcpy(target->Lock(true), frames.data(), frames.size() * sizeof(TangentFrameRecord));
}

// Each call applies the current mapping once more, so an array must pass through here exactly once
// per mend.
void Mesh::RemapVertexArray(std::vector<uint8_t>& vertices) const
{
    ::RemapVertexArray(vertices, uint32_t(m_nStride), m_VertexMapping);
}
