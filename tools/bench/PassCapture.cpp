// The recording of one pass's device calls, and of the state and resources they draw with.
#include "PassCapture.h"

#include <cstring>

namespace {

// Every render state Direct3D 9 knows (d3d9types.h).
const D3DRENDERSTATETYPE kRenderStates[] = {D3DRS_ZENABLE, D3DRS_FILLMODE, D3DRS_SHADEMODE, D3DRS_ZWRITEENABLE,
        D3DRS_ALPHATESTENABLE, D3DRS_LASTPIXEL, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_CULLMODE, D3DRS_ZFUNC,
        D3DRS_ALPHAREF, D3DRS_ALPHAFUNC, D3DRS_DITHERENABLE, D3DRS_ALPHABLENDENABLE, D3DRS_FOGENABLE,
        D3DRS_SPECULARENABLE, D3DRS_FOGCOLOR, D3DRS_FOGTABLEMODE, D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGDENSITY,
        D3DRS_RANGEFOGENABLE, D3DRS_STENCILENABLE, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS,
        D3DRS_STENCILFUNC, D3DRS_STENCILREF, D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK, D3DRS_TEXTUREFACTOR,
        D3DRS_WRAP0, D3DRS_WRAP1, D3DRS_WRAP2, D3DRS_WRAP3, D3DRS_WRAP4, D3DRS_WRAP5, D3DRS_WRAP6, D3DRS_WRAP7,
        D3DRS_CLIPPING, D3DRS_LIGHTING, D3DRS_AMBIENT, D3DRS_FOGVERTEXMODE, D3DRS_COLORVERTEX, D3DRS_LOCALVIEWER,
        D3DRS_NORMALIZENORMALS, D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_SPECULARMATERIALSOURCE,
        D3DRS_AMBIENTMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE, D3DRS_VERTEXBLEND, D3DRS_CLIPPLANEENABLE,
        D3DRS_POINTSIZE, D3DRS_POINTSIZE_MIN, D3DRS_POINTSPRITEENABLE, D3DRS_POINTSCALEENABLE, D3DRS_POINTSCALE_A,
        D3DRS_POINTSCALE_B, D3DRS_POINTSCALE_C, D3DRS_MULTISAMPLEANTIALIAS, D3DRS_MULTISAMPLEMASK,
        D3DRS_PATCHEDGESTYLE, D3DRS_DEBUGMONITORTOKEN, D3DRS_POINTSIZE_MAX, D3DRS_INDEXEDVERTEXBLENDENABLE,
        D3DRS_COLORWRITEENABLE, D3DRS_TWEENFACTOR, D3DRS_BLENDOP, D3DRS_POSITIONDEGREE, D3DRS_NORMALDEGREE,
        D3DRS_SCISSORTESTENABLE, D3DRS_SLOPESCALEDEPTHBIAS, D3DRS_ANTIALIASEDLINEENABLE, D3DRS_MINTESSELLATIONLEVEL,
        D3DRS_MAXTESSELLATIONLEVEL, D3DRS_ADAPTIVETESS_X, D3DRS_ADAPTIVETESS_Y, D3DRS_ADAPTIVETESS_Z,
        D3DRS_ADAPTIVETESS_W, D3DRS_ENABLEADAPTIVETESSELLATION, D3DRS_TWOSIDEDSTENCILMODE, D3DRS_CCW_STENCILFAIL,
        D3DRS_CCW_STENCILZFAIL, D3DRS_CCW_STENCILPASS, D3DRS_CCW_STENCILFUNC, D3DRS_COLORWRITEENABLE1,
        D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3, D3DRS_BLENDFACTOR, D3DRS_SRGBWRITEENABLE, D3DRS_DEPTHBIAS,
        D3DRS_WRAP8, D3DRS_WRAP9, D3DRS_WRAP10, D3DRS_WRAP11, D3DRS_WRAP12, D3DRS_WRAP13, D3DRS_WRAP14,
        D3DRS_WRAP15, D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA, D3DRS_BLENDOPALPHA};
// These are listed one by one because the enumeration has gaps, unlike the sampler states, which
// are walked as a range.
const D3DTEXTURESTAGESTATETYPE kStageStates[] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
        D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01,
        D3DTSS_BUMPENVMAT10, D3DTSS_BUMPENVMAT11, D3DTSS_TEXCOORDINDEX, D3DTSS_BUMPENVLSCALE, D3DTSS_BUMPENVLOFFSET,
        D3DTSS_TEXTURETRANSFORMFLAGS, D3DTSS_COLORARG0, D3DTSS_ALPHAARG0, D3DTSS_RESULTARG, D3DTSS_CONSTANT};
