// Drawing one grass area: the culling of the area and its sub-areas, the
// constants of the wave, tint, light-map and fog programs, and the plain,
// projected-shadow (one or two passes) and fixed-function paths.
#include "Grass/GrassArea.h"

#include <d3dx9.h>

#include "Woodland/SwayWaves.h"
#include "DrawingUtils/D3DUtil.h"
#include "DrawingUtils/DebugInfo.h"
#include "Scene/Material/Material.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/Map.h"
#include "Grass/GrassController.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/Scene.h"
#include "Scene/Surface.h"
#include "Utils/FormatString.h"

namespace {

// Draws one grass area. Render tests it against the frustum, takes the fog and the time, then
// picks the projected-shadow path or the plain one; both fall back to the fixed-function path when
// a vertex program they need is absent. Each path sets its states between PushStates and PopStates
// and leaves the draw calls to DrawSubAreas. The sub-areas share one vertex and one index buffer
// in list order, so drawing and sorting both find a sub-area's range by adding up the copies
// before it.
D3DXVECTOR4 FogColour(D3DCOLOR colour)
{
    return D3DXVECTOR4(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
            float(colour & 0xFF) / 255.0f, 1.0f);
}

// Writes a single register, through the resource manager rather than the device passed in.
void SetVector(IDirect3DDevice9*, UINT reg, const D3DXVECTOR4& value)
{
    CResourceManager::Instance()->SetVertexShaderConstantF(reg, value, 1);
}

// The light map's own texture and coordinate transform, mirrored at its edges.
IDirect3DBaseTexture9* MapTexture(Map* map)
{
    // A missing map gives a null texture, so the stage is cleared instead of keeping what the
    // previous draw bound.
    return map ? map->GetCurrentTexture() : nullptr;
}

// The tufts' material is never drawn by the scene (the samples are taken out of it), so its effect is resolved
// here before its first pass.
void BeginSamplePass(Material* material, IDirect3DDevice9* device)
{
    if (!material) return;
    if (material->IsDirty()) material->UpdateEffect();
    if (material->GetPassCount() > 0) material->BeginPass(device, 0);
}

} // namespace

void GrassArea::Render()
{
    if (!m_bCreated) return;
    // Reset before the culling test, so that an area outside the frustum reports 0 drawn
    // sub-areas.
    m_nRenderedSubAreas = 0;
    if (m_bFrustumCulling && !UpdateVisibility(Camera::GetActiveFrustumPlanes())) return;
    // The fog is copied anew for each visible frame; without a controller the area keeps the
    // values it already has.
    if (m_pController) {
        m_Fog = m_pController->GetFog();
        m_VolumeFog = m_pController->GetVolumeFog();
    }
    m_fTime = float(m_Timer.GetTime());
    // The shadow path needs both a texture and the switch; either one missing leads to the plain
    // draw.
    if (m_pProjectionTexture && m_bUseProjectionShadows)
        DrawProjectionShadows();
    else
        DrawPlain();
    // Reached only after a draw: a culled frame returns earlier and leaves the flag as it was.
    m_bRefresh = false;
}

