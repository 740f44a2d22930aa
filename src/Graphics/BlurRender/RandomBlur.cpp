// CRandomBlur: the sample table, the total-blur curve and the ping-pong
// passes that add randomly offset copies of the source.
#include "Graphics/BlurRender/RandomBlur.h"

#include "Graphics/BlurRender/BlurTextures.h"
#include "Graphics/BlurRender/SavedTargets.h"

#include "Graphics/ManagedTexture.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TextColor.h"
#include "Utils/Log.h"
#include "Utils/LogLines.h"
#include "Utils/NumericUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Adds weighted, slightly shifted copies of a texture into an off-screen target, then does the
// same to the result for as many iterations as asked. SetTotalBlur or SetAdvanced fixes
// iterations, taps and displacement beforehand. Render notes the caller's targets, runs
// RenderIteration once per iteration and restores the targets. RenderIteration averages its
// samples, then hands the taps in batches to DrawMultiTap and a leftover one to DrawSingleTap. The
// sample table and the curve are process-wide, so constructing one blur also changes the offsets
// that existing blurs draw with.
const char kSourcePath[] = "src/Graphics/BlurRender";
const size_t kSampleCount = 10000;

struct Sample {
    float x, y;
};

// Standard normal pairs shared by every blur; each new blur refills it.
std::vector<Sample>& RandomBlurSamples()
{
    static std::vector<Sample> samples;
    return samples;
}

// Settings at and above the threshold amount. Below it SetTotalBlur scales iterations and taps
// down in proportion, and above it only the displacement grows.
struct TotalBlurCurve {
    int threshold = 5;
    int iterations = 5;
    int taps = 4;
    float displacementPerAmount = 0.0001f;
};

TotalBlurCurve& Curve()
{
    static TotalBlurCurve curve;
    return curve;
}

void RefillSamples()
{
    std::vector<Sample>& samples = RandomBlurSamples();
    samples.clear();
    samples.reserve(kSampleCount);
    for (size_t i = 0; i < kSampleCount; ++i) {
        // The first pair of draws makes y, the second x: the order every blur's picture was made with.
        const float y = RandomNormal();
        const float x = RandomNormal();
        samples.push_back({x, y});
    }
}

// The index wraps round the table, so 10003 reads entry 3 of 10000. RefillSamples must have run
// first, because an empty table would mean a modulo by zero.
const Sample& SampleAt(long long index)
{
    const std::vector<Sample>& samples = RandomBlurSamples();
    return samples[size_t(index % static_cast<long long>(samples.size()))];
}

// No fog, no depth, no shaders: the taps are plain textured quads.
void SetPlainDrawStates(CResourceManager* cache, IDirect3DDevice9*)
{
    cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
    cache->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    cache->SetRenderState(D3DRS_ZENABLE, FALSE);
    cache->SetRenderState(D3DRS_DEPTHBIAS, 0);
    // The texture stage operations that weight and add the taps take effect only while no pixel
    // shader is bound.
    CResourceManager::Instance()->SetVertexShader(nullptr);
    CResourceManager::Instance()->SetPixelShader(nullptr);
}

} // namespace

CRandomBlur::CRandomBlur(IDirect3DDevice9* device, IDirect3DTexture9* source, int height, int width)
{
    Construct(device, source, height, width);
}

// A size of 0 passes two zeros to Construct, which then takes the source's own size.
CRandomBlur::CRandomBlur(IDirect3DDevice9* device, IDirect3DTexture9* source, int size)
{
    Construct(device, source, size, size);
}

