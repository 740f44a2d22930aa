// The wallpaper's output without composition: the targets, the overlay pass, the read-back and the desktop's switches.
#include "D3DApplication/d3dapp/WallpaperOutput.h"

#include "D3DApplication/DesktopRenderers/DesktopPlatform.h"
#include "D3DApplication/DesktopRenderers/OverlayRenderer.h"
#include "D3DApplication/DesktopRenderers/RenderToDesktop.h"
#include "D3DApplication/d3dapp/OverlayShaderCode.h"
#include "Graphics/ManagedTexture.h"
#include "Graphics/ResourceManager.h"
#include "Utils/ComPtr.h"
#include "Utils/DXErrorName.h"
#include "Graphics/DXUtilDraw.h"
#include "Utils/Log.h"
#include "Utils/SafeRelease.h"

#include <d3dx9.h>

namespace {

// The caller owns the one reference added here and gives it back through ReleaseManaged. An object
// comes back even when its texture could not be made, so GetTexture must be checked for null
// before use. The texture is in the default pool, which Direct3D 9 wants released before a device
// reset.
CManagedTexture* MakeDesktopTarget(UINT width, UINT height)
{
    auto* pTexture = new CManagedTexture(width, height, 1, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    pTexture->AddRef();
    return pTexture;
}

// GCC takes the reference count's "delete this" (a base at an offset, virtual
// destructor) for a delete of a pointer into the object: a false alarm.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
void ReleaseManaged(CManagedTexture*& pTexture)
{
    if (pTexture) pTexture->Release();
    pTexture = nullptr;
}
#pragma GCC diagnostic pop

} // namespace

// The desktop platform is kept as a plain pointer and is not deleted here. It must outlive this
// object, since the destructor may still switch composition through it.
CWallpaperOutput::CWallpaperOutput(IDesktopPlatform* pDesktop) : m_pDesktop(pDesktop) { }

CWallpaperOutput::~CWallpaperOutput()
{
    Release();
}

bool CWallpaperOutput::IsCompositionEnabled() const
{
    return m_pDesktop->QueryComposition() != FALSE;
}

// Builds the output in an order that matters: device textures first, then the desktop's changes,
// then the optional shader. It may be called again, as each old object is released before its
// successor is made. A failure returns at once and leaves what was already made to Release.
HRESULT CWallpaperOutput::Setup(IDirect3DDevice9* pDevice, UINT width, UINT height)
{
    ReleaseManaged(m_pDesktopTexture);
    m_pDesktopTexture = MakeDesktopTarget(width, height);
    if (!m_pDesktopTexture->GetTexture()) {
        LogPrintf(&MainLog, "Failed to create render target texture: %s\n",
                GetDXErrorName(m_pDesktopTexture->GetCreateResult()));
        return E_FAIL;
    }

    SafeRelease(m_pDesktopReadback);
    // GetRenderTargetData copies only into system memory of the same size and format as the
    // target, so these arguments must match those of MakeDesktopTarget.
    HRESULT hr = pDevice->CreateTexture(
            width, height, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &m_pDesktopReadback, nullptr);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "Failed to create wallpaper lockable texture: %s\n", GetDXErrorName(hr));
        return hr;
    }

    ReleaseManaged(m_pOverlayTarget);
    // Its texture is not checked here; Present does that before the overlay pass.
    m_pOverlayTarget = MakeDesktopTarget(width, height);

    delete m_pDesktopOutput;
    m_pDesktopOutput = new RenderToDesktop(m_pDesktop);

    // Composition would hide the overlay; it comes back when the wallpaper ends.
    if (IsCompositionEnabled()) {
        m_pDesktop->EnableComposition(false);
        m_bCompositionSwitchedOff = true;
    }

    // A run that died with the desktop changed left its record: the user's desktop first, then save it.
    m_pDesktopOutput->RecoverAbandonedDesktop();
    m_pDesktopOutput->SaveDesktop();
    const HRESULT hrInit = m_pDesktopOutput->CreateOverlayRenderer(static_cast<int>(width), static_cast<int>(height));
    if (FAILED(hrInit)) {
        // The process ends after this failure: composition must not stay off.
        if (m_bCompositionSwitchedOff) {
            m_pDesktop->EnableComposition(true);
            m_bCompositionSwitchedOff = false;
        }
        LogPrintf(&MainLog, "Failed to initialize RenderToDesktop object: %s\n", GetDXErrorName(hrInit));
        return hrInit;
    }

    SafeRelease(m_pOverlayShader);
    // The flag is set even when the assembly yields nothing, so a later Setup does not try again
    // and a good result is reused.
    if (!m_bOverlayAssembled) {
        m_OverlayCode = AssembleOverlayShader();
        m_bOverlayAssembled = true;
    }
    // A missing shader is no failure of Setup: Present then skips the overlay pass, and shader
    // mode is not switched on.
    if (!m_OverlayCode.empty() && FAILED(pDevice->CreatePixelShader(m_OverlayCode.data(), &m_pOverlayShader))) {
        LogPrintf(&MainLog, "Failed to create pixel shader.\n");
        m_pOverlayShader = nullptr;
    }
    if (m_pOverlayShader) m_pDesktopOutput->UseShaderMode();
    // Still the result of the read-back texture's creation, a success by now; the shader's outcome
    // does not change it.
    return hr;
}

