// The main loop, one frame, the present with its copies to other monitors,
// the frame-rate limiter and the testing run.
#include "D3DApplication/d3dapp/D3DApp.h"

#include "D3DApplication/BenchStats.h"

#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/Screenshot.h"
#include "Graphics/TextColor.h"
#include "Utils/DXUtil.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/Timer.h"

#include "Utils/DXErrorName.h"
#include <mmsystem.h>

#include <algorithm>
#include <exception>

namespace {

// Belongs together with kTestingFrameStep: 25 frames of 0.04 s make one second of the scene, so
// changing one means changing the other.
constexpr DWORD kTestingFramesPerSecond = 25;
constexpr float kTestingFrameStep = 0.04f;
// The longest a paused loop waits without a message or a wake handle: only a bound, since the pause's own timer
// comes sooner and a bound near its period would wake the loop twice for each tick.
constexpr DWORD kPausedWaitMs = 60000;

} // namespace

// Takes one message per pass and does the loop's own work only when the queue is empty, so input
// and window messages go ahead of frames. The result is the exit code given to PostQuitMessage.
int CD3DApplication::Run()
{
    if (m_bTestingMode) return RunTestingMode();

    // The zeroed structure matters: if the first peek finds no message, msg.message is 0 and the
    // loop is entered.
    MSG msg = {};
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    while (msg.message != WM_QUIT) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else {
            CheckExitEvent();
            UpdateMonitorPowerState();

            KeepStatisticsAlive();

            if (m_bActive && m_bReady && !m_bAsleep && !IsDrawingPaused()) {
                // A drawn frame is kept until it may be shown. If the limiter says no for three
                // passes, m_bRenderNext stays false, the loop sleeps 1 ms each time, and the same
                // picture is presented on the pass that is due; only then is the next one drawn.
                if (m_bRenderNext && FAILED(Render3DEnvironment())) {
                    // Clearing m_bActive keeps the following passes from drawing again while the
                    // posted WM_CLOSE waits in the queue.
                    m_bActive = false;
                    PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
                }
                // With m_bVSync set and an interval other than D3DPRESENT_INTERVAL_ONE, IsFrameDue
                // is not even called. CanRender is still asked.
                const bool limiterPassedOver = m_bVSync && m_d3dpp.PresentationInterval != D3DPRESENT_INTERVAL_ONE;
                if ((limiterPassedOver || IsFrameDue()) && CanRender()) {
                    Present();
                    m_bRenderNext = true;
                } else {
                    SleepPrecise(1);
                    m_bRenderNext = false;
                }
                if (m_dwMonitorPowerOffTimeout != 0)
                    UpdateMonitorPowerCountdown(DXUtil::Timer(DXUtil::TIMER_GETAPPTIME));
            } else if (m_bAsleep) {
                // Between the suspend and the wake's notification: a frame drawn there would take the time asleep
                // as its step.
                ForgetLastFrame();
                // Shorter than the 250 ms that UpdateAsleep counts for one pass at most, so an
                // ordinary pass counts in full and an unannounced wake is taken after about 300 of
                // them.
                SleepPrecise(100);
                UpdateAsleep(timeGetTime());
            } else if (IsDrawingPaused()) {
                ForgetLastFrame();
                // Nothing to draw until a message or a wake handle says otherwise: the pause's timer, a window
                // event, a command, saved settings.
                HANDLE handles[kMaxPausedWakeHandles] = {};
                const DWORD count = GetPausedWakeHandles(handles);
                const DWORD woken = MsgWaitForMultipleObjects(count, handles, FALSE, kPausedWaitMs, QS_ALLINPUT);
                // With two handles, 0 and 1 name a handle and 2 means that a message came. That
                // value, a timeout and a failed wait all lie at or above the count, so none of
                // them indexes the array.
                if (woken < WAIT_OBJECT_0 + count) OnPausedWake(handles[woken - WAIT_OBJECT_0]);
            } else {
                // Inactive (the monitor off, the wallpaper stopped): whoever made it so paused the scene's clock.
                ForgetLastFrame();
                SleepPrecise(100);
            }
            LogUnloggedWakes(false);

            // Stands outside the drawing branch so that the countdown to the suspend goes on while
            // the monitor is off and m_bActive is false.
            if (m_dwSuspendTimeout != 0) {
                if (m_bMonitorOff) SleepPrecise(500);
                UpdateSuspendCountdown(timeGetTime());
            }
        }
        if (m_bMonitorOff) SleepPrecise(500);
    }
    return static_cast<int>(msg.wParam);
}

