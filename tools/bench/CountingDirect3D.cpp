// The counting layer's Direct3D 9 object: plain forwarding, and counting
// devices from CreateDevice.
#include "CountingDirect3D.h"

#include "CountingDevice.h"

// Stands in for a real Direct3D 9 object, so that a program creating its device through it
// receives a CountingDevice in place of the real one. The real object holds the only reference
// count: AddRef and Release pass through to it, and the wrapper deletes itself when that count
// reaches zero. Adapter queries pass through without being recorded. The recorder, callback and
// capture are only kept here to be handed to each new device; this class never frees them, so they
// must outlive the devices as well as this object.
CountingDirect3D::CountingDirect3D(
        IDirect3D9* d3d, FrameRecorder& recorder, void (*onDeviceReleased)(), PassCapture* capture)
    : m_pD3D(d3d), m_pRecorder(&recorder), m_pfnOnDeviceReleased(onDeviceReleased), m_pCapture(capture)
{ }

// Answering with the wrapper for its own two identities keeps the caller inside the counting
// layer. Any other interface the real object grants comes back unwrapped, so a device created
// through it would not be counted.
HRESULT STDMETHODCALLTYPE CountingDirect3D::QueryInterface(REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDirect3D9)) {
        // The pointer handed out carries a reference of its own, which the caller must release.
        AddRef();
        *object = this;
        return S_OK;
    }
    return m_pD3D->QueryInterface(riid, object);
}

ULONG STDMETHODCALLTYPE CountingDirect3D::AddRef()
{
    return m_pD3D->AddRef();
}

ULONG STDMETHODCALLTYPE CountingDirect3D::Release()
{
    // The count is held in a local because the object may be gone by the return; no member may be
    // touched after the delete.
    const ULONG left = m_pD3D->Release();
    if (left == 0) delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE CountingDirect3D::RegisterSoftwareDevice(void* initialize)
{
    return m_pD3D->RegisterSoftwareDevice(initialize);
}

UINT STDMETHODCALLTYPE CountingDirect3D::GetAdapterCount()
{
    return m_pD3D->GetAdapterCount();
}

HRESULT STDMETHODCALLTYPE CountingDirect3D::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* id)
{
    return m_pD3D->GetAdapterIdentifier(adapter, flags, id);
}

// Like the other adapter queries, this gives the real object's answer unchanged, so the program
// chooses the same modes and formats as it would without the layer.
UINT STDMETHODCALLTYPE CountingDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    return m_pD3D->GetAdapterModeCount(adapter, format);
}

HRESULT STDMETHODCALLTYPE CountingDirect3D::EnumAdapterModes(
        UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out)
{
    return m_pD3D->EnumAdapterModes(adapter, format, mode, out);
}

HRESULT STDMETHODCALLTYPE CountingDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    return m_pD3D->GetAdapterDisplayMode(adapter, mode);
}

HRESULT STDMETHODCALLTYPE CountingDirect3D::CheckDeviceType(
        UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT backBuffer, WINBOOL windowed)
{
    return m_pD3D->CheckDeviceType(adapter, type, display, backBuffer, windowed);
}

HRESULT STDMETHODCALLTYPE CountingDirect3D::CheckDeviceFormat(
        UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE resource, D3DFORMAT format)
{
    return m_pD3D->CheckDeviceFormat(adapter, type, adapterFormat, usage, resource, format);
}

HRESULT STDMETHODCALLTYPE CountingDirect3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format,
        WINBOOL windowed, D3DMULTISAMPLE_TYPE multiSample, DWORD* quality)
{
    return m_pD3D->CheckDeviceMultiSampleType(adapter, type, format, windowed, multiSample, quality);
}

HRESULT STDMETHODCALLTYPE CountingDirect3D::CheckDepthStencilMatch(
        UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT renderTarget, D3DFORMAT depthStencil)
{
    return m_pD3D->CheckDepthStencilMatch(adapter, type, adapterFormat, renderTarget, depthStencil);
}

HRESULT STDMETHODCALLTYPE CountingDirect3D::CheckDeviceFormatConversion(
        UINT adapter, D3DDEVTYPE type, D3DFORMAT source, D3DFORMAT target)
{
    return m_pD3D->CheckDeviceFormatConversion(adapter, type, source, target);
}

HRESULT STDMETHODCALLTYPE CountingDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    return m_pD3D->GetDeviceCaps(adapter, type, caps);
}

HMONITOR STDMETHODCALLTYPE CountingDirect3D::GetAdapterMonitor(UINT adapter)
{
    return m_pD3D->GetAdapterMonitor(adapter);
}

// The caller's parameters go on by pointer, so values the runtime fills in, such as a windowed
// back buffer's size given as zero, reach the caller as usual.
HRESULT STDMETHODCALLTYPE CountingDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour,
        D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device)
{
    // With nowhere to put a device, the real object still gets the call and its own error code
    // comes back; the path below would read through the null pointer.
    if (!device) return m_pD3D->CreateDevice(adapter, type, focus, behaviour, params, device);
    const HRESULT hr = m_pD3D->CreateDevice(adapter, type, focus, behaviour, params, device);
    // The wrapper takes over the one reference that creation returned, so there is no AddRef here.
    // If the program takes no more, its single Release brings the count from 1 to 0, which runs
    // the callback and deletes the wrapper. A failed creation is passed back with nothing wrapped.
    if (SUCCEEDED(hr) && *device) *device = new CountingDevice(*device, *m_pRecorder, m_pfnOnDeviceReleased, m_pCapture);
    return hr;
}
