// Noting the device's current render target and depth surface.
#include "Graphics/BlurRender/SavedTargets.h"

// Hands back borrowed pointers by releasing the references the two getters add. Only the render
// target's result is returned, so a missing depth surface shows up as a null depth and not as an
// error.
HRESULT NoteCurrentTargets(IDirect3DDevice9* device, IDirect3DSurface9*& target, IDirect3DSurface9*& depth)
{
    IDirect3DSurface9* surface = nullptr;
    const HRESULT hr = device->GetRenderTarget(0, &surface);
    if (SUCCEEDED(hr)) {
        target = surface;
        surface->Release();
    }
    surface = nullptr;
    depth = nullptr;
    if (SUCCEEDED(device->GetDepthStencilSurface(&surface))) {
        depth = surface;
        surface->Release();
    }
    return hr;
}
