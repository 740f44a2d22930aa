// The replay of a recorded pass: its resources made, its calls checked once and then drawn every frame.
#include "PassReplay.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

namespace {

// Turns a recording into Direct3D 9 objects and a list of calls that can be issued again each
// frame. Create makes the resources in their recorded order, so that a call's resource argument
// finds its object in m_objects, then checks the calls, and last builds a state block from the
// values the device holds in the slots those calls set. Draw sends the calls through Issue and
// applies the block afterwards. Issue checks nothing itself and relies on what Create has refused.
// Release empties the replay; Create starts with it and also ends with it when it fails.
float Float(uint32_t bits)
{
    float value = 0.0f;
    // Takes the bits over unchanged, where a cast would convert the number: 0x3F800000 gives 1.0.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The resource kind a call's argument names, for the calls that name one: the argument's index and the kind.
bool NamedResource(RecordedCall call, size_t& arg, RecordedResource& kind)
{
    // For the other calls arg and kind are left untouched, so the caller may use them only after
    // true.
    switch (call) {
    case RecordedCall::SetTexture: arg = 1; kind = RecordedResource::Texture; return true;
    case RecordedCall::SetStreamSource: arg = 1; kind = RecordedResource::VertexBuffer; return true;
    case RecordedCall::SetIndices: arg = 0; kind = RecordedResource::IndexBuffer; return true;
    case RecordedCall::SetVertexDeclaration: arg = 0; kind = RecordedResource::VertexDeclaration; return true;
    case RecordedCall::SetVertexShader: arg = 0; kind = RecordedResource::VertexShader; return true;
    case RecordedCall::SetPixelShader: arg = 0; kind = RecordedResource::PixelShader; return true;
    default: return false;
    }
}

// The bytes a call must carry, or false for a kind the replay does not know.
bool NeededBytes(const RecordedItem& call, size_t& bytes)
{
    const uint32_t* a = call.args;
    switch (RecordedCall(call.kind)) {
    case RecordedCall::SetTransform: bytes = sizeof(D3DMATRIX); return true;
    case RecordedCall::SetVertexShaderConstantF:
    case RecordedCall::SetVertexShaderConstantI:
    case RecordedCall::SetPixelShaderConstantF:
    // A float or integer register is four 32-bit values: a count of 3 needs 48 bytes.
    case RecordedCall::SetPixelShaderConstantI: bytes = size_t(a[1]) * 16; return true;
    case RecordedCall::SetVertexShaderConstantB:
    // A boolean register is a single WINBOOL, so a count of 3 needs 12 bytes.
    case RecordedCall::SetPixelShaderConstantB: bytes = size_t(a[1]) * sizeof(WINBOOL); return true;
    case RecordedCall::SetMaterial: bytes = sizeof(D3DMATERIAL9); return true;
    case RecordedCall::SetLight: bytes = sizeof(D3DLIGHT9); return true;
    case RecordedCall::SetClipPlane: bytes = 4 * sizeof(float); return true;
    case RecordedCall::SetViewport: bytes = sizeof(D3DVIEWPORT9); return true;
    case RecordedCall::SetScissorRect: bytes = sizeof(RECT); return true;
    // Any size will do, as a Clear may have no rectangles. Only whole ones count: 40 bytes hold
    // two of 16, and Issue's division drops the other 8 in the same way.
    case RecordedCall::Clear: bytes = call.bytes.size() - call.bytes.size() % sizeof(D3DRECT); return true;
    // Two triangles as a list with a stride of 20 need 6 * 20 = 120 bytes.
    case RecordedCall::DrawPrimitiveUP: bytes = size_t(RecordedVertexCount(a[0], a[1])) * a[2]; return true;
    // The vertices are kept from vertex 0, so those below the lowest one used count as well: 12
    // index bytes, lowest vertex 4, 4 vertices and a stride of 20 need 12 + 8 * 20 = 172 bytes.
    case RecordedCall::DrawIndexedPrimitiveUP: bytes = size_t(a[6]) + (size_t(a[1]) + a[2]) * a[5]; return true;
    // These calls live in their arguments alone. They are listed one by one so that a kind missing
    // from the switch falls through to false; a new kind needs a line here as well as in Issue.
    case RecordedCall::SetRenderState:
    case RecordedCall::SetTextureStageState:
    case RecordedCall::SetSamplerState:
    case RecordedCall::SetTexture:
    case RecordedCall::SetStreamSource:
    case RecordedCall::SetStreamSourceFreq:
    case RecordedCall::SetIndices:
    case RecordedCall::SetVertexDeclaration:
    case RecordedCall::SetFVF:
    case RecordedCall::SetVertexShader:
    case RecordedCall::SetPixelShader:
    case RecordedCall::LightEnable:
    case RecordedCall::DrawPrimitive:
    case RecordedCall::DrawIndexedPrimitive: bytes = 0; return true;
    }
    return false;
}

bool IsDraw(RecordedCall call)
{
    return call == RecordedCall::DrawPrimitive || call == RecordedCall::DrawIndexedPrimitive
            || call == RecordedCall::DrawPrimitiveUP || call == RecordedCall::DrawIndexedPrimitiveUP;
}

// Copies the bytes to the start of the buffer without comparing sizes, so the caller must first
// make sure that they fit. Lock with 0, 0 takes the whole buffer, and D3DLOCK_DISCARD is allowed
// only on a dynamic one. With no bytes the buffer stays as it was created, which counts as
// success.
template <class Buffer> bool Fill(Buffer* buffer, const std::vector<unsigned char>& bytes, DWORD usage)
{
    if (bytes.empty()) return true;
    void* data = nullptr;
    if (FAILED(buffer->Lock(0, 0, &data, (usage & D3DUSAGE_DYNAMIC) ? D3DLOCK_DISCARD : 0)) || !data) return false;
    std::memcpy(data, bytes.data(), bytes.size());
    buffer->Unlock();
    return true;
}

// The pool a recorded resource is made in: its own, but a scratch resource cannot be drawn.
D3DPOOL DrawablePool(uint32_t pool)
{
    return pool == D3DPOOL_SCRATCH ? D3DPOOL_MANAGED : D3DPOOL(pool);
}

// Every slot the calls set, as the set of its present value: the calls that put the state back after them.
// Objects (textures, buffers, shaders, declarations) go back to none.
std::vector<RecordedItem> ReadBack(IDirect3DDevice9* device, const std::vector<RecordedItem>& calls)
{
    std::vector<RecordedItem> back;
    // The slots already read. The first call for a key makes the item and later ones are skipped,
    // since the device still holds the same value. For calls without a slot number, such as
    // SetIndices, the first argument is the resource, so one slot may be read more than once; the
    // repeated sets are equal and do no harm.
    std::set<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>> seen;
    for (const RecordedItem& call : calls) {
        const RecordedCall kind = RecordedCall(call.kind);
        if (IsDraw(kind) || kind == RecordedCall::Clear) continue;
        // A vertex declaration and an FVF share their slot.
        const uint32_t slotKind = kind == RecordedCall::SetFVF ? uint32_t(RecordedCall::SetVertexDeclaration) : call.kind;
        // Here the slot is the pair of stage or sampler and type: types 1 and 2 of stage 0 are two
        // slots. For other kinds the second argument is a value, a count or the like and must stay
        // out of the key.
        const bool twoArgs = kind == RecordedCall::SetTextureStageState || kind == RecordedCall::SetSamplerState;
        if (!seen.insert({slotKind, {call.args[0], twoArgs ? call.args[1] : 0}}).second) continue;
        // The copy keeps the slot arguments, and its bytes serve as the buffer the Get calls below
        // write into. They are large enough only because Create has checked each call with
        // NeededBytes before it comes here.
        RecordedItem item = call;
        uint32_t* a = item.args;
        DWORD value = 0;
        switch (kind) {
        case RecordedCall::SetRenderState:
            device->GetRenderState(D3DRENDERSTATETYPE(a[0]), &value);
            a[1] = value;
            break;
        case RecordedCall::SetTextureStageState:
            device->GetTextureStageState(a[0], D3DTEXTURESTAGESTATETYPE(a[1]), &value);
            a[2] = value;
            break;
        case RecordedCall::SetSamplerState:
            device->GetSamplerState(a[0], D3DSAMPLERSTATETYPE(a[1]), &value);
            a[2] = value;
            break;
        case RecordedCall::SetTransform:
            device->GetTransform(D3DTRANSFORMSTATETYPE(a[0]), reinterpret_cast<D3DMATRIX*>(item.bytes.data()));
            break;
        case RecordedCall::SetTexture:
        case RecordedCall::SetIndices:
        case RecordedCall::SetVertexShader:
        // Place 0 stands for no object. The texture's place is its second argument, after the
        // stage; the other three have it first.
        case RecordedCall::SetPixelShader: a[kind == RecordedCall::SetTexture ? 1 : 0] = 0; break;
        case RecordedCall::SetStreamSource: a[1] = a[2] = a[3] = 0; break;
        case RecordedCall::SetStreamSourceFreq: device->GetStreamSourceFreq(a[0], &a[1]); break;
        case RecordedCall::SetVertexDeclaration:
        case RecordedCall::SetFVF:
            // Whichever of the two calls was recorded, the slot is put back by its FVF, as a[0] no
            // longer holds a resource.
            item.kind = uint32_t(RecordedCall::SetFVF);
            device->GetFVF(&value);
            a[0] = value;
            // No FVF: no declaration either, as on a device that has drawn nothing.
            if (a[0] == 0) item.kind = uint32_t(RecordedCall::SetVertexDeclaration);
            break;
        case RecordedCall::SetVertexShaderConstantF:
            device->GetVertexShaderConstantF(a[0], reinterpret_cast<float*>(item.bytes.data()), a[1]);
            break;
        case RecordedCall::SetVertexShaderConstantI:
            device->GetVertexShaderConstantI(a[0], reinterpret_cast<int*>(item.bytes.data()), a[1]);
            break;
        case RecordedCall::SetVertexShaderConstantB:
            device->GetVertexShaderConstantB(a[0], reinterpret_cast<WINBOOL*>(item.bytes.data()), a[1]);
            break;
        case RecordedCall::SetPixelShaderConstantF:
            device->GetPixelShaderConstantF(a[0], reinterpret_cast<float*>(item.bytes.data()), a[1]);
            break;
        case RecordedCall::SetPixelShaderConstantI:
            device->GetPixelShaderConstantI(a[0], reinterpret_cast<int*>(item.bytes.data()), a[1]);
            break;
        case RecordedCall::SetPixelShaderConstantB:
            device->GetPixelShaderConstantB(a[0], reinterpret_cast<WINBOOL*>(item.bytes.data()), a[1]);
            break;
        case RecordedCall::SetMaterial: device->GetMaterial(reinterpret_cast<D3DMATERIAL9*>(item.bytes.data())); break;
        case RecordedCall::SetLight:
            // A light the device never had stays as the recording left it: unused, since it stays off.
            device->GetLight(a[0], reinterpret_cast<D3DLIGHT9*>(item.bytes.data()));
            break;
        case RecordedCall::LightEnable: {
            WINBOOL enabled = FALSE;
            device->GetLightEnable(a[0], &enabled);
            a[1] = uint32_t(enabled);
            break;
        }
        case RecordedCall::SetClipPlane: device->GetClipPlane(a[0], reinterpret_cast<float*>(item.bytes.data())); break;
        case RecordedCall::SetViewport: device->GetViewport(reinterpret_cast<D3DVIEWPORT9*>(item.bytes.data())); break;
        case RecordedCall::SetScissorRect: device->GetScissorRect(reinterpret_cast<RECT*>(item.bytes.data())); break;
        // Continues the loop over the calls, not just the switch, so nothing is added to the list
        // for such a kind.
        default: continue;
        }
        back.push_back(item);
    }
    return back;
}

} // namespace

// Makes one object and appends it to m_objects, where its index has to equal the item's index in
// the recording. That is why a texture without a size still appends a null entry: leaving it out
// would shift the places of all later resources.
bool PassReplay::MakeResource(const RecordedItem& item, std::string& error)
{
    IDirect3DDevice9* device = m_pDevice;
    const uint32_t* a = item.args;
    IUnknown* made = nullptr;
    HRESULT hr = S_OK;
    switch (RecordedResource(item.kind)) {
    case RecordedResource::VertexBuffer: {
        IDirect3DVertexBuffer9* buffer = nullptr;
        hr = device->CreateVertexBuffer(a[0], a[1], a[2], DrawablePool(a[3]), &buffer, nullptr);
        // The size is compared before Fill, which copies without a limit. On failure the buffer is
        // still handed to made, so that it is released at the end.
        if (SUCCEEDED(hr) && (item.bytes.size() > a[0] || !Fill(buffer, item.bytes, a[1]))) hr = E_FAIL;
        made = buffer;
        break;
    }
    case RecordedResource::IndexBuffer: {
        IDirect3DIndexBuffer9* buffer = nullptr;
        hr = device->CreateIndexBuffer(a[0], a[1], D3DFORMAT(a[2]), DrawablePool(a[3]), &buffer, nullptr);
        if (SUCCEEDED(hr) && (item.bytes.size() > a[0] || !Fill(buffer, item.bytes, a[1]))) hr = E_FAIL;
        made = buffer;
        break;
    }
    case RecordedResource::Texture: {
        // A cube or volume texture was recorded without its size: drawn as none.
        if (a[0] == 0 || a[1] == 0) break;
        IDirect3DTexture9* texture = nullptr;
        // A render target's contents were not recorded: it is made as one, and stays as the device makes it.
        const bool target = (a[3] & D3DUSAGE_RENDERTARGET) != 0;
        // Direct3D 9 makes render targets in the default pool only, whatever pool was recorded.
        hr = device->CreateTexture(a[0], a[1], a[2], a[3], D3DFORMAT(a[4]),
                target ? D3DPOOL_DEFAULT : DrawablePool(a[5]), &texture, nullptr);
        made = texture;
        // The place in the bytes, which hold for each level its pitch, its number of rows and then
        // the rows themselves. It never passes the end, so the subtractions below cannot wrap.
        size_t at = 0;
        for (uint32_t level = 0; SUCCEEDED(hr) && level < a[6]; ++level) {
            uint32_t pitch = 0, rows = 0;
            if (item.bytes.size() - at < 8) {
                hr = E_FAIL;
                break;
            }
            std::memcpy(&pitch, &item.bytes[at], 4);
            std::memcpy(&rows, &item.bytes[at + 4], 4);
            at += 8;
            D3DLOCKED_RECT locked = {};
            // A render target that comes with levels is refused here too, before the lock: a
            // default-pool target cannot be locked this way.
            if (item.bytes.size() - at < size_t(pitch) * rows || target
                    || FAILED(texture->LockRect(level, &locked, nullptr, 0))) {
                hr = E_FAIL;
                break;
            }
            // The device may choose another pitch than the recorded one, so rows are copied singly
            // and by the shorter of the two. With 256 recorded and 512 locked, 256 bytes go to
            // each row, and the rows start 512 apart in the texture.
            const size_t row = std::min(size_t(pitch), size_t(locked.Pitch));
            for (uint32_t y = 0; y < rows; ++y)
                std::memcpy(static_cast<unsigned char*>(locked.pBits) + size_t(locked.Pitch) * y,
                        &item.bytes[at + size_t(pitch) * y], row);
            texture->UnlockRect(level);
            // Moves on by the recorded pitch, even where less of each row was copied.
            at += size_t(pitch) * rows;
        }
        break;
    }
    case RecordedResource::VertexShader:
    case RecordedResource::PixelShader: {
        // Shader code is a row of 32-bit tokens, so a size that is no multiple of 4 cannot be
        // whole.
        if (item.bytes.empty() || item.bytes.size() % 4 != 0) {
            hr = E_FAIL;
            break;
        }
        // Copied into DWORDs because the create calls take a DWORD pointer, while the item holds
        // plain bytes.
        std::vector<DWORD> code(item.bytes.size() / 4);
        std::memcpy(code.data(), item.bytes.data(), item.bytes.size());
        if (RecordedResource(item.kind) == RecordedResource::VertexShader) {
            IDirect3DVertexShader9* shader = nullptr;
            hr = device->CreateVertexShader(code.data(), &shader);
            made = shader;
        } else {
            IDirect3DPixelShader9* shader = nullptr;
            hr = device->CreatePixelShader(code.data(), &shader);
            made = shader;
        }
        break;
    }
    case RecordedResource::VertexDeclaration: {
        std::vector<D3DVERTEXELEMENT9> elements(item.bytes.size() / sizeof(D3DVERTEXELEMENT9));
        if (!elements.empty()) std::memcpy(elements.data(), item.bytes.data(), elements.size() * sizeof(elements[0]));
        // CreateVertexDeclaration is given no count: it reads up to the element whose stream is
        // 0xFF. Without that one at the end it would read past the vector.
        if (elements.empty() || elements.back().Stream != 0xFF) {
            hr = E_FAIL;
            break;
        }
        IDirect3DVertexDeclaration9* declaration = nullptr;
        hr = device->CreateVertexDeclaration(elements.data(), &declaration);
        made = declaration;
        break;
    }
    default:
        // Nothing has been appended for this item yet, hence the plus one. Messages number
        // resources from 1, as the calls do.
        error = "resource " + std::to_string(m_objects.size() + 1) + " is of an unknown kind " + std::to_string(item.kind);
        return false;
    }
    m_objects.push_back(SUCCEEDED(hr) ? made : nullptr);
    if (FAILED(hr)) {
        // m_objects got null for a failed resource, so Release would not find this object; it has
        // to be let go here.
        if (made) made->Release();
        error = "resource " + std::to_string(m_objects.size()) + " (kind " + std::to_string(item.kind)
                + ") could not be made again (" + std::to_string(unsigned(hr)) + ")";
        return false;
    }
    return true;
}

// Makes the replay ready for Draw, or returns false with the reason and leaves it empty. The calls
// are copied, so the recording need not outlive this. The device's state at this moment is what
// each Draw returns to, so Create belongs where that state is the wanted one.
bool PassReplay::Create(IDirect3DDevice9* device, const PassRecording& recording, std::string& error)
{
    Release();
    m_pDevice = device;
    bool made = true;
    for (const RecordedItem& item : recording.resources)
        if (!(made = MakeResource(item, error))) break;
    // Stops at the first call that fails. The order of the checks matters: the kind must be known
    // before its bytes can be judged. A resource argument is its place plus one, so with 3
    // resources 3 means the last and 4 is refused, while 0 means none and passes. The kind must
    // match too, because Issue casts the object without asking.
    for (size_t i = 0; made && i < recording.calls.size(); ++i) {
        const RecordedItem& call = recording.calls[i];
        size_t bytes = 0, arg = 0;
        RecordedResource kind {};
        if (!NeededBytes(call, bytes)) {
            error = "call " + std::to_string(i + 1) + " is of an unknown kind " + std::to_string(call.kind);
            made = false;
        } else if (call.bytes.size() < bytes) {
            error = "call " + std::to_string(i + 1) + " (kind " + std::to_string(call.kind) + ") carries "
                    + std::to_string(call.bytes.size()) + " bytes, " + std::to_string(bytes) + " needed";
            made = false;
        } else if (NamedResource(RecordedCall(call.kind), arg, kind) && call.args[arg] != 0
                && (call.args[arg] > recording.resources.size()
                        || recording.resources[call.args[arg] - 1].kind != uint32_t(kind))) {
            error = "call " + std::to_string(i + 1) + " names resource " + std::to_string(call.args[arg])
                    + ", which is missing or of another kind";
            made = false;
        }
        if (IsDraw(RecordedCall(call.kind))) ++m_draws;
    }
    if (made) {
        // The state the calls change, as it is now, in a block that puts it back after each replay.
        const std::vector<RecordedItem> back = ReadBack(device, recording.calls);
        // From here to EndStateBlock the device stores the sets in the block instead of carrying
        // them out. The present values were therefore read before, and only sets may be issued in
        // between; ReadBack leaves out draws and clears.
        made = SUCCEEDED(device->BeginStateBlock());
        for (const RecordedItem& call : back)
            if (made) Issue(call);
        if (made && FAILED(device->EndStateBlock(&m_pRestore))) made = false;
        if (!made) error = "the device made no state block";
    }
    if (!made) {
        // Also takes back the resources made so far and the draws already counted.
        Release();
        return false;
    }
    // Filled last, so that calls are kept only when the resources and the state block exist.
    m_calls = recording.calls;
    return true;
}

// Sends one call to the device, both for Draw and for filling the state block. Arguments are read
// by the positions listed at RecordedCall, and the device's results are not looked at.
void PassReplay::Issue(const RecordedItem& call) const
{
    IDirect3DDevice9* d = m_pDevice;
    const uint32_t* a = call.args;
    const void* bytes = call.bytes.data();
    // Turns a place into its object: 0 gives null and 1 the first entry. An entry can be null
    // itself, for a texture recorded without a size, and then none is bound.
    const auto object = [&](uint32_t place) { return place ? m_objects[place - 1] : nullptr; };
    switch (RecordedCall(call.kind)) {
    case RecordedCall::SetRenderState: d->SetRenderState(D3DRENDERSTATETYPE(a[0]), a[1]); break;
    case RecordedCall::SetTextureStageState: d->SetTextureStageState(a[0], D3DTEXTURESTAGESTATETYPE(a[1]), a[2]); break;
    case RecordedCall::SetSamplerState: d->SetSamplerState(a[0], D3DSAMPLERSTATETYPE(a[1]), a[2]); break;
    case RecordedCall::SetTransform:
        d->SetTransform(D3DTRANSFORMSTATETYPE(a[0]), static_cast<const D3DMATRIX*>(bytes));
        break;
    // The object is kept as IUnknown, so it is cast back to the type it was created as and only
    // then to its base. This holds because Create has matched the resource's kind to the call.
    case RecordedCall::SetTexture: d->SetTexture(a[0], static_cast<IDirect3DBaseTexture9*>(
                static_cast<IDirect3DTexture9*>(object(a[1])))); break;
    case RecordedCall::SetStreamSource:
        d->SetStreamSource(a[0], static_cast<IDirect3DVertexBuffer9*>(object(a[1])), a[2], a[3]);
        break;
    case RecordedCall::SetStreamSourceFreq: d->SetStreamSourceFreq(a[0], a[1]); break;
    case RecordedCall::SetIndices: d->SetIndices(static_cast<IDirect3DIndexBuffer9*>(object(a[0]))); break;
    case RecordedCall::SetVertexDeclaration:
        d->SetVertexDeclaration(static_cast<IDirect3DVertexDeclaration9*>(object(a[0])));
        break;
    case RecordedCall::SetFVF: d->SetFVF(a[0]); break;
    case RecordedCall::SetVertexShader: d->SetVertexShader(static_cast<IDirect3DVertexShader9*>(object(a[0]))); break;
    case RecordedCall::SetPixelShader: d->SetPixelShader(static_cast<IDirect3DPixelShader9*>(object(a[0]))); break;
    case RecordedCall::SetVertexShaderConstantF:
        d->SetVertexShaderConstantF(a[0], static_cast<const float*>(bytes), a[1]);
        break;
    case RecordedCall::SetVertexShaderConstantI:
        d->SetVertexShaderConstantI(a[0], static_cast<const int*>(bytes), a[1]);
        break;
    case RecordedCall::SetVertexShaderConstantB:
        d->SetVertexShaderConstantB(a[0], static_cast<const WINBOOL*>(bytes), a[1]);
        break;
    case RecordedCall::SetPixelShaderConstantF:
        d->SetPixelShaderConstantF(a[0], static_cast<const float*>(bytes), a[1]);
        break;
    case RecordedCall::SetPixelShaderConstantI:
        d->SetPixelShaderConstantI(a[0], static_cast<const int*>(bytes), a[1]);
        break;
    case RecordedCall::SetPixelShaderConstantB:
        d->SetPixelShaderConstantB(a[0], static_cast<const WINBOOL*>(bytes), a[1]);
        break;
    case RecordedCall::SetMaterial: d->SetMaterial(static_cast<const D3DMATERIAL9*>(bytes)); break;
    case RecordedCall::SetLight: d->SetLight(a[0], static_cast<const D3DLIGHT9*>(bytes)); break;
    case RecordedCall::LightEnable: d->LightEnable(a[0], WINBOOL(a[1])); break;
    case RecordedCall::SetClipPlane: d->SetClipPlane(a[0], static_cast<const float*>(bytes)); break;
    case RecordedCall::SetViewport: d->SetViewport(static_cast<const D3DVIEWPORT9*>(bytes)); break;
    case RecordedCall::SetScissorRect: d->SetScissorRect(static_cast<const RECT*>(bytes)); break;
    case RecordedCall::Clear:
        // With no rectangles the count is 0 and the pointer null, which clears the whole viewport.
        // The depth was kept as its bits and is turned back into a float.
        d->Clear(DWORD(call.bytes.size() / sizeof(D3DRECT)), call.bytes.empty() ? nullptr : static_cast<const D3DRECT*>(bytes),
                a[0], a[1], Float(a[2]), a[3]);
        break;
    case RecordedCall::DrawPrimitive: d->DrawPrimitive(D3DPRIMITIVETYPE(a[0]), a[1], a[2]); break;
    case RecordedCall::DrawIndexedPrimitive:
        // The base vertex may be negative: -4 is stored as 4294967292 and the cast brings it back.
        d->DrawIndexedPrimitive(D3DPRIMITIVETYPE(a[0]), INT(a[1]), a[2], a[3], a[4], a[5]);
        break;
    case RecordedCall::DrawPrimitiveUP: d->DrawPrimitiveUP(D3DPRIMITIVETYPE(a[0]), a[1], bytes, a[2]); break;
    case RecordedCall::DrawIndexedPrimitiveUP:
        // The indices come first and a[6] is their length in bytes, so the vertices begin right
        // after them. The device expects the address of vertex 0 here, not that of the lowest
        // vertex used.
        d->DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE(a[0]), a[1], a[2], a[3], bytes, D3DFORMAT(a[4]),
                call.bytes.data() + a[6], a[5]);
        break;
    }
}

// Draws into whatever render target is bound, as no recorded call sets one. It does not begin or
// end a scene either, so the caller must have one open. Without a successful Create it does
// nothing.
void PassReplay::Draw() const
{
    if (!m_pDevice) return;
    for (const RecordedItem& call : m_calls) Issue(call);
    // Puts back the slots the calls have set, so that neither the caller's own drawing nor the
    // next replay starts from what this one left.
    if (m_pRestore) m_pRestore->Apply();
}

// May be called at any time, also twice, as each pointer and list is emptied. A Direct3D 9 device
// cannot be reset while a state block exists, so this has to come before a reset and Create again
// after it.
void PassReplay::Release()
{
    if (m_pRestore) m_pRestore->Release();
    m_pRestore = nullptr;
    for (IUnknown* object : m_objects)
        if (object) object->Release();
    m_objects.clear();
    m_calls.clear();
    m_draws = 0;
    m_pDevice = nullptr;
}
