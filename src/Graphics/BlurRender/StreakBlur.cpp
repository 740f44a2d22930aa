// CStreakBlur: capture, downsample, optional bright-part selection, the two
// streak passes and the composition back onto the frame.
#include "Graphics/BlurRender/StreakBlur.h"

#include "Graphics/BlurRender/BlurTextures.h"
#include "Graphics/BlurRender/SavedTargets.h"

#include "Graphics/ManagedTexture.h"
#include "Graphics/RenderToTexture/RenderToTexture.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TextColor.h"
#include "Graphics/DXUtilDraw.h"
#include "Utils/Log.h"
#include "Utils/LogLines.h"

namespace {

// Redirects the scene into a capture texture, then builds light streaks from a reduced copy and
// draws both to the original target. BeginCapture notes the target, depth surface and viewport
// that Render later restores, so each Render needs a BeginCapture before it. Inside Render every
// step reads the texture the step before it wrote: capture, downsample, optional bright parts,
// horizontal streaks, vertical streaks. A failure reported through Invalidate clears m_bValid,
// after which BeginCapture and Render return E_FAIL.
const char kStreakBlurSourcePath[] = "src/Graphics/BlurRender";
const UINT kWorkSize = 512;
const RECT kWorkRect = {0, 0, 511, 511};

} // namespace