// These limits bound only the state read when the pass begins. A call made during the pass is
// recorded with whatever index it was given.
const DWORD kStages = 8;
const DWORD kSamplers = 16;
const DWORD kStreams = 8;
const DWORD kLights = 8;
const DWORD kClipPlanes = 6;

// Keeps a float exactly in an integer argument: 1.0f becomes 0x3F800000, where a plain conversion
// would give 1 and turn 0.5f into 0.
uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// In these formats a locked row holds a line of 4x4 blocks, so the number of rows to copy is not
// the height in pixels.
bool IsBlockCompressed(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4
            || format == D3DFMT_DXT5;
}

// Appends the value's bytes as they lie in memory, without padding or alignment; a reader has to
// copy them out in the same order and sizes.
template <class T> void Put(std::vector<unsigned char>& bytes, const T& value)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(value));
}

// The device's Get methods add a reference to the object they hand out. Each one must be given
// back, or the recording would keep the program's resources alive. Null is accepted, for slots
// with nothing bound.
template <class T> void ReleaseGot(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

} // namespace

// Appends a call, so the order of the list is the order of replay. The reference points into a
// vector and holds only until the next Add; callers attach their bytes before recording anything
// else. Arguments past the eighth are dropped.
RecordedItem& PassCapture::Add(RecordedCall kind, std::initializer_list<uint32_t> args)
{
    m_recording.calls.emplace_back();
    RecordedItem& item = m_recording.calls.back();
    item.kind = uint32_t(kind);
    size_t i = 0;
    for (uint32_t arg : args)
        if (i < 8) item.args[i++] = arg;
    return item;
}

// Copies count elements, not bytes, since the caller's memory may change after the call: two float
// registers are 8 elements and 32 bytes. Null data leaves the item with its arguments alone.
template <class T> void PassCapture::AddBytes(RecordedItem& item, const T* data, size_t count)
{
    if (!data) return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    item.bytes.assign(p, p + count * sizeof(T));
}

// Gives each object one entry, however often it is bound. A null result means the object is known
// and only its place is needed; otherwise the caller fills the new entry before another resource
// is added, as growth of the vector would move it.
RecordedItem* PassCapture::NewResource(IUnknown* object, RecordedResource kind, uint32_t& place)
{
    const auto known = m_resources.find(object);
    if (known != m_resources.end()) {
        place = known->second;
        return nullptr;
    }
    m_recording.resources.emplace_back();
    // The size is read after the entry was added, so places count from 1: the first resource gets
    // 1, and 0 is left to mean that nothing is bound.
    place = uint32_t(m_recording.resources.size());
    m_resources[object] = place;
    m_recording.resources.back().kind = uint32_t(kind);
    return &m_recording.resources.back();
}

