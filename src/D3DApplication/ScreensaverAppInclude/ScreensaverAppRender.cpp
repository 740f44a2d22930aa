// One frame of the screensaver application: the clear with the letterbox, the
// scene, and the overlay on top (tuning console, frame-rate text, messages).
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/MessageQueue.h"
#include "Graphics/CachedText.h"
#include "Graphics/PassMarker.h"
#include "Graphics/PackedFont.h"
#include "Graphics/ResourceManager.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"

namespace {

// The clears write alpha as well, while the drawing after them uses the RGB mask and so leaves the
// cleared alpha in the target.
constexpr DWORD kAllColourWrites
        = D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA;
constexpr DWORD kColourWritesRGB = D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE;

} // namespace

// Returns S_OK even when BeginScene fails. The drawing and the frame statistics are then skipped,
// but the first-frame and wallpaper checks at the end still run.
HRESULT CScreensaverApp::Render()
{
    LogPendingResume();
    if (m_Overlay.bFirstFrame) m_fFpsStatsStart = static_cast<float>(m_LocalTimer.GetTime());

    if (SUCCEEDED(m_pd3dDevice->BeginScene())) {
        CResourceManager* cache = CResourceManager::Instance();
        cache->SetRenderState(D3DRS_COLORWRITEENABLE, kAllColourWrites);
        DWORD clearFlags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
        // Clear fails if it is asked for a stencil buffer that the depth format does not have.
        if (m_dwMinStencilBits != 0) clearFlags |= D3DCLEAR_STENCIL;
        const bool letterboxed = m_bWidescreenMode || m_bUltraWide;
        // Clear is limited to the viewport, so the whole target first goes to 0 for the bars and
        // then the picture area alone gets the clear colour. With a clear colour of 0 both would
        // be the same, and the single clear below is enough.
        if (letterboxed && m_dwClearColor != 0) {
            CResourceManager::Instance()->ApplyStates();
            m_pd3dDevice->Clear(0, nullptr, clearFlags, 0, 1.0f, 0);
            m_pd3dDevice->SetViewport(&m_WideViewport);
            CResourceManager::Instance()->ApplyStates();
            m_pd3dDevice->Clear(0, nullptr, clearFlags, m_dwClearColor, 1.0f, 0);
            m_pd3dDevice->SetViewport(&m_FullViewport);
        } else {
            CResourceManager::Instance()->ApplyStates();
            m_pd3dDevice->Clear(0, nullptr, clearFlags, m_dwClearColor, 1.0f, 0);
        }
        cache->SetRenderState(D3DRS_COLORWRITEENABLE, kColourWritesRGB);
        m_bFrameRendered = true;

        if (letterboxed) m_pd3dDevice->SetViewport(&m_WideViewport);
        RenderScene();
        const CPassMarker overlay(L"overlay");
        // In the ultra-wide mode alone the overlay stays in the letterboxed viewport.
        if (m_bWidescreenMode) m_pd3dDevice->SetViewport(&m_FullViewport);
        if (m_bSoundsReady) UpdateSoundListener();

        // Read on the first frame and kept: the console is drawn only if both switches were on
        // then.
        if (!m_Overlay.bConsoleSwitchesRead) {
            m_Overlay.bConsoleSwitchesRead = true;
            m_Overlay.bConsoleEnabled = TuningValues().consoleDrawn.IsOn() && TuningValues().consoleKeys.IsOn();
        }
        if (m_Overlay.bConsoleEnabled) {
            CResourceManager::Instance()->SetPixelShader(nullptr);
            DrawTuningConsole();
        }

        // Has to come before DrawFrameRateText and the message queue, which both use these
        // offsets.
        if (!m_Overlay.bShadowRead) {
            m_Overlay.bShadowRead = true;
            m_Overlay.fShadowX = TuningValues().textShadow[0];
            m_Overlay.fShadowY = TuningValues().textShadow[1];
        }
        if (m_nShowFps == 1) DrawFrameRateText();

        // The queue writes its messages into m_Text, which may already hold the frame-rate text,
        // and one Draw shows them all. The Clear keeps them from piling up over the next frame.
        CMessageQueue* queue = CMessageQueue::Instance();
        queue->fShadowOffsetX = m_Overlay.fShadowX * m_fScaleX;
        queue->fShadowOffsetY = m_Overlay.fShadowY * m_fScaleY;
        queue->Draw(*m_Text);
        m_Text->Draw();
        m_Text->Clear();

        m_pd3dDevice->EndScene();

        ++m_nFpsFrames;
        // Rates of 1 or less are left out, so a rate not yet measured can't become the minimum.
        // The first rate that counts sets both limits.
        if (m_fFPS > 1.0f) {
            if (m_Overlay.bFirstStatistics) {
                m_Overlay.bFirstStatistics = false;
                m_fMinFps = m_fFPS;
                m_fMaxFps = m_fFPS;
            }
            if (m_fFPS < m_fMinFps) m_fMinFps = m_fFPS;
            if (m_fFPS > m_fMaxFps) m_fMaxFps = m_fFPS;
        }
    }

    // Done after the scene has been drawn once, so that resources created during the first frame
    // are counted as well.
    if (m_Overlay.bFirstFrame) {
        m_Overlay.bFirstFrame = false;
        LogVideoMemoryOnce();
    }

    // The wallpaper check runs on each frame in wallpaper mode, also while m_bActive is false;
    // only the stop depends on m_bActive.
    if (m_bWallpaperMode && CheckWallpaperChanged() && m_bActive) {
        StopWallpaper();
        ShowBalloon("Wallpaper has been stopped.", 3.0f);
    }
    return S_OK;
}