// Weaker than IsReady: it asks only whether the objects exist, so it also holds after
// CreateOverlayRenderer failed in Setup.
bool CWallpaperOutput::IsRendering() const
{
    return m_pDesktopOutput != nullptr && m_pDesktopTexture != nullptr;
}

bool CWallpaperOutput::IsReady() const
{
    return m_pDesktopOutput != nullptr && m_pDesktopOutput->IsReady();
}

// Sends the drawing that follows into the desktop texture, from which Present takes the frame.
// Without a texture or its surface the device keeps the target it had.
void CWallpaperOutput::RedirectFrame(IDirect3DDevice9* pDevice)
{
    IDirect3DTexture9* pTexture = m_pDesktopTexture ? m_pDesktopTexture->GetTexture() : nullptr;
    CComPtr<IDirect3DSurface9> pSurface;
    if (pTexture && SUCCEEDED(pTexture->GetSurfaceLevel(0, &pSurface))) pDevice->SetRenderTarget(0, pSurface.Get());
}

// Logs the first error only, whichever it is, so that a fault repeated each frame does not fill
// the log. Later ones, even of another kind, are told by the returned code alone.
HRESULT CWallpaperOutput::ReportError(HRESULT hr, const char* message)
{
    if (!m_bWallpaperErrorLogged) {
        m_bWallpaperErrorLogged = true;
        LogPrintf(&MainLog, "%s", message);
    }
    return hr;
}