// Draws the visible sub-areas as ranges of the shared buffers. With tufts of 8 vertices, 12
// indices and 4 triangles, and sub-areas of 10 and 20 copies, the second range starts at vertex 80
// and spans 160 vertices, starts 120 indices after the first index and has 80 triangles. The base
// vertex stays 0, so the stored indices count from the start of the area's vertices, not from the
// sub-area's.
void GrassArea::DrawSubAreas()
{
    CResourceManager* cache = m_pResourceManager;
    // Stages 0 to 3 each read the coordinate set of their own number, whatever the caller's states
    // left there.
    for (DWORD stage = 0; stage < 4; ++stage) cache->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
    const D3DXPLANE* planes = Camera::GetActiveFrustumPlanes();
    bool bound = false;
    UINT firstIndex = 0;
    int copiesBefore = 0;
    for (const std::unique_ptr<GrassSubArea>& subArea : m_SubAreas) {
        const int copies = subArea->GetCount();
        if (IsSubAreaDrawn(subArea.get(), planes)) {
            // The buffers are updated and bound at the first visible sub-area only, so an area
            // whose sub-areas are all culled does not touch them.
            if (!bound) {
                if (!m_pIndexBuffer || !m_pVertexBuffer) return;
                m_pIndexBuffer->Update();
                m_pVertexBuffer->Update();
                if (!m_pIndexBuffer->GetBuffer() || !m_pVertexBuffer->GetBuffer()) return;
                CResourceManager::Instance()->SetIndices(m_pIndexBuffer->GetBuffer());
                CResourceManager::Instance()->SetStreamSource(
                        0, m_pVertexBuffer->GetBuffer(), m_pVertexBuffer->GetOffset(), sizeof(GrassVertex));
                // The index offset is in bytes, but the draw call counts indices: an offset of 600
                // with 2-byte indices means index 300. The vertex offset needs no such step, as
                // the stream source takes bytes.
                firstIndex = m_pIndexBuffer->GetOffset() / m_pIndexBuffer->GetStride();
                bound = true;
            }
            // The range of the sub-area's own copies: a renderer that transforms the whole range it is given
            // (software vertex processing does) then works on these vertices only.
            CResourceManager::Instance()->ApplyStates();
            m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, UINT(copiesBefore) * UINT(m_nInstanceVertexCount),
                    UINT(copies) * UINT(m_nInstanceVertexCount),
                    firstIndex + UINT(copiesBefore) * UINT(m_nInstanceIndexCount),
                    UINT(copies) * UINT(m_nInstanceTriangleCount));
            ++m_nRenderedSubAreas;
        }
        // Culled sub-areas count too. Skipping them here would shift the ranges of all later ones
        // onto the wrong tufts.
        copiesBefore += copies;
    }
}

void GrassArea::SetLightingStates()
{
    m_pResourceManager->SetRenderState(D3DRS_LIGHTING, TRUE);
    // Without a scene the ambient light is black.
    m_pResourceManager->SetRenderState(D3DRS_AMBIENT, m_pScene ? m_pScene->GetAmbientColor() : 0);
}

// Binds the ground's light map and its sampling only. The caller sets how the stage combines it,
// because the map is the modulating factor in one path and an operand of a subtraction in another.
void GrassArea::SetLightMapStage(DWORD stage)
{
    CResourceManager* cache = m_pResourceManager;
    Map* lightMap = m_pSurfaceMaterial ? m_pSurfaceMaterial->GetMaterialEffect().GetLightMap() : nullptr;
    CResourceManager::Instance()->SetTexture(stage, MapTexture(lightMap));
    cache->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, lightMap ? lightMap->GetTransformFlags() : 0);
    cache->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    cache->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    cache->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    cache->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
}

// Has two uses. With D3DTOP_SELECTARG1 the colour of the stage before passes through unchanged and
// the map gives only its alpha; with other operations the map's colour is combined with the
// current colour. Alpha comes from the map in both cases, replacing what the light-map and shadow
// stages put there.
void GrassArea::SetDiffuseAlphaStage(DWORD stage, DWORD colourOp)
{
    CResourceManager* cache = m_pResourceManager;
    Map* map = m_pSampleMaterial ? m_pSampleMaterial->GetMaterialEffect().GetDiffuseAlphaMap() : nullptr;
    CResourceManager::Instance()->SetTexture(stage, MapTexture(map));
    cache->SetTextureStageState(stage, D3DTSS_COLOROP, colourOp);
    cache->SetTextureStageState(stage, D3DTSS_COLORARG1, colourOp == D3DTOP_SELECTARG1 ? D3DTA_CURRENT : D3DTA_TEXTURE);
    cache->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
    cache->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    cache->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    cache->SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, map ? map->GetTransformFlags() : 0);
    cache->SetSamplerState(stage, D3DSAMP_ADDRESSU, map ? map->GetAddressU() : D3DTADDRESS_WRAP);
    cache->SetSamplerState(stage, D3DSAMP_ADDRESSV, map ? map->GetAddressV() : D3DTADDRESS_WRAP);
}

