/*
 * Implements the recording device and its buffers. Most setters turn their arguments into one line
 * of text and append it to the device's log, and the render, stage and sampler setters also store
 * the value for the matching getter to report. Buffers hold a pointer back to their device: they
 * log there, count themselves in and out, and clear their slot in its lists when the last
 * reference goes, so the device must outlive them. Results a test presets are checked after the
 * call is logged, so refused calls show up in the log too.
 */
#include "FakeDevice.h"

#include <cstdint>
#include <cstdio>

#include <cstring>

namespace {

// The bit pattern of 1.0f: render states that are floats travel as raw DWORD bits.
const DWORD kOne = 0x3F800000;

// Builds the log text, arguments in decimal without spaces: Call("SetLight", {3}) gives
// "SetLight(3)". Tests compare these strings, so a change of format here changes what they must
// expect.
std::string Call(const char* name, std::initializer_list<unsigned long> args)
{
    std::string s = std::string(name) + "(";
    bool first = true;
    for (unsigned long a : args) {
        if (!first) s += ",";
        s += std::to_string(a);
        first = false;
    }
    return s + ")";
}

} // namespace

// The memory starts as 0xCD rather than zero, so bytes the tested code did not write stand out
// from zeros it wrote.
template <class Interface, class Desc>
FakeBuffer<Interface, Desc>::FakeBuffer(
        FakeDevice* device, const std::string& name, UINT length, DWORD usage, D3DPOOL pool)
    : m_device(device), m_name(name), m_bytes(length, 0xCD), m_usage(usage), m_pool(pool)
{
    ++m_device->liveBuffers;
}

template <class Interface, class Desc> FakeBuffer<Interface, Desc>::~FakeBuffer()
{
    --m_device->liveBuffers;
}

// Only the last release is logged, as "VB1.Release"; earlier ones just lower the count.
template <class Interface, class Desc> ULONG FakeBuffer<Interface, Desc>::Release()
{
    const ULONG refs = --m_refs;
    if (refs == 0) {
        m_device->Record(m_name + ".Release");
        // The slot is set to null and not erased, since the length of the list numbers the next
        // buffer. Both lists are searched through void pointers because this one body is compiled
        // for both kinds, whose pointer types cannot be compared directly.
        for (auto& b : m_device->vertexBuffers)
            if (static_cast<void*>(b) == static_cast<void*>(this)) b = nullptr;
        for (auto& b : m_device->indexBuffers)
            if (static_cast<void*>(b) == static_cast<void*>(this)) b = nullptr;
        // Has to come last: the log line and the search above still use this object.
        delete this;
    }
    return refs;
}

// GetType and GetDesc differ between the two kinds, so each is specialised; the specialisations
// must stand before the explicit instantiations further down.
template <> D3DRESOURCETYPE FakeVertexBuffer::GetType()
{
    return D3DRTYPE_VERTEXBUFFER;
}

template <> D3DRESOURCETYPE FakeIndexBuffer::GetType()
{
    return D3DRTYPE_INDEXBUFFER;
}

// Hands out a pointer straight into m_bytes. The flags are logged but change nothing, and locks
// are not counted or paired with Unlock.
template <class Interface, class Desc>
HRESULT FakeBuffer<Interface, Desc>::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    m_device->Record(m_name + "." + Call("Lock", {offset, size, flags}));
    if (FAILED(m_device->lockResult)) return m_device->lockResult;
    // A size of 0 means the rest of the buffer, so only the offset is checked then. With 100
    // bytes, offset 60 and size 40 passes, size 41 is refused; on refusal data is left as it was.
    if (offset > m_bytes.size() || (size && offset + size > m_bytes.size())) return D3DERR_INVALIDCALL;
    *data = m_bytes.data() + offset;
    return D3D_OK;
}

template <class Interface, class Desc> HRESULT FakeBuffer<Interface, Desc>::Unlock()
{
    m_device->Record(m_name + ".Unlock");
    return D3D_OK;
}

template <> HRESULT FakeVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    std::memset(desc, 0, sizeof(*desc));
    desc->Type = D3DRTYPE_VERTEXBUFFER;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Size = UINT(m_bytes.size());
    return D3D_OK;
}

// Format is not kept by the buffer, so it reads as 0 here; the format asked for is found only in
// the logged CreateIndexBuffer call.
template <> HRESULT FakeIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc)
{
    std::memset(desc, 0, sizeof(*desc));
    desc->Type = D3DRTYPE_INDEXBUFFER;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Size = UINT(m_bytes.size());
    return D3D_OK;
}

