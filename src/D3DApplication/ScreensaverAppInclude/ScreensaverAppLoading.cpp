// The loading screen (logo, percentage, progress bar, hotkey list) and the
// hotkey help shown on F1.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/LoadingScreenMath.h"
#include "D3DApplication/ScreensaverAppInclude/MessageQueue.h"
#include "Graphics/CachedText.h"
#include "Graphics/PackedFont.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TextColor.h"
#include "Utils/DXErrorName.h"
#include "Graphics/DXUtilDraw.h"
#include "Graphics/TexMap/ImageDecode.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/ProgramFolder.h"

#include <d3dx9tex.h>
#include <mmsystem.h>

namespace {

// The logo resource of the program, and the file beside it that replaces it.
constexpr int kLogoResourceId = 104;
const char kLogoFileName[] = "logo.jpg";
// Ours is a few hundred kilobytes; a picture for the largest screens stays well below.
constexpr uint64_t kMaxLogoFileBytes = 16u << 20;

// How often the loading screen is drawn while a file loads on a worker and the percentage stands still.
constexpr double kWaitingFrameSeconds = 0.1;

// The member order must match D3DFVF_XYZRHW | D3DFVF_DIFFUSE, which DrawLoadingFrame sets before
// it draws: four floats, then the packed colour. The stride is taken from sizeof, so an added
// field needs a matching vertex format.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};

// Coordinates are pixels of the target: the vertices are already transformed (rhw 1), so no matrix
// or viewport scaling touches them. The caller sets the vertex format and the render states first.
void DrawScreenQuad(float left, float top, float right, float bottom, D3DCOLOR colour)
{
    const ScreenVertex vertices[4] = {
            {left, top, 0.0f, 1.0f, colour},
            {right, top, 0.0f, 1.0f, colour},
            {right, bottom, 0.0f, 1.0f, colour},
            {left, bottom, 0.0f, 1.0f, colour},
    };
    // The corners run clockwise from the top left, and the triangles 0-1-2 and 0-2-3 share the
    // diagonal from top left to bottom right.
    static const WORD indices[6] = {0, 1, 2, 0, 2, 3};
    CResourceManager::Instance()->DrawIndexedPrimitiveUP(
            D3DPT_TRIANGLELIST, 4, 2, indices, D3DFMT_INDEX16, vertices, sizeof(ScreenVertex));
}

// Alpha is fixed at 1, so the tuned colours are opaque here.
void ReadColour(const TuningControl::CColor& value, float (&colour)[4])
{
    colour[0] = value.R();
    colour[1] = value.G();
    colour[2] = value.B();
    colour[3] = 1.0f;
}

// Milliseconds turned into seconds as a double. The callers use only the difference between two
// readings.
double NowSeconds()
{
    return timeGetTime() / 1000.0;
}

} // namespace

