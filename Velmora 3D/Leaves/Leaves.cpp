// The swaying foliage object: its wind scale, the vertex program constants of its three drawing paths (plain program,
// program with projected shadows, the material's own effect) and its draw.
#include "Leaves/Leaves.h"

#include "Woodland/SwayWaves.h"
#include "DrawingUtils/D3DUtil.h"
#include "Leaves/LeafController.h"

#include "Engine/Effect/EffectVariable.h"
#include "Engine/Effect/Technique.h"
#include "Scene/Material/Material.h"
#include "Graphics/ResourceManager.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/PerlinNoise.h"
#include "Scene/Scene.h"
#include "Utils/Log.h"

#include <cfloat>
#include <cmath>

namespace {

// The device argument is ignored: constants go through the resource manager. The row must point at
// four floats, since one register is written.
void SetRow(IDirect3DDevice9*, UINT reg, const float* row)
{
    CResourceManager::Instance()->SetVertexShaderConstantF(reg, row, 1);
}

void SetRow(IDirect3DDevice9*, UINT reg, const D3DXVECTOR4& row)
{
    CResourceManager::Instance()->SetVertexShaderConstantF(reg, &row.x, 1);
}

D3DXVECTOR4 Scaled(const D3DXVECTOR4& v, float s)
{
    return D3DXVECTOR4(v.x * s, v.y * s, v.z * s, v.w * s);
}

// The six wave variables of a material's effect; a missing one is logged and the others still set.
const char* const kEffectVariables[6]
        = {"waveDistortx", "waveDistorty", "waveDistortz", "waveDirx", "waveDiry", "waveSpeed"};

} // namespace

// Until the first UpdateSortKey the key is FLT_MAX, above any real key, as those are zero or
// negative. The cache member is declared before the device member, so it is already set when the
// device is read from it.
Leaves::Leaves(LeafController* controller)
    : m_fSortKey(FLT_MAX), m_pController(controller), m_pCache(CResourceManager::Instance()),
      m_pDevice(m_pCache->GetDevice()),
      m_WaveClock(1.0f, static_cast<float>(GetGlobalTimer()->GetTime()), GetGlobalTimer())
{
    // D3DXMATRIX does not initialise itself, so without this the projected shadows path could
    // upload garbage before SetProjectionMatrix is called.
    D3DXMatrixIdentity(&m_ProjectionMatrix);
}

// On failure nothing is stored: the object pointer stays null and Render returns at once. On
// success the scene and object are kept as plain pointers, so both must outlive the leaves.
bool Leaves::Init(
        Scene* scene, GeomObject* object, IDirect3DVertexShader9* shader, IDirect3DVertexDeclaration9* declaration)
{
    if (!object || object->GetMeshCount() == 0) {
        LogPrintf(&MainLog, "Error while initializing leaves. Leaves object contain 0 meshes. \n");
        return false;
    }
    m_pScene = scene;
    m_pObject = object;
    m_strName = object->GetName();
    m_pVertexShader = shader;
    m_pDeclaration = declaration;
    if (shader)
        for (unsigned i = 0; i < object->GetMeshCount(); ++i) object->GetMesh(i)->SetUsesVertexShader(true);
    m_bReady = true;
    m_bActive = true;
    return true;
}

// The flag reaches only the plain program; the projected shadows path always asks for lighting.
// The pending mark also makes the next draw in view activate the object.
void Leaves::SetLighting(bool lighting)
{
    m_bLighting = lighting;
    m_bActivationPending = true;
}

int32_t Leaves::GetSortKey()
{
    UpdateSortKey();
    return kRenderGroup;
}

// The distance is negated so that ascending order draws back to front: leaves 30 units away get
// -30 and come before those 10 away with -10. Without a camera or an object the previous key
// stays.
void Leaves::UpdateSortKey()
{
    Camera* camera = m_pScene ? m_pScene->GetActiveCamera() : nullptr;
    if (!camera || !m_pObject) return;
    const D3DXVECTOR3 offset = *camera->GetPosition() - *m_pObject->GetPosition();
    m_fSortKey = -D3DXVec3Length(&offset);
}

void Leaves::UpdateWind()
{
    const double t = m_WaveClock.GetTime();
    const float v = static_cast<float>(m_fWindChangeFrequency * t);
    const float noise = PerlinNoise(v, v, v);
    const float scale = m_fWindMinScale + (m_fWindMaxScale - m_fWindMinScale) * noise;
    m_ScaledDistortX = Scaled(m_Wave.distortX, scale);
    m_ScaledDistortY = Scaled(m_Wave.distortY, scale);
    m_ScaledDistortZ = Scaled(m_Wave.distortZ, scale);
}