// Queues the text twice for Render to draw: black at the position, then coloured over it, moved up
// and left by the shadow offset. With a scale of 1.5 and an offset of 2, black stands at 12 and
// the coloured text at 9.
void CScreensaverApp::DrawFrameRateText()
{
    if (!m_Overlay.bFpsColourRead) {
        m_Overlay.bFpsColourRead = true;
        const auto channel = [](float value) { return static_cast<float>(static_cast<int>(value)) / 255.0f; };
        const TuningControl::CColor& logo = TuningValues().logoColor;
        m_Overlay.FpsColour[0] = channel(logo.R());
        m_Overlay.FpsColour[1] = channel(logo.G());
        m_Overlay.FpsColour[2] = channel(logo.B());
        m_Overlay.FpsColour[3] = 1.0f;
    }
    const std::string text = FormatString("FPS: %4.1f", static_cast<double>(m_fFPS));
    const float shadowX = m_Overlay.fShadowX * m_fScaleX;
    const float shadowY = m_Overlay.fShadowY * m_fScaleY;
    const float position[2] = {8.0f * m_fScaleX, 8.0f * m_fScaleY};
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    m_Text->AddText(text, position, black, m_fTextScale);
    const float shifted[2] = {position[0] - shadowX, position[1] - shadowY};
    m_Text->AddText(text, shifted, m_Overlay.FpsColour, m_fTextScale);
}

void CScreensaverApp::LogVideoMemoryOnce()
{
    const CResourceManager* cache = CResourceManager::Instance();
    // Bytes to megabytes of 1024 x 1024 bytes.
    const auto megabytes = [](int64_t bytes) { return static_cast<double>(bytes) / 1048576.0; };
    LogPrintf(&MainLog, "Total video memory used: %.1f\n", megabytes(cache->GetUsedDeviceMemory()));
    LogPrintf(&MainLog, " vertex buffers: %.1f\n", megabytes(cache->GetVertexBufferMemory()));
    LogPrintf(&MainLog, " index buffers: %.1f\n", megabytes(cache->GetIndexBufferMemory()));
    LogPrintf(&MainLog, " created textures: %.1f\n", megabytes(cache->GetCreatedTextureMemory()));
    LogPrintf(&MainLog, " loaded textures: %.1f\n", megabytes(cache->GetLoadedTextureMemory()));
}