// Loading code calls this with the number of steps it has finished, or with 0 while it merely
// waits. The step count, the last drawn percentage and the time since the last frame go to
// DecideLoadingFrame, whose answer leads to a frame, to the release of the logo or to nothing.
void CScreensaverApp::DrawLoadingScreen(unsigned steps)
{
    // The colours are read on the first call only, before the device check, and kept. A later
    // change of the tuning values does not reach the loading screen.
    if (!m_Loading.bColoursRead) {
        m_Loading.bColoursRead = true;
        const ScreensaverAppValues& values = TuningValues();
        ReadColour(values.helpColor, m_Loading.HelpColour);
        ReadColour(values.progressTextColor, m_Loading.ProgressTextColour);
        ReadColour(values.barBackground, m_Loading.BarBackground);
        ReadColour(values.barForeground, m_Loading.BarForeground);
    }
    if (!m_pd3dDevice) return;
    // A wait for the fonts' reads comes before there is a font to write the percentage with.
    if (steps == 0 && !m_Font->HasGlyphs()) return;

    // D3DERR_DEVICENOTRESET means that a lost device can be reset now, so its objects are restored
    // and the call goes on. With any other failure, such as a device that is still lost, this
    // frame is skipped.
    const HRESULT cooperative = m_pd3dDevice->TestCooperativeLevel();
    if (cooperative == D3DERR_DEVICENOTRESET) {
        LogPrintf(&MainLog, "DrawLoadingScreen: RestoreDeviceObjects\n");
        RestoreDeviceObjects();
    } else if (FAILED(cooperative)) {
        LogPrintf(&MainLog, "DrawLoadingScreen FAILED: %s\n", GetDXErrorName(cooperative));
        return;
    }

    m_nLoadingStep += steps;

    const double now = NowSeconds();
    // A negative time marks that no frame has been drawn yet. Setting it one second back gives an
    // elapsed time of 1.0 s, above kWaitingFrameSeconds, so even a first call with 0 steps gets
    // its frame.
    if (m_Loading.fLastFrameTime < 0.0) m_Loading.fLastFrameTime = now - 1.0;
    const LoadingFrameDecision decision = DecideLoadingFrame(
            m_nLoadingStep, m_nLoadingSteps, m_Loading.nLastPercent, now - m_Loading.fLastFrameTime);
    // This decision ends the call without a frame.
    if (decision.releaseLogo) {
        ReleaseLoadingLogo();
        return;
    }
    // While a worker loads a file the percentage stands still; the screen is drawn again all the same.
    const bool waiting = steps == 0 && now - m_Loading.fLastFrameTime > kWaitingFrameSeconds;
    if (!decision.draw && !waiting) return;
    // The time is stored only when a frame is drawn, so the elapsed time counts from the last
    // drawn frame and not from the last call.
    m_Loading.fLastFrameTime = now;
    DrawLoadingFrame(decision.percent);
}

// May be called repeatedly, since the pointer is null after the first release. bLogoAttempted
// stays set, so a later loading frame does not load the logo again.
void CScreensaverApp::ReleaseLoadingLogo()
{
    if (!m_Loading.pLogo) return;
    // The resource manager is told while the texture is still held; after Release the pointer may
    // no longer be valid.
    CResourceManager::Instance()->OnLoadedTextureReleased(m_Loading.pLogo);
    m_Loading.pLogo->Release();
    m_Loading.pLogo = nullptr;
}

namespace {

// "logo.jpg" beside the program in place of the built-in logo; fails (with a log line when it is there) otherwise.
HRESULT LoadLogoFile(D3DXIMAGE_INFO* info, IDirect3DTexture9** logo)
{
    // Receives the file's bytes from the read below and has to live until the texture has been
    // created from them.
    std::vector<unsigned char> bytes;
    const OutsideImage image
            = ReadAndDecodeBeforeDeadline(kLogoFileName, ProgramFolderPathW(kLogoFileName), kMaxLogoFileBytes, bytes);
    // No file is the ordinary case, so it passes without a log line and the caller turns to the
    // built-in logo.
    if (image == OutsideImage::Missing) return E_FAIL;
    HRESULT hr = E_FAIL;
    // Any other outcome than Decoded skips this block and returns E_FAIL with a null logo.
    if (image == OutsideImage::Decoded) {
        hr = CResourceManager::Instance()->D3DXCreateTextureFromFileInMemoryEx(bytes.data(), UINT(bytes.size()),
                D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_UNKNOWN, D3DX_DEFAULT, D3DX_DEFAULT, info, logo);
        if (SUCCEEDED(hr)) {
            // Said once, as a refusal is: a file beside the player that changes what the user sees is worth a line.
            LogPrintf(&MainLog, "%s beside the player replaces the built-in logo (%u x %u)\n", kLogoFileName,
                    info->Width, info->Height);
            return hr;
        }
        LogPrintf(&MainLog, "%s refused: it is no picture Direct3D can read (%s); the built-in logo is shown\n",
                kLogoFileName, GetDXErrorName(hr));
    }
    *logo = nullptr;
    return hr;
}

} // namespace