// UpdateWind must have run first, as the scaled distortions are read here. View and projection
// come from the cached transforms, so the leaves follow whichever camera is set there at the time
// of the draw.
void Leaves::SetCommonConstants(IDirect3DDevice9* device, bool withLighting)
{
    const FogParameters& fog = m_pController->GetFog();
    const D3DXMATRIX& world = m_pObject->GetWorldMatrix();
    const D3DXMATRIX worldView = world * *m_pCache->GetTransform(D3DTS_VIEW);
    const D3DXMATRIX worldViewProjection = worldView * *m_pCache->GetTransform(D3DTS_PROJECTION);
    // An empty linear range would divide by zero: it fogs nothing rather than everything.
    const float range = fog.end - fog.start;
    // The third component is the reciprocal of the linear range: start 10 and end 60 give 1 / 50 =
    // 0.02.
    const float fogRow[4] = {fog.start, fog.end, range != 0.0f ? 1.0f / range : 0.0f, fog.density};
    const float frequency[4] = {m_fWaveFrequency, 0.01f, 0.001f, 0.0001f};

    // The wind goes into a copy; writing it to the member would scale the tuned values again on
    // every draw.
    SwayWaves wave = m_Wave;
    wave.distortX = m_ScaledDistortX;
    wave.distortY = m_ScaledDistortY;
    wave.distortZ = m_ScaledDistortZ;
    SetSwayWaveConstants(device, static_cast<float>(m_WaveClock.GetTime()), worldViewProjection, wave, withLighting);
    SetRow(device, 20, fogRow);
    // The matrix takes four registers, 21 to 24, which is why the frequency row follows at 25.
    D3DUtil_SetVertexShaderMatrix(device, 21, worldView);
    SetRow(device, 25, frequency);
}

void Leaves::SetShaderConstants()
{
    if (m_pVertexShader) {
        SetCommonConstants(m_pDevice, m_bLighting);
        // Register 26 holds the custom colour here but the first row of the projection matrix in
        // the projected shadows program, so each path writes it anew on every draw.
        SetRow(m_pDevice, 26, m_CustomColor);
        CResourceManager::Instance()->SetVertexDeclaration(m_pDeclaration);
        CResourceManager::Instance()->SetVertexShader(m_pVertexShader);
        CResourceManager::Instance()->SetPixelShader(nullptr);
    }
    // Each stage reads the texture coordinate set of its own number. This and the blend states
    // below are set even when there is no program.
    for (DWORD stage = 0; stage < CResourceManager::StageCount; ++stage)
        m_pCache->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
    m_pCache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pCache->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_pCache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pCache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void Leaves::SetProjShadowsConstants()
{
    if (!m_pProjShadowsShader) return;
    SetCommonConstants(m_pDevice, true);
    D3DUtil_SetVertexShaderMatrix(m_pDevice, 26, m_ProjectionMatrix);
    CResourceManager::Instance()->SetVertexDeclaration(m_pProjShadowsDeclaration);
    CResourceManager::Instance()->SetVertexShader(m_pProjShadowsShader);
    CResourceManager::Instance()->SetPixelShader(nullptr);
}

// Feeds the same wave to materials that bring their own effect. The six variables include no
// frequency, so it is multiplied into the directions beforehand: 0.025 at frequency 0.02 becomes
// 0.0005.
void Leaves::SetMaterialEffectVariables()
{
    const D3DXVECTOR4 values[6] = {m_ScaledDistortX, m_ScaledDistortY, m_ScaledDistortZ,
            Scaled(m_Wave.dirX, m_fWaveFrequency), Scaled(m_Wave.dirY, m_fWaveFrequency), m_Wave.speed};
    for (unsigned i = 0; i < m_pObject->GetMeshCount(); ++i) {
        Material* material = m_pObject->GetMesh(i)->GetMaterial();
        if (!material) continue;
        if (material->IsDirty()) material->UpdateEffect();
        Technique* technique = material->GetTechnique();
        // The first variable tells whether an effect knows the waves at all. One without it is
        // skipped silently; only an effect that has it gets missing variables logged.
        if (!technique || technique->GetVariables().count(kEffectVariables[0]) == 0) continue;
        for (int v = 0; v < 6; ++v) {
            const auto found = technique->GetVariables().find(kEffectVariables[v]);
            if (found == technique->GetVariables().end() || !found->second.variable) {
                LogPrintf(&MainLog, "Error: Can't find variable \"%s\" in effect \"%s\"\n", kEffectVariables[v],
                        technique->GetEffectName().c_str());
                continue;
            }
            found->second.variable->SetVector(values[v].x, values[v].y, values[v].z, values[v].w);
        }
    }
}

// Culls, activates, scales the wind, sets up one drawing path and then draws the meshes, in that
// order.
void Leaves::Render()
{
    if (!m_pObject) return;
    m_pCache->SetTransform(D3DTS_WORLD, &m_pObject->GetWorldMatrix());
    bool inView = false;
    // One mesh in view is enough to draw them all.
    for (unsigned i = 0; i < m_pObject->GetMeshCount(); ++i)
        if (m_pObject->GetMesh(i)->IsInFrustum(true)) inView = true;
    if (!inView || !m_bReady) return;
    // Reached only when the object is ready and in view, so a pending activation waits until then.
    if (m_bActivationPending) {
        m_bActive = true;
        m_bActivationPending = false;
    }
    if (!m_bActive) return;

    // Has to come before the branch, because each path uploads the distortions scaled here.
    UpdateWind();
    // The material's effect wins over projected shadows when both are switched on.
    if (m_bMaterialEffect)
        SetMaterialEffectVariables();
    else if (m_bProjectedShadows)
        SetProjShadowsConstants();
    else
        SetShaderConstants();

    // The meshes bind their own fixed-function input only when no program of ours is bound for them.
    const bool ownInput = m_bMaterialEffect || !m_pVertexShader;
    for (unsigned i = 0; i < m_pObject->GetMeshCount(); ++i) {
        Mesh* mesh = m_pObject->GetMesh(i);
        mesh->SetUsesVertexShader(!ownInput);
        m_pObject->RenderMesh(m_pDevice, i);
        // The flag is set for this one draw and cleared again, so a later draw of the mesh from
        // elsewhere does not find it still set.
        mesh->SetUsesVertexShader(false);
    }
}
