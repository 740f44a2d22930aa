#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <cstdint>
#include <list>

#include "Graphics/PendingStates.h"
#include "Graphics/StateChangeLevels.h"

class CDeviceObject;
class LightManager;

// Process-wide front of the Direct3D 9 device.
//
// State side: a shadow copy of the render, texture-stage and sampler states that
// drops calls which would not change anything (and the same for transforms,
// textures, streams, indices, shaders, vertex input and shader constants, see
// Bindings), nested change levels
// (PushStates/PopStates) so a drawing step can undo its state changes with one
// call, the cached transforms, the eight fixed-function lights and user clip
// plane 0 in its world-space and clip-space forms.
//
// Device side: the device-memory counters, the creation wrappers that keep them,
// the registry of device objects and the device reset.
//
// Main thread only.
class CResourceManager {
public:
    static const DWORD RenderStateCount = 210; // D3DRS_BLENDOPALPHA + 1
    static const DWORD StageCount = 8;
    static const DWORD StageStateCount = 33; // D3DTSS_CONSTANT + 1
    static const DWORD SamplerCount = 8;
    static const DWORD SamplerStateCount = 14; // D3DSAMP_DMAPOFFSET + 1
    static const DWORD LightCount = 8;
    static const unsigned MaxPushDepth = 10;

    // Creates the manager on first use; it lives until the process ends.
    static CResourceManager* Instance();
    // The manager when it exists, else null; never creates it (for destructors
    // that may run after it at process exit).
    static CResourceManager* Existing();
    ~CResourceManager();

    // --- Device ------------------------------------------------------------
    // Stores the device (not reference-counted) and loads the state caches with
    // what the device reports for every state it defines; where the device
    // cannot report (a pure device), with the documented Direct3D 9 defaults.
    void SetDevice(IDirect3DDevice9* device);
    IDirect3DDevice9* GetDevice() const { return m_pDevice; }
    // Fills and returns the process-wide caps of the current device.
    const D3DCAPS9* GetDeviceCaps();

    // --- States (no failure is reported; the cache holds what was asked) ----
    // Indices outside the cache's arrays are rejected: nothing is cached and
    // the device is not called.
    void SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    void SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    void SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    // Cached values; 0 for an index outside the cache.
    DWORD GetRenderState(D3DRENDERSTATETYPE state) const;
    DWORD GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const;
    DWORD GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const;

    // Pushes and pops must pair. Past MaxPushDepth open levels further pushes
    // open nothing (their changes join the deepest level) and their pops close
    // nothing; a pop without a push does nothing.
    void PushStates();
    void PopStates();
    unsigned GetPushDepth() const { return m_level + m_overflowPushes; }

    // The player's mode: the cache owns the device, nothing else sets its
    // states or bindings. Then a state set (or a pop) only changes the wanted
    // value, and ApplyStates gives the device every wanted value that differs
    // from what it holds, so whoever draws or clears calls ApplyStates first;
    // and bindings and transforms that repeat what the device holds are
    // dropped. Not owned (the default, for code that also calls the device
    // directly), every change reaches the device at once and every binding and
    // transform is sent. Switching applies what is pending; taking ownership
    // forgets the bindings.
    void SetDeviceOwned(bool owned);
    bool IsDeviceOwned() const { return m_bOwnsDevice; }
    void ApplyStates();

    // For the benchmark only: sets that repeat the cached value reach the
    // device too, and the cache does not own the device, so a run can count
    // what the cache saves. The cache and its change levels keep working as usual.
    void SetRedundantStatesPassed(bool passed);
    bool GetRedundantStatesPassed() const { return m_bPassRedundantStates; }

