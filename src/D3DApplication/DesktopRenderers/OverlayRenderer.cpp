/*
 * Shows frames through a DirectDraw overlay that the hardware stretches over the primary surface
 * wherever the key colour is. Setup runs from the DirectDraw object to the primary surface, then
 * to the capability check, the overlay and its back buffer; each step needs the one before.
 * SetColorKey makes the overlay visible and remembers the colour, which RenderFrame uses again
 * after lost surfaces come back. Each frame is packed into the locked back buffer in the layout
 * recorded in Format and then flipped to the front.
 */
#include "D3DApplication/DesktopRenderers/OverlayRenderer.h"

#include "D3DApplication/DesktopRenderers/YuvPacking.h"
#include "Utils/SystemLibrary.h"
#include "Utils/Log.h"
#include "Utils/SafeRelease.h"

#include <cstring>

namespace {

const char* TrueFalse(bool value)
{
    return value ? "true" : "false";
}

} // namespace

OverlayRenderer::OverlayRenderer()
{
    // PixelFormatInfo has no initialisers of its own. Clearing it makes IsYuy2 answer false until
    // CreateOverlay has recorded a layout.
    std::memset(&Format, 0, sizeof(Format));
}

// On failure the objects made so far stay in the members until ReleaseObjects or the destructor
// runs. Call ReleaseObjects before initialising again, because creation writes over the held
// pointers.
HRESULT OverlayRenderer::InitDirectDraw(int width, int height)
{
    LogPrintf(&MainLog, "Initializing overlay desktop renderer.\n");
    nWidth = width;
    nHeight = height;
    nScreenWidth = GetSystemMetrics(SM_CXFULLSCREEN);
    nScreenHeight = GetSystemMetrics(SM_CYFULLSCREEN);
    bInitialized = false;

    HRESULT hr = InitDirectDraw();
    if (FAILED(hr)) return hr;
    LogPrintf(&MainLog, "Direct draw initialized correctly.\n");

    hr = CreateOverlay();
    if (FAILED(hr)) return hr;
    LogPrintf(&MainLog, "Overlay initialized correctly.\n");
    bInitialized = true;
    return hr;
}

HRESULT OverlayRenderer::InitDirectDraw()
{
    // The library stays loaded for the surfaces made from it.
    HMODULE hDirectDraw = LoadSystemLibrary("DDRAW.DLL");
    if (!hDirectDraw) {
        LogPrintf(&MainLog, "Error at COverlay::InitDirectDraw failed to load DDRAW.DLL\n");
        return E_FAIL;
    }
    using CreateExFn = HRESULT(WINAPI*)(GUID*, LPVOID*, REFIID, IUnknown*);
    auto pfnCreate
            = reinterpret_cast<CreateExFn>(reinterpret_cast<void*>(GetProcAddress(hDirectDraw, "DirectDrawCreateEx")));
    if (!pfnCreate) {
        LogPrintf(&MainLog, "Error failed to load function DirectDrawCreateEx from dll.\n");
        return E_FAIL;
    }
    HRESULT hr = pfnCreate(nullptr, reinterpret_cast<LPVOID*>(&pDirectDraw), IID_IDirectDraw7, nullptr);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "Error failed to creat IID_IDirectDraw7.\n");
        return hr;
    }
    // DirectDraw refuses to create surfaces until a cooperative level is set. DDSCL_NORMAL leaves
    // the display mode and the other windows alone.
    hr = pDirectDraw->SetCooperativeLevel(GetDesktopWindow(), DDSCL_NORMAL);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "Error failed to set cooperative level to DDSCL_NORMAL.\n");
        return hr;
    }
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    hr = pDirectDraw->CreateSurface(&desc, &pPrimary, nullptr);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "Failed to creat surface.\n");
        return hr;
    }
    // At this point Format describes the primary surface; CreateOverlay later replaces its ddpf
    // with the overlay's.
    hr = GetSurfacePixelFormat(pPrimary, Format);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "Failed to get pixel format from surface.\n");
        return hr;
    }
    return S_OK;
}

HRESULT OverlayRenderer::QueryDriverCaps(DDCAPS& caps)
{
    return GetDirectDrawCaps(pDirectDraw, caps);
}

