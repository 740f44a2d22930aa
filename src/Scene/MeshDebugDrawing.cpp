// Mesh: the debug drawing of a mesh's wireframe with its normals and tangent
// frames, as lines of a process-wide length that the shell's tuning sets.
#include "Scene/Mesh.h"

#include <algorithm>

#include "DrawingUtils/DebugInfo.h"
#include "Graphics/ResourceManager.h"
#include "Scene/GeomObject.h"
#include "Scene/TangentMender.h"

namespace {

// Shared by all meshes. The unit is world space, since DrawNormals adds the scaled direction to
// the transformed position; 0 drops the lines but keeps the wireframe.
float g_fNormalLength = 0.01f;

} // namespace

void Mesh::SetNormalLength(float length)
{
    g_fNormalLength = length;
}

float Mesh::GetNormalLength()
{
    return g_fNormalLength;
}

void Mesh::DrawNormals()
{
    CResourceManager* cache = CResourceManager::Instance();
    IDirect3DDevice9* device = cache->GetDevice();
    // Returning here leaves nothing to undo, because PushStates comes after it; a later early
    // return would need its own PopStates.
    if (!device || !m_pVertexBuffer || !m_pIndexBuffer) return;
    cache->PushStates();
    CResourceManager::Instance()->SetIndices(m_pIndexBuffer->GetBuffer());
    CResourceManager::Instance()->SetStreamSource(0, m_pVertexBuffer->GetBuffer(), m_pVertexBuffer->GetOffset(), UINT(m_nStride));
    CResourceManager::Instance()->SetFVF(m_nFVF);
    // With both shaders null the fixed-function pipeline runs on the FVF, and the stage states
    // below decide the colour.
    CResourceManager::Instance()->SetVertexShader(nullptr);
    CResourceManager::Instance()->SetPixelShader(nullptr);
    cache->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    cache->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    // Stage 0 passes on just this white factor and stage 1 ends the cascade, so textures and
    // vertex colours don't tint the wireframe.
    cache->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    cache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    cache->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    cache->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    if (m_nTriangleCount > 0) {
        CResourceManager::Instance()->ApplyStates();
        // The start is counted in indices and the range's offset in bytes: offset 12 gives index
        // 6. The base vertex stays 0 because the stream offset already points at the first vertex.
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(m_nVertexCount),
                m_pIndexBuffer->GetOffset() / sizeof(uint16_t), UINT(m_nTriangleCount));
        AddDrawnTriangles(uint32_t(m_nTriangleCount));
    }

    // Lines of no length would only leave stray dots.
    const float length = g_fNormalLength;
    // 24 bytes are a position and a normal of three floats each, which is what the loop reads at v
    // and v + 3.
    if (length != 0.0f && (m_nFVF & D3DFVF_NORMAL) && m_nStride >= 24) {
        D3DXMATRIX world, inverse, normalMatrix;
        if (m_pOwner)
            world = m_pOwner->GetWorldMatrix();
        else
            D3DXMatrixIdentity(&world);
        // A world matrix without an inverse, such as one scaled to 0 on an axis, falls back to
        // identity.
        if (!D3DXMatrixInverse(&inverse, nullptr, &world)) D3DXMatrixIdentity(&inverse);
        // The inverse transpose keeps normals perpendicular to the surface under uneven scale. The
        // result isn't normalized: at a uniform scale of 2 a unit normal gives a line half as
        // long.
        D3DXMatrixTranspose(&normalMatrix, &inverse);
        // The range's system copy: what is drawn, skinned or morphed vertices included.
        const uint8_t* vertices = static_cast<const uint8_t*>(m_pVertexBuffer->Lock(false));
        // The buffer's range may hold fewer vertices than the mesh counts, so the loop stops at
        // the smaller number.
        const size_t count = std::min(size_t(m_nVertexCount), size_t(m_pVertexBuffer->GetSize()) / size_t(m_nStride));
        const TangentFrameRecord* frames = nullptr;
        size_t frameCount = 0;
        // The tangent stream is optional and may be shorter than the vertices; past frameCount
        // just the normal is drawn.
        if (CManagedVertexBuffer* stream = GetTangentStream()) {
            frames = static_cast<const TangentFrameRecord*>(stream->Lock(false));
            frameCount = stream->GetSize() / sizeof(TangentFrameRecord);
        }
        CDebugInfo* debug = CDebugInfo::Instance();
        // Takes a start already in world space and a direction still in object space. Normals are
        // drawn red, tangents green and binormals blue.
        auto line = [&](const D3DXVECTOR3& from, const float* direction, const D3DXCOLOR& colour) {
            D3DXVECTOR3 d;
            D3DXVec3TransformNormal(&d, reinterpret_cast<const D3DXVECTOR3*>(direction), &normalMatrix);
            debug->AddLine(from, from + d * length, colour);
        };
        for (size_t i = 0; i < count; ++i) {
            const float* v = reinterpret_cast<const float*>(vertices + i * size_t(m_nStride));
            D3DXVECTOR3 p;
            D3DXVec3TransformCoord(&p, reinterpret_cast<const D3DXVECTOR3*>(v), &world);
            line(p, v + 3, D3DXCOLOR(1.0f, 0.0f, 0.0f, 1.0f));
            if (i < frameCount) {
                line(p, frames[i].tangent, D3DXCOLOR(0.0f, 1.0f, 0.0f, 1.0f));
                line(p, frames[i].binormal, D3DXCOLOR(0.0f, 0.0f, 1.0f, 1.0f));
            }
        }
    }
    cache->PopStates();
}