// Shared by both constructors. A null device or source ends it before any target is made, while a
// failed surface query only marks the blur invalid and lets the set-up go on. The source is stored
// without adding a reference, so the caller must keep it alive.
void CRandomBlur::Construct(IDirect3DDevice9* device, IDirect3DTexture9* source, int heightArg, int widthArg)
{
    m_pDevice = device;
    m_pSource = source;
    if (!device || !source) {
        m_bValid = false;
        return;
    }

    IDirect3DSurface9* surface = nullptr;
    if (SUCCEEDED(device->GetRenderTarget(0, &surface))) {
        // The query only proves that a target is bound. It added a reference, which is given back
        // at once.
        surface->Release();
    } else {
        LogErrorLine(kSourcePath, 612);
        m_bValid = false;
    }
    surface = nullptr;
    // This call fails when no depth surface is bound, so a blur constructed in that state is
    // invalid, although NoteCurrentTargets accepts a null depth surface later.
    if (SUCCEEDED(device->GetDepthStencilSurface(&surface))) {
        surface->Release();
    } else {
        LogErrorLine(kSourcePath, 619);
        m_bValid = false;
    }
    device->GetViewport(&m_savedViewport);

    D3DSURFACE_DESC desc = {};
    source->GetLevelDesc(0, &desc);
    UINT width = desc.Width, height = desc.Height;
    auto logIfEmpty = [&]() {
        if (width == 0 || height == 0)
            LogPrintf(&MainLog, "CRandomBlur constructor. Width: %u; Height: %u\n", width, height);
    };
    logIfEmpty();
    if (heightArg != 0 && widthArg != 0) {
        height = UINT(std::abs(heightArg));
        width = UINT(std::abs(widthArg));
    }
    logIfEmpty();

    for (CManagedTexture*& target : m_pTargets) {
        target = MakeBlurTarget(width, height, desc.Format);
    }
    // The quad is in pixels and covers the whole work texture, matching the viewport below.
    m_quad[0] = 0;
    m_quad[1] = 0;
    m_quad[2] = int(width);
    m_quad[3] = int(height);
    m_viewport = {0, 0, width, height, 0.0f, 1.0f};
    logIfEmpty();

    RefillSamples();
    m_fModulateFactor = 1.0f;
    // A curve set before this point is lost, so SetTotalBlurCurve has to follow construction.
    // SetTotalBlur reads the curve when called, so blurs already configured keep their numbers.
    Curve() = TotalBlurCurve();

    D3DCAPS9 caps = {};
    device->GetDeviceCaps(&caps);
    // The clamp to 1..8 is done on the unsigned value before the cast, and it also turns caps left
    // at zero into one stage.
    LimitMaxTextures(int(std::min<DWORD>(std::max<DWORD>(caps.MaxSimultaneousTextures, 1), 8)));
}

CRandomBlur::~CRandomBlur()
{
    for (CManagedTexture*& target : m_pTargets) ReleaseBlurTexture(target);
}

// Each vertex holds four position floats and two floats per texture set. With 4 stages that is 12
// floats, a stride of 48 bytes and 72 floats for the six vertices. Stride, buffer and the vertex
// format in DrawMultiTap all depend on m_nMaxTextures, so change it only here.
void CRandomBlur::LimitMaxTextures(int count)
{
    m_nMaxTextures = std::max(1, std::min(count, 8));
    m_nFloatsPerVertex = 4 + 2 * m_nMaxTextures;
    m_nVertexStride = 4 * m_nFloatsPerVertex;
    m_vertices.assign(size_t(6 * m_nFloatsPerVertex), 0.0f);
}

void CRandomBlur::SetTotalBlurCurve(int iterations, int taps, float displacementPerAmount, int threshold)
{
    TotalBlurCurve& curve = Curve();
    curve.iterations = iterations;
    curve.taps = taps;
    curve.displacementPerAmount = displacementPerAmount;
    curve.threshold = threshold;
}

// With the default curve, amount 3 gives a share of 0.6, hence 3 iterations and int(2.4) = 2 taps.
// Amount 1 gives 1 iteration but int(0.8) = 0 taps, so Render returns the source unblurred. Amount
// 10 gives 5 iterations, 4 taps and a displacement of 5 x 0.0001 + 0.000001 = 0.000501.
void CRandomBlur::SetTotalBlur(int amount)
{
    const TotalBlurCurve& curve = Curve();
    if (amount <= 0) {
        m_nIterations = m_nTaps = 0;
        m_fDisplacement = 0.0f;
    } else if (amount < curve.threshold) {
        const float share = float(amount) * (1.0f / float(curve.threshold));
        m_nIterations = int(float(curve.iterations) * share);
        m_nTaps = int(float(curve.taps) * share);
        // Small but above the 0.0000001 cutoff in Render, so the passes still run.
        m_fDisplacement = 0.000001f;
    } else {
        m_nIterations = curve.iterations;
        m_nTaps = curve.taps;
        m_fDisplacement = float(amount - curve.threshold) * curve.displacementPerAmount + 0.000001f;
    }
}

void CRandomBlur::SetAdvanced(int iterations, int taps, float displacement)
{
    // The sign is kept: a negative displacement mirrors the offsets about their mean, and Render
    // tests the absolute value.
    m_fDisplacement = displacement;
    m_nIterations = std::max(iterations, 0);
    m_nTaps = std::max(taps, 0);
}

