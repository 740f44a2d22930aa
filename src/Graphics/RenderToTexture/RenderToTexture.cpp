// CRenderToTexture: creation, the redirect into the target and back, and
// giving the resources back at a device loss.
#include "Graphics/RenderToTexture/RenderToTexture.h"

#include "Graphics/RenderToTexture/DepthStencilCache.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TextColor.h"
#include "Utils/DXErrorName.h"
#include "Utils/Log.h"
#include "Utils/LogLines.h"
#include "Utils/SafeRelease.h"

namespace {

const char kSourcePath[] = "src/Graphics/RenderToTexture";

bool HasStencil(D3DFORMAT format)
{
    return format == D3DFMT_D24S8 || format == D3DFMT_D24FS8 || format == D3DFMT_D24X4S4;
}

} // namespace

CRenderToTexture::CRenderToTexture() = default;

CRenderToTexture::~CRenderToTexture()
{
    Release();
}

// The resources go before the reference on the device that made them. With m_bCreated false, Begin
// and End fail until Create succeeds again.
void CRenderToTexture::Release()
{
    SafeRelease(m_pSavedTarget);
    SafeRelease(m_pSavedDepth);
    ReleaseResources();
    SafeRelease(m_pDevice);
    m_bCreated = false;
}

void CRenderToTexture::SetClearColor(float r, float g, float b, float a)
{
    m_clearColour[0] = r;
    m_clearColour[1] = g;
    m_clearColour[2] = b;
    m_clearColour[3] = a;
}

// The manager is told while the texture still exists, since it subtracts that texture's bytes. The
// null check keeps a second call from subtracting twice.
void CRenderToTexture::ReleaseColourTexture()
{
    if (!m_pTexture) return;
    if (CResourceManager* manager = CResourceManager::Existing()) manager->OnCreatedTextureReleased(m_pTexture);
    SafeRelease(m_pTexture);
}

void CRenderToTexture::ReleaseDepthSurface()
{
    DepthStencilCache::Release(m_pDepthSurface);
    m_pDepthSurface = nullptr;
}

void CRenderToTexture::ReleaseResources()
{
    ReleaseColourTexture();
    ReleaseDepthSurface();
}

// Direct3D refuses a reset while default-pool resources exist. This target's hold goes first, then
// the cache's references; other targets still holding a surface give back their own reference
// later. m_bCreated, the size and the formats stay, so that Begin and the getters can make the
// resources again.
void CRenderToTexture::OnLostDevice()
{
    ReleaseResources();
    DepthStencilCache::Clear();
}

// Logs the given number with the source path and marks the target as not created, so one failure
// stops later Begin and End calls until Create runs again.
HRESULT CRenderToTexture::Fail(unsigned line, HRESULT hr)
{
    LogErrorLine(kSourcePath, line);
    m_bCreated = false;
    return hr;
}

// Takes the colour format from render target 0 and the depth format from the device's depth
// surface, then makes the texture and, if asked, the depth surface. m_bCreated turns true only at
// the end, so an early return leaves the target unusable.
HRESULT CRenderToTexture::Create(IDirect3DDevice9* device, bool useDepth, UINT width, UINT height)
{
    m_bCreated = false;
    m_bCapsRead = false;
    m_bPow2Only = false;
    if (!device) return D3DERR_INVALIDCALL;

    D3DCAPS9 caps;
    if (SUCCEEDED(device->GetDeviceCaps(&caps))) {
        m_bCapsRead = true;
        m_bPow2Only = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    }

    m_bUseDepth = useDepth;
    ReleaseResources();
    // The new reference is taken before the old one is dropped: when the same device is passed
    // again, its count cannot reach zero in between.
    device->AddRef();
    SafeRelease(m_pDevice);
    m_pDevice = device;

    HRESULT hr = device->GetViewport(&m_savedViewport);
    if (FAILED(hr)) return hr;

    IDirect3DSurface9* target = nullptr;
    hr = device->GetRenderTarget(0, &target);
    if (FAILED(hr)) return hr;
    hr = target->GetDesc(&m_backBufferDesc);
    target->Release();
    if (FAILED(hr)) return hr;
    m_colourFormat = m_backBufferDesc.Format;

    IDirect3DSurface9* deviceDepth = nullptr;
    hr = device->GetDepthStencilSurface(&deviceDepth);
    if (FAILED(hr)) return hr;

    m_width = width ? width : m_backBufferDesc.Width;
    m_height = height ? height : m_backBufferDesc.Height;

    // The texture comes before the depth surface because CreateTexture may change m_width and
    // m_height, and the depth surface has to fit the final size.
    hr = CreateTexture();
    if (FAILED(hr)) {
        deviceDepth->Release();
        return hr;
    }

    D3DSURFACE_DESC depthDesc = {};
    deviceDepth->GetDesc(&depthDesc);
    if (m_bUseDepth) {
        hr = GetDepthStencil(m_width, m_height, depthDesc.Format, &m_pDepthSurface);
        // GetDepthStencil remembers the last format it tried, so after this fallback a re-creation
        // following a device loss asks for D16 directly.
        if (FAILED(hr)) hr = GetDepthStencil(m_width, m_height, D3DFMT_D16, &m_pDepthSurface);
        if (FAILED(hr)) {
            LogErrorLine(kSourcePath, 333);
            deviceDepth->Release();
            ReleaseColourTexture();
            return hr;
        }
        D3DSURFACE_DESC ownDesc = {};
        m_pDepthSurface->GetDesc(&ownDesc);
        m_bDepthHasStencil = HasStencil(ownDesc.Format);
    }

    deviceDepth->Release();
    // The viewport covers the size actually obtained and replaces one set earlier through
    // SetViewport.
    m_viewport = {0, 0, m_width, m_height, 0.0f, 1.0f};
    m_bCreated = true;
    return S_OK;
}