// Stores a texture's contents at its first sight only; later binds get the same place without
// locking it again. What the program writes into it between two binds of the same pass is
// therefore not in the recording.
uint32_t PassCapture::Resource(IDirect3DBaseTexture9* texture)
{
    uint32_t place = 0;
    if (!texture) return 0;
    RecordedItem* item = NewResource(texture, RecordedResource::Texture, place);
    if (!item) return place;
    IDirect3DTexture9* plain = nullptr;
    // A successful query adds a reference, given back at the end. An object that fails here keeps
    // its entry and its place, so it is counted once and not at each bind.
    if (texture->GetType() != D3DRTYPE_TEXTURE
            || FAILED(texture->QueryInterface(IID_IDirect3DTexture9, reinterpret_cast<void**>(&plain)))) {
        // Replayed as no texture.
        ++m_notRecorded["cube or volume texture"];
        return place;
    }
    D3DSURFACE_DESC top = {};
    plain->GetLevelDesc(0, &top);
    const DWORD levels = plain->GetLevelCount();
    // Counts the levels read from the top down. The loop stops at the first failure, so held also
    // tells which levels the bytes cover: 0 to held - 1.
    uint32_t held = 0;
    for (DWORD level = 0; level < levels; ++level) {
        D3DSURFACE_DESC desc = {};
        D3DLOCKED_RECT locked = {};
        if (FAILED(plain->GetLevelDesc(level, &desc))
                || FAILED(plain->LockRect(level, &locked, nullptr, D3DLOCK_READONLY)))
            break;
        // Rounds up to whole blocks: a height of 64 gives 16 rows, and the small levels of height
        // 2 or 1 still give one.
        const uint32_t rows = IsBlockCompressed(desc.Format) ? (desc.Height + 3) / 4 : desc.Height;
        const uint32_t pitch = uint32_t(locked.Pitch);
        // Each level is written as pitch, rows, then pitch times rows bytes. The pitch has to be
        // stored because the driver may pad its rows, and the padding is copied along.
        Put(item->bytes, pitch);
        Put(item->bytes, rows);
        const unsigned char* bits = static_cast<const unsigned char*>(locked.pBits);
        item->bytes.insert(item->bytes.end(), bits, bits + size_t(pitch) * rows);
        plain->UnlockRect(level);
        ++held;
    }
    // A render target cannot be read: it is replayed with the same size and format, its contents zero.
    if (held < levels) ++m_notRecorded["texture contents (unlockable)"];
    // The level count and the number of levels held are both kept, so a replay can create the full
    // chain and fill only what was read. The eighth argument is zero.
    const uint32_t args[8] = {top.Width, top.Height, levels, top.Usage, uint32_t(top.Format), uint32_t(top.Pool), held};
    std::memcpy(item->args, args, sizeof(args));
    plain->Release();
    return place;
}

// The description is recorded even when the contents cannot be locked, so the buffer can still be
// created at its size. As with textures, the contents are those at the first bind.
uint32_t PassCapture::Resource(IDirect3DVertexBuffer9* buffer)
{
    uint32_t place = 0;
    if (!buffer) return 0;
    RecordedItem* item = NewResource(buffer, RecordedResource::VertexBuffer, place);
    if (!item) return place;
    D3DVERTEXBUFFER_DESC desc = {};
    buffer->GetDesc(&desc);
    const uint32_t args[8] = {desc.Size, desc.Usage, desc.FVF, uint32_t(desc.Pool)};
    std::memcpy(item->args, args, sizeof(args));
    void* data = nullptr;
    // An offset and size of zero lock the whole buffer, which matches the desc.Size bytes copied
    // from it.
    if (SUCCEEDED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY)) && data) {
        AddBytes(*item, static_cast<const unsigned char*>(data), desc.Size);
        buffer->Unlock();
    } else {
        ++m_notRecorded["buffer contents (unlockable)"];
    }
    return place;
}