// Loads the logo and works out its place on the screen. DrawLoadingFrame calls it once, before its
// own frame begins. On failure pLogo stays null and the loading screen is drawn without a logo.
void CScreensaverApp::LoadLoadingLogo(float sy)
{
    // Set before the load, not after it: a loading frame drawn while the load waits must not start
    // a second load, and a failed load is not tried again with every frame.
    m_Loading.bLogoAttempted = true;
    if (!m_Loading.bLowestBottomSet) {
        m_Loading.bLowestBottomSet = true;
        // The logo may reach down to 450 on the 600-line layout, which keeps it above the
        // percentage at 470 and the bar at 499. For a window 1200 pixels high, sy is 2 and the
        // limit is 900.
        m_Loading.nLowestBottom = static_cast<int>(450.0f * sy);
    }
    CResourceManager* cache = CResourceManager::Instance();
    D3DXIMAGE_INFO info = {};
    // The built-in resource is tried only when the file gave no texture. Whichever succeeds fills
    // info with the size that the placing below uses.
    if (FAILED(LoadLogoFile(&info, &m_Loading.pLogo))
            && FAILED(cache->D3DXCreateTextureFromResourceExA(
                    MAKEINTRESOURCEA(kLogoResourceId), &info, &m_Loading.pLogo))) {
        m_Loading.pLogo = nullptr;
        return;
    }
    const float width = static_cast<float>(m_d3dpp.BackBufferWidth);
    const float height = static_cast<float>(m_d3dpp.BackBufferHeight);
    // The logo is drawn for a 1920 x 1080 screen and scaled with the screen.
    const float scale = m_fAspectRatio > 1.0f ? height / 1080.0f : width / 1920.0f;
    const int w = static_cast<int>(static_cast<float>(info.Width) * scale);
    const int h = static_cast<int>(static_cast<float>(info.Height) * scale);
    RECT& rc = m_Loading.rcLogo;
    // The scaled logo is centred first and then moved up if it hangs too low.
    rc.left = static_cast<int>((width - static_cast<float>(w)) * 0.5f);
    rc.top = static_cast<int>((height - static_cast<float>(h)) * 0.5f);
    rc.right = rc.left + w;
    rc.bottom = rc.top + h;
    // The logo is moved, not shrunk. With a limit of 810 and a height of 600, a bottom at 840
    // becomes 810 and the top goes from 240 to 210.
    if (rc.bottom > m_Loading.nLowestBottom) {
        rc.bottom = m_Loading.nLowestBottom;
        rc.top = rc.bottom - h;
    }
}