// Stages 0 to 2: the light map combined with the projected shadow, for the stages after them to modulate; the same
// in the one-pass and the two-pass draw.
void GrassArea::SetShadowedLightMapStages()
{
    // Yields the darker of light map and shadow picture by two subtractions, each held at 0 or
    // above. Stage 1 forms light minus shadow, stage 2 light minus that result. With light 0.8 and
    // shadow 0.3 this gives 0.5, then 0.3; with shadow 0.9 it gives 0, then 0.8. A white shadow
    // picture therefore leaves the light map as it is. The order of the arguments matters in both
    // stages.
    CResourceManager* cache = m_pResourceManager;
    SetLightMapStage(0);
    cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    cache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetProjectionStage(1);
    SetLightMapStage(2);
    cache->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_SUBTRACT);
    cache->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    cache->SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_CURRENT);
    cache->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    cache->SetTextureStageState(2, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

void GrassArea::SetProjectionStage(DWORD stage)
{
    CResourceManager* cache = m_pResourceManager;
    CResourceManager::Instance()->SetTexture(stage, m_pProjectionTexture);
    cache->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_SUBTRACT);
    cache->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_CURRENT);
    cache->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    cache->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    cache->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // Clamping stretches the picture's border texels outwards, so the shadow does not repeat over
    // tufts outside the projection.
    cache->SetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    cache->SetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

void GrassArea::SetCardAlphaStates(bool blending)
{
    // The tufts' material may not set the test and the blend itself: cut the cards at its reference and blend the
    // soft edges over what lies behind.
    CResourceManager* cache = m_pResourceManager;
    cache->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // The test is strict: a texel whose alpha equals the reference is cut as well.
    cache->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    if (m_pSampleMaterial) cache->SetRenderState(D3DRS_ALPHAREF, DWORD(m_pSampleMaterial->GetAlphaRef()));
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, blending ? TRUE : FALSE);
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

// Sets for the shadow paths what BeginSamplePass would otherwise supply, as they do not run the
// tufts' material pass: its colours, its alpha reference and the card states.
void GrassArea::SetProjectedShadowsRenderStates(bool blending, DWORD source, DWORD destination)
{
    CResourceManager* cache = m_pResourceManager;
    if (m_pSampleMaterial) {
        m_pDevice->SetMaterial(&m_pSampleMaterial->GetColors());
        cache->SetRenderState(D3DRS_ALPHAREF, DWORD(m_pSampleMaterial->GetAlphaRef()));
    }
    // Cards are flat and must show from both sides.
    cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetCardAlphaStates(blending);
    // Has to follow SetCardAlphaStates, which writes its own blend factors; set earlier, the
    // caller's pair would be lost.
    cache->SetRenderState(D3DRS_SRCBLEND, source);
    cache->SetRenderState(D3DRS_DESTBLEND, destination);
}

void GrassArea::DrawPlain()
{
    IDirect3DVertexShader9* shader = m_pController ? m_pController->GetVertexShader() : nullptr;
    if (!shader) {
        DrawFixedFunction();
        return;
    }
    CResourceManager* cache = m_pResourceManager;
    cache->PushStates();
    SetLightingStates();
    // The material's pass comes first because the stages and alpha states below replace what it
    // sets.
    BeginSamplePass(m_pSampleMaterial, m_pDevice);
    // Stage 0 multiplies texture and vertex colour by 4, and stage 1 multiplies by the light map
    // and by 2. A texture level of 0.5 with a vertex level of 0.25 gives 0.5, and a light map
    // level of 0.5 then keeps it at 0.5. Results above 1 saturate.
    cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE4X);
    cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    cache->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    cache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    cache->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    SetLightMapStage(1);
    cache->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    cache->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    cache->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    // The card's alpha passes the light-map stage unchanged, so the light map cannot alter where
    // the cards are cut.
    cache->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    cache->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    cache->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    cache->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    SetCardAlphaStates(m_bSoftGrass);
    // Depth is written even for blended cards; texels cut by the alpha test write none.
    cache->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    IDirect3DVertexDeclaration9* declaration = m_pController->GetVertexDeclaration();
    SetShaderConstants();
    CResourceManager::Instance()->SetPixelShader(nullptr);
    CResourceManager::Instance()->SetVertexShader(shader);
    CResourceManager::Instance()->SetVertexDeclaration(declaration);
    DrawSubAreas();
    CResourceManager::Instance()->SetVertexShader(nullptr);
    // The light map is no texture of the next draw's first stages.
    CResourceManager::Instance()->SetTexture(1, nullptr);
    cache->PopStates();
}