bool CD3DApplication::IsFrameDue()
{
    return m_FrameLimiter.IsDue(Clock::TimeGetTime(), m_fFpsLimit);
}

// Only the wallpaper can be held back here, by a dark monitor or a running screensaver. If the
// screensaver query fails, it is taken as not running and the frame is shown.
bool CD3DApplication::CanRender()
{
    if (!m_bWallpaperMode) return true;
    if (!m_bMonitorOn) return false;
    BOOL screensaverRunning = FALSE;
    return !(m_pPlatform->GetScreensaverRunning(&screensaverRunning) && screensaverRunning);
}

// Draws one frame without presenting it. A lost device and one waiting for its reset both return
// S_OK, because Run closes the program on a failure; the next pass simply tests the device again.
HRESULT CD3DApplication::Render3DEnvironment()
{
    HRESULT hr = m_pd3dDevice->TestCooperativeLevel();
    if (FAILED(hr)) {
        if (hr == D3DERR_DEVICELOST) {
            m_pGlobalTimer->Pause();
            SleepPrecise(100);
            return S_OK;
        }
        if (hr == D3DERR_DEVICENOTRESET) {
            RestoreDeviceObjects();
            return S_OK;
        }
        LogPrintf(&MainLog, "TestCooperativeLevel FAILED: %s\n", GetDXErrorName(hr));
        return hr;
    }

    // The frame's own work, for the benchmark: everything from here to the end of the frame.
    const BenchFrameSpan benchSpan;
    // Has to come before Update: it rebases the scene's clock after a long gap, and once Update
    // had run, the gap would already be in this frame's step.
    LeaveStopOutOfTheScene();
    m_pGlobalTimer->Update();

    if (m_bFrameMoving || m_bSingleStep) {
        hr = FrameMove();
        if (FAILED(hr)) return hr;
        // Cleared only after FrameMove succeeded, so a single step asked for while the scene
        // stands still moves it by one frame.
        m_bSingleStep = false;
    }

    if (m_bWallpaperMode && IsRenderingToDesktop()) RedirectToDesktopTexture();

    hr = Render();
    if (FAILED(hr)) return hr;

    DrawSplashFade();

    ++m_dwFrameCount;
    const DWORD now = Clock::TimeGetTime();
    // The first frame only sets the starting point; measured from an unset start, the first
    // interval would be meaningless.
    if (!m_bFpsClockStarted) {
        m_bFpsClockStarted = true;
        m_dwLastFpsMs = now;
    }
    ++m_dwFpsFrames;
    // The unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to
    // 0x10 gives 32 ms.
    const double elapsed = static_cast<DWORD>(now - m_dwLastFpsMs) * 0.001;
    if (elapsed > 1.0) {
        // Divides by the real interval, which is a little over a second: 61 frames in 1.02 s give
        // 59.8.
        m_fFPS = static_cast<float>(m_dwFpsFrames / elapsed);
        m_dwFpsFrames = 0;
        m_dwLastFpsMs = now;
    }

    // The clocks start once the first frame is finished, so the time spent getting there does not
    // enter the scene. NoteFrameEnd follows so that the frame's end is noted on the application
    // timer after its reset to 0.
    if (m_bResumeTimersOnFirstFrame) {
        m_bResumeTimersOnFirstFrame = false;
        m_pGlobalTimer->Resume();
        m_pAppTimer->SetTime(0.0f);
    }
    NoteFrameEnd();
    return S_OK;
}

