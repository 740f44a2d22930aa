// The counting device's identity and lifetime; its forwarding bodies are
// generated (CountingDeviceMethods.inc).
#include "CountingDevice.h"

CountingDevice::CountingDevice(
        IDirect3DDevice9* device, FrameRecorder& recorder, void (*onReleased)(), PassCapture* capture)
    : m_pDevice(device), m_pCapture(capture), m_pRecorder(&recorder), m_pfnOnReleased(onReleased)
{ }

HRESULT STDMETHODCALLTYPE CountingDevice::QueryInterface(REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    // Asked for what it is, it answers with itself, so the calls stay counted.
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDirect3DDevice9)) {
        AddRef();
        *object = this;
        return S_OK;
    }
    return m_pDevice->QueryInterface(riid, object);
}

ULONG STDMETHODCALLTYPE CountingDevice::AddRef()
{
    return m_pDevice->AddRef();
}

ULONG STDMETHODCALLTYPE CountingDevice::Release()
{
    const ULONG left = m_pDevice->Release();
    if (left == 0) {
        if (m_pfnOnReleased) m_pfnOnReleased();
        delete this;
    }
    return left;
}