// Takes the frame drawn since RedirectFrame: runs it through the overlay shader when there is one,
// copies it to system memory, hands the rows to the desktop renderer and sets the desktop texture
// as target again. Once the overlay pass is done, failures are kept in hr instead of returned, so
// that the target is still put back at the end.
HRESULT CWallpaperOutput::Present(IDirect3DDevice9* pDevice, UINT width, UINT height)
{
    HRESULT hr = pDevice->TestCooperativeLevel();
    if (FAILED(hr)) return ReportError(hr, "Wallpaper render error: failed to test cooperative level.\n");
    if (!m_pDesktopOutput || !m_pDesktopOutput->bReady)
        return ReportError(E_FAIL, "Wallpaper render error: render to desktop is not initialized.\n");

    CComPtr<IDirect3DSurface9> pReadback;
    hr = m_pDesktopReadback ? m_pDesktopReadback->GetSurfaceLevel(0, &pReadback) : E_FAIL;
    if (FAILED(hr))
        return ReportError(hr, "Wallpaper render error: failed to lock wallpaper lockable texture.\n");

    // Without the pass the read-back below takes the current target as it is, with no shader
    // applied.
    const bool overlayPass = m_pOverlayTarget && m_pOverlayShader;
    CComPtr<IDirect3DSurface9> pDepth;
    if (overlayPass) {
        IDirect3DTexture9* pOverlayTexture = m_pOverlayTarget->GetTexture();
        CComPtr<IDirect3DSurface9> pOverlaySurface;
        hr = pOverlayTexture ? pOverlayTexture->GetSurfaceLevel(0, &pOverlaySurface) : E_FAIL;
        if (FAILED(hr)) return ReportError(hr, "Wallpaper render error: filed to get overlay render target surface.\n");
        // Fetched before the target changes, so that the same depth surface can be set with the
        // overlay target now and with the desktop texture at the end.
        hr = pDevice->GetDepthStencilSurface(&pDepth);
        if (FAILED(hr)) return ReportError(hr, "Wallpaper render error: failed to get depth stencil surface.\n");
        hr = pDevice->SetRenderTarget(0, pOverlaySurface.Get());
        if (SUCCEEDED(hr)) hr = pDevice->SetDepthStencilSurface(pDepth.Get());
        if (FAILED(hr)) {
            return ReportError(
                    hr, "Wallpaper render error: failed to set render target or set depth stencil surface.\n");
        }
        CResourceManager* pStates = CResourceManager::Instance();
        // The matching pop stands outside the scene's condition, so the pair stays balanced when
        // BeginScene fails.
        pStates->PushStates();
        if (SUCCEEDED(pDevice->BeginScene())) {
            CResourceManager::Instance()->SetPixelShader(m_pOverlayShader);
            // The desktop texture is the source here, and Direct3D cannot sample a texture that is
            // also the render target; hence the second target.
            DXUtil::DrwaRect(
                    pDevice, static_cast<int>(width), static_cast<int>(height), m_pDesktopTexture->GetTexture());
            CResourceManager::Instance()->SetPixelShader(nullptr);
            pDevice->EndScene();
        }
        pStates->PopStates();
    }

    CComPtr<IDirect3DSurface9> pTarget;
    // Asks the device instead of choosing a texture: this is the overlay target after the pass, or
    // else the target the frame was drawn into.
    hr = pDevice->GetRenderTarget(0, &pTarget);
    if (FAILED(hr)) {
        hr = ReportError(hr, "Wallpaper render error: failed to get render target.\n");
    } else {
        hr = pDevice->GetRenderTargetData(pTarget.Get(), pReadback.Get());
        if (FAILED(hr)) {
            hr = ReportError(hr, "Wallpaper render error: failed to get render target data.\n");
        } else {
            D3DLOCKED_RECT locked = {};
            hr = pReadback->LockRect(&locked, nullptr, D3DLOCK_READONLY);
            if (FAILED(hr)) {
                hr = ReportError(hr, "Wallpaper render error: failed to lock rect.\n");
            } else {
                D3DSURFACE_DESC desc = {};
                if (m_pDesktopOutput->bReady && m_pDesktopOutput->pRenderer && SUCCEEDED(pReadback->GetDesc(&desc))) {
                    // The rows are those of the locked surface, whatever the presentation size says now.
                    const UINT rowWidth = desc.Width, rows = desc.Height;
                    // Rows without padding go to the renderer straight from the lock. A width of
                    // 1920 needs 7680 bytes a row, so a pitch of 7680 needs no copy; a width of
                    // 1900 needs 7600, and the same pitch leaves 80 bytes a row to drop.
                    if (locked.Pitch == static_cast<INT>(rowWidth * 4)) {
                        m_pDesktopOutput->RenderFrame(static_cast<const BYTE*>(locked.pBits));
                    } else {
                        // The buffer is a member, so frames of an unchanged size reuse its memory.
                        m_DesktopFrame.resize(static_cast<size_t>(rowWidth) * rows * 4);
                        CopyPackedRows(locked, rowWidth, rows, m_DesktopFrame.data());
                        m_pDesktopOutput->RenderFrame(m_DesktopFrame.data());
                    }
                }
                // Stands outside the condition above: a lock that succeeded is undone whether or
                // not a frame was handed on.
                pReadback->UnlockRect();
            }
        }
    }

    // The desktop's key colour goes on with the second frame, once the overlay holds a picture.
    if (m_bFirstDesktopFrame) {
        m_bFirstDesktopFrame = false;
    } else if (!m_bDesktopKeyApplied) {
        m_pDesktopOutput->ApplyColorKey();
        m_bDesktopKeyApplied = true;
    }

    if (overlayPass) {
        IDirect3DTexture9* pTexture = m_pDesktopTexture->GetTexture();
        CComPtr<IDirect3DSurface9> pSurface;
        // Kept apart from hr, so that a restore that succeeds does not hide an earlier failure.
        HRESULT hrRestore = pTexture ? pTexture->GetSurfaceLevel(0, &pSurface) : E_FAIL;
        if (FAILED(hrRestore)) {
            hr = ReportError(
                    hrRestore, "Wallpaper render error: failed to get wallpaper render texture surface.\n");
        } else {
            hrRestore = pDevice->SetRenderTarget(0, pSurface.Get());
            if (SUCCEEDED(hrRestore)) hrRestore = pDevice->SetDepthStencilSurface(pDepth.Get());
            if (FAILED(hrRestore))
                hr = ReportError(hrRestore,
                        "Wallpaper render error: failed to restore render target or depth stencil surface.\n");
        }
    }
    return hr;
}

