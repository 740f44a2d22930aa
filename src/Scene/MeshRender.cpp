// Mesh: drawing every pass of the material, the upload of the plain or
// smoothed vertex data, the cached frustum test, the occlusion test, the
// material's transparency rule and the render-information dump.
#include "Scene/Mesh.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "Engine/Effect/Technique.h"
#include "Graphics/DeviceStateDump.h"
#include "Scene/Material/Material.h"
#include "Graphics/ResourceManager.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/MatrixProduct.h"
#include "Scene/OccluderManager.h"
#include "Scene/TangentMender.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"

namespace {

// The positive side of a plane is the inside. One corner in front settles it; a corner exactly on
// the plane counts as behind, and an empty list as entirely behind.
bool AllCornersBehind(const D3DXPLANE& plane, const D3DXVECTOR3* corners, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (plane.a * corners[i].x + plane.b * corners[i].y + plane.c * corners[i].z + plane.d > 0.0f) return false;
    return true;
}

} // namespace

// A material with a texture in either its alpha or its diffuse-alpha map makes the mesh
// transparent. Setting null keeps the flag from the previous material.
void Mesh::SetMaterial(Material* material)
{
    m_pMaterial = material;
    if (material) {
        MaterialEffect& effect = material->GetMaterialEffect();
        m_bTransparent
                = effect.GetAlphaMap()->GetTextureCount() > 0 || effect.GetDiffuseAlphaMap()->GetTextureCount() > 0;
    }
}

void Mesh::SelectVertexData(bool smoothed)
{
    // Render calls this on each draw; the copy is made just when the wanted mode differs from the
    // uploaded one.
    if (smoothed == m_bUploadedVertexMode || !m_pVertexBuffer) return;
    // The smoothed data is computed on first need and then kept.
    if (m_bSmoothedNormals && !m_bSmoothedNormalsReady) ComputeSmoothedNormals();
    const std::vector<uint8_t>& source = m_bSmoothedNormals ? m_SmoothedVertexData : *m_pVertexData;
    void* locked = m_pVertexBuffer->Lock(true);
    const size_t bytes = std::min(source.size(), size_t(m_pVertexBuffer->GetSize()));
    if (!locked) return;
    if (bytes) std::memcpy(locked, source.data(), bytes);
    // Recorded after the copy, so that a failed lock is tried again on the next call.
    m_bUploadedVertexMode = smoothed;
}

// Gives vertices at the same position one common normal, the average of the faces around them, so
// seams split by texture coordinates shade smoothly. It works on a copy, in which just the normals
// differ from the plain data.
void Mesh::ComputeSmoothedNormals()
{
    m_SmoothedVertexData = *m_pVertexData;
    // Set before the format test: a mesh without normals keeps its plain copy and isn't tried
    // again.
    m_bSmoothedNormalsReady = true;
    if (m_nStride < 24 || !(m_nFVF & D3DFVF_NORMAL)) return;
    typedef std::tuple<int32_t, int32_t, int32_t> Key;
    auto keyOf = [this](uint32_t vertex) {
        const float* p = reinterpret_cast<const float*>(m_pVertexData->data() + size_t(vertex) * size_t(m_nStride));
        // Positions are compared on a grid of 1/10000, cut towards zero: 0.12345 and 0.12349 both
        // become 1234 and share a normal. Neighbours on either side of a grid step stay apart.
        return Key(int32_t(p[0] * 10000.0f), int32_t(p[1] * 10000.0f), int32_t(p[2] * 10000.0f));
    };
    std::map<Key, std::vector<uint32_t>> vertices;
    std::map<Key, std::vector<D3DXVECTOR3>> faces;
    for (int32_t v = 0; v < m_nVertexCount; ++v) vertices[keyOf(uint32_t(v))].push_back(uint32_t(v));
    const std::vector<uint16_t>& indices = *m_pIndexData;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const D3DXVECTOR3* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = reinterpret_cast<const D3DXVECTOR3*>(m_pVertexData->data() + size_t(indices[t + k]) * m_nStride);
        // The edges are crossed as (p2 - p0) x (p1 - p0): corners (0,0,0), (1,0,0), (0,1,0) give
        // (0,0,-1). Swapping them would turn the smoothed normals around.
        D3DXVECTOR3 normal, e1 = *p[2] - *p[0], e2 = *p[1] - *p[0];
        D3DXVec3Cross(&normal, &e1, &e2);
        // Made unit length first, so a large triangle weighs no more than a small one in the
        // average.
        D3DXVec3Normalize(&normal, &normal);
        for (int k = 0; k < 3; ++k) faces[keyOf(indices[t + k])].push_back(normal);
    }
    // Goes through positions that some triangle touches; vertices no triangle uses keep their
    // original normal.
    for (const auto& entry : faces) {
        D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
        for (const D3DXVECTOR3& n : entry.second) sum += n;
        D3DXVec3Normalize(&sum, &sum);
        for (uint32_t v : vertices[entry.first])
            std::memcpy(m_SmoothedVertexData.data() + size_t(v) * m_nStride + 12, &sum, sizeof(sum));
    }
}