DWORD CRandomBlur::GetTextureFVF(int count)
{
    // The count sits in the bits from D3DFVF_TEXCOUNT_SHIFT (8) upwards, so 3 sets give 0x300.
    if (count >= 0 && count <= 8) return DWORD(count) << D3DFVF_TEXCOUNT_SHIFT;
    LogPrintf(&MainLog, "CRandomBlur::GetTextureFVF bad texture count %d.\n", count);
    return 0;
}

// Returns hr unchanged so that a caller can log, mark the blur invalid and fail in one statement.
// Nothing in the class sets m_bValid back to true, so one failure ends the blur's use.
HRESULT CRandomBlur::Invalidate(unsigned line, HRESULT hr)
{
    LogErrorLine(kSourcePath, line);
    m_bValid = false;
    return hr;
}

// After a drawn blur the result is one of this object's two work textures, which a later Render
// overwrites and the destructor releases.
IDirect3DTexture9* CRandomBlur::Render()
{
    if (!m_bValid) return nullptr;

    // Noted afresh on each call, since the caller may have switched targets since the last one.
    if (FAILED(NoteCurrentTargets(m_pDevice, m_pSavedTarget, m_pSavedDepth))) {
        m_bValid = false;
        return nullptr;
    }
    if (FAILED(m_pDevice->GetViewport(&m_savedViewport))) {
        m_bValid = false;
        return nullptr;
    }

    if (m_nTaps == 0 || m_nIterations == 0 || std::fabs(m_fDisplacement) < 0.0000001f || !m_pSource) {
        RestoreTargets();
        return m_pSource;
    }

    CResourceManager* cache = CResourceManager::Instance();
    // Each exit after this line has to call PopStates, or the caller's render states stay
    // replaced.
    cache->PushStates();
    IDirect3DTexture9* result = nullptr;
    // Iteration 0 reads the source itself. Later ones read only the work textures, so the source
    // is never drawn into.
    if (FAILED(RenderIteration(m_pSource, m_pTargets[0]->GetTexture(), 0))) {
        LogErrorLine(kSourcePath, 1097);
        m_bValid = false;
        RestoreTargets();
        cache->PopStates();
        return nullptr;
    }
    // The targets swap roles because a texture cannot be sampled while it is being drawn to: i = 1
    // reads target 0 and writes 1, i = 2 reads 1 and writes 0.
    for (int i = 1; i < m_nIterations; ++i) {
        if (FAILED(RenderIteration(m_pTargets[(i + 1) % 2]->GetTexture(), m_pTargets[i % 2]->GetTexture(), i))) {
            LogErrorLine(kSourcePath, 1106);
            m_bValid = false;
            RestoreTargets();
            cache->PopStates();
            return nullptr;
        }
    }
    cache->PopStates();
    // The last index written is (iterations - 1) % 2, so 5 iterations end in target 0 and 2 end in
    // target 1.
    if (SUCCEEDED(RestoreTargets())) result = m_pTargets[(m_nIterations - 1) % 2]->GetTexture();
    return result;
}

// Uses the surfaces and viewport that Render noted, so they must be current when this runs.
HRESULT CRandomBlur::RestoreTargets()
{
    HRESULT hr = m_pDevice->SetRenderTarget(0, m_pSavedTarget);
    if (SUCCEEDED(hr)) hr = m_pDevice->SetDepthStencilSurface(m_pSavedDepth);
    if (FAILED(hr)) return Invalidate(1058, hr);
    // Comes last because SetRenderTarget resets the viewport to the full size of the new target.
    hr = m_pDevice->SetViewport(&m_savedViewport);
    if (FAILED(hr)) return Invalidate(1064, hr);
    return S_OK;
}

// Depends on m_mean, which RenderIteration computes for the same iteration before drawing. Taking
// the mean away keeps the picture from drifting: samples 1.2 and 0.2 have mean 0.7 and give shifts
// of +0.5 and -0.5 times the displacement. The added half texel, 0.5 / 512 for a width of 512,
// lines Direct3D 9 pixel centres up with texel centres.
void CRandomBlur::TapOffset(int iteration, int tap, float offset[2]) const
{
    const Sample& s = SampleAt((long long)iteration * m_nTaps + tap);
    offset[0] = (s.x - m_mean[0]) * m_fDisplacement + 0.5f / float(m_quad[2]);
    offset[1] = (s.y - m_mean[1]) * m_fDisplacement + 0.5f / float(m_quad[3]);
}

