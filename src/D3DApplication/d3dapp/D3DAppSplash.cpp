// The splash fade over the first scene frames: the last loading frame, kept in
// the splash target, is blended over the frame with a falling alpha and then
// deleted; without a splash image the fade colour is drawn instead.
#include "D3DApplication/d3dapp/D3DApp.h"

#include "Graphics/RenderToTexture/RenderToTexture.h"
#include "Graphics/DXUtilDraw.h"
#include "Utils/Log.h"

namespace {

constexpr float kSplashGoneFade = 254.0f / 255.0f;

} // namespace

void CD3DApplication::DrawSplashFade()
{
    if (m_fSplashFade >= kSplashGoneFade) {
        if (m_pSplash) {
            LogPrintf(&MainLog, "Deleting splash screen\n");
            DeleteSplash();
        }
        return;
    }

    const float fadeAlpha = 1.0f - m_fSplashFade;
    IDirect3DTexture9* image = m_pSplash && m_pSplash->IsCreated() ? m_pSplash->GetTexture() : nullptr;
    if (!image) {
        const float colour[4] = {m_FadeColour[0], m_FadeColour[1], m_FadeColour[2], fadeAlpha};
        DrawFadeQuad(m_pd3dDevice, colour, m_d3dsdBackBuffer.Width, m_d3dsdBackBuffer.Height);
        return;
    }

    // The splash covers the whole back buffer, whatever viewport the scene used.
    D3DVIEWPORT9 sceneViewport = {};
    m_pd3dDevice->GetViewport(&sceneViewport);
    D3DVIEWPORT9 full = {0, 0, m_d3dsdBackBuffer.Width, m_d3dsdBackBuffer.Height, 0.0f, 1.0f};
    m_pd3dDevice->SetViewport(&full);
    const RECT whole = {0, 0, LONG(m_d3dsdBackBuffer.Width), LONG(m_d3dsdBackBuffer.Height)};
    if (SUCCEEDED(m_pd3dDevice->BeginScene())) {
        DXUtil::DrawTexturedRectAlpha(
                m_pd3dDevice, whole, image, BYTE(fadeAlpha * 255.0f), false, true, D3DCOLOR_ARGB(255, 255, 255, 255));
        m_pd3dDevice->EndScene();
    }
    m_pd3dDevice->SetViewport(&sceneViewport);
}

bool CD3DApplication::IsSplashFading() const
{
    return m_pSplash || m_fSplashFade < kSplashGoneFade;
}

void CD3DApplication::DeleteSplash()
{
    delete m_pSplash;
    m_pSplash = nullptr;
}
