// A small IDirect3D9 of our own: adapters with the modes, formats and caps a
// test describes, and a CreateDevice that records every request and answers
// as the test decides. A request the test lets through is made on the real
// Direct3D (adapter 0, no adapter group), so the framework gets a real device.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <functional>
#include <set>
#include <vector>

// One adapter's answers, looked up by its index in FakeDirect3D9::adapters. A test fills in what
// it needs: modes starts empty, so an adapter left at its defaults counts no modes of any format,
// though GetAdapterDisplayMode still reports 1280 x 1024.
struct FakeAdapter {
    D3DADAPTER_IDENTIFIER9 identifier = {};
    D3DDISPLAYMODE current = {1280, 1024, 60, D3DFMT_X8R8G8B8}; // the display mode it reports
    std::vector<D3DDISPLAYMODE> modes;
    D3DCAPS9 caps = {};
    std::set<D3DFORMAT> displayFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    std::set<D3DFORMAT> depthFormats = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16};
    DWORD multiSampleQualityLevels = 0; // 0: multisampling refused
};

// The parameter blocks are copied by value when the call arrives, so what happens later to the
// caller's own blocks does not alter the record.
struct CreateDeviceRequest {
    UINT adapter;
    D3DDEVTYPE deviceType;
    HWND hFocus;
    DWORD behaviour;
    std::vector<D3DPRESENT_PARAMETERS> params; // one block, or one per head of a group request
};

// The query methods look the adapter up by index and answer from its FakeAdapter, mostly ignoring
// the other arguments. A test can change adapters between calls, as nothing is cached. Reference
// counting never deletes the object: whoever made it owns it.
class FakeDirect3D9 : public IDirect3D9 {
public:
    std::vector<FakeAdapter> adapters;
    std::vector<CreateDeviceRequest> requests;
    // Decides each CreateDevice: a failure is returned as it is; success makes the device on pReal.
    std::function<HRESULT(const CreateDeviceRequest&)> decide = [](const CreateDeviceRequest&) { return E_FAIL; };
    // Borrowed: no reference is taken or released here, so it must stay valid while CreateDevice
    // may be called. While it is null, a request that decide accepts still ends in
    // D3DERR_NOTAVAILABLE.
    IDirect3D9* pReal = nullptr;
    // Starts at 1, the reference a newly created COM object hands its creator, so a test can
    // compare it to see whether references were balanced.
    ULONG refCount = 1;

    static D3DDISPLAYMODE Mode(UINT width, UINT height, D3DFORMAT format, UINT refresh = 60)
    {
        // D3DDISPLAYMODE keeps the refresh rate before the format, unlike the parameters here:
        // Mode(640, 480, D3DFMT_R5G6B5) becomes {640, 480, 60, D3DFMT_R5G6B5}.
        return {width, height, refresh, format};
    }

