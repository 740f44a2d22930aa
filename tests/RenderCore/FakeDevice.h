/*
 * Gives rendering code an in-memory Direct3D 9 device whose answers a test can set and whose call
 * log it can read. A test sets public fields for the reported values and failure codes, runs the
 * code under test, then compares the log or the stored state with what it expects. Device and
 * buffers share that one log: each buffer holds a pointer to its device, so locks fall in order
 * among state changes and draws. Methods whose inline body just returns E_NOTIMPL or zero log
 * nothing, so a test cannot detect calls to them.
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

// Declared ahead because the two classes refer to each other: a buffer stores a FakeDevice
// pointer, and the device stores vectors of buffer pointers.
class FakeDevice;

// Vertex or index buffer with real memory behind it.
template <class Interface, class Desc>
class FakeBuffer final : public Interface {
public:
    // The length is in bytes, as in the Direct3D creation calls. No vertex format or index format
    // is passed in, so a buffer cannot tell what its bytes mean.
    FakeBuffer(FakeDevice* device, const std::string& name, UINT length, DWORD usage, D3DPOOL pool);
    // The COM interfaces have no virtual destructor, so a buffer must be deleted through a
    // FakeBuffer pointer, never through an interface pointer.
    ~FakeBuffer();

    // Refuses every interface, even IUnknown, and takes no reference. The out pointer is nulled
    // first, as COM expects on failure, and is written without a check, so it must not be null.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override { *object = nullptr; return E_NOINTERFACE; }
    // Returns the count after the increment, so the first call on a new buffer gives 2. The
    // counter is a plain integer, which means references must be taken and dropped on one thread.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override;
    // Leaves the out pointer as it was, so a caller has to test the result and not the pointer.
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** /*device*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return E_NOTIMPL; }
    // Direct3D returns the previous priority here. The new value is dropped, so both priority
    // methods keep answering 0.
    DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
    // Nothing to move: the bytes live in ordinary memory and there is no video memory to load them
    // into.
    void STDMETHODCALLTYPE PreLoad() override {}
    // One template serves both buffer kinds, so the right answer depends on Interface:
    // D3DRTYPE_VERTEXBUFFER for one, D3DRTYPE_INDEXBUFFER for the other.
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override;
    // Offset and size are in bytes. By Direct3D convention, zero for both asks for the whole
    // buffer, so code under test may pass 0, 0 without meaning an empty range.
    HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Unlock() override;
    // The struct type is a template parameter because the two differ: the vertex description has
    // an FVF member that the index description lacks. The size, usage and pool can come from this
    // object's fields; FVF and format have no field here.
    HRESULT STDMETHODCALLTYPE GetDesc(Desc* desc) override;

    // The reference points into the buffer, so copy the name if it is needed after the last
    // Release.
    const std::string& Name() const { return m_name; }
    // Read-only view for checking what was written through Lock. Like the name, it dies with the
    // buffer.
    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    // A raw pointer, so the device has to stay alive for as long as its buffers are in use.
    FakeDevice* m_device;
    std::string m_name;
    std::vector<BYTE> m_bytes;
    DWORD m_usage;
    D3DPOOL m_pool;
    // Starts at one because the creator already owns a reference, as with any COM creation call;
    // no AddRef is needed before the matching Release.
    ULONG m_refs = 1;
};

// Interface and description have to be paired correctly. With the wrong struct, GetDesc would
// override nothing and the class would not compile.
typedef FakeBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC> FakeVertexBuffer;
typedef FakeBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC> FakeIndexBuffer;

// Every pure virtual method of the interface needs a body here, even an unused one, or the class
// turns abstract and tests cannot create it.
class FakeDevice : public IDirect3DDevice9 {
public:
    // The three state arrays and both gamma ramps have no initialiser of their own, so their
    // starting values depend on this constructor. A new field without a default needs the same
    // care.
    FakeDevice();
    ~FakeDevice();

    // --- What the fake reports and holds ---
    DWORD renderStates[256];
    // Sized for direct indexing by stage and D3DTEXTURESTAGESTATETYPE. The highest type,
    // D3DTSS_CONSTANT, is 32, hence 33 slots; slot 0 matches no type, as they start at 1.
    DWORD stageStates[8][33];
    // The same layout by sampler and type: D3DSAMP_DMAPOFFSET is 13, hence 14 slots. There is room
    // for samplers 0 to 7 only.
    DWORD samplerStates[8][14];
    // A pure device answers no Get call.
    bool pure = false;
    // Four coefficients for a single plane. Values for different plane indices have no separate
    // storage.
    float clipPlane[4] = { 0, 0, 0, 0 };
    // In order: x, y, width, height, nearest and farthest depth. The start is a 640 by 480 area at
    // the origin with the full depth range.
    D3DVIEWPORT9 viewport = { 0, 0, 640, 480, 0.0f, 1.0f };
    // This flag says that streams may start at a byte offset. Storing 0 describes a device without
    // that ability.
    DWORD devCaps2 = D3DDEVCAPS2_STREAMOFFSET;
    bool reportsGamma = false; // Wine without gamma support leaves the ramp untouched
    // Kept apart from lastSetGamma, so the two ramps can differ at the same time.
    D3DGAMMARAMP gamma;
    D3DGAMMARAMP lastSetGamma;
    // The result fields from here to lockResult start as success. A test stores a failure code
    // such as D3DERR_DEVICELOST before the call that should fail, and puts D3D_OK back itself,
    // since Forget() leaves these fields alone.
    HRESULT resetResult = D3D_OK;
    HRESULT lightEnableResult = D3D_OK;
    HRESULT setLightResult = D3D_OK;
    HRESULT createBufferResult = D3D_OK;
    // Kept on the device and not on a buffer, so a test can choose it before the code under test
    // has created any buffer.
    HRESULT lockResult = D3D_OK;
    // A render state the fake accepts but never stores (code going behind the cache's back).
    DWORD ignoredRenderState = ~0u;

    // Every recorded call, in order; Forget() clears it.
    std::vector<std::string> calls;
    // Clears the log alone; stored states, buffer counters and result fields keep their values.
    // Call it after the setup steps so that assertions see just the calls that follow.
    void Forget() { calls.clear(); }
    // Public because buffers are not friends of the device yet add their locks to the same log.
    // Keep the text format stable, since tests match it. When counting by prefix, include the
    // comma: "SetRenderState(2" would also match "SetRenderState(27,1)".
    void Record(const std::string& call) { calls.push_back(call); }
    // Counts the recorded calls that start with the prefix.
    size_t CountCalls(const std::string& prefix) const;

    // Buffers created and still alive.
    int liveBuffers = 0;
    int createdBuffers = 0;
    // Since released entries stay as null, a position keeps its meaning: vertexBuffers[1] is the
    // second one created even after the first is gone. Check for null before use.
    std::vector<FakeVertexBuffer*> vertexBuffers; // every one created, released ones as null
    // Numbered separately from the vertex buffers, so the first index buffer is at 0 however many
    // vertex buffers came before it.
    std::vector<FakeIndexBuffer*> indexBuffers;
    // Starts at one for the test itself. Being public, it lets a test check that code which took a
    // reference has given it back.
    ULONG refs = 1;

    // --- IDirect3DDevice9 ---
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // E_NOTIMPL counts as a failure, so code that polls this method will not see D3D_OK. To make
    // one of these stubs visible to tests, give it a body that calls Record().
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return E_NOTIMPL; }
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override { return 0; }
    HRESULT STDMETHODCALLTYPE EvictManagedResources() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** /*ppD3D9*/) override { return E_NOTIMPL; }
    // devCaps2 is the one capability field the fake holds for a test to adjust.
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* pCaps) override;
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT /*iSwapChain*/, D3DDISPLAYMODE* /*pMode*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS * /*pParameters*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT /*XHotSpot*/, UINT /*YHotSpot*/, IDirect3DSurface9* /*pCursorBitmap*/) override { return E_NOTIMPL; }
    void STDMETHODCALLTYPE SetCursorPosition(int /*X*/, int /*Y*/, DWORD /*Flags*/) override {}
    // WINBOOL is the MinGW headers' name for BOOL; the signatures have to match those headers for
    // override to compile.
    WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL /*bShow*/) override { return 0; }
    HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* /*pPresentationParameters*/, IDirect3DSwapChain9** /*pSwapChain*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSwapChain(UINT /*iSwapChain*/, IDirect3DSwapChain9** /*pSwapChain*/) override { return E_NOTIMPL; }
    UINT STDMETHODCALLTYPE GetNumberOfSwapChains() override { return 0; }
    // On a real device, buffers in D3DPOOL_DEFAULT must be released before this call, and a
    // successful reset puts render states back to their defaults. A state cache has to follow both
    // rules.
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT STDMETHODCALLTYPE Present(const RECT * /*src_rect*/, const RECT * /*dst_rect*/, HWND /*dst_window_override*/, const RGNDATA * /*dirty_region*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT /*iSwapChain*/, UINT /*iBackBuffer*/, D3DBACKBUFFER_TYPE /*Type*/, IDirect3DSurface9** /*ppBackBuffer*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRasterStatus(UINT /*iSwapChain*/, D3DRASTER_STATUS* /*pRasterStatus*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDialogBoxMode(WINBOOL /*bEnableDialogs*/) override { return E_NOTIMPL; }
    void STDMETHODCALLTYPE SetGammaRamp(UINT swapchain_idx, DWORD flags, const D3DGAMMARAMP *ramp) override;
    // Returns void, so a caller cannot be told of a failure. To notice a ramp left untouched, it
    // has to fill the struct with known values first and compare afterwards.
    void STDMETHODCALLTYPE GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) override;
    HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT /*Width*/, UINT /*Height*/, UINT /*Depth*/, UINT /*Levels*/, DWORD /*Usage*/, D3DFORMAT /*Format*/, D3DPOOL /*Pool*/, IDirect3DVolumeTexture9** /*ppVolumeTexture*/, HANDLE* /*pSharedHandle*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT /*EdgeLength*/, UINT /*Levels*/, DWORD /*Usage*/, D3DFORMAT /*Format*/, D3DPOOL /*Pool*/, IDirect3DCubeTexture9** /*ppCubeTexture*/, HANDLE* /*pSharedHandle*/) override { return E_NOTIMPL; }
    // On success the caller owns the buffer's first reference. The FVF has no place in the
    // buffer's constructor, so the buffer does not remember it.
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool, IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
    // Works as for vertex buffers, with the format in place of the FVF; the buffer does not keep
    // the format either.
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT /*Width*/, UINT /*Height*/, D3DFORMAT /*Format*/, D3DMULTISAMPLE_TYPE /*MultiSample*/, DWORD /*MultisampleQuality*/, WINBOOL /*Lockable*/, IDirect3DSurface9** /*ppSurface*/, HANDLE* /*pSharedHandle*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT /*Width*/, UINT /*Height*/, D3DFORMAT /*Format*/, D3DMULTISAMPLE_TYPE /*MultiSample*/, DWORD /*MultisampleQuality*/, WINBOOL /*Discard*/, IDirect3DSurface9** /*ppSurface*/, HANDLE* /*pSharedHandle*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9 * /*src_surface*/, const RECT * /*src_rect*/, IDirect3DSurface9 * /*dst_surface*/, const POINT * /*dst_point*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9* /*pSourceTexture*/, IDirect3DBaseTexture9* /*pDestinationTexture*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* /*pRenderTarget*/, IDirect3DSurface9* /*pDestSurface*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT /*iSwapChain*/, IDirect3DSurface9* /*pDestSurface*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9 * /*src_surface*/, const RECT * /*src_rect*/, IDirect3DSurface9 * /*dst_surface*/, const RECT * /*dst_rect*/, D3DTEXTUREFILTERTYPE /*filter*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9 * /*surface*/, const RECT * /*rect*/, D3DCOLOR /*color*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT /*Width*/, UINT /*Height*/, D3DFORMAT /*Format*/, D3DPOOL /*Pool*/, IDirect3DSurface9** /*ppSurface*/, HANDLE* /*pSharedHandle*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD /*RenderTargetIndex*/, IDirect3DSurface9* /*pRenderTarget*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD /*RenderTargetIndex*/, IDirect3DSurface9** /*ppRenderTarget*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* /*pNewZStencil*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** /*ppZStencilSurface*/) override { return E_NOTIMPL; }
    // Fails like the other stubs, so code that skips its drawing when the scene cannot begin will
    // draw nothing on this device.
    HRESULT STDMETHODCALLTYPE BeginScene() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndScene() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clear(DWORD /*rect_count*/, const D3DRECT * /*rects*/, DWORD /*flags*/, D3DCOLOR /*color*/, float /*z*/, DWORD /*stencil*/) override { return E_NOTIMPL; }
    // There is no field for a matrix and GetTransform is a stub, so a transform cannot be read
    // back from the device.
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override;
    HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE /*state*/, const D3DMATRIX * /*matrix*/) override { return E_NOTIMPL; }
    // The parameter has the same name as the viewport field and hides it; a body that keeps this
    // name must write to this->viewport.
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9 *viewport) override;
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* pViewport) override;
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9 * /*material*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9* /*pMaterial*/) override { return E_NOTIMPL; }
    // Lights cannot be read back, as GetLight and GetLightEnable are stubs. Code under test has to
    // remember its own light state.
    HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT9 *light) override;
    HRESULT STDMETHODCALLTYPE GetLight(DWORD /*Index*/, D3DLIGHT9*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, WINBOOL Enable) override;
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD /*Index*/, WINBOOL* /*pEnable*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float *plane) override;
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float* pPlane) override;
    // The state number is the enum value: 27 is D3DRS_ALPHABLENDENABLE, so "SetRenderState(27,1)"
    // turns blending on. The highest state, D3DRS_BLENDOPALPHA, is 209 and fits the 256 slots.
    // ignoredRenderState starts at 0xFFFFFFFF, which matches no real state.
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    // Callers should use the value only after a success result, because a pure device does not
    // answer.
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE /*Type*/, IDirect3DStateBlock9** /*ppSB*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9** /*ppSB*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS9 * /*clip_status*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS9* /*pClipStatus*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD /*Stage*/, IDirect3DBaseTexture9** /*ppTexture*/) override { return E_NOTIMPL; }
    // Not logged, so texture binding cannot be checked with this device.
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD /*Stage*/, IDirect3DBaseTexture9* /*pTexture*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    // Stage has to be below 8 and Type at most 32 to stay inside stageStates.
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
    // Sampler has to be below 8 and Type at most 13 to stay inside samplerStates.
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* /*pNumPasses*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT /*palette_idx*/, const PALETTEENTRY * /*entries*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT /*PaletteNumber*/, PALETTEENTRY* /*pEntries*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT /*PaletteNumber*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT * /*PaletteNumber*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT * /*rect*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetScissorRect(RECT* /*pRect*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(WINBOOL /*bSoftware*/) override { return E_NOTIMPL; }
    WINBOOL STDMETHODCALLTYPE GetSoftwareVertexProcessing() override { return 0; }
    HRESULT STDMETHODCALLTYPE SetNPatchMode(float /*nSegments*/) override { return E_NOTIMPL; }
    float STDMETHODCALLTYPE GetNPatchMode() override { return 0.0f; }
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE /*PrimitiveType*/, UINT /*StartVertex*/, UINT /*PrimitiveCount*/) override { return E_NOTIMPL; }
    // The one draw method here that is not a stub. primCount counts primitives, not indices: a
    // triangle list with startIndex 6 and primCount 2 reads indices 6 to 11, and BaseVertexIndex
    // is added to each.
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE Type, INT BaseVertexIndex, UINT MinVertexIndex, UINT NumVertices, UINT startIndex, UINT primCount) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE /*primitive_type*/, UINT /*primitive_count*/, const void * /*data*/, UINT /*stride*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE /*primitive_type*/, UINT /*min_vertex_idx*/, UINT /*vertex_count*/, UINT /*primitive_count*/, const void * /*index_data*/, D3DFORMAT /*index_format*/, const void * /*data*/, UINT /*stride*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ProcessVertices(UINT /*SrcStartIndex*/, UINT /*DestIndex*/, UINT /*VertexCount*/, IDirect3DVertexBuffer9* /*pDestBuffer*/, IDirect3DVertexDeclaration9* /*pVertexDecl*/, DWORD /*Flags*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9 * /*elements*/, IDirect3DVertexDeclaration9 ** /*declaration*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* /*pDecl*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9** /*ppDecl*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD FVF) override;
    HRESULT STDMETHODCALLTYPE GetFVF(DWORD* /*pFVF*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD * /*byte_code*/, IDirect3DVertexShader9 ** /*shader*/) override { return E_NOTIMPL; }
    // CreateVertexShader is a stub, so this device cannot supply a shader to pass in. Null selects
    // the fixed-function pipeline.
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* pShader) override;
    HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9** /*ppShader*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT /*reg_idx*/, const float * /*data*/, UINT /*count*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT /*StartRegister*/, float* /*pConstantData*/, UINT /*Vector4fCount*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT /*reg_idx*/, const int * /*data*/, UINT /*count*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantI(UINT /*StartRegister*/, int* /*pConstantData*/, UINT /*Vector4iCount*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT /*reg_idx*/, const WINBOOL * /*data*/, UINT /*count*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantB(UINT /*StartRegister*/, WINBOOL* /*pConstantData*/, UINT /*BoolCount*/) override { return E_NOTIMPL; }
    // Offset and stride are both in bytes: offset 48 with stride 24 makes the third vertex the
    // first one read. A null buffer unbinds the stream.
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes, UINT Stride) override;
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT /*StreamNumber*/, IDirect3DVertexBuffer9** /*ppStreamData*/, UINT* /*OffsetInBytes*/, UINT* /*pStride*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStreamSourceFreq(UINT /*StreamNumber*/, UINT /*Divider*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStreamSourceFreq(UINT /*StreamNumber*/, UINT* /*Divider*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** /*ppIndexData*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD * /*byte_code*/, IDirect3DPixelShader9 ** /*shader*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* /*pShader*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9** /*ppShader*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT /*reg_idx*/, const float * /*data*/, UINT /*count*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT /*StartRegister*/, float* /*pConstantData*/, UINT /*Vector4fCount*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT /*reg_idx*/, const int * /*data*/, UINT /*count*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantI(UINT /*StartRegister*/, int* /*pConstantData*/, UINT /*Vector4iCount*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT /*reg_idx*/, const WINBOOL * /*data*/, UINT /*count*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantB(UINT /*StartRegister*/, WINBOOL* /*pConstantData*/, UINT /*BoolCount*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT /*handle*/, const float * /*segment_count*/, const D3DRECTPATCH_INFO * /*patch_info*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT /*handle*/, const float * /*segment_count*/, const D3DTRIPATCH_INFO * /*patch_info*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeletePatch(UINT /*Handle*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE /*Type*/, IDirect3DQuery9** /*ppQuery*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT /*Width*/, UINT /*Height*/, UINT /*Levels*/, DWORD /*Usage*/, D3DFORMAT /*Format*/, D3DPOOL /*Pool*/, IDirect3DTexture9** /*ppTexture*/, HANDLE* /*pSharedHandle*/) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE /*State*/, D3DMATRIX* /*pMatrix*/) override { return E_NOTIMPL; }
};
