#pragma once

// Records the device calls of one marked pass into a PassRecording: at the pass's beginning the state the device
// holds (read back from it and written as the sets that make it), then every set and draw of the pass as it comes,
// with the contents of the buffers, textures, shaders and declarations they use (read once, at their first use).
// The counting device hands it its calls while a recording is open; calls it cannot replay are counted by name.
#include <windows.h>

#include <d3d9.h>

#include "PassRecording.h"

#include <initializer_list>
#include <map>
#include <string>

class PassCapture {
public:
    // Asks for the next calls: the first one the counting device hands over opens the recording over the device's
    // state at that moment (the state the pass began with, as no call came between).
    void Arm() { m_bArmed = true; }
    bool IsArmed() const { return m_bArmed; }
    void Begin(IDirect3DDevice9* device);
    bool IsOpen() const { return m_pDevice != nullptr; }
    // Closes it; the recording and the summary stay until the next Begin.
    void End();
    const PassRecording& Recording() const { return m_recording; }
    // "key value" lines: the draws, calls and resources recorded, the bytes, and "not_recorded NAME COUNT" for each
    // kind of call made in the pass that the recording leaves out.
    std::string Summary() const;

    void SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    void SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    void SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    void SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    void SetTexture(DWORD stage, IDirect3DBaseTexture9* texture);
    void SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
    void SetStreamSourceFreq(UINT stream, UINT divider);
    void SetIndices(IDirect3DIndexBuffer9* buffer);
    void SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
    void SetFVF(DWORD fvf);
    void SetVertexShader(IDirect3DVertexShader9* shader);
    void SetPixelShader(IDirect3DPixelShader9* shader);
    void SetVertexShaderConstantF(UINT first, const float* data, UINT count);
    void SetVertexShaderConstantI(UINT first, const int* data, UINT count);
    void SetVertexShaderConstantB(UINT first, const WINBOOL* data, UINT count);
    void SetPixelShaderConstantF(UINT first, const float* data, UINT count);
    void SetPixelShaderConstantI(UINT first, const int* data, UINT count);
    void SetPixelShaderConstantB(UINT first, const WINBOOL* data, UINT count);
    void SetMaterial(const D3DMATERIAL9* material);
    void SetLight(DWORD index, const D3DLIGHT9* light);
    void LightEnable(DWORD index, WINBOOL enable);
    void SetClipPlane(DWORD index, const float* plane);
    void SetViewport(const D3DVIEWPORT9* viewport);
    void SetScissorRect(const RECT* rect);
    void Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil);
    void DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT primitives);
    void DrawIndexedPrimitive(
            D3DPRIMITIVETYPE type, INT base, UINT lowest, UINT vertices, UINT startIndex, UINT primitives);
    void DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitives, const void* data, UINT stride);
    void DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT lowest, UINT vertices, UINT primitives,
            const void* indices, D3DFORMAT indexFormat, const void* data, UINT stride);
    // Any other call of the device made while open; Get calls and the scene's bounds change nothing and are let be.
    void NotRecorded(const char* name);

private:
    RecordedItem& Add(RecordedCall kind, std::initializer_list<uint32_t> args = {});
    template <class T> void AddBytes(RecordedItem& item, const T* data, size_t count);
    // A resource's place in the recording plus one, its contents read at its first use; 0 for none.
    uint32_t Resource(IDirect3DBaseTexture9* texture);
    uint32_t Resource(IDirect3DVertexBuffer9* buffer);
    uint32_t Resource(IDirect3DIndexBuffer9* buffer);
    uint32_t Resource(IDirect3DVertexShader9* shader);
    uint32_t Resource(IDirect3DPixelShader9* shader);
    uint32_t Resource(IDirect3DVertexDeclaration9* declaration);
    // The item of a resource met for the first time, null for one met before; its place plus one in either case.
    RecordedItem* NewResource(IUnknown* object, RecordedResource kind, uint32_t& place);
    void RecordDeviceState();

    bool m_bArmed = false;
    IDirect3DDevice9* m_pDevice = nullptr;
    PassRecording m_recording;
    std::map<IUnknown*, uint32_t> m_resources; // the object, its place plus one
    std::map<std::string, unsigned> m_notRecorded;
    unsigned m_draws = 0;
};