    // --- Bindings ---------------------------------------------------------------
    // What a draw reads besides the states: while the cache owns the device, a
    // set that repeats what the device holds is dropped. After SetDevice (creation and every reset) nothing is
    // known, so the first set of each reaches the device. The cache takes no
    // reference: the device holds what is bound, so a bound object outlives its
    // slot here. Everything the player binds goes through these.
    void SetTexture(DWORD stage, IDirect3DBaseTexture9* texture);
    void SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
    void SetIndices(IDirect3DIndexBuffer9* indices);
    void SetVertexShader(IDirect3DVertexShader9* shader);
    void SetPixelShader(IDirect3DPixelShader9* shader);
    // A declaration and an FVF replace each other on the device.
    void SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
    void SetFVF(DWORD fvf);
    // Registers past the cached ones (256 of each) reach the device every time.
    void SetVertexShaderConstantF(UINT first, const float* data, UINT count);
    void SetPixelShaderConstantF(UINT first, const float* data, UINT count);
    // The fixed-function material; readers ask the device, which holds it.
    void SetMaterial(const D3DMATERIAL9* material);
    // Draws from the caller's memory, with the pending states applied first.
    // The device takes its stream 0 (and, indexed, its indices) for the draw
    // and leaves them unset afterwards, so the cache forgets them: the next
    // set of either reaches the device. Every draw from memory goes through these.
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitives, const void* vertices, UINT stride);
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT vertexCount, UINT primitives, const void* indices,
            D3DFORMAT indexFormat, const void* vertices, UINT stride);
    static const UINT ConstantRegisterCount = 256;
    static const DWORD StreamCount = 4;

    // --- Transforms -----------------------------------------------------------
    // While the cache owns the device, a matrix equal to the one the device
    // holds for its type is dropped (the types with a slot of their own; after
    // SetDevice each first set passes).
    void SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix);
    // The cached matrix of the type; one spare matrix serves every type without
    // a slot of its own. Content is undefined before the first set.
    const D3DXMATRIX* GetTransform(D3DTRANSFORMSTATETYPE type) const;
    void SetNearPlaneScale(float scale);
    float GetNearPlaneScale() const { return m_nearPlaneScale; }

    // --- Clip plane 0 ---------------------------------------------------------
    bool IsClipPlaneEnabled() const;
    bool UpdateClipSpacePlane();
    void SetClipPlaneForShaders();
    void SetClipPlaneForFixedFunction();
    const D3DXPLANE& GetWorldClipPlane() const { return m_worldClipPlane; }
    const D3DXPLANE& GetClipSpacePlane() const { return m_clipSpacePlane; }

    // --- Lights ---------------------------------------------------------------
    HRESULT LightEnable(DWORD index, BOOL enable);
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light);
    // Copies the cached light; S_OK when it is enabled, E_FAIL when not.
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) const;
    bool IsLightEnabled(DWORD index) const;
    int GetEnabledLightCount() const { return m_enabledLightCount; }
    void SetActiveLightManager(LightManager* manager) { m_pActiveLightManager = manager; }
    LightManager* GetActiveLightManager() const { return m_pActiveLightManager; }

    // --- Self-test --------------------------------------------------------------
    // Drives the cache with random state changes, pushes and pops and logs every
    // value the device reports differently. The default run is 1000 blocks of
    // 5000 steps; it leaves the push depth as it found it.
    void CheckStates();
    void CheckStates(unsigned blocks, unsigned stepsPerBlock);

    // --- Device objects ---------------------------------------------------------
    void RegisterDeviceObject(CDeviceObject* object);
    void UnregisterDeviceObject(CDeviceObject* object);
    // OnLostDevice on every registered object, first registered first.
    void ReleaseDeviceObjects();
    // Releases the device objects, resets the device and reloads the caches.
    // On failure logs the result, waits 500 ms and returns false.
    bool ResetDevice(D3DPRESENT_PARAMETERS* params);

    // --- Creation wrappers: the HRESULT comes back unchanged; only a success
    //     is counted.
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out);
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** out);
    HRESULT CreateRenderTargetTexture(UINT width, UINT height, D3DFORMAT format, IDirect3DTexture9** out);
    HRESULT D3DXCreateTexture(UINT width, UINT height, D3DFORMAT format, IDirect3DTexture9** out);
    // The 256-texel X8R8G8B8 managed cube map of one level (the normalization
    // cube map's shape).
    HRESULT CreateCubeTexture(IDirect3DCubeTexture9** out);
    HRESULT D3DXCreateCubeTexture(UINT edge, D3DFORMAT format, IDirect3DCubeTexture9** out);
    HRESULT D3DXCreateTextureFromFileInMemoryEx(LPCVOID data, UINT length, UINT width, UINT height, UINT mipLevels,
            D3DFORMAT format, DWORD filter, DWORD mipFilter, D3DXIMAGE_INFO* info, IDirect3DTexture9** out);
    HRESULT D3DXCreateTextureFromFileInMemory(LPCVOID data, UINT length, IDirect3DTexture9** out);
    HRESULT D3DXCreateTextureFromFileExA(LPCSTR path, D3DXIMAGE_INFO* info, IDirect3DTexture9** out);
    HRESULT D3DXCreateTextureFromFileA(LPCSTR path, IDirect3DTexture9** out);
    HRESULT D3DXCreateTextureFromResourceExA(LPCSTR resource, D3DXIMAGE_INFO* info, IDirect3DTexture9** out);
    HRESULT D3DXCreateTextureFromResourceA(HMODULE module, LPCSTR resource, IDirect3DTexture9** out);
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface9** out);

    // A texture made outside the wrappers joins the loaded-texture count.
    void RegisterTexture(IDirect3DBaseTexture9* texture);

    // Releases subtract from the counters. Call them before releasing what a
    // wrapper (or RegisterTexture) counted.
    void OnVertexBufferReleased(UINT length);
    void OnIndexBufferReleased(UINT length);
    void OnLoadedTextureReleased(IDirect3DBaseTexture9* texture);
    void OnCreatedTextureReleased(IDirect3DBaseTexture9* texture);
    void OnDepthStencilSurfaceReleased(IDirect3DSurface9* surface);

    // Bytes of every level (all six faces of a cube texture); 0 for null.
    static int64_t GetTextureMemorySize(IDirect3DBaseTexture9* texture);
    static int64_t GetSurfaceMemorySize(IDirect3DSurface9* surface);

    int64_t GetUsedDeviceMemory() const { return m_usedMemory; }
    int64_t GetVertexBufferMemory() const { return m_vertexBufferMemory; }
    int64_t GetIndexBufferMemory() const { return m_indexBufferMemory; }
    int64_t GetLoadedTextureMemory() const { return m_loadedTextureMemory; }
    int64_t GetCreatedTextureMemory() const { return m_createdTextureMemory; }