void CWallpaperOutput::CopyPackedRows(const D3DLOCKED_RECT& locked, UINT width, UINT height, BYTE* pOut)
{
    // The renderers take rows without padding; the locked pitch may hold some.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // The source steps by the pitch, the output by the packed row: with width 1900 and pitch 7680,
    // row 2 is read at byte 15360 and written at 15200. The output must hold width * height * 4
    // bytes.
    for (UINT row = 0; row < height; ++row)
        memcpy(pOut + row * rowBytes, static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch,
                rowBytes);
}

void CWallpaperOutput::ApplyDesktopWallpaper()
{
    if (IsReady()) m_pDesktopOutput->ApplyDesktopWallpaper();
}

// Gives the desktop back but keeps the renderers, so that Start can take it again without a new
// Setup. Does nothing until the output is ready.
void CWallpaperOutput::Stop()
{
    if (!IsReady()) return;
    m_pDesktopOutput->RestoreDesktop();
    if (m_pDesktop->QueryComposition() != 1) {
        m_pDesktop->EnableComposition(true);
        m_bCompositionSwitchedOff = false;
    }
}

// The counterpart of Stop. The desktop is saved before the wallpaper and the key colour go on;
// otherwise the saved state would be the wallpaper's own. Composition is switched off only when
// the caller passes a value other than 0.
void CWallpaperOutput::Start(BOOL composition)
{
    if (!IsReady()) return;
    m_pDesktopOutput->SaveDesktop();
    m_pDesktopOutput->ApplyDesktopWallpaper();
    m_pDesktopOutput->ApplyColorKey();
    if (composition != 0) {
        m_pDesktop->EnableComposition(false);
        m_bCompositionSwitchedOff = true;
    }
}

// Undoes the desktop's changes and, unlike Stop, releases the renderers too. The second branch is
// for an output that is not ready but has already changed the desktop.
void CWallpaperOutput::Restore()
{
    if (m_pDesktopOutput && m_pDesktopOutput->bReady) {
        m_pDesktopOutput->RestoreDesktop();
        m_pDesktopOutput->ReleaseRenderers();
    } else if (m_pDesktopOutput && m_pDesktopOutput->bDesktopChanged) {
        m_pDesktopOutput->RestoreDesktop();
    }
    // With an output present, composition found off is switched on even if the flag does not say
    // that it was switched off here.
    if (m_bCompositionSwitchedOff || (m_pDesktopOutput && !IsCompositionEnabled())) {
        m_bCompositionSwitchedOff = false;
        m_pDesktop->EnableComposition(true);
    }
}

// Restore itself would switch composition on without asking whether anything was changed; this
// test keeps an untouched desktop as it is.
void CWallpaperOutput::RestoreIfChanged()
{
    if (m_pDesktopOutput && (m_pDesktopOutput->bDesktopChanged || m_bCompositionSwitchedOff)) Restore();
}

void CWallpaperOutput::Release()
{
    // A run that ended before its own shut-down still gives the desktop back.
    RestoreIfChanged();
    // The restore above needs the output object, so that one is deleted last. With its pointer
    // null, the destructor's call after an explicit Release finds nothing to restore.
    ReleaseDeviceObjects();
    delete m_pDesktopOutput;
    m_pDesktopOutput = nullptr;
}

// Lets go of the Direct3D objects only; the desktop's state, its output and the assembled shader
// code stay, so a later Setup need not assemble again. IsRendering is false from here until the
// textures are made anew.
void CWallpaperOutput::ReleaseDeviceObjects()
{
    SafeRelease(m_pOverlayShader);
    SafeRelease(m_pDesktopReadback);
    ReleaseManaged(m_pOverlayTarget);
    ReleaseManaged(m_pDesktopTexture);
}