// Any early return leaves the object invalid with the remaining texture pointers null. A depth
// surface must be bound, or the blur is invalid from the start.
CStreakBlur::CStreakBlur(
        IDirect3DDevice9* device, bool additiveComposition, bool useBrillianceSelector, UINT captureSize)
    : m_bAdditive(additiveComposition), m_bUseSelector(useBrillianceSelector), m_pDevice(device)
{
    if (!device) {
        m_bValid = false;
        return;
    }
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(device->GetViewport(&m_savedViewport)) || FAILED(device->GetRenderTarget(0, &surface))) {
        m_bValid = false;
        return;
    }
    surface->GetDesc(&m_backBufferDesc);
    surface->Release();
    surface = nullptr;
    if (FAILED(device->GetDepthStencilSurface(&surface))) {
        m_bValid = false;
        return;
    }
    surface->Release();

    m_streakFormat = ChooseRenderTargetFormat(device);
    if (m_streakFormat == D3DFMT_UNKNOWN) m_streakFormat = m_backBufferDesc.Format;

    // A non-zero captureSize applies to both sides, so 1024 captures into a 1024 x 1024 square
    // whatever the screen's shape.
    const UINT captureWidth = captureSize ? captureSize : m_backBufferDesc.Width;
    const UINT captureHeight = captureSize ? captureSize : m_backBufferDesc.Height;
    struct {
        CManagedTexture** slot;
        UINT width, height;
        D3DFORMAT format;
        unsigned line;
    } const textures[] = {{&m_pCapture, captureWidth, captureHeight, m_backBufferDesc.Format, 110},
            {&m_pStreak, kWorkSize, kWorkSize, m_streakFormat, 118},
            {&m_pHorizontal, kWorkSize, kWorkSize, m_streakFormat, 126},
            {&m_pDownsample, kWorkSize, kWorkSize, m_backBufferDesc.Format, 134},
            {&m_pBright, kWorkSize, kWorkSize, m_backBufferDesc.Format, 142}};
    // Stops at the first texture that could not be created and logs that entry's number. The slot
    // is filled before the test, so the destructor still releases the failed one.
    for (const auto& t : textures) {
        *t.slot = MakeBlurTarget(t.width, t.height, t.format);
        if (!(*t.slot)->GetTexture()) {
            Invalidate(t.line, (*t.slot)->GetCreateResult());
            return;
        }
    }

    if (m_bUseSelector) {
        m_pSelector = new CBrillianceSelector(device, m_pDownsample->GetTexture(), m_pBright->GetTexture());
        const float offset[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float threshold[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        m_pSelector->SetThreshold(offset, threshold);
    }
}

CStreakBlur::~CStreakBlur()
{
    // Goes first because the selector was given the downsample and bright textures that are
    // released next.
    delete m_pSelector;
    for (CManagedTexture** texture : {&m_pCapture, &m_pDownsample, &m_pBright, &m_pHorizontal, &m_pStreak})
        ReleaseBlurTexture(*texture);
}

HRESULT CStreakBlur::Invalidate(unsigned line, HRESULT hr)
{
    LogErrorLine(kStreakBlurSourcePath, line);
    m_bValid = false;
    return hr;
}

void CStreakBlur::SetBrillianceThreshold(const float offset[4], const float threshold[4])
{
    // Has no effect on a blur built without the selector.
    if (m_bValid && m_pSelector) m_pSelector->SetThreshold(offset, threshold);
}

IDirect3DTexture9* CStreakBlur::GetCaptureTexture()
{
    // The pointer stays null when the constructor returned before making the textures.
    return m_pCapture ? m_pCapture->GetTexture() : nullptr;
}

IDirect3DTexture9* CStreakBlur::GetStreakTexture()
{
    return m_pStreak ? m_pStreak->GetTexture() : nullptr;
}

HRESULT CStreakBlur::BeginCapture()
{
    if (!m_bValid) return E_FAIL;
    // Has to be read before SetRenderTarget below, which resets the viewport to the whole capture
    // texture.
    m_pDevice->GetViewport(&m_savedViewport);
    HRESULT hr = NoteCurrentTargets(m_pDevice, m_pSavedTarget, m_pSavedDepth);
    if (FAILED(hr)) return Invalidate(209, hr);
    // Render sizes its final rectangle from this description, so it follows the target bound now
    // and not the one seen at construction.
    m_pSavedTarget->GetDesc(&m_backBufferDesc);
    IDirect3DTexture9* capture = m_pCapture->GetTexture();
    IDirect3DSurface9* level0 = nullptr;
    hr = capture ? capture->GetSurfaceLevel(0, &level0) : E_FAIL;
    if (SUCCEEDED(hr)) {
        // Only the colour target changes; the caller's depth surface stays bound for the scene.
        hr = m_pDevice->SetRenderTarget(0, level0);
        level0->Release();
    }
    if (FAILED(hr)) return Invalidate(209, hr);
    return S_OK;
}

// Makes level 0 of a work texture the render target. The depth surface that BeginCapture left
// bound is removed, since these flat passes do not need it.
HRESULT CStreakBlur::SetWorkTarget(CManagedTexture* texture, unsigned line)
{
    IDirect3DTexture9* t = texture->GetTexture();
    IDirect3DSurface9* level0 = nullptr;
    HRESULT hr = t ? t->GetSurfaceLevel(0, &level0) : E_FAIL;
    if (SUCCEEDED(hr)) {
        hr = m_pDevice->SetRenderTarget(0, level0);
        level0->Release();
    }
    if (SUCCEEDED(hr)) hr = m_pDevice->SetDepthStencilSurface(nullptr);
    if (FAILED(hr)) return Invalidate(line, hr);
    return S_OK;
}

// Adds copies shifted both ways, from the farthest and faintest to the nearest, then the unshifted
// one. With the default fields the shifts are 10, 8, 6, 4 and 2 pixels at alphas 5, 14, 23, 32 and
// 41, and the centre copy has 50.
void CStreakBlur::DrawStreaks(IDirect3DTexture9* source, bool vertical, D3DCOLOR colour)
{
    for (int o = m_streakSteps; o >= 1; --o) {
        // Multiplies before dividing to keep precision in integers: for o = 4 it is 1 x 45 / 5 + 5
        // = 14. With zero steps the loop never runs, so the division is not reached.
        const int alpha
                = (m_streakSteps - o) * (m_lastStreakAlpha - m_firstStreakAlpha) / m_streakSteps + m_firstStreakAlpha;
        const LONG shift = LONG(o * m_streakPixelStep);
        for (LONG sign : {1, -1}) {
            RECT rect = kWorkRect;
            if (vertical)
                OffsetRect(&rect, 0, sign * shift);
            else
                OffsetRect(&rect, sign * shift, 0);
            DXUtil::DrawTexturedRect(
                    m_pDevice, rect, source, BYTE(alpha), D3DBLEND_SRCALPHA, D3DBLEND_ONE, true, colour);
        }
    }
    DXUtil::DrawTexturedRect(
            m_pDevice, kWorkRect, source, BYTE(m_lastStreakAlpha), D3DBLEND_SRCALPHA, D3DBLEND_ONE, true, colour);
}

HRESULT CStreakBlur::Render(float r, float g, float b, float a)
{
    if (!m_bValid) return E_FAIL;
    // Passed to both streak passes, while the downsample and the final composition use plain
    // white.
    const D3DCOLOR colour = PackColor(r, g, b, a);
    const D3DCOLOR white = D3DCOLOR_ARGB(255, 255, 255, 255);

    HRESULT hr = SetWorkTarget(m_pDownsample, 232);
    if (FAILED(hr)) return hr;
    m_pDevice->SetViewport(&m_workViewport);
    CResourceManager::Instance()->ApplyStates();
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DXUtil::DrawTexturedRect(
            m_pDevice, kWorkRect, m_pCapture->GetTexture(), 255, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, white);

    if (m_bUseSelector && m_pSelector) {
        // Handed over on each call, just before the selector draws from the downsample into the
        // bright texture.
        m_pSelector->SetTextures(m_pDownsample->GetTexture(), m_pBright->GetTexture());
        m_pSelector->Render();
    }

    // Selects the target anew, so nothing here depends on which one the selector left bound.
    hr = SetWorkTarget(m_pHorizontal, 256);
    if (FAILED(hr)) return hr;
    CResourceManager::Instance()->ApplyStates();
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawStreaks((m_bUseSelector ? m_pBright : m_pDownsample)->GetTexture(), false, colour);

    hr = SetWorkTarget(m_pStreak, 283);
    if (FAILED(hr)) return hr;
    CResourceManager::Instance()->ApplyStates();
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // Reads the horizontal result, so each horizontal streak is itself spread up and down.
    DrawStreaks(m_pHorizontal->GetTexture(), true, colour);

    hr = m_pDevice->SetRenderTarget(0, m_pSavedTarget);
    if (SUCCEEDED(hr)) hr = m_pDevice->SetDepthStencilSurface(m_pSavedDepth);
    // Follows SetRenderTarget, which would otherwise leave the viewport at the target's full size.
    if (SUCCEEDED(hr)) hr = m_pDevice->SetViewport(&m_savedViewport);
    if (FAILED(hr)) return Invalidate(305, hr);

    // Covers the whole original target, so a capture of another size is stretched to fit.
    const RECT screen = {0, 0, LONG(m_backBufferDesc.Width), LONG(m_backBufferDesc.Height)};
    const D3DBLEND destination = m_bAdditive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA;
    // The frame goes first so that the streaks blend over it. They are drawn at alpha 100 of 255,
    // about 0.39, with the default field.
    DXUtil::DrawTexturedRect(
            m_pDevice, screen, m_pCapture->GetTexture(), 255, D3DBLEND_SRCALPHA, destination, m_bAdditive, white);
    DXUtil::DrawTexturedRect(m_pDevice, screen, m_pStreak->GetTexture(), BYTE(m_streakCompositeAlpha),
            D3DBLEND_SRCALPHA, destination, true, white);
    return S_OK;
}
