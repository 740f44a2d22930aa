/*
 * Lets Direct3D 9 code run in tests without a graphics card. A test makes a FakeDevice, presets
 * the public fields that decide what calls answer, runs the code under test, then reads the log,
 * the state tables and the buffer lists. Calls the fake supports are declared here and mostly
 * defined in the source file; the rest are inline stubs that fail with E_NOTIMPL or return zero
 * and leave no trace in the log. Buffers come from the device's two create calls and report back
 * to it, so each must be released before the device is destroyed.
 */
#pragma once

// A recording stand-in for IDirect3DDevice9: it stores the states it is given,
// reports them back, and logs every call that changes something as text
// ("SetRenderState(27,1)") so tests can assert exact call sequences. Buffers it
// creates keep their bytes in memory and log their locks.
#include <windows.h>
#include <d3d9.h>

#include <string>
#include <vector>

class FakeDevice;

// Vertex or index buffer with real memory behind it.
template <class Interface, class Desc> class FakeBuffer final : public Interface {
public:
    // Called by the device's create calls, which also put the new buffer in the device's list; one
    // built directly would be counted as live but missing from the list.
    FakeBuffer(FakeDevice* device, const std::string& name, UINT length, DWORD usage, D3DPOOL pool);
    // Reached through Release, which ends in delete this. The COM interfaces have no virtual
    // destructor, and the class being final ensures that the deleted type is the whole object.
    ~FakeBuffer();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Returns the new count, as COM does; not logged.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override;
    // The device cannot be fetched from a buffer, and the caller's pointer is left unwritten.
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return E_NOTIMPL; }
    DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
    void STDMETHODCALLTYPE PreLoad() override { }
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override;
    // Fails with the device's lockResult if the test has set one, before the range is looked at.
    HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Unlock() override;
    // Desc is the template's second parameter because the two kinds of buffer fill different
    // structures.
    HRESULT STDMETHODCALLTYPE GetDesc(Desc* desc) override;

    // The name that stands for this buffer in the log, such as "VB1" or "IB2".
    const std::string& Name() const { return m_name; }
    // What the tested code has written so far; it can be read at any time, locked or not. The
    // reference dies with the buffer, so look before the last release.
    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    // Not owned and not reference counted.
    FakeDevice* m_device;
    std::string m_name;
    // Never resized after construction, so pointers handed out by Lock stay valid until the buffer
    // is deleted.
    std::vector<BYTE> m_bytes;
    // Usage and pool only come back through GetDesc; they do not restrict how the buffer may be
    // locked.
    DWORD m_usage;
    D3DPOOL m_pool;
    // Starts at 1 for the caller of the create function.
    ULONG m_refs = 1;
};

typedef FakeBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC> FakeVertexBuffer;
typedef FakeBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC> FakeIndexBuffer;

// All members are public so tests can preset and inspect them directly. The object belongs to the
// test, usable as a plain local variable, since Release does not delete it.
class FakeDevice : public IDirect3DDevice9 {
public:
    FakeDevice();
    // Frees no buffers. One still alive afterwards would hold a dangling device pointer, which its
    // own Release and destructor write through.
    ~FakeDevice();

    // --- What the fake reports and holds ---
    DWORD renderStates[256];
    // Indexed by stage, then by state type. The highest type, D3DTSS_CONSTANT, is 32, hence 33
    // columns.
    DWORD stageStates[8][33];
    // Indexed by sampler, then by state type; the highest type, D3DSAMP_DMAPOFFSET, is 13.
    DWORD samplerStates[8][14];
    // A pure device answers no Get call.
    bool pure = false;
    // Shared by all plane indices, and readable even when pure is set: only the getters for
    // render, stage and sampler states look at that flag.
    float clipPlane[4] = {0, 0, 0, 0};
    // What GetViewport reports until the code under test sets another: 640 by 480 at the origin,
    // full depth range.
    D3DVIEWPORT9 viewport = {0, 0, 640, 480, 0.0f, 1.0f};
    // Set to 0 to play a device that cannot take an offset in SetStreamSource; the fake itself
    // accepts offsets either way.
    DWORD devCaps2 = D3DDEVCAPS2_STREAMOFFSET;
    bool reportsGamma = false; // Wine without gamma support leaves the ramp untouched
    // Preset by the test and copied out by GetGammaRamp only while reportsGamma is true.
    D3DGAMMARAMP gamma;
    // The ramp from the latest SetGammaRamp call, all zero before the first.
    D3DGAMMARAMP lastSetGamma;
    // A failure code here makes Reset return it and keep the current states, as when a lost device
    // cannot be restored yet.
    HRESULT resetResult = D3D_OK;
    // Independent of resetResult: a successful Reset does not change it, so a test playing a
    // recovery updates it by hand.
    HRESULT cooperativeLevel = D3D_OK; // what TestCooperativeLevel answers
    // This and setLightResult are returned after the call is logged, so a test can count attempts
    // that failed.
    HRESULT lightEnableResult = D3D_OK;
    HRESULT setLightResult = D3D_OK;
    // Applies to vertex and index buffers alike. On failure nothing is created, counted or listed,
    // and the caller's pointer is not written.
    HRESULT createBufferResult = D3D_OK;
    // Shared by all buffers of this device, and read at each Lock, so it can be changed between
    // two locks.
    HRESULT lockResult = D3D_OK;
    // A render state the fake accepts but never stores (code going behind the cache's back).
    DWORD ignoredRenderState = ~0u;