HRESULT OverlayRenderer::CreateOverlay()
{
    DDCAPS caps;
    HRESULT hr = QueryDriverCaps(caps);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "Failed to get overlay caps.\n");
        return hr;
    }
    FillOverlayCaps(caps, Caps);
    // All three are needed: SetColorKey stretches the frame over the whole primary surface and
    // keys on the destination colour.
    if (!Caps.bOverlay || !Caps.bOverlayStretch || !Caps.bDestColorKeyOverlay) {
        LogPrintf(&MainLog, "Bad overlay caps.\n");
        LogPrintf(&MainLog, "Overlay.Enabled (%s).\n", TrueFalse(Caps.bOverlay));
        LogPrintf(&MainLog, "Overlay.Stretch(%s).\n", TrueFalse(Caps.bOverlayStretch));
        LogPrintf(&MainLog, "Overlay.DestCKey(%s).\n", TrueFalse(Caps.bDestColorKeyOverlay));
        return E_FAIL;
    }

    DDPIXELFORMAT format = {};
    bool made = false;
    for (DWORD code : {MAKEFOURCC('U', 'Y', 'V', 'Y'), MAKEFOURCC('Y', 'U', 'Y', '2')}) {
        format = FourCCPixelFormat(code);
        // Compared with 0 and not tested with SUCCEEDED, so a surface made with a warning is
        // turned down, released below, and the next layout is tried.
        if (CreateDirectDrawSurface(pDirectDraw, static_cast<DWORD>(nWidth), static_cast<DWORD>(nHeight),
                    DDS_OVERLAY | DDS_CLEAR, 1, &format, &pOverlay)
                == 0) {
            made = true;
            break;
        }
        if (pOverlay) {
            pOverlay->Release();
            pOverlay = nullptr;
        }
    }
    if (!made) {
        LogPrintf(&MainLog, "Error while creating overlay no overlay formats support.\n");
        LogPrintf(&MainLog, "Failed to create overaly.\n");
        return E_FAIL;
    }
    // Only ddpf changes, which is what IsYuy2 reads. Shift, Max, Reduce and nBytesPerPixel still
    // describe the primary surface.
    Format.ddpf = format;

    DDSCAPS2 backCaps = {};
    backCaps.dwCaps = DDSCAPS_BACKBUFFER;
    // If this fails, the overlay exists without a back buffer; RenderFrame then refuses to draw.
    return pOverlay->GetAttachedSurface(&backCaps, &pBackBuffer);
}

bool OverlayRenderer::IsYuy2() const
{
    return Format.ddpf.dwFourCC == MAKEFOURCC('Y', 'U', 'Y', '2');
}

HRESULT OverlayRenderer::SetColorKey(COLORREF colour)
{
    RECT source = {0, 0, nWidth, nHeight};
    DDOVERLAYFX fx;
    std::memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(DDOVERLAYFX);
    // Equal low and high values make the key a single colour instead of a range.
    fx.dckDestColorkey.dwColorSpaceLowValue = colour;
    fx.dckDestColorkey.dwColorSpaceHighValue = colour;
    // Stored before the overlay check, so the colour is remembered even when the call fails.
    crColorKey = colour;
    if (!pOverlay) return E_FAIL;
    // The null destination means the whole primary surface, so the source rectangle is stretched
    // to fill it. DDOVER_KEYDESTOVERRIDE takes the key from fx and not from one set on the
    // surface.
    return pOverlay->UpdateOverlay(&source, pPrimary, nullptr, DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE, &fx);
}

HRESULT OverlayRenderer::RenderFrame(const BYTE* pPixels)
{
    if (!pPrimary || !pOverlay || !pBackBuffer || !pPixels) return E_FAIL;

    bool primaryOrOverlayRestored = false;
    bool backBufferRestored = false;
    IDirectDrawSurface7* surfaces[3] = {pPrimary, pOverlay, pBackBuffer};
    // Surfaces lose their memory on events such as a display mode change. Restore gives the memory
    // back but not the contents, and one failed restore gives up this frame.
    for (int i = 0; i < 3; ++i) {
        if (surfaces[i]->IsLost() != DDERR_SURFACELOST) continue;
        if (surfaces[i]->Restore() != 0) return E_FAIL;
        if (i == 2)
            backBufferRestored = true;
        else
            primaryOrOverlayRestored = true;
    }
    // A restored overlay has to be shown and keyed again, or the new frame would not appear.
    if (backBufferRestored || primaryOrOverlayRestored) SetColorKey(crColorKey);

    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    // There is no wait flag, so a busy back buffer costs this frame and the caller gets E_FAIL.
    if (pBackBuffer->Lock(nullptr, &desc, DDLOCK_WRITEONLY, nullptr) != 0 || !desc.lpSurface) return E_FAIL;
    PackYuvFrame(pPixels, nWidth, nHeight, static_cast<BYTE*>(desc.lpSurface), desc.lPitch, bShaderMode, IsYuy2());
    // The lock must end before the flip, as DirectDraw does not flip a locked surface.
    pBackBuffer->Unlock(nullptr);
    // Flip exchanges the memory behind the surfaces, so pBackBuffer stays valid and refers to the
    // buffer to be filled next. Its result does not reach the caller.
    pOverlay->Flip(nullptr, DDFLIP_WAIT);
    return S_OK;
}

HRESULT OverlayRenderer::RenderFrameBottomUp(const BYTE* pPixels)
{
    // The back buffer is not needed here, as the pixels go straight into the overlay surface.
    if (!pOverlay || !pPixels) return E_FAIL;
    DDSURFACEDESC2 desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    if (pOverlay->Lock(nullptr, &desc, DDLOCK_WRITEONLY, nullptr) != 0 || !desc.lpSurface) return E_FAIL;
    PackBottomUpYuvFrame(pPixels, nWidth, nHeight, static_cast<BYTE*>(desc.lpSurface), desc.lPitch, IsYuy2());
    pOverlay->Unlock(nullptr);
    return S_OK;
}

HRESULT OverlayRenderer::ReleaseObjects()
{
    // The attached back buffer holds a reference of its own; surfaces go before their DirectDraw object.
    SafeRelease(pBackBuffer);
    SafeRelease(pOverlay);
    SafeRelease(pPrimary);
    SafeRelease(pDirectDraw);
    bInitialized = false;
    return S_OK;
}