// Draws the mesh once per material pass. The order within a pass matters: tangents and bones are
// prepared first, then the material begins its pass, then the mesh's own overrides follow, and the
// cached states are applied right before the draw.
void Mesh::Render(IDirect3DDevice9* device)
{
    if (!device || !m_pVertexBuffer || !m_pIndexBuffer || m_nTriangleCount <= 0) return;
    const bool withMaterial = m_pMaterial && m_bUseMaterial;
    // Without a material the mesh is drawn once with the states the cache already holds.
    int passes = 1;
    if (withMaterial) {
        // The effect is updated before its pass count and technique are read, since both come from
        // it.
        if (m_pMaterial->IsDirty()) m_pMaterial->UpdateEffect();
        passes = m_pMaterial->GetPassCount();
        if (passes < 0) return;
        Technique* technique = m_pMaterial->GetTechnique();
        // The name is compared just when the technique changes, not on each draw.
        if (technique && technique != m_pLastTechnique) {
            m_pLastTechnique = technique;
            m_bOmniTechnique = technique->GetName() == "OmniPass";
        }
    }
    // Smoothed normals are used for the "OmniPass" technique; for others the call asks for the
    // plain mode.
    SelectVertexData(m_bSmoothedNormals && m_bOmniTechnique);
    // The material's missing-effect message names the object being drawn.
    if (m_pOwner) MaterialEffect::SetCurrentObjectName(m_pOwner->GetName());

    CResourceManager* cache = CResourceManager::Instance();
    for (int pass = 0; pass < passes; ++pass) {
        // Each pass has its own push and pop, so what one pass sets doesn't carry into the next.
        cache->PushStates();
        // The stream the bone data will use: 2 when tangents occupy stream 1, otherwise 1.
        UINT nextStream = 1;
        if (withMaterial && m_pMaterial->NeedsTangents()) {
            // Built on first need, and not attempted while m_bTangentsRefused is set. Mending
            // tangents can reorder and split vertices, so the buffers and counts for the draw are
            // read further down, after this.
            if (!HasTangentStream() && !m_bTangentsRefused) PrepareTangents();
            if (CManagedVertexBuffer* tangents = GetTangentStream()) {
                tangents->Update();
                CResourceManager::Instance()->SetStreamSource(1, tangents->GetBuffer(), tangents->GetOffset(), sizeof(TangentFrameRecord));
                nextStream = 2;
            } else {
                // Unbinds whatever an earlier draw left on the stream.
                CResourceManager::Instance()->SetStreamSource(1, nullptr, 0, 0);
            }
        } else {
            CResourceManager::Instance()->SetStreamSource(1, nullptr, 0, 0);
        }
        // Comes before BeginPass, so the bone matrices are already in the effect variable when the
        // pass starts.
        if (m_bBoneMode && m_pBoneInfoBuffer)
            SetupSkinning(device, nextStream);
        else
            CResourceManager::Instance()->SetStreamSource(nextStream, nullptr, 0, 0);
        if (m_bFixedVertexInput) {
            CResourceManager::Instance()->SetFVF(m_nFVF);
            CResourceManager::Instance()->SetVertexShader(nullptr);
        }
        if (withMaterial) m_pMaterial->BeginPass(device, pass);
        // After BeginPass, so the mesh's cull mode overrides the one of the pass; 0 keeps the
        // pass's choice.
        if (m_nCullMode != 0) cache->SetRenderState(D3DRS_CULLMODE, m_nCullMode);
        if (m_bLogRenderInfo) {
            LogPrintf(&MainLog, "Out render information %u mesh of %s object\n", m_nMeshIndex, OwnerName());
            const std::string folder = DumpFolderName(OwnerName(), m_nMeshIndex, unsigned(pass));
            DumpDeviceState(folder);
            WriteMeshInfo(folder);
        }
        CResourceManager::Instance()->SetIndices(m_pIndexBuffer->GetBuffer());
        CResourceManager::Instance()->SetStreamSource(0, m_pVertexBuffer->GetBuffer(), m_pVertexBuffer->GetOffset(), UINT(m_nStride));
        CResourceManager::Instance()->ApplyStates();
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(m_nVertexCount),
                m_pIndexBuffer->GetOffset() / sizeof(uint16_t), UINT(m_nTriangleCount));
        AddDrawnTriangles(uint32_t(m_nTriangleCount));
        cache->PopStates();
    }
}

// Takes the bounds in object space and expands them to eight corners. The frustum, plane and
// occlusion tests and PrepareRayTests all read m_Corners, so this has to run again after the
// vertex data changes.
void Mesh::ComputeBoundsAndCorners()
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    GetBoundsMin(&m_BoundsMin, identity);
    GetBoundsMax(&m_BoundsMax, identity);
    const D3DXVECTOR3& n = m_BoundsMin;
    const D3DXVECTOR3& x = m_BoundsMax;
    m_Corners = {D3DXVECTOR3(n.x, n.y, n.z), D3DXVECTOR3(x.x, x.y, x.z), D3DXVECTOR3(n.x, n.y, x.z),
            D3DXVECTOR3(n.x, x.y, x.z), D3DXVECTOR3(x.x, n.y, x.z), D3DXVECTOR3(x.x, n.y, n.z),
            D3DXVECTOR3(x.x, x.y, n.z), D3DXVECTOR3(n.x, x.y, n.z)};
}