// Works as the vertex buffer's does, but the third argument is the index format, which tells
// whether the bytes are 16-bit or 32-bit indices.
uint32_t PassCapture::Resource(IDirect3DIndexBuffer9* buffer)
{
    uint32_t place = 0;
    if (!buffer) return 0;
    RecordedItem* item = NewResource(buffer, RecordedResource::IndexBuffer, place);
    if (!item) return place;
    D3DINDEXBUFFER_DESC desc = {};
    buffer->GetDesc(&desc);
    const uint32_t args[8] = {desc.Size, desc.Usage, uint32_t(desc.Format), uint32_t(desc.Pool)};
    std::memcpy(item->args, args, sizeof(args));
    void* data = nullptr;
    if (SUCCEEDED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY)) && data) {
        AddBytes(*item, static_cast<const unsigned char*>(data), desc.Size);
        buffer->Unlock();
    } else {
        ++m_notRecorded["buffer contents (unlockable)"];
    }
    return place;
}

// A shader is kept as its bytecode, all that is needed to create it again. If the code cannot be
// read, the entry stays without bytes and its place is still returned.
uint32_t PassCapture::Resource(IDirect3DVertexShader9* shader)
{
    uint32_t place = 0;
    if (!shader) return 0;
    RecordedItem* item = NewResource(shader, RecordedResource::VertexShader, place);
    UINT size = 0;
    // The first call, without a buffer, only asks for the size in bytes; the second fills the
    // buffer made to that size.
    if (item && SUCCEEDED(shader->GetFunction(nullptr, &size)) && size > 0) {
        item->bytes.resize(size);
        shader->GetFunction(item->bytes.data(), &size);
    }
    return place;
}

// Pixel shaders share the list and the numbering of the other resources, so a place alone
// identifies an entry and its kind tells how to create it.
uint32_t PassCapture::Resource(IDirect3DPixelShader9* shader)
{
    uint32_t place = 0;
    if (!shader) return 0;
    RecordedItem* item = NewResource(shader, RecordedResource::PixelShader, place);
    UINT size = 0;
    if (item && SUCCEEDED(shader->GetFunction(nullptr, &size)) && size > 0) {
        item->bytes.resize(size);
        shader->GetFunction(item->bytes.data(), &size);
    }
    return place;
}

uint32_t PassCapture::Resource(IDirect3DVertexDeclaration9* declaration)
{
    uint32_t place = 0;
    if (!declaration) return 0;
    RecordedItem* item = NewResource(declaration, RecordedResource::VertexDeclaration, place);
    UINT count = 0;
    // Unlike a shader's size, this count is in vertex elements, hence the multiplication before
    // the bytes are reserved.
    if (item && SUCCEEDED(declaration->GetDeclaration(nullptr, &count)) && count > 0) {
        item->bytes.resize(count * sizeof(D3DVERTEXELEMENT9));
        declaration->GetDeclaration(reinterpret_cast<D3DVERTEXELEMENT9*>(item->bytes.data()), &count);
    }
    return place;
}

// Starts a new recording and drops the former one, its resource places and its counts. The
// clearing must come before the state is read, since that reading already adds calls and
// resources.
void PassCapture::Begin(IDirect3DDevice9* device)
{
    m_bArmed = false;
    m_recording = PassRecording();
    m_resources.clear();
    m_notRecorded.clear();
    m_draws = 0;
    // RecordDeviceState reads the device from this member, so it has to be set first.
    m_pDevice = device;
    RecordDeviceState();
}

// Ends the use of the device but keeps the recording, the draw count and the list of what was left
// out, which Summary reads afterwards.
void PassCapture::End()
{
    m_bArmed = false;
    m_pDevice = nullptr;
    // The objects may go once the pass has ended; their places stay in the recording.
    m_resources.clear();
}