HRESULT CRandomBlur::RenderIteration(IDirect3DTexture9* source, IDirect3DTexture9* destination, int iteration)
{
    if (!source || !destination) return Invalidate(778, D3DERR_INVALIDCALL);
    IDirect3DSurface9* level0 = nullptr;
    HRESULT hr = destination->GetSurfaceLevel(0, &level0);
    if (SUCCEEDED(hr)) {
        hr = m_pDevice->SetRenderTarget(0, level0);
        // SetRenderTarget holds its own reference, so this one can go at once.
        level0->Release();
    }
    // The taps need no depth test, and a bound depth surface smaller than the target would make
    // the drawing invalid.
    if (SUCCEEDED(hr)) hr = m_pDevice->SetDepthStencilSurface(nullptr);
    if (FAILED(hr)) return Invalidate(778, hr);

    hr = m_pDevice->SetViewport(&m_viewport);
    if (FAILED(hr)) {
        D3DSURFACE_DESC desc = {};
        source->GetLevelDesc(0, &desc);
        LogPrintf(&MainLog, "ViewPort.W = %i, ViewPort.H = %i \n", int(m_viewport.Width), int(m_viewport.Height));
        LogPrintf(&MainLog, " Texture.W = %i,  Texture.H = %i \n", int(desc.Width), int(desc.Height));
        return Invalidate(794, hr);
    }
    CResourceManager::Instance()->ApplyStates();
    // The taps are added to what the target holds, so it must start black.
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);

    CResourceManager* cache = CResourceManager::Instance();
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    cache->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    cache->SetRenderState(D3DRS_ZENABLE, FALSE);
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);

    const int n = m_nTaps;
    // Protects direct callers from the divisions by n below; the target has already been cleared.
    if (n <= 0) return S_OK;
    // Each iteration uses its own run of samples: with 4 taps, iteration 2 averages entries 8 to
    // 11, the same ones TapOffset reads.
    m_mean[0] = m_mean[1] = 0.0f;
    for (int j = 0; j < n; ++j) {
        const Sample& s = SampleAt((long long)iteration * n + j);
        m_mean[0] += s.x;
        m_mean[1] += s.y;
    }
    m_mean[0] /= float(n);
    m_mean[1] /= float(n);
    // The weights of all taps add up to the modulate factor, so 4 taps at factor 1 weigh 0.25 each
    // and brightness is kept.
    const float weight = (1.0f / float(n)) * m_fModulateFactor;

    int tap = 0;
    // With 4 stages, 9 taps go out as 4, 4 and a single one, because DrawMultiTap refuses a count
    // below 2.
    while (tap < n) {
        const int remaining = n - tap;
        if (remaining > 1 && m_nMaxTextures > 1) {
            const int count = std::min(remaining, m_nMaxTextures);
            DrawMultiTap(tap, count, iteration, source, weight);
            tap += count;
        } else {
            float offset[2];
            TapOffset(iteration, tap, offset);
            DrawSingleTap(offset, source, weight);
            ++tap;
        }
    }
    return S_OK;
}

// Fills one texture set of the six vertices in the layout from LimitMaxTextures. Repeated calls
// rewrite the same position and leave the other sets alone, so set must stay below m_nMaxTextures.
void CRandomBlur::SetQuad(float* vertices, int set, float du, float dv) const
{
    const float l = float(m_quad[0]), t = float(m_quad[1]), r = float(m_quad[2]), b = float(m_quad[3]);
    const float corners[6][4] = {{l, t, 0, 0}, {r, t, 1, 0}, {r, b, 1, 1}, {l, t, 0, 0}, {r, b, 1, 1}, {l, b, 0, 1}};
    for (int v = 0; v < 6; ++v) {
        float* vertex = vertices + v * m_nFloatsPerVertex;
        vertex[0] = corners[v][0];
        vertex[1] = corners[v][1];
        vertex[2] = 0.0f;
        vertex[3] = 1.0f;
        vertex[4 + 2 * set] = corners[v][2] + du;
        vertex[5 + 2 * set] = corners[v][3] + dv;
    }
}

