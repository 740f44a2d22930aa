// CBrillianceSelector: the eight-stage blend that keeps the bright parts of a
// texture, for the streak blur.
#include "Graphics/BlurRender/StreakBlur.h"

#include "Graphics/BlurRender/BlurTextures.h"
#include "Graphics/BlurRender/SavedTargets.h"

#include "Graphics/ManagedTexture.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/TexelAccess.h"
#include "Graphics/TextColor.h"
#include "Utils/DXErrorName.h"
#include "Utils/Log.h"

#include <algorithm>

namespace {

// Logs the failure and hands the same code back, so Render can log and return in one statement.
HRESULT LogTargetFailure(HRESULT hr)
{
    LogPrintf(&MainLog, "Failed to set render target in %s: %s\n", "CBrillianceSelector::Render", GetDXErrorName(hr));
    return hr;
}

} // namespace

// Notes the back buffer and the depth surface as the targets to return to. If either can't be had,
// m_bValid goes false and Render refuses to run, yet the threshold texture is still made, in
// X8R8G8B8 when the back buffer's format is unknown.
CBrillianceSelector::CBrillianceSelector(
        IDirect3DDevice9* device, IDirect3DTexture9* source, IDirect3DTexture9* destination)
    : m_pDevice(device), m_pSource(source), m_pDestination(destination)
{
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    IDirect3DSurface9* surface = nullptr;
    if (device && SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface))) {
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        format = desc.Format;
        m_pSavedTarget = surface;
        // GetBackBuffer hands out a reference of its own, which is given back here; the depth
        // surface below is treated alike.
        surface->Release();
    } else {
        m_bValid = false;
    }
    if (device && SUCCEEDED(device->GetDepthStencilSurface(&surface))) {
        m_pSavedDepth = surface;
        surface->Release();
    } else {
        m_bValid = false;
    }
    // One texel is enough: the same threshold applies to the whole picture. The reference taken
    // here is the one the destructor gives back.
    m_pThreshold = new CManagedTexture(1, 1, 1, format, 0, D3DPOOL_MANAGED);
    m_pThreshold->AddRef();
}

CBrillianceSelector::~CBrillianceSelector()
{
    ReleaseBlurTexture(m_pThreshold);
}

void CBrillianceSelector::SetTextures(IDirect3DTexture9* source, IDirect3DTexture9* destination)
{
    m_pSource = source;
    m_pDestination = destination;
}

// The offset is kept for the quad's vertex colour, the threshold goes into the texel less 0.5.
// That shift suits the dot product stage, which counts a channel as positive only above 0.5, so a
// channel passes when source plus offset exceeds the threshold. Thresholds of 0.5 or less all give
// 0, and the fourth component is not used.
void CBrillianceSelector::SetThreshold(const float offset[4], const float threshold[4])
{
    std::copy(offset, offset + 4, m_offset);
    IDirect3DTexture9* texture = m_pThreshold->GetTexture();
    if (!texture) return;
    // Truncated, not rounded: 0.8 gives the texel 76.
    const ColourTriple texel = {std::max(threshold[0] - 0.5f, 0.0f), std::max(threshold[1] - 0.5f, 0.0f),
            std::max(threshold[2] - 0.5f, 0.0f)};
    FillTexture(texture, ColourArray(1, std::vector<ColourTriple>(1, texel)));
}

IDirect3DTexture9* CBrillianceSelector::GetThresholdTexture()
{
    return m_pThreshold->GetTexture();
}