// Reads the real size back after creation, because D3DX may adjust what was asked, and stores it
// in m_width and m_height for the viewport and the depth surface.
HRESULT CRenderToTexture::CreateTexture()
{
    ReleaseColourTexture();
    const UINT nw = NearestPow2(m_width);
    const UINT nh = NearestPow2(m_height);
    // Both sides are rounded together; one that is already a power of two maps to itself. For
    // example, 800 x 600 becomes 1024 x 512: 800 squared is not below 2 x 512 squared (524288),
    // while 600 squared (360000) is.
    if (m_bCapsRead && m_bPow2Only && (!IsPow2(m_width) || !IsPow2(m_height))) {
        m_width = nw;
        m_height = nh;
    }

    CResourceManager* manager = CResourceManager::Instance();
    LogPrintf(&MainLog, " RenderToTexture: Creating render target %u x %u x %s... ", m_width, m_height,
            GetD3DFormatName(m_colourFormat));
    HRESULT hr = manager->D3DXCreateTexture(m_width, m_height, m_colourFormat, &m_pTexture);
    if (FAILED(hr)) {
        m_pTexture = nullptr;
        m_bCreated = false;
        LogPrintf(&MainLog, "error %x - %s\n", unsigned(hr), GetDXErrorName(hr));
        LogErrorLine(kSourcePath, 559);
        return hr;
    }

    D3DSURFACE_DESC desc = {};
    m_pTexture->GetLevelDesc(0, &desc);
    LogPrintf(&MainLog, "real params %u x %u\n", desc.Width, desc.Height);
    // Each side may be either the size asked for or its nearest power of two. With any other size
    // the texture is dropped and made once more at the power-of-two size, and that result is taken
    // as it comes.
    if ((desc.Width == m_width || desc.Width == nw) && (desc.Height == m_height || desc.Height == nh)) {
        m_width = desc.Width;
        m_height = desc.Height;
        return S_OK;
    }

    m_width = nw;
    m_height = nh;
    ReleaseColourTexture();
    LogPrintf(&MainLog, " RenderToTexture:  adjusting params to %u x %u x %s... ", m_width, m_height,
            GetD3DFormatName(m_colourFormat));
    hr = manager->D3DXCreateTexture(m_width, m_height, m_colourFormat, &m_pTexture);
    if (FAILED(hr)) {
        m_pTexture = nullptr;
        m_bCreated = false;
        LogPrintf(&MainLog, "error %x\n", unsigned(hr));
        LogErrorLine(kSourcePath, 583);
        return hr;
    }
    m_pTexture->GetLevelDesc(0, &desc);
    LogPrintf(&MainLog, "real params %u x %u\n", desc.Width, desc.Height);
    m_width = desc.Width;
    m_height = desc.Height;
    return S_OK;
}

HRESULT CRenderToTexture::GetDepthStencil(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface9** out)
{
    LogPrintf(&MainLog, " RenderToTexture:  creating depth buffer %u x %u x %s... ", width, height,
            GetD3DFormatName(format));
    // Recorded before the attempt, so that Begin and GetDepthSurface can repeat the request once
    // the surface has been given back.
    m_depthWidth = width;
    m_depthHeight = height;
    m_depthFormat = format;

    if (IDirect3DSurface9* cached = DepthStencilCache::Find(width, height, format)) {
        LogPrintf(&MainLog, "found in cache\n");
        *out = cached;
        return S_OK;
    }

    IDirect3DSurface9* surface = nullptr;
    const HRESULT hr = CResourceManager::Instance()->CreateDepthStencilSurface(width, height, format, &surface);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "error %x\n", unsigned(hr));
        return hr;
    }
    D3DSURFACE_DESC desc = {};
    surface->GetDesc(&desc);
    LogPrintf(&MainLog, "real params %u x %u\n", desc.Width, desc.Height);
    // The creation reference belongs to the caller; Add takes a second one for the cache. A cache
    // hit is counted the same way, as Find adds the caller's reference.
    DepthStencilCache::Add(surface);
    *out = surface;
    return S_OK;
}