    // Every recorded call, in order; Forget() clears it.
    std::vector<std::string> calls;
    // Call it after the set-up so that only the calls of interest are compared. It clears the text
    // alone; states, buffers and counters stay.
    void Forget() { calls.clear(); }
    // Public because the buffers log through it too, which puts locks and device calls in one
    // order.
    void Record(const std::string& call) { calls.push_back(call); }
    // Counts the recorded calls that start with the prefix.
    size_t CountCalls(const std::string& prefix) const;

    // Buffers created and still alive.
    int liveBuffers = 0;
    // Never goes down, unlike liveBuffers: after two creations and one release it is 2 while
    // liveBuffers is 1.
    int createdBuffers = 0;
    // Position gives the name: the entry at index 0 is VB1.
    std::vector<FakeVertexBuffer*> vertexBuffers; // every one created, released ones as null
    // Numbered separately from the vertex buffers, so the first entry here is IB1 however many
    // vertex buffers exist.
    std::vector<FakeIndexBuffer*> indexBuffers;
    // Only a number for tests to compare: a balanced run of AddRef and Release brings it back to
    // 1, and reaching 0 destroys nothing.
    ULONG refs = 1;

    // --- IDirect3DDevice9 ---
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // Not logged, so polling for a lost device does not disturb the expected call sequence.
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return cooperativeLevel; }
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override { return 0; }
    // The first of the E_NOTIMPL stubs. They write none of their output parameters, so code that
    // ignores the result sees its own earlier values.
    HRESULT STDMETHODCALLTYPE EvictManagedResources() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* pCaps) override;
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT, D3DDISPLAYMODE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT, UINT, IDirect3DSurface9*) override { return E_NOTIMPL; }
    void STDMETHODCALLTYPE SetCursorPosition(int, int, DWORD) override { }
    WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL) override { return 0; }
    HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain9**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetSwapChain(UINT, IDirect3DSwapChain9**) override { return E_NOTIMPL; }
    UINT STDMETHODCALLTYPE GetNumberOfSwapChains() override { return 0; }
    // The presentation parameters are neither read nor changed, so null is accepted.
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    // Always fails, so a caller that checks the result of Present sees an error whatever
    // cooperativeLevel says.
    HRESULT STDMETHODCALLTYPE Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetRasterStatus(UINT, D3DRASTER_STATUS*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDialogBoxMode(WINBOOL) override { return E_NOTIMPL; }
    void STDMETHODCALLTYPE SetGammaRamp(UINT swapchain_idx, DWORD flags, const D3DGAMMARAMP* ramp) override;
    void STDMETHODCALLTYPE GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) override;
    HRESULT STDMETHODCALLTYPE CreateVolumeTexture(
            UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DVolumeTexture9**, HANDLE*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(
            UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**, HANDLE*) override
    {
        return E_NOTIMPL;
    }
    // The shared handle is ignored; length, usage, FVF and pool go into the log in that order.
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
            IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
            IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(
            UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, WINBOOL, IDirect3DSurface9**, HANDLE*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(
            UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, WINBOOL, IDirect3DSurface9**, HANDLE*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const POINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9*, IDirect3DBaseTexture9*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9*, IDirect3DSurface9*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT, IDirect3DSurface9*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE StretchRect(
            IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const RECT*, D3DTEXTUREFILTERTYPE) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9*, const RECT*, D3DCOLOR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(
            UINT, UINT, D3DFORMAT, D3DPOOL, IDirect3DSurface9**, HANDLE*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD, IDirect3DSurface9*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD, IDirect3DSurface9**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9**) override { return E_NOTIMPL; }
    // BeginScene and EndScene fail without a log entry, so code that draws only after a successful
    // BeginScene does not get as far as drawing here.
    HRESULT STDMETHODCALLTYPE BeginScene() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndScene() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return E_NOTIMPL; }
    // Logged but not stored, and GetTransform is a stub, so the log is the only place to check a
    // matrix.
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9*) override { return E_NOTIMPL; }
    // Only the index is logged; the light's contents are not read.
    HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT STDMETHODCALLTYPE GetLight(DWORD, D3DLIGHT9*) override { return E_NOTIMPL; }
    // The enable flag is logged as a number, so "LightEnable(0,1)" switches light 0 on. No on or
    // off state is kept.
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, WINBOOL Enable) override;
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD, WINBOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float* plane) override;
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float* pPlane) override;
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    // State blocks are not available, so code that saves and restores state has to do it through
    // the single getters and setters.
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE, IDirect3DStateBlock9**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS9*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS9*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD, IDirect3DBaseTexture9**) override { return E_NOTIMPL; }
    // Keeps no binding and takes no reference; the texture shows up in the log as its address.
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    // Stages from 8 up and types from 33 up are logged and answered with D3D_OK, but nothing is
    // stored for them.
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    // Sampler indices from 8 up are logged but not stored, and reading one back fails.
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT, const PALETTEENTRY*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT, PALETTEENTRY*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetScissorRect(RECT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(WINBOOL) override { return E_NOTIMPL; }
    WINBOOL STDMETHODCALLTYPE GetSoftwareVertexProcessing() override { return 0; }
    HRESULT STDMETHODCALLTYPE SetNPatchMode(float) override { return E_NOTIMPL; }
    float STDMETHODCALLTYPE GetNPatchMode() override { return 0.0f; }
    // Of the draw calls only DrawIndexedPrimitive succeeds and is logged; this one and the two UP
    // variants fail silently.
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, INT BaseVertexIndex, UINT MinVertexIndex,
            UINT NumVertices, UINT startIndex, UINT primCount) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(
            D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*, UINT) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ProcessVertices(
            UINT, UINT, UINT, IDirect3DVertexBuffer9*, IDirect3DVertexDeclaration9*, DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9**) override
    {
        return E_NOTIMPL;
    }
    // Does not alter anything SetFVF recorded, or the other way round; which came last is seen
    // from the order in the log.
    HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD FVF) override;
    HRESULT STDMETHODCALLTYPE GetFVF(DWORD*) override { return E_NOTIMPL; }
    // Shaders cannot be created here, so a test that needs one passes a pointer of its own to the
    // setters.
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD*, IDirect3DVertexShader9**) override { return E_NOTIMPL; }
    // Logs only whether the shader is null, whereas SetPixelShader logs the address.
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* pShader) override;
    HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9**) override { return E_NOTIMPL; }
    // Logged as first register, register count and first value; the constants are not stored.
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT first, const float* data, UINT count) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT, float*, UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT, const int*, UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantI(UINT, int*, UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT, const WINBOOL*, UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantB(UINT, WINBOOL*, UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStreamSource(
            UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes, UINT Stride) override;
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT, IDirect3DVertexBuffer9**, UINT*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetStreamSourceFreq(UINT, UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStreamSourceFreq(UINT, UINT*) override { return E_NOTIMPL; }
    // Logged by name, as "SetIndices(IB1)", or "SetIndices(null)" when unbound.
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD*, IDirect3DPixelShader9**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT first, const float* data, UINT count) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT, float*, UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT, const int*, UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantI(UINT, int*, UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT, const WINBOOL*, UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantB(UINT, WINBOOL*, UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeletePatch(UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE, IDirect3DQuery9**) override { return E_NOTIMPL; }
    // Only vertex and index buffers can be created; textures, like surfaces, have to come from the
    // test.
    HRESULT STDMETHODCALLTYPE CreateTexture(
            UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9**, HANDLE*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return E_NOTIMPL; }
};
