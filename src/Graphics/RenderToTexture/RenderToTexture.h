#pragma once

// An off-screen colour target: a one-level render-target texture with an
// optional depth-stencil surface shared through a process-wide cache, a
// viewport of its own and a Begin/End pair that redirects drawing into it and
// back. Its default-pool resources go at a device loss and come back on the
// next use.

#include <windows.h>
#include <d3d9.h>

#include "Graphics/DeviceObject.h"

class CRenderToTexture : public CDeviceObject {
public:
    CRenderToTexture();
    ~CRenderToTexture() override;

    // A zero width or height takes the size of the device's render target 0.
    // The device must have a depth-stencil surface.
    HRESULT Create(IDirect3DDevice9* device, bool useDepth, UINT width, UINT height);
    // (Re)creates the colour texture for the current size and format, at the
    // power-of-two size when the device needs one.
    HRESULT CreateTexture();
    // A depth surface of the size and format from the cache, or a new one;
    // the caller receives one reference.
    HRESULT GetDepthStencil(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface9** out);

    // Redirects drawing into the target (cleared to the clear colour when
    // asked); End puts back what Begin found.
    HRESULT Begin(bool clear);
    HRESULT End();

    // The colour texture, made first when missing; null when that fails.
    IDirect3DTexture9* GetTexture();
    IDirect3DSurface9* GetDepthSurface();
    HRESULT Clear();

    void SetViewport(const D3DVIEWPORT9& viewport) { m_viewport = viewport; }
    const D3DVIEWPORT9& GetViewport() const { return m_viewport; }
    void SetClearColor(float r, float g, float b, float a);
    bool IsCreated() const { return m_bCreated; }
    UINT GetWidth() const { return m_width; }
    UINT GetHeight() const { return m_height; }

    // Gives back the texture and the depth surface; the target stays created.
    void ReleaseResources();
    // Gives back everything, the device reference included: the target is no
    // longer created. For the end of a run, before the device goes.
    void Release();
    void OnLostDevice() override;

private:
    void ReleaseColourTexture();
    void ReleaseDepthSurface();
    HRESULT Fail(unsigned line, HRESULT hr);

    bool m_bCreated = false;
    bool m_bUseDepth = false;
    bool m_bDepthHasStencil = false;
    bool m_bCapsRead = false;
    bool m_bPow2Only = false;
    UINT m_width = 0;
    UINT m_height = 0;
    D3DFORMAT m_colourFormat = D3DFMT_UNKNOWN;
    D3DSURFACE_DESC m_backBufferDesc = {};
    IDirect3DTexture9* m_pTexture = nullptr;
    IDirect3DSurface9* m_pSavedTarget = nullptr;
    IDirect3DSurface9* m_pSavedDepth = nullptr;
    IDirect3DSurface9* m_pDepthSurface = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
    UINT m_depthWidth = 0;
    UINT m_depthHeight = 0;
    D3DFORMAT m_depthFormat = D3DFMT_UNKNOWN;
    D3DVIEWPORT9 m_savedViewport = {};
    D3DVIEWPORT9 m_viewport = {};
    float m_clearColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// "D3DFMT_" and the enumerator name of the formats a target may meet, else
// "UNKNOWN FORMAT".
const char* GetD3DFormatName(D3DFORMAT format);
// The first of X8R8G8B8, A8R8G8B8, X1R5G5B5, R5G6B5 the adapter takes as a
// render-target texture in its display mode; D3DFMT_UNKNOWN when none.
D3DFORMAT ChooseRenderTargetFormat(IDirect3DDevice9* device);
bool IsRenderTargetFormatSupported(IDirect3D9* direct3d, D3DFORMAT adapterFormat, D3DFORMAT format);

// Exact integer forms: the largest power of two not above x, the power of two
// nearest x on a logarithmic scale (the lower one below 2^n x sqrt(2)), and
// whether x is one. 0 gives 0, 0 and false.
UINT FloorPow2(UINT x);
UINT NearestPow2(UINT x);
bool IsPow2(UINT x);