// Saves the viewport, target and depth surface, binds its own, and puts the saved ones back if
// binding fails. Each Begin needs its End before the next one, as there is room for a single saved
// set.
HRESULT CRenderToTexture::Begin(bool clear)
{
    if (!m_bCreated) return Fail(368, E_FAIL);
    // The texture is missing after a device loss; it is made again here from the remembered size
    // and format.
    if (!m_pTexture) CreateTexture();
    if (!m_pTexture) return Fail(368, E_FAIL); // no texture to draw into

    // The viewport has to be read before the target changes, because SetRenderTarget resets it to
    // the whole new target. For the same reason m_viewport is set after the target below.
    HRESULT hr = m_pDevice->GetViewport(&m_savedViewport);
    if (FAILED(hr)) return Fail(379, hr);
    SafeRelease(m_pSavedTarget);
    hr = m_pDevice->GetRenderTarget(0, &m_pSavedTarget);
    if (FAILED(hr)) return Fail(386, hr);
    SafeRelease(m_pSavedDepth);
    hr = m_pDevice->GetDepthStencilSurface(&m_pSavedDepth);
    if (FAILED(hr)) {
        SafeRelease(m_pSavedTarget);
        return Fail(393, hr);
    }

    IDirect3DSurface9* level0 = nullptr;
    hr = m_pTexture->GetSurfaceLevel(0, &level0);
    if (FAILED(hr)) return Fail(414, hr);
    if (m_bUseDepth && !m_pDepthSurface) GetDepthStencil(m_depthWidth, m_depthHeight, m_depthFormat, &m_pDepthSurface);

    hr = m_pDevice->SetRenderTarget(0, level0);
    if (SUCCEEDED(hr)) hr = m_pDevice->SetDepthStencilSurface(m_bUseDepth ? m_pDepthSurface : nullptr);
    // The device keeps its own reference to a bound target, so this one can go at once.
    level0->Release();
    if (FAILED(hr)) {
        m_pDevice->SetRenderTarget(0, m_pSavedTarget);
        m_pDevice->SetDepthStencilSurface(m_pSavedDepth);
        return Fail(414, hr);
    }

    hr = m_pDevice->SetViewport(&m_viewport);
    if (FAILED(hr)) {
        m_pDevice->SetRenderTarget(0, m_pSavedTarget);
        m_pDevice->SetDepthStencilSurface(m_pSavedDepth);
        m_pDevice->SetViewport(&m_savedViewport);
        return Fail(427, hr);
    }

    if (clear) {
        DWORD flags = D3DCLEAR_TARGET;
        if (m_bUseDepth) flags |= D3DCLEAR_ZBUFFER;
        // Direct3D fails a Clear that asks for stencil on a surface without stencil bits.
        if (m_bUseDepth && m_bDepthHasStencil) flags |= D3DCLEAR_STENCIL;
        const D3DCOLOR colour = PackColor(m_clearColour);
        // While the cache owns the device, wanted states may still be pending, and they must reach
        // the device before it clears.
        CResourceManager::Instance()->ApplyStates();
        m_pDevice->Clear(0, nullptr, flags, colour, 1.0f, 0);
    }
    return S_OK;
}

// Puts the target back before the viewport, since setting the target resets the viewport. Without
// a Begin the saved target is null, which Direct3D refuses for target 0, so the call ends in Fail.
HRESULT CRenderToTexture::End()
{
    if (!m_bCreated) return E_FAIL;
    HRESULT hr = m_pDevice->SetRenderTarget(0, m_pSavedTarget);
    if (SUCCEEDED(hr)) hr = m_pDevice->SetDepthStencilSurface(m_pSavedDepth);
    if (FAILED(hr)) return Fail(454, hr);
    SafeRelease(m_pSavedTarget);
    SafeRelease(m_pSavedDepth);
    hr = m_pDevice->SetViewport(&m_savedViewport);
    if (FAILED(hr)) return Fail(464, hr);
    return S_OK;
}

// No reference is added for the caller, and the pointer is good only until the resources are next
// released or made again.
IDirect3DTexture9* CRenderToTexture::GetTexture()
{
    if (!m_pTexture) CreateTexture();
    return m_pTexture;
}

IDirect3DSurface9* CRenderToTexture::GetDepthSurface()
{
    if (!m_pDepthSurface) GetDepthStencil(m_depthWidth, m_depthHeight, m_depthFormat, &m_pDepthSurface);
    return m_pDepthSurface;
}

// Clears whatever is bound on the device, so it belongs between Begin and End. It uses colour 0
// rather than the clear colour and leaves the stencil alone.
HRESULT CRenderToTexture::Clear()
{
    if (!m_bCreated) return E_FAIL;
    const DWORD flags = D3DCLEAR_TARGET | (m_bUseDepth ? D3DCLEAR_ZBUFFER : 0);
    CResourceManager::Instance()->ApplyStates();
    return m_pDevice->Clear(0, nullptr, flags, 0, 1.0f, 0);
}