// Blends one colour over the whole picture by its alpha: black at 0.25 leaves three quarters of
// the brightness. The vertices are already in screen coordinates (XYZRHW), so no transform
// applies, and the states changed between PushStates and PopStates must stay paired.
void CD3DApplication::DrawFadeQuad(IDirect3DDevice9* pDevice, const float colour[4], DWORD width, DWORD height)
{
    struct FadeVertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
    };
    const D3DCOLOR argb = PackColor(colour[0], colour[1], colour[2], colour[3]);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const FadeVertex vertices[4] = {
            {-1.0f, -1.0f, 0.0f, 1.0f, argb},
            {w, -1.0f, 0.0f, 1.0f, argb},
            {w, h, 0.0f, 1.0f, argb},
            {-1.0f, h, 0.0f, 1.0f, argb},
    };
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static const WORD kIndices[6] = {0, 1, 2, 0, 2, 3};

    CResourceManager* pStates = CResourceManager::Instance();
    pStates->PushStates();
    pStates->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    pStates->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    pStates->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    pStates->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    pStates->SetRenderState(D3DRS_ZENABLE, FALSE);
    pStates->SetRenderState(D3DRS_FOGENABLE, FALSE);
    pStates->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    pStates->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    pStates->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    pStates->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    pStates->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    for (DWORD stage = 1; stage <= 2; ++stage) {
        pStates->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
        pStates->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    D3DVIEWPORT9 viewport = {0, 0, width, height, 0.0f, 1.0f};
    pDevice->SetViewport(&viewport);
    CResourceManager::Instance()->SetTexture(0, nullptr);
    CResourceManager::Instance()->SetVertexShader(nullptr);
    CResourceManager::Instance()->SetPixelShader(nullptr);
    CResourceManager::Instance()->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    // A refused scene skips only the drawing; PopStates below still runs.
    if (SUCCEEDED(pDevice->BeginScene())) {
        CResourceManager::Instance()->DrawIndexedPrimitiveUP(
                D3DPT_TRIANGLELIST, 4, 2, kIndices, D3DFMT_INDEX16, vertices, sizeof(FadeVertex));
        pDevice->EndScene();
    }
    pStates->PopStates();
}

// The copies for other monitors are made first, since the back buffer's content is not guaranteed
// after the device's Present. That call's result is not looked at: a lost device shows up in
// TestCooperativeLevel on the next frame.
HRESULT CD3DApplication::Present()
{
    if (m_bWallpaperMode && IsRenderingToDesktop()) {
        PresentToDesktop();
        return S_OK;
    }
    if (m_bMultiMonitor) PresentToMonitors();
    // The timer resolution is a system-wide request, and each timeBeginPeriod needs a
    // timeEndPeriod with the same value.
    timeBeginPeriod(m_dwTimerResolution);
    m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
    timeEndPeriod(m_dwTimerResolution);
    return S_OK;
}