// Draws one complete loading frame and shows it. Texts are only queued in m_Text at first and
// drawn near the end, after the logo and the bar.
void CScreensaverApp::DrawLoadingFrame(BYTE percent)
{
    // The layout is written for 800 x 600 and stretched to the window. At 1920 x 1080, sx is 2.4
    // and sy is 1.8.
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    const float sx = static_cast<float>(window.right - window.left) / 800.0f;
    const float sy = static_cast<float>(window.bottom - window.top) / 600.0f;

    // Before the frame begins: the logo loads on a worker, and the loading screen draws meanwhile.
    if (!m_Loading.bLogoAttempted) LoadLoadingLogo(sy);
    // BeginSplashFrame is asked only at 100 percent. Its answer is kept because a frame begun
    // there must be finished by EndSplashFrame instead of Present.
    const bool intoSplash = percent == 100 && BeginSplashFrame();
    m_Loading.nLastPercent = percent;

    CResourceManager* cache = CResourceManager::Instance();
    // Alpha writes are on for the clear alone, so the target's alpha becomes 255; the drawing
    // after it then leaves that alpha as it is. Clear goes straight to the device, hence
    // ApplyStates before it.
    cache->SetRenderState(D3DRS_COLORWRITEENABLE,
            D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE | D3DCOLORWRITEENABLE_ALPHA);
    CResourceManager::Instance()->ApplyStates();
    m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
    cache->SetRenderState(
            D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
    m_pd3dDevice->BeginScene();

    if (m_Loading.pLogo)
        DXUtil::DrawTexturedRectAlpha(
                m_pd3dDevice, m_Loading.rcLogo, m_Loading.pLogo, 255, false, true, D3DCOLOR_ARGB(255, 255, 255, 255));

    m_Text->Clear();
    // The format string itself is translated, so a translation has to keep the one integer
    // placeholder and the doubled percent sign.
    const std::string text = FormatString(Translate("Loading... %.1i%%").c_str(), static_cast<int>(percent));
    const float textPos[2] = {400.0f * sx, 470.0f * sy};
    const float centre[2] = {0.5f, 0.5f};
    m_Text->AddTextAligned(text, textPos, centre, m_Loading.ProgressTextColour, m_fTextScale * 1.5f);

    if (!m_bWallpaperMode) {
        const float* c = m_Loading.HelpColour;
        DrawHotkeyList(PackColor(c[0], c[1], c[2], c[3]), 37, 645, 15);
    }

    // The states changed for the bar are put back by PopStates at the end of this method, on both
    // ways of showing the frame.
    cache->PushStates();
    CResourceManager::Instance()->SetTexture(0, nullptr);
    CResourceManager::Instance()->SetTexture(1, nullptr);
    cache->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Stage 0 passes the vertex colour through and stage 1 is off, so the bar comes out in plain
    // colours whatever was drawn before.
    cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    cache->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    cache->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    CResourceManager::Instance()->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    CResourceManager::Instance()->SetVertexShader(nullptr);
    CResourceManager::Instance()->SetPixelShader(nullptr);

    // At 1920 x 1080 the bar starts at 792, ends at 1128 and lies at 898.2 with a thickness of
    // 2.16 pixels. At 25 percent the filled part is 84 of 336 pixels wide and ends at 876.
    const float barTop = 499.0f * sy;
    const float barBottom = barTop + static_cast<float>(m_d3dpp.BackBufferHeight) * 0.002f;
    const float barLeft = 330.0f * sx;
    const float* bg = m_Loading.BarBackground;
    const float* fg = m_Loading.BarForeground;
    DrawScreenQuad(barLeft, barTop, 470.0f * sx, barBottom, PackColor(bg[0], bg[1], bg[2], bg[3]));
    // Drawn second to cover the background, as there is no depth test. At 100 percent both quads
    // end at the same right edge, since 330 + 140 is 470.
    DrawScreenQuad(barLeft, barTop, barLeft + 140.0f * sx * static_cast<float>(percent) / 100.0f,
            barBottom, PackColor(fg[0], fg[1], fg[2], fg[3]));

    DrawLoadingExtras();
    m_Text->Draw();
    // The loading texts must not show again over the first frames of the scene.
    m_Text->Clear();
    m_pd3dDevice->EndScene();

    if (intoSplash)
        EndSplashFrame();
    else
        Present();
    cache->PopStates();
}

// Only queues the texts; they appear when the caller draws m_Text. The position and line height
// are layout units scaled by m_fScaleX and m_fScaleY, while the returned line step is in pixels.
int CScreensaverApp::DrawHotkeyList(D3DCOLOR colour, int x, int y, int lineHeight)
{
    const float f = TextScaleForWidth(
            m_d3dpp.BackBufferWidth, {m_fTextScale640, m_fTextScale800, m_fTextScale1024, m_fTextScale1280});
    const int xName = static_cast<int>(static_cast<float>(x) * m_fScaleX);
    const int xDesc = static_cast<int>(m_fScaleX * 20.0f + static_cast<float>(xName));
    int line = static_cast<int>(static_cast<float>(y) * m_fScaleY);
    const int step = static_cast<int>(static_cast<float>(lineHeight) * m_fScaleY + 2.0f * f);

    float rgba[4];
    UnpackColour(colour, rgba);
    const float bottomLeft[2] = {0.0f, 1.0f};
    for (const CHotkey& hotkey : m_Hotkeys) {
        // A hotkey without a key name or a description is left out and takes up no line.
        if (hotkey.strKeyName.empty() || hotkey.strDescription.empty()) continue;
        const float namePos[2] = {static_cast<float>(xName), static_cast<float>(line)};
        const float descPos[2] = {static_cast<float>(xDesc), static_cast<float>(line)};
        m_Text->AddTextAligned(hotkey.strKeyName, namePos, bottomLeft, rgba, m_fTextScale);
        m_Text->AddTextAligned(hotkey.strDescription, descPos, bottomLeft, rgba, m_fTextScale);
        line += step;
    }
    return step;
}

// The first press, or one more than 7 seconds after the last showing, queues the whole list. A
// press in between can only send the lines away early, and only while all of them are fully shown.
void CScreensaverApp::ShowHotkeyHelp()
{
    if (!m_Help.pTimer) m_Help.pTimer = new CLocalTimer(1.0f, 0.0f, GetGlobalTimer());
    CMessageQueue* queue = CMessageQueue::Instance();

    float duration = 7.0f;
    float delay = 0.0f;
    // 7 seconds is when the first line, the longest lasting one, ends; by then the later lines
    // have gone too.
    if (m_Help.bFirstHelp || m_Help.pTimer->GetTime() > 7.0) {
        m_Help.bFirstHelp = false;
        const float f = TextScaleForWidth(
                m_d3dpp.BackBufferWidth, {m_fTextScale640, m_fTextScale800, m_fTextScale1024, m_fTextScale1280});
        const int xName = static_cast<int>(m_fScaleX * 37.0f);
        const int xDesc = static_cast<int>(m_fScaleX * 20.0f + static_cast<float>(xName));
        int line = static_cast<int>(static_cast<float>(m_nHelpOffsetY + 100) * m_fScaleY);
        const int step = static_cast<int>(m_fScaleY * 15.0f + 2.0f * f);
        // Takes a channel of 0 to 255 to the range 0 to 1, keeping only the low byte: 128 gives
        // about 0.5, 255 gives 1.
        const auto channel = [](float value) { return static_cast<float>(static_cast<int>(value) & 0xFF) / 255.0f; };
        const TuningControl::CColor& logo = TuningValues().logoColor;
        const float colour[4] = {channel(logo.R()), channel(logo.G()), channel(logo.B()), 1.0f};

        for (const CHotkey& hotkey : m_Hotkeys) {
            if (hotkey.strKeyName.empty() || hotkey.strDescription.empty()) continue;
            queue->AddMessage(hotkey.strKeyName, static_cast<float>(xName), static_cast<float>(line), colour,
                    m_fTextScale, delay, duration);
            queue->AddMessage(hotkey.strDescription, static_cast<float>(xDesc), static_cast<float>(line), colour,
                    m_fTextScale, delay, duration);
            // Each line starts 0.1 s later and lasts 0.25 s less than the one above, so the list
            // appears from the top and vanishes from the bottom. The fifth line starts at 0.4 s,
            // lasts 6.0 s and ends at 6.4 s.
            line += step;
            delay += 0.1f;
            duration -= 0.25f;
        }
        // These are the values one step past the last line: after five lines the delay is 0.5 and
        // the duration 5.75.
        m_Help.fLastDelay = delay;
        m_Help.fDuration = duration;
        m_Help.pTimer->SetTime(0.0f);
        return;
    }

    // The help is on screen: a second F1 while every line is fully shown sends it away early.
    const float now = static_cast<float>(m_Help.pTimer->GetTime());
    const float fadeIn = queue->fFadeIn;
    const float fadeOut = queue->fFadeOut;
    // With five lines and both fades at 0.5 s, the press counts between 1.0 and 5.75 s on the
    // timer.
    if (now > fadeIn + m_Help.fLastDelay && now < m_Help.fDuration + m_Help.fLastDelay - fadeOut) {
        // The time left until the fade-out is due. In the same example a press at 3.0 s gives 5.75
        // - 2.0 - 0.5 = 3.25 s.
        const float shift = m_Help.fDuration - (now - (fadeIn + m_Help.fLastDelay)) - fadeOut;
        // Moving the starts back makes the messages older by the shift, and the timer jumps ahead
        // by the same amount to stay in step. In the example it lands on 6.25 s, outside the
        // window above, so another press does nothing until 7 seconds have passed.
        for (CMessageQueue::Entry& entry : queue->Messages) entry.fStart -= shift;
        m_Help.pTimer->SetTime(now + shift);
    }
}