// The state the pass begins with, as the sets that make it on a fresh device.
void PassCapture::RecordDeviceState()
{
    // Each value read goes through the same Set method that takes the program's own calls, so a
    // replay needs no separate format for the starting state. A getter that fails adds nothing,
    // and that state stays at the fresh device's default.
    IDirect3DDevice9* device = m_pDevice;
    DWORD value = 0;
    for (D3DRENDERSTATETYPE state : kRenderStates)
        if (SUCCEEDED(device->GetRenderState(state, &value))) SetRenderState(state, value);
    for (DWORD stage = 0; stage < kStages; ++stage)
        for (D3DTEXTURESTAGESTATETYPE type : kStageStates)
            if (SUCCEEDED(device->GetTextureStageState(stage, type, &value))) SetTextureStageState(stage, type, value);
    // The sampler state types are consecutive, from 1 to 13, so a range covers them: 16 samplers
    // give up to 208 sets.
    for (DWORD sampler = 0; sampler < kSamplers; ++sampler)
        for (DWORD type = D3DSAMP_ADDRESSU; type <= D3DSAMP_DMAPOFFSET; ++type)
            if (SUCCEEDED(device->GetSamplerState(sampler, D3DSAMPLERSTATETYPE(type), &value)))
                SetSamplerState(sampler, D3DSAMPLERSTATETYPE(type), value);
    D3DMATRIX matrix;
    // Of the world matrices only the first is read here; those for vertex blending are not among
    // the starting sets.
    const D3DTRANSFORMSTATETYPE transforms[] = {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_WORLD, D3DTS_TEXTURE0,
            D3DTS_TEXTURE1, D3DTS_TEXTURE2, D3DTS_TEXTURE3, D3DTS_TEXTURE4, D3DTS_TEXTURE5, D3DTS_TEXTURE6,
            D3DTS_TEXTURE7};
    for (D3DTRANSFORMSTATETYPE transform : transforms)
        if (SUCCEEDED(device->GetTransform(transform, &matrix))) SetTransform(transform, &matrix);
    D3DVIEWPORT9 viewport;
    if (SUCCEEDED(device->GetViewport(&viewport))) SetViewport(&viewport);
    RECT scissor;
    if (SUCCEEDED(device->GetScissorRect(&scissor))) SetScissorRect(&scissor);
    D3DMATERIAL9 material;
    if (SUCCEEDED(device->GetMaterial(&material))) SetMaterial(&material);
    for (DWORD index = 0; index < kLights; ++index) {
        D3DLIGHT9 light;
        WINBOOL enabled = FALSE;
        // A light never set is refused: it stays unset.
        if (SUCCEEDED(device->GetLight(index, &light))) SetLight(index, &light);
        // Lights are off on a fresh device, so only the enabled ones need a call.
        if (SUCCEEDED(device->GetLightEnable(index, &enabled)) && enabled) LightEnable(index, enabled);
    }
    float plane[4];
    // The planes' coefficients only; which planes are active is a render state,
    // D3DRS_CLIPPLANEENABLE, recorded above.
    for (DWORD index = 0; index < kClipPlanes; ++index)
        if (SUCCEEDED(device->GetClipPlane(index, plane))) SetClipPlane(index, plane);

    // Zeroed so that a failed query leaves a register count of 0, which makes the vector empty and
    // skips the constants. With 256 registers it holds 1024 floats.
    D3DCAPS9 caps = {};
    device->GetDeviceCaps(&caps);
    std::vector<float> floats(size_t(caps.MaxVertexShaderConst) * 4);
    if (!floats.empty() && SUCCEEDED(device->GetVertexShaderConstantF(0, floats.data(), caps.MaxVertexShaderConst)))
        SetVertexShaderConstantF(0, floats.data(), caps.MaxVertexShaderConst);
    // Pixel shaders 3.0 have 224 float registers, 2.0 ones 32.
    floats.assign(224 * 4, 0.0f);
    // The larger count is tried first and a device that refuses it is asked for 32. The loop ends
    // at the first success, so the constants are recorded once; the buffer of 896 floats is large
    // enough for both.
    for (UINT count : {224u, 32u})
        if (SUCCEEDED(device->GetPixelShaderConstantF(0, floats.data(), count))) {
            SetPixelShaderConstantF(0, floats.data(), count);
            break;
        }
    // Integer registers have four components and boolean ones a single value. The same arrays
    // serve both shader kinds, because each Set method copies them before the next read.
    int ints[16 * 4];
    WINBOOL bools[16];
    if (SUCCEEDED(device->GetVertexShaderConstantI(0, ints, 16))) SetVertexShaderConstantI(0, ints, 16);
    if (SUCCEEDED(device->GetVertexShaderConstantB(0, bools, 16))) SetVertexShaderConstantB(0, bools, 16);
    if (SUCCEEDED(device->GetPixelShaderConstantI(0, ints, 16))) SetPixelShaderConstantI(0, ints, 16);
    if (SUCCEEDED(device->GetPixelShaderConstantB(0, bools, 16))) SetPixelShaderConstantB(0, bools, 16);

    // A null shader is recorded too, as place 0, so the replay starts with the fixed pipeline
    // where the program did. The references are released only after the shaders' code has been
    // copied.
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    if (SUCCEEDED(device->GetVertexShader(&vertexShader))) SetVertexShader(vertexShader);
    if (SUCCEEDED(device->GetPixelShader(&pixelShader))) SetPixelShader(pixelShader);
    ReleaseGot(vertexShader);
    ReleaseGot(pixelShader);
    // A declaration made from an FVF is set as that FVF, as the program did.
    DWORD fvf = 0;
    // Stays null when an FVF is set, and ReleaseGot then does nothing. Only one of the two is
    // recorded, since setting either replaces the other on the device.
    IDirect3DVertexDeclaration9* declaration = nullptr;
    device->GetFVF(&fvf);
    if (fvf)
        SetFVF(fvf);
    else if (SUCCEEDED(device->GetVertexDeclaration(&declaration)) && declaration)
        SetVertexDeclaration(declaration);
    ReleaseGot(declaration);
    for (UINT stream = 0; stream < kStreams; ++stream) {
        IDirect3DVertexBuffer9* buffer = nullptr;
        // A frequency of 1 is the device's default, so only streams set up for instancing add a
        // call.
        UINT offset = 0, stride = 0, divider = 1;
        if (SUCCEEDED(device->GetStreamSource(stream, &buffer, &offset, &stride))) {
            SetStreamSource(stream, buffer, offset, stride);
            ReleaseGot(buffer);
        }
        if (SUCCEEDED(device->GetStreamSourceFreq(stream, &divider)) && divider != 1)
            SetStreamSourceFreq(stream, divider);
    }
    IDirect3DIndexBuffer9* indices = nullptr;
    if (SUCCEEDED(device->GetIndices(&indices))) SetIndices(indices);
    ReleaseGot(indices);
    // Empty samplers are recorded with place 0. A texture bound to two samplers is stored once and
    // named by both calls.
    for (DWORD sampler = 0; sampler < kSamplers; ++sampler) {
        IDirect3DBaseTexture9* texture = nullptr;
        if (SUCCEEDED(device->GetTexture(sampler, &texture))) SetTexture(sampler, texture);
        ReleaseGot(texture);
    }
}