// Copies the main back buffer to the other monitors in one of two set-ups: separate additional
// swap chains on one device, where the main chain is number 0, or an adapter group, where each
// adapter has its own chain on the device. A failure is logged and S_OK returned, so the main
// picture still goes out.
HRESULT CD3DApplication::PresentToMonitors()
{
    // Swap chains and the loop below count Direct3D ordinals, not adapter-table entries.
    const UINT mainOrdinal = AdapterOrdinal(m_dwAdapter);
    IDirect3DSwapChain9* pMainChain = nullptr;
    if (FAILED(m_pd3dDevice->GetSwapChain(m_wAdditionalSwapChains ? 0 : mainOrdinal, &pMainChain))) {
        LogPrintf(&MainLog, "m_pd3dDevice->GetSwapChain FAILED: \n");
        return S_OK;
    }
    IDirect3DSurface9* pMainBackBuffer = nullptr;
    if (FAILED(pMainChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pMainBackBuffer))) {
        LogPrintf(&MainLog, "pMainSwapChain->GetBackBuffer FAILED: \n");
        pMainChain->Release();
        return S_OK;
    }
    D3DSURFACE_DESC source = {};
    pMainBackBuffer->GetDesc(&source);

    // Both filters are needed, as one monitor may need the picture shrunk and another enlarged.
    const bool linear = (m_d3dCaps.StretchRectFilterCaps & D3DPTFILTERCAPS_MINFLINEAR)
            && (m_d3dCaps.StretchRectFilterCaps & D3DPTFILTERCAPS_MAGFLINEAR);
    const UINT count = m_wAdditionalSwapChains ? m_pD3D->GetAdapterCount() : m_d3dCaps.NumberOfAdaptersInGroup;
    UINT nextAdditional = 0;
    for (UINT i = 0; i < count; ++i) {
        if (i == mainOrdinal) continue;
        IDirect3DSwapChain9* pChain = nullptr;
        if (m_wAdditionalSwapChains) {
            // The additional chains are handed out in ascending order to the ordinals other than
            // the main one: with three adapters and main ordinal 1, ordinals 0 and 2 get chains 0
            // and 1.
            if (nextAdditional >= m_wAdditionalSwapChains) break;
            pChain = m_pAdditionalSwapChains[nextAdditional++];
            // GetSwapChain in the other branch returns an added reference. Taking one here too
            // lets both paths share the Release below without giving up the array's own reference.
            pChain->AddRef();
        } else if (FAILED(m_pd3dDevice->GetSwapChain(i, &pChain))) {
            LogPrintf(&MainLog, "m_pd3dDevice->GetSwapChain FAILED: \n");
            continue;
        }
        IDirect3DSurface9* pBackBuffer = nullptr;
        if (FAILED(pChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) {
            LogPrintf(&MainLog, "pSwapChain->GetBackBuffer FAILED: \n");
            pChain->Release();
            continue;
        }
        D3DSURFACE_DESC destination = {};
        pBackBuffer->GetDesc(&destination);

        // A centred crop of the main picture with the destination's aspect ratio.
        const float Ws = static_cast<float>(source.Width);
        const float Hs = static_cast<float>(source.Height);
        const float Wd = static_cast<float>(destination.Width);
        const float Hd = static_cast<float>(destination.Height);
        RECT rcSource;
        // The source width that fits the destination's shape at full height. From 1920x1080 to
        // 1280x1024 it is 1350, so columns 285 to 1635 are copied. From 1280x1024 to 1920x1080 it
        // would be about 1820, more than there is, so the height is cut to 720 instead, rows 152
        // to 872.
        const float w = Hs / Hd * Wd;
        if (w < Ws) {
            rcSource.left = static_cast<LONG>((Ws - w) / 2.0f);
            rcSource.right = static_cast<LONG>((Ws - w) / 2.0f + w);
            rcSource.top = 0;
            rcSource.bottom = static_cast<LONG>(Hs);
        } else {
            const float h = Ws / Wd * Hd;
            rcSource.left = 0;
            rcSource.right = static_cast<LONG>(Ws);
            rcSource.top = static_cast<LONG>((Hs - h) / 2.0f);
            rcSource.bottom = static_cast<LONG>((Hs - h) / 2.0f + h);
        }
        if (FAILED(m_pd3dDevice->StretchRect(
                    pMainBackBuffer, &rcSource, pBackBuffer, nullptr, linear ? D3DTEXF_LINEAR : D3DTEXF_POINT)))
            LogPrintf(&MainLog, "m_pd3dDevice->StretchRect FAILED: \n");
        // The device's own Present covers the chains of an adapter group but not additional ones,
        // which must each be presented here.
        if (m_wAdditionalSwapChains) pChain->Present(nullptr, nullptr, nullptr, nullptr, 0);
        pBackBuffer->Release();
        pChain->Release();
    }
    pMainBackBuffer->Release();
    pMainChain->Release();
    return S_OK;
}

// Renders a fixed number of frames before each screenshot, without the limiter, so the scene's
// time at each shot does not depend on the machine's speed.
int CD3DApplication::RunTestingMode()
{
    m_pGlobalTimer->SetSpeed(kTestingFrameStep);
    const std::string product = GetProductName();
    for (DWORD shot = 1; shot <= m_dwTestShots; ++shot) {
        const UINT64 seconds = shot == 1 ? m_dwTestStartSeconds : m_dwTestIntervalSeconds;
        // Ten seconds make 250 frames. With 0 seconds no new frame is drawn and the shot shows the
        // picture as it stands. The 64-bit product cannot overflow for a DWORD number of seconds.
        const UINT64 frames = seconds * kTestingFramesPerSecond;
        for (UINT64 frame = 0; frame < frames; ++frame) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // Returns without a clean-up of its own: EndRunNow has done it before posting
                // WM_QUIT.
                if (msg.message == WM_QUIT) return static_cast<int>(kTestingRunCutShortExitCode);
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            Render3DEnvironment();
            Present();
        }
        Present();
        Present();
        // Pads the number to two digits, so shot 3 ends in "03.jpg".
        const std::string fileName = FormatString("%s%.2i.jpg", product.c_str(), static_cast<int>(shot));
        try {
            Screenshot(AdapterOrdinal(m_dwAdapter), m_bMultiMonitor, m_pd3dDevice, product.c_str(), fileName.c_str());
        } catch (const std::exception& error) {
            // One lost picture does not end the run.
            LogPrintf(&MainLog, "%s\n", error.what());
        }
    }
    Cleanup3DEnvironment();
    return 0;
}