    // Caps of a hardware device with vertex and pixel shaders 2.0, one adapter per group.
    static D3DCAPS9 HardwareCaps()
    {
        // Zeroed first, so a capability not set below reads as absent.
        D3DCAPS9 caps = {};
        caps.DeviceType = D3DDEVTYPE_HAL;
        caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
        caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
        caps.NumberOfAdaptersInGroup = 1;
        return caps;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refCount; }
    ULONG STDMETHODCALLTYPE Release() override { return --refCount; }
    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void*) override { return D3DERR_NOTAVAILABLE; }
    UINT STDMETHODCALLTYPE GetAdapterCount() override { return static_cast<UINT>(adapters.size()); }
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* pId) override
    {
        if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
        *pId = adapters[adapter].identifier;
        return D3D_OK;
    }
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        // Uses the same filter as EnumAdapterModes, so indexes 0 to count - 1 are the valid ones
        // there. An unknown adapter gives 0, as a count has no room for an error code.
        return static_cast<UINT>(ModesOf(adapter, format).size());
    }
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(
            UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* pMode) override
    {
        // The index counts within the modes of this format, not within adapters[adapter].modes:
        // with modes of X8R8G8B8, R5G6B5 and X8R8G8B8, index 1 for X8R8G8B8 is the third entry.
        const std::vector<D3DDISPLAYMODE> modes = ModesOf(adapter, format);
        if (mode >= modes.size()) return D3DERR_INVALIDCALL;
        *pMode = modes[mode];
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* pMode) override
    {
        if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
        *pMode = adapters[adapter].current;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT adapter, D3DDEVTYPE, D3DFORMAT display, D3DFORMAT, WINBOOL) override
    {
        if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
        // Only the display format decides; the back buffer format and the windowed flag play no
        // part.
        return adapters[adapter].displayFormats.count(display) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(
            UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE, D3DFORMAT format) override
    {
        if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
        // Only depth-stencil use is checked against a list. Other uses, such as textures or render
        // targets, are accepted in every format.
        if (usage & D3DUSAGE_DEPTHSTENCIL)
            return adapters[adapter].depthFormats.count(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(
            UINT adapter, D3DDEVTYPE, D3DFORMAT, WINBOOL, D3DMULTISAMPLE_TYPE, DWORD* pLevels) override
    {
        // An unknown adapter is refused here with the same code as missing multisampling, not with
        // D3DERR_INVALIDCALL.
        if (adapter >= adapters.size() || adapters[adapter].multiSampleQualityLevels == 0) return D3DERR_NOTAVAILABLE;
        if (pLevels) *pLevels = adapters[adapter].multiSampleQualityLevels;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(
            UINT adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT depth) override
    {
        if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
        // Reads the same set as CheckDeviceFormat, so a depth format passes both checks or
        // neither.
        return adapters[adapter].depthFormats.count(depth) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT) override
    {
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE, D3DCAPS9* pCaps) override
    {
        if (adapter >= adapters.size()) return D3DERR_INVALIDCALL;
        *pCaps = adapters[adapter].caps;
        return D3D_OK;
    }
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT) override { return nullptr; }
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND hFocus, DWORD behaviour,
            D3DPRESENT_PARAMETERS* pParams, IDirect3DDevice9** ppDevice) override
    {
        CreateDeviceRequest request = {adapter, type, hFocus, behaviour, {}};
        const bool group = (behaviour & D3DCREATE_ADAPTERGROUP_DEVICE) != 0;
        // A group request passes an array with one block per head, and its length comes from the
        // adapter's caps. The range check comes first, so an unknown adapter is not indexed and
        // counts as one block.
        const UINT blocks = group && adapter < adapters.size() ? adapters[adapter].caps.NumberOfAdaptersInGroup : 1;
        // Caps left at zero still record one block. With two adapters in the group, pParams[0] and
        // pParams[1] are read, so the caller must supply both.
        request.params.assign(pParams, pParams + (blocks ? blocks : 1));
        // Recorded before the decision, so refused requests are kept too, and decide already finds
        // the current one at the end of requests.
        requests.push_back(request);
        *ppDevice = nullptr;
        const HRESULT hr = decide(request);
        if (FAILED(hr)) return hr;
        // A group request never reaches the real Direct3D: even when decide accepts it, it is only
        // recorded.
        if (!pReal || group) return D3DERR_NOTAVAILABLE;
        // The caller's own blocks are passed, not the recorded copy, so values the real Direct3D
        // fills in reach the caller while the record keeps what was asked.
        return pReal->CreateDevice(0, D3DDEVTYPE_HAL, hFocus, behaviour, pParams, ppDevice);
    }

private:
    std::vector<D3DDISPLAYMODE> ModesOf(UINT adapter, D3DFORMAT format) const
    {
        std::vector<D3DDISPLAYMODE> result;
        if (adapter >= adapters.size()) return result;
        for (const D3DDISPLAYMODE& mode : adapters[adapter].modes) {
            if (mode.Format == format) result.push_back(mode);
        }
        return result;
    }
};
