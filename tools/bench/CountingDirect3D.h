#pragma once

// The Direct3D 9 object of the benchmark's counting layer: it passes every
// call to the real one and hands out counting devices.
#include <windows.h>

#include <d3d9.h>

#include "FrameRecorder.h"

class PassCapture;

class CountingDirect3D final : public IDirect3D9 {
public:
    // Takes over the caller's reference; onDeviceReleased runs when a device
    // it made is freed; the devices hand their calls to the capture while it is armed or open.
    CountingDirect3D(IDirect3D9* d3d, FrameRecorder& recorder, void (*onDeviceReleased)(), PassCapture* capture = nullptr);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* initialize) override;
    UINT STDMETHODCALLTYPE GetAdapterCount() override;
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* id) override;
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override;
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceType(
            UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT backBuffer, WINBOOL windowed) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
            D3DRESOURCETYPE resource, D3DFORMAT format) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format,
            WINBOOL windowed, D3DMULTISAMPLE_TYPE multiSample, DWORD* quality) override;
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
            D3DFORMAT renderTarget, D3DFORMAT depthStencil) override;
    HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(
            UINT adapter, D3DDEVTYPE type, D3DFORMAT source, D3DFORMAT target) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT adapter) override;
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour,
            D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

private:
    ~CountingDirect3D() = default;

    IDirect3D9* m_pD3D;
    FrameRecorder* m_pRecorder;
    void (*m_pfnOnDeviceReleased)();
    PassCapture* m_pCapture;
};