void PassCapture::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    Add(RecordedCall::SetRenderState, {uint32_t(state), value});
}

void PassCapture::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    Add(RecordedCall::SetTextureStageState, {stage, uint32_t(type), value});
}

void PassCapture::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    Add(RecordedCall::SetSamplerState, {sampler, uint32_t(type), value});
}

// The matrix is copied, as the caller may reuse its memory for the next object.
void PassCapture::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    AddBytes(Add(RecordedCall::SetTransform, {uint32_t(state)}), matrix, 1);
}

// Resource runs while the arguments are built, so the texture is in the resource list before the
// call naming it is added. The same holds for buffers, shaders and declarations.
void PassCapture::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    Add(RecordedCall::SetTexture, {stage, Resource(texture)});
}

// The buffer is stored whole, whatever the offset; offset and stride are kept as arguments, in
// bytes.
void PassCapture::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    Add(RecordedCall::SetStreamSource, {stream, Resource(buffer), offset, stride});
}

void PassCapture::SetStreamSourceFreq(UINT stream, UINT divider)
{
    Add(RecordedCall::SetStreamSourceFreq, {stream, divider});
}

void PassCapture::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    Add(RecordedCall::SetIndices, {Resource(buffer)});
}

void PassCapture::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    Add(RecordedCall::SetVertexDeclaration, {Resource(declaration)});
}