private:
    CResourceManager();
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    void LoadInitialStates();
    void ForgetBindings();
    // Gives the device a state's wanted value now, or when the states are next applied.
    void ChangeRenderState(DWORD cell);
    void ChangeStageState(DWORD cell);
    void ChangeSamplerState(DWORD cell);
    void SetTransformOnDevice(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix);
    void AddMemory(int64_t& counter, int64_t bytes);

    IDirect3DDevice9* m_pDevice = nullptr;

    DWORD m_renderStates[RenderStateCount];
    DWORD m_stageStates[StageCount * StageStateCount];
    DWORD m_samplerStates[SamplerCount * SamplerStateCount];
    CStateChangeLevels<RenderStateCount> m_renderLevels;
    CStateChangeLevels<StageCount * StageStateCount> m_stageLevels;
    CStateChangeLevels<SamplerCount * SamplerStateCount> m_samplerLevels;
    unsigned m_level = 0;
    unsigned m_overflowPushes = 0;
    bool m_bPassRedundantStates = false;
    // What the device holds, and the cells whose wanted value may differ from it.
    DWORD m_deviceRenderStates[RenderStateCount];
    DWORD m_deviceStageStates[StageCount * StageStateCount];
    DWORD m_deviceSamplerStates[SamplerCount * SamplerStateCount];
    CPendingStates<RenderStateCount> m_pendingRender;
    CPendingStates<StageCount * StageStateCount> m_pendingStage;
    CPendingStates<SamplerCount * SamplerStateCount> m_pendingSampler;
    bool m_bOwnsDevice = false;

    enum { TransformSlotCount = 15 };
    D3DXMATRIX m_transforms[TransformSlotCount];
    bool m_transformOnDevice[TransformSlotCount]; // the slot's matrix is what the device holds

    // Bindings; the flags say whether the value is known to be the device's.
    IDirect3DBaseTexture9* m_textures[StageCount];
    bool m_textureKnown[StageCount];
    struct StreamBinding {
        IDirect3DVertexBuffer9* buffer;
        UINT offset;
        UINT stride;
        bool known;
    };
    StreamBinding m_streams[StreamCount];
    IDirect3DIndexBuffer9* m_pIndices = nullptr;
    bool m_bIndicesKnown = false;
    IDirect3DVertexShader9* m_pVertexShader = nullptr;
    bool m_bVertexShaderKnown = false;
    IDirect3DPixelShader9* m_pPixelShader = nullptr;
    bool m_bPixelShaderKnown = false;
    // The vertex input is either a declaration or an FVF.
    IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
    DWORD m_fvf = 0;
    enum class VertexInput { Unknown, Declaration, FVF } m_vertexInput = VertexInput::Unknown;
    struct ConstantBank {
        float values[ConstantRegisterCount][4];
        bool known[ConstantRegisterCount];
    };
    D3DMATERIAL9 m_material;
    bool m_bMaterialKnown = false;
    ConstantBank m_vertexConstants;
    ConstantBank m_pixelConstants;
    float m_nearPlaneScale = 0.0f;

    struct LightSlot {
        BOOL enabled;
        D3DLIGHT9 light;
    };
    LightSlot m_lights[LightCount];
    int m_enabledLightCount = 0;
    LightManager* m_pActiveLightManager = nullptr;

    D3DXPLANE m_worldClipPlane;
    D3DXPLANE m_clipSpacePlane;
    bool m_bClipPlaneChanged = true;
    bool m_bViewProjectionChanged = true;
    bool m_bDeviceHoldsWorldPlane = false;

    std::list<CDeviceObject*> m_deviceObjects;
    // 64-bit: a run may load more than 2 GB over its life, and a 32-bit sum went negative.
    int64_t m_usedMemory = 0;
    int64_t m_vertexBufferMemory = 0;
    int64_t m_indexBufferMemory = 0;
    int64_t m_loadedTextureMemory = 0;
    int64_t m_createdTextureMemory = 0;
};