HRESULT CRandomBlur::DrawSingleTap(const float offset[2], IDirect3DTexture9* source, float weight)
{
    // Always one texture set, 4 + 2 floats a vertex, whatever m_nMaxTextures is.
    float vertices[6 * 6];
    const float l = float(m_quad[0]), t = float(m_quad[1]), r = float(m_quad[2]), b = float(m_quad[3]);
    const float du = offset[0], dv = offset[1];
    const float corners[6][4] = {{l, t, du, dv}, {r, t, du + 1, dv}, {r, b, du + 1, dv + 1}, {l, t, du, dv},
            {r, b, du + 1, dv + 1}, {l, b, du, dv + 1}};
    for (int v = 0; v < 6; ++v) {
        float* vertex = vertices + v * 6;
        vertex[0] = corners[v][0];
        vertex[1] = corners[v][1];
        vertex[2] = 0.0f;
        vertex[3] = 1.0f;
        vertex[4] = corners[v][2];
        vertex[5] = corners[v][3];
    }

    CResourceManager* cache = CResourceManager::Instance();
    const DWORD w = PackColorChannel(weight);
    // Offsets push coordinates past the edges; mirroring makes -0.01 read the texel at 0.01
    // instead of wrapping to the far side.
    cache->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    cache->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    cache->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    cache->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(255, w, w, w));
    cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    cache->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    cache->SetTextureStageState(
            0, D3DTSS_COLOROP, std::fabs(1.0f - weight) < 0.00001f ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
    cache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // Ends the stage chain here, since an earlier DrawMultiTap may have left stage 1 active.
    cache->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    cache->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    SetPlainDrawStates(cache, m_pDevice);
    CResourceManager::Instance()->SetFVF(D3DFVF_XYZRHW | GetTextureFVF(1));
    CResourceManager::Instance()->SetTexture(0, source);
    const HRESULT hr
            = CResourceManager::Instance()->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices, 6 * sizeof(float));
    // This source can be the next iteration's render target, so it must not stay bound.
    CResourceManager::Instance()->SetTexture(0, nullptr);
    return hr;
}

// Sums up to m_nMaxTextures taps in one draw. At weight 0.25, stage 0 gives 0.25 of the first copy
// and each later stage adds 0.25 of its own. Frame-buffer blending then adds the batch to the
// earlier ones.
HRESULT CRandomBlur::DrawMultiTap(int firstTap, int count, int iteration, IDirect3DTexture9* source, float weight)
{
    if (count < 2 || count > m_nMaxTextures) return E_FAIL;

    // The vertex format declares m_nMaxTextures sets even for a smaller batch, so coordinates left
    // from a fuller batch are cleared.
    std::fill(m_vertices.begin(), m_vertices.end(), 0.0f);
    for (int set = 0; set < count; ++set) {
        float offset[2];
        TapOffset(iteration, firstTap + set, offset);
        SetQuad(m_vertices.data(), set, offset[0], offset[1]);
    }

    CResourceManager* cache = CResourceManager::Instance();
    const DWORD w = PackColorChannel(weight);
    // Alpha carries the weight too, because the later stages multiply their texture by the current
    // alpha.
    cache->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(w, w, w, w));
    for (int stage = 0; stage < count; ++stage) {
        const DWORD s = DWORD(stage);
        cache->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
        cache->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
        cache->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, s);
        if (stage == 0) {
            cache->SetTextureStageState(s, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            cache->SetTextureStageState(s, D3DTSS_COLORARG2, D3DTA_TFACTOR);
            cache->SetTextureStageState(s, D3DTSS_COLOROP, D3DTOP_MODULATE);
        } else {
            // current + (current alpha = weight) x texture
            cache->SetTextureStageState(s, D3DTSS_COLORARG1, D3DTA_CURRENT);
            cache->SetTextureStageState(s, D3DTSS_COLORARG2, D3DTA_TEXTURE);
            cache->SetTextureStageState(s, D3DTSS_COLOROP, D3DTOP_MODULATEALPHA_ADDCOLOR);
        }
        // Passes the weight on unchanged, so the next stage finds it in the current alpha.
        cache->SetTextureStageState(s, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        cache->SetTextureStageState(s, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        CResourceManager::Instance()->SetTexture(s, source);
    }
    // Stages run from 0 to 7, so a full batch of 8 has no following stage to switch off.
    if (count < 8) {
        cache->SetTextureStageState(DWORD(count), D3DTSS_COLOROP, D3DTOP_DISABLE);
        cache->SetTextureStageState(DWORD(count), D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    SetPlainDrawStates(cache, m_pDevice);
    // Must match the stride, which is sized for m_nMaxTextures and not for count.
    CResourceManager::Instance()->SetFVF(D3DFVF_XYZRHW | GetTextureFVF(m_nMaxTextures));
    const HRESULT hr = CResourceManager::Instance()->DrawPrimitiveUP(
            D3DPT_TRIANGLELIST, 2, m_vertices.data(), UINT(m_nVertexStride));
    for (int stage = 0; stage < count; ++stage) CResourceManager::Instance()->SetTexture(DWORD(stage), nullptr);
    return hr;
}