void GrassArea::DrawProjectionShadows()
{
    IDirect3DVertexShader9* projected = m_pController ? m_pController->GetProjShadowsVertexShader() : nullptr;
    // The plain program is asked for only in two-pass mode, where it draws the first pass. Lacking
    // it there sends the whole area down the fixed-function path.
    IDirect3DVertexShader9* plain = m_bDoublePass && m_pController ? m_pController->GetVertexShader() : nullptr;
    if (!projected || (m_bDoublePass && !plain)) {
        DrawFixedFunction();
        return;
    }
    CResourceManager* cache = m_pResourceManager;
    // One pass chains five stages over four bound textures: the darkened light map from stages 0
    // to 2, times the tuft texture and 2, times the vertex colour and 4. The combined factor of 8
    // is the same as in DrawPlain.
    if (!m_bDoublePass) {
        cache->PushStates();
        SetLightingStates();
        SetShadowedLightMapStages();
        SetDiffuseAlphaStage(3, D3DTOP_MODULATE2X);
        cache->SetTextureStageState(4, D3DTSS_COLOROP, D3DTOP_MODULATE4X);
        cache->SetTextureStageState(4, D3DTSS_COLORARG1, D3DTA_CURRENT);
        cache->SetTextureStageState(4, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        cache->SetTextureStageState(4, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        cache->SetTextureStageState(4, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        cache->SetTextureStageState(5, D3DTSS_COLOROP, D3DTOP_DISABLE);
        cache->SetTextureStageState(5, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        SetProjectedShadowsRenderStates(m_bSoftGrass, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        m_pController->GetVertexDeclaration();
        SetProjShadowsShaderConstants();
        DrawSubAreas();
        CResourceManager::Instance()->SetVertexShader(nullptr);
        // Stages 0 to 3 held the light map, the shadow, the light map again and the tuft texture;
        // they are cleared so that the next draw does not inherit them.
        for (DWORD stage = 0; stage < 4; ++stage) CResourceManager::Instance()->SetTexture(stage, nullptr);
        cache->PopStates();
        return;
    }

    // First pass: the tufts with the plain program.
    cache->PushStates();
    SetLightingStates();
    SetShaderConstants();
    CResourceManager::Instance()->SetPixelShader(nullptr);
    CResourceManager::Instance()->SetVertexShader(plain);
    CResourceManager::Instance()->SetVertexDeclaration(m_pController->GetVertexDeclaration());
    // In stage 0 the current colour is the vertex colour, so this multiplies texture by lighting
    // and keeps the texture's alpha.
    SetDiffuseAlphaStage(0, D3DTOP_MODULATE);
    cache->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    cache->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    SetProjectedShadowsRenderStates(m_bSoftGrass, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    DrawSubAreas();
    cache->PopStates();

    // Second pass: multiplies the first by twice the light map darkened by the projected shadow.
    cache->PushStates();
    // The first pass's states have been popped, so lighting, constants and stages are all set
    // again here.
    SetLightingStates();
    SetProjShadowsShaderConstants();
    SetShadowedLightMapStages();
    // The tuft texture gives only its alpha here, so the test cuts the same card shapes as in the
    // first pass and the multiplication stays off the cut-out parts.
    SetDiffuseAlphaStage(3, D3DTOP_SELECTARG1);
    cache->SetTextureStageState(4, D3DTSS_COLOROP, D3DTOP_DISABLE);
    cache->SetTextureStageState(4, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // Source times destination is added twice, giving 2 x source x destination. A shadowed light
    // level of 0.5 keeps the first pass as it is, 0.25 halves it, and higher levels brighten it.
    // Blending has to be on even when soft grass is off, or this pass would overwrite the tufts.
    SetProjectedShadowsRenderStates(true, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR);
    DrawSubAreas();
    CResourceManager::Instance()->SetVertexShader(nullptr);
    for (DWORD stage = 0; stage < 4; ++stage) CResourceManager::Instance()->SetTexture(stage, nullptr);
    cache->PopStates();
}

// The way out when a needed vertex program is absent: the material's own pass with the card states
// on top, without the sway constants or a light-map stage set here.
void GrassArea::DrawFixedFunction()
{
    CResourceManager* cache = m_pResourceManager;
    cache->PushStates();
    SetLightingStates();
    BeginSamplePass(m_pSampleMaterial, m_pDevice);
    SetCardAlphaStates(m_bSoftGrass);
    CResourceManager::Instance()->SetVertexShader(nullptr);
    CResourceManager::Instance()->SetPixelShader(nullptr);
    // An area without a vertex format of its own uses the common grass format.
    CResourceManager::Instance()->SetFVF(m_nFVF ? m_nFVF : GrassVertexFVF);
    const D3DXMATRIX& world = m_pDesc->surfaceObject->GetWorldMatrix();
    // The fixed pipeline needs the world matrix as a transform; the vertex programs get theirs
    // through constants.
    cache->SetTransform(D3DTS_WORLD, &world);
    DrawSubAreas();
    cache->PopStates();
}

// Fills the registers shared by the plain and the shadow program. Each matrix takes four
// registers, so the one at 23 reaches to 26 and the one at 33 to 36; a value placed inside those
// ranges would damage it. View and projection are read from the resource manager, so the camera's
// transforms must be set before this runs.
void GrassArea::SetShaderConstants()
{
    IDirect3DDevice9* device = m_pDevice;
    const D3DXMATRIX& world = m_pDesc->surfaceObject->GetWorldMatrix();
    const D3DXMATRIX* view = m_pResourceManager->GetTransform(D3DTS_VIEW);
    const D3DXMATRIX* projection = m_pResourceManager->GetTransform(D3DTS_PROJECTION);
    const D3DXMATRIX worldView = world * *view;
    const D3DXMATRIX worldViewProjection = worldView * *projection;

    SetSwayWaveConstants(device, m_fTime, worldViewProjection, m_Wave, true);

    const D3DXVECTOR3& origin = m_SurfacePosition;
    const float extentX = m_pSurface ? m_pSurface->GetMaxX() - m_pSurface->GetMinX() : 0.0f;
    const float extentY = m_pSurface ? m_pSurface->GetMaxY() - m_pSurface->GetMinY() : 0.0f;
    const float maxHeight = m_pSurface ? m_pSurface->GetMaxHeight() : 0.0f;
    // The reciprocals turn a distance across the ground into a fraction of it: an extent of 200
    // gives 0.005. A flat extent or a missing surface gives 0 instead of a division by zero.
    SetVector(device, 20,
            D3DXVECTOR4(extentX != 0.0f ? 1.0f / extentX : 0.0f, extentY != 0.0f ? 1.0f / extentY : 0.0f,
                    maxHeight - origin.z + 1.0f, 0.0f));
    SetVector(device, 21,
            D3DXVECTOR4(m_pSurface ? m_pSurface->GetMaxX() - origin.x : 0.0f,
                    m_pSurface ? m_pSurface->GetMaxY() - origin.y : 0.0f, 0.0f, 0.0f));
    // The reciprocal is worked out here once for all vertices: fog from 100 to 500 has a range of
    // 400 and gives 0.0025. Equal start and end give 0.
    const float linearRange = m_Fog.end - m_Fog.start;
    const float inverseRange = linearRange != 0.0f ? 1.0f / linearRange : 0.0f;
    SetVector(device, 22, D3DXVECTOR4(m_Fog.start, m_Fog.end, inverseRange, m_Fog.density));
    D3DUtil_SetVertexShaderMatrix(device, 23, worldView);
    SetVector(device, 27, D3DXVECTOR4(0.0f, 0.0f, 1.0f, 0.0f));
    SetVector(device, 28, D3DXVECTOR4(0.999f, m_Fog.end, inverseRange, 1.0f));
    const float volumeRange = m_VolumeFog.end - m_VolumeFog.start;
    SetVector(device, 29, D3DXVECTOR4(0.999f, m_VolumeFog.end, volumeRange != 0.0f ? 1.0f / volumeRange : 0.0f, 0.0f));
    SetVector(device, 30, FogColour(m_Fog.color));
    SetVector(device, 31, FogColour(m_VolumeFog.color));
    SetVector(device, 32, D3DXVECTOR4(m_CameraPosition.x, m_CameraPosition.y, m_CameraPosition.z, 1.0f));
    D3DUtil_SetVertexShaderMatrix(device, 33, world);
    // The second value is the reciprocal of the 1000 units taken off the first, so the two must
    // change together. A draw distance of 3000 gives 2000, 0.001, 3000, 3000.
    SetVector(device, 37, D3DXVECTOR4(m_fMaxDrawDistance - 1000.0f, 0.001f, m_fMaxDrawDistance, m_fMaxDrawDistance));
    SetVector(device, 38, m_CustomAmbient);
}

void GrassArea::SetProjShadowsShaderConstants()
{
    // Must come before the matrix below, which takes registers 27 to 30 and so replaces the values
    // just written there. In the opposite order the projection would be lost.
    SetShaderConstants();
    D3DUtil_SetVertexShaderMatrix(m_pDevice, 27, m_ProjectionMatrix);
    CResourceManager::Instance()->SetPixelShader(nullptr);
    // The controller is used unchecked: callers get here only after obtaining this program from
    // it.
    CResourceManager::Instance()->SetVertexShader(m_pController->GetProjShadowsVertexShader());
    CResourceManager::Instance()->SetVertexDeclaration(m_pController->GetVertexDeclaration());
}

// Reorders triangles inside each sub-area only. Every sub-area keeps its own stretch of the index
// buffer, so the ranges DrawSubAreas computes stay valid; the sub-areas themselves are not put in
// order of distance.
void GrassArea::SortSubAreaTriangles(const D3DXVECTOR3& eye, bool farFirst)
{
    // Sorting works on 16-bit index lists only; a 32-bit area keeps its order.
    if (!m_bCreated || !m_pIndexBuffer || !m_pVertexBuffer || m_nBufferIndexSize != 2) return;
    uint16_t* indices = static_cast<uint16_t*>(m_pIndexBuffer->Lock(true));
    const uint8_t* vertices = static_cast<const uint8_t*>(m_pVertexBuffer->Lock(false));
    const D3DXMATRIX& world = m_pDesc->surfaceObject->GetWorldMatrix();
    int copiesBefore = 0;
    for (const std::unique_ptr<GrassSubArea>& subArea : m_SubAreas) {
        // The stretch starts after the indices of all earlier copies: with 10 copies before it and
        // 12 indices per tuft, at element 120.
        SortTrianglesByDistance(eye, world, farFirst, vertices, m_nVertexCount, int32_t(sizeof(GrassVertex)),
                indices + size_t(copiesBefore) * size_t(m_nInstanceIndexCount),
                subArea->GetCount() * m_nInstanceTriangleCount);
        copiesBefore += subArea->GetCount();
    }
}

void GrassArea::DrawDebug()
{
    CDebugInfo* debug = CDebugInfo::Instance();
    if (m_pSurface && m_pSurface->IsInitialised()) m_pSurface->DrawDebug(debug);
    const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
    debug->DrawBoxCorners(m_BoxCorners, white);
    // All sub-area boxes are shown, whether or not culling would skip them.
    for (const std::unique_ptr<GrassSubArea>& subArea : m_SubAreas) debug->DrawBoxCorners(subArea->GetCorners(), white);
}