// Without recompute, returns the last answer. The test errs towards visible: the box is rejected
// when all eight corners lie behind one and the same plane, so a box passing diagonally outside a
// frustum edge may still count as inside.
bool Mesh::IsInFrustum(bool recompute)
{
    if (!recompute) return m_bInFrustum;
    const D3DXPLANE* planes = Camera::GetActiveFrustumPlanes();
    const D3DXMATRIX* world = CResourceManager::Instance()->GetTransform(D3DTS_WORLD);
    // The same planes and world matrix as last time, byte for byte, reuse the answer without
    // transforming the corners.
    if (m_bFrustumComputed && std::memcmp(planes, m_SavedPlanes, sizeof(m_SavedPlanes)) == 0
            && std::memcmp(world, &m_SavedWorld, sizeof(m_SavedWorld)) == 0)
        return m_bInFrustum;
    std::memcpy(m_SavedPlanes, planes, sizeof(m_SavedPlanes));
    m_SavedWorld = *world;
    m_bFrustumComputed = true;
    const D3DXMATRIX& ownerWorld = m_pOwner ? m_pOwner->GetWorldMatrix() : *world;
    D3DXVECTOR3 corners[8];
    for (size_t i = 0; i < 8 && i < m_Corners.size(); ++i)
        TransformCoord(&corners[i], m_Corners[i], ownerWorld);
    m_bInFrustum = true;
    for (int p = 0; p < 6; ++p) {
        if (AllCornersBehind(planes[p], corners, 8)) {
            m_bInFrustum = false;
            break;
        }
    }
    return m_bInFrustum;
}

// The same test against the caller's six planes, with nothing cached. Without an owner it uses the
// world matrix that IsInFrustum saved last, so that must have run with recompute before.
bool Mesh::IsInPlanes(const D3DXPLANE planes[6]) const
{
    const D3DXMATRIX& ownerWorld = m_pOwner ? m_pOwner->GetWorldMatrix() : m_SavedWorld;
    D3DXVECTOR3 corners[8];
    for (size_t i = 0; i < 8; ++i) TransformCoord(&corners[i], m_Corners[i], ownerWorld);
    for (int p = 0; p < 6; ++p)
        if (AllCornersBehind(planes[p], corners, 8)) return false;
    return true;
}

// The mesh is hidden when all its corners lie behind all five planes of a single volume. Two
// volumes that each cover half of it don't add up, and the mesh is then drawn.
bool Mesh::IsOccluded(IDirect3DDevice9* device)
{
    m_bOccluded = false;
    if (!m_pOccluderManager || !m_pOwner || !m_pOwner->IsOccludable() || m_pOccluderManager->GetVolumes().empty()
            || !device)
        return false;
    D3DXMATRIX world;
    // Read from the device, unlike in IsInFrustum, so the device must hold this mesh's world
    // matrix at the time of the call.
    if (FAILED(device->GetTransform(D3DTS_WORLD, &world))) return false;
    D3DXVECTOR3 corners[8];
    for (size_t i = 0; i < 8; ++i) TransformCoord(&corners[i], m_Corners[i], world);
    for (const OccluderRecord& volume : m_pOccluderManager->GetVolumes()) {
        bool inside = true;
        for (int p = 0; p < 5 && inside; ++p) inside = AllCornersBehind(volume.planes[p], corners, 8);
        if (inside) {
            m_bOccluded = true;
            break;
        }
    }
    return m_bOccluded;
}

bool Mesh::IsOccluded()
{
    return IsOccluded(CResourceManager::Instance()->GetDevice());
}

// Writes the effect and technique names and their pass counts. Without a material the file is
// created but stays empty.
void Mesh::WriteMeshInfo(const std::string& directory)
{
    // The result isn't needed: the folder may exist already, and if it can't be made, opening the
    // file fails and ends the call.
    CreateDirectoryA(directory.c_str(), nullptr);
    FILE* file = std::fopen((directory + "\\MeshInfo.txt").c_str(), "wb");
    if (!file) return;
    if (m_pMaterial) {
        if (Technique* ambient = m_pMaterial->GetAmbientTechnique(); ambient && m_pMaterial->IsOmniPass())
            std::fprintf(
                    file, "Ambient effect: %s [%u]\n", ambient->GetName().c_str(), unsigned(ambient->GetPassCount()));
        Technique* technique = m_pMaterial->GetTechnique();
        std::fprintf(file, "Effect: %s; Technique: %s [%u]\n", m_pMaterial->GetMaterialEffect().GetFileName().c_str(),
                technique ? technique->GetName().c_str() : "", technique ? unsigned(technique->GetPassCount()) : 0u);
    }
    std::fclose(file);
}