void PassCapture::SetFVF(DWORD fvf)
{
    Add(RecordedCall::SetFVF, {fvf});
}

void PassCapture::SetVertexShader(IDirect3DVertexShader9* shader)
{
    Add(RecordedCall::SetVertexShader, {Resource(shader)});
}

void PassCapture::SetPixelShader(IDirect3DPixelShader9* shader)
{
    Add(RecordedCall::SetPixelShader, {Resource(shader)});
}

// A float register holds four values, so a count of 3 copies 12 floats, or 48 bytes. The register
// count, not the number of floats, goes into the arguments.
void PassCapture::SetVertexShaderConstantF(UINT first, const float* data, UINT count)
{
    AddBytes(Add(RecordedCall::SetVertexShaderConstantF, {first, count}), data, size_t(count) * 4);
}

void PassCapture::SetVertexShaderConstantI(UINT first, const int* data, UINT count)
{
    AddBytes(Add(RecordedCall::SetVertexShaderConstantI, {first, count}), data, size_t(count) * 4);
}

// A boolean register is one WINBOOL of four bytes, so the count is not multiplied: 16 registers
// give 64 bytes.
void PassCapture::SetVertexShaderConstantB(UINT first, const WINBOOL* data, UINT count)
{
    AddBytes(Add(RecordedCall::SetVertexShaderConstantB, {first, count}), data, count);
}

void PassCapture::SetPixelShaderConstantF(UINT first, const float* data, UINT count)
{
    AddBytes(Add(RecordedCall::SetPixelShaderConstantF, {first, count}), data, size_t(count) * 4);
}

void PassCapture::SetPixelShaderConstantI(UINT first, const int* data, UINT count)
{
    AddBytes(Add(RecordedCall::SetPixelShaderConstantI, {first, count}), data, size_t(count) * 4);
}

void PassCapture::SetPixelShaderConstantB(UINT first, const WINBOOL* data, UINT count)
{
    AddBytes(Add(RecordedCall::SetPixelShaderConstantB, {first, count}), data, count);
}

void PassCapture::SetMaterial(const D3DMATERIAL9* material)
{
    AddBytes(Add(RecordedCall::SetMaterial), material, 1);
}

void PassCapture::SetLight(DWORD index, const D3DLIGHT9* light)
{
    AddBytes(Add(RecordedCall::SetLight, {index}), light, 1);
}

void PassCapture::LightEnable(DWORD index, WINBOOL enable)
{
    Add(RecordedCall::LightEnable, {index, uint32_t(enable)});
}

void PassCapture::SetClipPlane(DWORD index, const float* plane)
{
    AddBytes(Add(RecordedCall::SetClipPlane, {index}), plane, 4);
}

void PassCapture::SetViewport(const D3DVIEWPORT9* viewport)
{
    AddBytes(Add(RecordedCall::SetViewport), viewport, 1);
}

void PassCapture::SetScissorRect(const RECT* rect)
{
    AddBytes(Add(RecordedCall::SetScissorRect), rect, 1);
}

// The depth is kept by its bits so that no precision is lost. The number of rectangles is not an
// argument; it follows from the bytes, 16 for each. No bytes stand for a clear without rectangles.
void PassCapture::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    AddBytes(Add(RecordedCall::Clear, {flags, colour, Bits(z), stencil}), rects, rects ? count : 0);
}

void PassCapture::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT primitives)
{
    ++m_draws;
    Add(RecordedCall::DrawPrimitive, {uint32_t(type), start, primitives});
}