// The member bodies live in this source file, so both kinds are instantiated here for the other
// test sources to link against.
template class FakeBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
template class FakeBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

FakeDevice::FakeDevice()
{
    // What a freshly made device reports (as Wine's does).
    std::memset(renderStates, 0, sizeof(renderStates));
    std::memset(stageStates, 0, sizeof(stageStates));
    std::memset(samplerStates, 0, sizeof(samplerStates));
    const DWORD render[][2] = {
            {D3DRS_ZENABLE, 1},
            {D3DRS_FILLMODE, 3},
            {D3DRS_SHADEMODE, 2},
            {D3DRS_ZWRITEENABLE, 1},
            {D3DRS_LASTPIXEL, 1},
            {D3DRS_SRCBLEND, 2},
            {D3DRS_DESTBLEND, 1},
            {D3DRS_CULLMODE, 3},
            {D3DRS_ZFUNC, 4},
            {D3DRS_ALPHAFUNC, 8},
            {D3DRS_FOGEND, kOne},
            {D3DRS_FOGDENSITY, kOne},
            {D3DRS_STENCILFAIL, 1},
            {D3DRS_STENCILZFAIL, 1},
            {D3DRS_STENCILPASS, 1},
            {D3DRS_STENCILFUNC, 8},
            {D3DRS_STENCILMASK, ~0u},
            {D3DRS_STENCILWRITEMASK, ~0u},
            {D3DRS_TEXTUREFACTOR, ~0u},
            {D3DRS_CLIPPING, 1},
            {D3DRS_LIGHTING, 1},
            {D3DRS_COLORVERTEX, 1},
            {D3DRS_LOCALVIEWER, 1},
            {D3DRS_DIFFUSEMATERIALSOURCE, 1},
            {D3DRS_SPECULARMATERIALSOURCE, 2},
            {D3DRS_POINTSIZE, kOne},
            {D3DRS_POINTSIZE_MIN, kOne},
            {D3DRS_POINTSCALE_A, kOne},
            {D3DRS_MULTISAMPLEANTIALIAS, 1},
            {D3DRS_MULTISAMPLEMASK, ~0u},
            {D3DRS_DEBUGMONITORTOKEN, 0xBAADCAFE},
            {D3DRS_POINTSIZE_MAX, 0x437F0000 /* 255.0f */},
            {D3DRS_COLORWRITEENABLE, 0xF},
            {D3DRS_BLENDOP, 1},
    };
    // Each row is a state and its value; states without a row keep the zero from the memset.
    for (const auto& r : render) renderStates[r[0]] = r[1];
    for (DWORD s = 0; s < 8; ++s) {
        // Only stage 0 starts active; the seven after it start disabled.
        stageStates[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        stageStates[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        stageStates[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        stageStates[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stageStates[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
        stageStates[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        stageStates[s][D3DTSS_COLORARG0] = D3DTA_CURRENT;
        stageStates[s][D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        stageStates[s][D3DTSS_RESULTARG] = D3DTA_CURRENT;
        // Each stage starts out reading the texture coordinate set of its own number.
        stageStates[s][D3DTSS_TEXCOORDINDEX] = s;
        // 1 is D3DTADDRESS_WRAP here and D3DTEXF_POINT for the filters below; the mip filter stays
        // at 0, D3DTEXF_NONE.
        for (DWORD address : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW}) samplerStates[s][address] = 1;
        samplerStates[s][D3DSAMP_MAGFILTER] = samplerStates[s][D3DSAMP_MINFILTER] = 1;
        samplerStates[s][D3DSAMP_MAXANISOTROPY] = 1;
    }
    std::memset(&gamma, 0, sizeof(gamma));
    std::memset(&lastSetGamma, 0, sizeof(lastSetGamma));
}

FakeDevice::~FakeDevice() = default;

// The match is on plain text: "SetTexture" also counts SetTextureStageState, while "SetTexture("
// does not. An empty prefix counts every call.
size_t FakeDevice::CountCalls(const std::string& prefix) const
{
    size_t n = 0;
    for (const std::string& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

HRESULT FakeDevice::QueryInterface(REFIID, void** object)
{
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG FakeDevice::AddRef()
{
    return ++refs;
}

ULONG FakeDevice::Release()
{
    return --refs; // owned by the test, never deleted here
}

// All caps are zero except DevCaps2, so code that looks at any other cap sees a device without it.
HRESULT FakeDevice::GetDeviceCaps(D3DCAPS9* caps)
{
    std::memset(caps, 0, sizeof(*caps));
    caps->DevCaps2 = devCaps2;
    return D3D_OK;
}

// A failed reset leaves the states alone. A successful one restores the three state tables only;
// viewport, clip plane, gamma and buffers stay, and live buffers do not make it fail.
HRESULT FakeDevice::Reset(D3DPRESENT_PARAMETERS*)
{
    Record("Reset");
    if (FAILED(resetResult)) return resetResult;
    // A temporary device supplies the defaults, so the constructor is the one place that lists
    // them.
    FakeDevice fresh;
    std::memcpy(renderStates, fresh.renderStates, sizeof(renderStates));
    std::memcpy(stageStates, fresh.stageStates, sizeof(stageStates));
    std::memcpy(samplerStates, fresh.samplerStates, sizeof(samplerStates));
    return D3D_OK;
}

// Kept apart from gamma, so a ramp set here is not what GetGammaRamp reports.
void FakeDevice::SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp)
{
    Record(Call("SetGammaRamp", {swapChain, flags}));
    lastSetGamma = *ramp;
}

// The call returns no status, so a caller can notice an unsupported ramp only by what it put in
// the ramp beforehand.
void FakeDevice::GetGammaRamp(UINT, D3DGAMMARAMP* ramp)
{
    if (reportsGamma) *ramp = gamma;
}

HRESULT FakeDevice::CreateVertexBuffer(
        UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer, HANDLE*)
{
    // Names count up from 1 and are not reused: after VB1 is released the next is VB2. A refused
    // creation uses up no number, as the list has not grown.
    const std::string name = "VB" + std::to_string(vertexBuffers.size() + 1);
    Record(Call("CreateVertexBuffer", {length, usage, fvf, DWORD(pool)}));
    if (FAILED(createBufferResult)) return createBufferResult;
    FakeVertexBuffer* b = new FakeVertexBuffer(this, name, length, usage, pool);
    // The list only observes; the one reference belongs to the caller, who must release it.
    vertexBuffers.push_back(b);
    ++createdBuffers;
    *buffer = b;
    return D3D_OK;
}

HRESULT FakeDevice::CreateIndexBuffer(
        UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer, HANDLE*)
{
    const std::string name = "IB" + std::to_string(indexBuffers.size() + 1);
    Record(Call("CreateIndexBuffer", {length, usage, DWORD(format), DWORD(pool)}));
    if (FAILED(createBufferResult)) return createBufferResult;
    FakeIndexBuffer* b = new FakeIndexBuffer(this, name, length, usage, pool);
    indexBuffers.push_back(b);
    ++createdBuffers;
    *buffer = b;
    return D3D_OK;
}

// Logs just four elements: the scale diagonal and _43. Matrices that differ elsewhere, or beyond
// the six digits of %g, give the same text.
HRESULT FakeDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m)
{
    char text[160];
    snprintf(text, sizeof(text), "SetTransform(%u,%g,%g,%g,%g)", unsigned(state), m->_11, m->_22, m->_33, m->_43);
    Record(text);
    return D3D_OK;
}

// Not logged; a test checks the viewport field instead.
HRESULT FakeDevice::SetViewport(const D3DVIEWPORT9* v)
{
    viewport = *v;
    return D3D_OK;
}

HRESULT FakeDevice::GetViewport(D3DVIEWPORT9* v)
{
    *v = viewport;
    return D3D_OK;
}

HRESULT FakeDevice::SetLight(DWORD index, const D3DLIGHT9*)
{
    Record(Call("SetLight", {index}));
    return setLightResult;
}

HRESULT FakeDevice::LightEnable(DWORD index, WINBOOL enable)
{
    Record(Call("LightEnable", {index, DWORD(enable)}));
    return lightEnableResult;
}

// One plane is stored whatever the index, so the last one set is what GetClipPlane returns for any
// index.
HRESULT FakeDevice::SetClipPlane(DWORD index, const float* plane)
{
    char text[160];
    snprintf(text, sizeof(text), "SetClipPlane(%lu,%g,%g,%g,%g)", index, plane[0], plane[1], plane[2], plane[3]);
    Record(text);
    std::memcpy(clipPlane, plane, sizeof(clipPlane));
    return D3D_OK;
}

// Logged although it changes nothing, so tests can see when the plane is read back.
HRESULT FakeDevice::GetClipPlane(DWORD index, float* plane)
{
    Record(Call("GetClipPlane", {index}));
    std::memcpy(plane, clipPlane, sizeof(clipPlane));
    return D3D_OK;
}

// Logs and succeeds even for a state outside the table or the ignored one; in those cases just the
// storing is skipped.
HRESULT FakeDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    Record(Call("SetRenderState", {DWORD(state), value}));
    if (DWORD(state) < 256 && DWORD(state) != ignoredRenderState) renderStates[state] = value;
    return D3D_OK;
}

// On refusal the value is not written, so the caller keeps whatever it held.
HRESULT FakeDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (pure || DWORD(state) >= 256) return D3DERR_INVALIDCALL;
    *value = renderStates[state];
    return D3D_OK;
}

HRESULT FakeDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (pure || stage >= 8 || DWORD(type) >= 33) return D3DERR_INVALIDCALL;
    *value = stageStates[stage][type];
    return D3D_OK;
}

HRESULT FakeDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    Record(Call("SetTextureStageState", {stage, DWORD(type), value}));
    if (stage < 8 && DWORD(type) < 33) stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT FakeDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (pure || sampler >= 8 || DWORD(type) >= 14) return D3DERR_INVALIDCALL;
    *value = samplerStates[sampler][type];
    return D3D_OK;
}

HRESULT FakeDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    Record(Call("SetSamplerState", {sampler, DWORD(type), value}));
    if (sampler < 8 && DWORD(type) < 14) samplerStates[sampler][type] = value;
    return D3D_OK;
}

// A negative base vertex is logged as its unsigned 32-bit form: -1 appears as 4294967295.
HRESULT FakeDevice::DrawIndexedPrimitive(
        D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount, UINT startIndex, UINT primitiveCount)
{
    Record(Call("DrawIndexedPrimitive",
            {DWORD(type), DWORD(baseVertex), minIndex, vertexCount, startIndex, primitiveCount}));
    return D3D_OK;
}

HRESULT FakeDevice::SetFVF(DWORD fvf)
{
    Record(Call("SetFVF", {fvf}));
    return D3D_OK;
}

HRESULT FakeDevice::SetVertexShader(IDirect3DVertexShader9* shader)
{
    Record(shader ? "SetVertexShader(shader)" : "SetVertexShader(null)");
    return D3D_OK;
}

// Turns a pointer into the name used in the log. The argument is only compared, never followed, so
// a pointer not in the lists gives "?". Testing b first keeps the null slots of released buffers
// from matching a null argument.
static std::string BufferName(IUnknown* buffer, const FakeDevice& device)
{
    for (auto* b : device.vertexBuffers)
        if (b && static_cast<IUnknown*>(b) == buffer) return b->Name();
    for (auto* b : device.indexBuffers)
        if (b && static_cast<IUnknown*>(b) == buffer) return b->Name();
    return buffer ? "?" : "null";
}

// Logs, for example, "SetStreamSource(0,VB1,0,32)". No reference is taken, so a bound buffer is
// still destroyed by its owner's last release.
HRESULT FakeDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    Record("SetStreamSource(" + std::to_string(stream) + "," + BufferName(buffer, *this) + "," + std::to_string(offset)
            + "," + std::to_string(stride) + ")");
    return D3D_OK;
}

// Textures, shaders and declarations are told apart by the address the test gave them.
static std::string ObjectName(const void* object)
{
    if (!object) return "null";
    char text[32];
    // The address is printed and not followed, so a test may pass a made-up one: 0x10 is logged as
    // "#10".
    std::snprintf(text, sizeof(text), "#%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(object)));
    return text;
}

HRESULT FakeDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    Record("SetTexture(" + std::to_string(stage) + "," + ObjectName(texture) + ")");
    return D3D_OK;
}

HRESULT FakeDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    Record("SetPixelShader(" + ObjectName(shader) + ")");
    return D3D_OK;
}

HRESULT FakeDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    Record("SetVertexDeclaration(" + ObjectName(declaration) + ")");
    return D3D_OK;
}

// Only the first float is logged, cut to a whole number: a first value of 1.75 appears as 1, and
// null data as 0.
HRESULT FakeDevice::SetVertexShaderConstantF(UINT first, const float* data, UINT count)
{
    Record(Call("SetVertexShaderConstantF", {first, count, DWORD(data ? data[0] : 0.0f)}));
    return D3D_OK;
}

HRESULT FakeDevice::SetPixelShaderConstantF(UINT first, const float* data, UINT count)
{
    Record(Call("SetPixelShaderConstantF", {first, count, DWORD(data ? data[0] : 0.0f)}));
    return D3D_OK;
}

// Only Power is logged, without its fraction: 20.5 gives "SetMaterial(20)".
HRESULT FakeDevice::SetMaterial(const D3DMATERIAL9* material)
{
    Record(Call("SetMaterial", {DWORD(material ? material->Power : 0.0f)}));
    return D3D_OK;
}

HRESULT FakeDevice::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    Record("SetIndices(" + BufferName(buffer, *this) + ")");
    return D3D_OK;
}