void CBrillianceSelector::SetupStages(IDirect3DTexture9* source, IDirect3DTexture9* threshold)
{
    CResourceManager* cache = CResourceManager::Instance();
    for (DWORD stage = 0; stage < 8; ++stage) {
        cache->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        cache->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    for (DWORD sampler = 0; sampler < 2; ++sampler) {
        cache->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        cache->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    // The vertices carry a single set of texture coordinates, so the stages that sample a texture
    // must read set 0.
    for (DWORD stage : {0u, 1u, 2u, 7u}) cache->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
    CResourceManager::Instance()->SetTexture(0, source);
    CResourceManager::Instance()->SetTexture(7, source);
    CResourceManager::Instance()->SetTexture(1, threshold);
    // White is the neutral factor: it leaves the x4 stages a pure multiplication by four and gives
    // the dot product an equal weight for red, green and blue.
    cache->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);

    struct Stage {
        DWORD op, arg1, arg2, alphaArg;
    };
    // With no offset and a threshold of 0.8, grey 0.9 becomes about 0.6 after the subtraction, the
    // dot product makes that 4 x 3 x 0.1 x 0.5 = 0.6, and the x4 stages saturate it to 1, so the
    // source passes. Grey 0.7 becomes 0.4, its dot product is negative and clamps to 0, and the
    // pixel ends black. CURRENT in stage 0 means the vertex colour.
    const Stage stages[8] = {
            {D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_TEXTURE},         // offset colour + source
            {D3DTOP_SUBTRACT, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_TFACTOR},    // minus the threshold
            {D3DTOP_DOTPRODUCT3, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTA_TFACTOR}, // brightness
            {D3DTOP_MODULATE4X, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTA_TFACTOR},  // x4 four times: a hard mask
            {D3DTOP_MODULATE4X, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTA_TFACTOR},
            {D3DTOP_MODULATE4X, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTA_TFACTOR},
            {D3DTOP_MODULATE4X, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTA_TFACTOR},
            {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_TFACTOR}, // the source where the mask is set
    };
    for (DWORD stage = 0; stage < 8; ++stage) {
        const Stage& s = stages[stage];
        cache->SetTextureStageState(stage, D3DTSS_COLORARG1, s.arg1);
        cache->SetTextureStageState(stage, D3DTSS_COLORARG2, s.arg2);
        cache->SetTextureStageState(stage, D3DTSS_COLOROP, s.op);
        cache->SetTextureStageState(stage, D3DTSS_ALPHAARG1, s.alphaArg);
        cache->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    }
    cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
    cache->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Positions are already in pixels, and both shaders must be off for the fixed-function stages
    // above to take effect.
    CResourceManager::Instance()->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    CResourceManager::Instance()->SetVertexShader(nullptr);
    CResourceManager::Instance()->SetPixelShader(nullptr);
}

// The answer is a function static, so the device is asked once and the result, a refusal included,
// serves every selector in the process. The push and pop keep the trial setup from leaking into
// the caller's states.
bool CBrillianceSelector::IsSupported()
{
    static int answer = -1;
    if (answer < 0) {
        CResourceManager* cache = CResourceManager::Instance();
        cache->PushStates();
        SetupStages(nullptr, nullptr);
        DWORD passes = 0;
        answer = SUCCEEDED(m_pDevice->ValidateDevice(&passes)) ? 1 : 0;
        cache->PopStates();
    }
    return answer == 1;
}

void CBrillianceSelector::DrawQuad(const RECT& rect)
{
    CResourceManager* cache = CResourceManager::Instance();
    cache->PushStates();
    SetupStages(m_pSource, m_pThreshold->GetTexture());
    CResourceManager::Instance()->ApplyStates();
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
        float u, v;
    };
    // The offset enters the blend here, as the diffuse colour of all six vertices.
    const D3DCOLOR c = PackColor(m_offset);
    const float l = float(rect.left), t = float(rect.top), r = float(rect.right), b = float(rect.bottom);
    const Vertex vertices[6] = {{l, t, 0, 1, c, 0, 0}, {r, t, 0, 1, c, 1, 0}, {r, b, 0, 1, c, 1, 1},
            {l, t, 0, 1, c, 0, 0}, {r, b, 0, 1, c, 1, 1}, {l, b, 0, 1, c, 0, 1}};
    CResourceManager::Instance()->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices, sizeof(Vertex));
    // Direct3D 9 does not allow sampling a texture that is also the render target, so the source
    // must not stay bound if a later pass draws into it.
    for (DWORD stage : {0u, 1u, 7u}) CResourceManager::Instance()->SetTexture(stage, nullptr);
    cache->PopStates();
}

// Draws the bright parts of the source into level 0 of the destination, then puts the noted
// targets back. A failed target change clears m_bValid, and while that stays false further calls
// return E_FAIL at once.
HRESULT CBrillianceSelector::Render()
{
    if (!m_bValid) return E_FAIL;
    // When the device gives no render target, the back buffer noted at construction goes back.
    NoteCurrentTargets(m_pDevice, m_pSavedTarget, m_pSavedDepth);

    IDirect3DSurface9* level0 = nullptr;
    HRESULT hr = m_pDestination ? m_pDestination->GetSurfaceLevel(0, &level0) : E_FAIL;
    if (SUCCEEDED(hr)) {
        hr = m_pDevice->SetRenderTarget(0, level0);
        // The device holds its own reference to a bound target, so the local one can go.
        level0->Release();
    }
    // A depth surface smaller than the colour target is invalid in Direct3D 9, and the
    // destination's size need not match; the quad needs no depth.
    if (SUCCEEDED(hr)) hr = m_pDevice->SetDepthStencilSurface(nullptr);
    if (FAILED(hr)) {
        m_bValid = false;
        return LogTargetFailure(hr);
    }
    CResourceManager::Instance()->ApplyStates();
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);

    D3DSURFACE_DESC desc = {};
    m_pDestination->GetLevelDesc(0, &desc);
    DrawQuad({0, 0, LONG(desc.Width), LONG(desc.Height)});

    // Colour target first, then its depth surface, so that the depth surface is bound next to the
    // target it was noted with.
    hr = m_pDevice->SetRenderTarget(0, m_pSavedTarget);
    if (SUCCEEDED(hr)) hr = m_pDevice->SetDepthStencilSurface(m_pSavedDepth);
    if (FAILED(hr)) {
        m_bValid = false;
        return LogTargetFailure(hr);
    }
    return S_OK;
}