// The base index may be negative. The cast keeps its bit pattern, -1 becoming 0xFFFFFFFF, and a
// cast back to a signed integer restores it.
void PassCapture::DrawIndexedPrimitive(
        D3DPRIMITIVETYPE type, INT base, UINT lowest, UINT vertices, UINT startIndex, UINT primitives)
{
    ++m_draws;
    Add(RecordedCall::DrawIndexedPrimitive, {uint32_t(type), uint32_t(base), lowest, vertices, startIndex, primitives});
}

// The vertices come from the caller's memory, not from a buffer, and are copied with the call. If
// the primitives need 6 vertices of 20 bytes, that is 120 bytes.
void PassCapture::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitives, const void* data, UINT stride)
{
    ++m_draws;
    RecordedItem& item = Add(RecordedCall::DrawPrimitiveUP, {uint32_t(type), primitives, stride});
    AddBytes(item, static_cast<const unsigned char*>(data), size_t(RecordedVertexCount(type, primitives)) * stride);
}

void PassCapture::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT lowest, UINT vertices, UINT primitives,
        const void* indices, D3DFORMAT indexFormat, const void* data, UINT stride)
{
    ++m_draws;
    // One index for each vertex the primitives need, four bytes wide for D3DFMT_INDEX32 and two
    // otherwise: 6 indices take 24 or 12 bytes.
    const size_t indexBytes = size_t(RecordedVertexCount(type, primitives)) * (indexFormat == D3DFMT_INDEX32 ? 4 : 2);
    // The size of the index block is stored as the last argument because indices and vertices
    // share one byte array, and a reader needs it to find where the vertices start.
    RecordedItem& item = Add(RecordedCall::DrawIndexedPrimitiveUP,
            {uint32_t(type), lowest, vertices, primitives, uint32_t(indexFormat), stride, uint32_t(indexBytes)});
    if (!indices || !data) return;
    const unsigned char* i = static_cast<const unsigned char*>(indices);
    const unsigned char* v = static_cast<const unsigned char*>(data);
    item.bytes.assign(i, i + indexBytes);
    // Indices count from the start of the data, not from the lowest vertex used, so the copy
    // begins at vertex 0: with lowest 4 and 8 vertices it takes 12 strides.
    item.bytes.insert(item.bytes.end(), v, v + size_t(lowest + vertices) * stride);
}

// Counts a call by its name when it has no recorded form. Getters and the scene brackets are
// passed over, so they do not show up as losses.
void PassCapture::NotRecorded(const char* name)
{
    if (std::strncmp(name, "Get", 3) == 0 || std::strcmp(name, "BeginScene") == 0
            || std::strcmp(name, "EndScene") == 0)
        return;
    ++m_notRecorded[name];
}

// Gives the figures as lines of key and value. The calls include the sets that make the starting
// state, so their number is well above zero even for a pass that draws nothing; the bytes are the
// attached data alone, without kinds and arguments.
std::string PassCapture::Summary() const
{
    size_t bytes = 0;
    for (const RecordedItem& item : m_recording.resources) bytes += item.bytes.size();
    for (const RecordedItem& item : m_recording.calls) bytes += item.bytes.size();
    std::string text = "recorded_draws " + std::to_string(m_draws) + "\nrecorded_calls "
            + std::to_string(m_recording.calls.size()) + "\nrecorded_resources "
            + std::to_string(m_recording.resources.size()) + "\nrecorded_bytes " + std::to_string(bytes) + "\n";
    for (const auto& left : m_notRecorded) {
        // The name is copied so that its spaces can be replaced, which keeps each line at three
        // words, such as "not_recorded cube_or_volume_texture 2".
        std::string name = left.first;
        for (char& c : name)
            if (c == ' ') c = '_';
        text += "not_recorded " + name + " " + std::to_string(left.second) + "\n";
    }
    return text;
}
