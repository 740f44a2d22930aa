// The bindings side of CResourceManager: textures, stream sources, indices,
// shaders, the vertex input, shader constants and the material, each set
// reaching the device only when it changes what the device holds (while the
// cache owns the device; otherwise every set is sent), and the draws from
// memory, which unset the device's stream 0 and indices.
#include "Graphics/ResourceManager.h"

#include <cstring>

// Each setter compares its argument with the last value it recorded and skips the device call when
// the value is known, equal and the cache owns the device. ForgetBindings clears the known flags,
// so the next set of each binding goes through even if its value is unchanged; it must run
// whenever something else may have touched the device. Shader constants follow the same rule
// register by register through KeepConstants. The memory draws first flush waiting states with
// ApplyStates, then mark as unknown the bindings that the call disturbs.
void CResourceManager::ForgetBindings()
{
    for (bool& known : m_transformOnDevice) known = false;
    for (DWORD stage = 0; stage < StageCount; ++stage) {
        m_textures[stage] = nullptr;
        m_textureKnown[stage] = false;
    }
    for (StreamBinding& stream : m_streams) stream = StreamBinding {nullptr, 0, 0, false};
    m_bIndicesKnown = false;
    m_bVertexShaderKnown = false;
    m_bPixelShaderKnown = false;
    m_vertexInput = VertexInput::Unknown;
    m_bMaterialKnown = false;
    std::memset(m_vertexConstants.known, 0, sizeof(m_vertexConstants.known));
    std::memset(m_pixelConstants.known, 0, sizeof(m_pixelConstants.known));
}

void CResourceManager::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (!m_pDevice) return;
    // The vertex texture samplers (D3DVERTEXTEXTURESAMPLER0 and up) are not cached.
    if (stage >= StageCount) {
        m_pDevice->SetTexture(stage, texture);
        return;
    }
    // The flag tells a null that was set from a slot nobody knows: after ForgetBindings the
    // pointer is null too, yet SetTexture(stage, nullptr) must still reach the device.
    if (m_textureKnown[stage] && m_textures[stage] == texture && m_bOwnsDevice) return;
    m_pDevice->SetTexture(stage, texture);
    m_textures[stage] = texture;
    m_textureKnown[stage] = true;
}

void CResourceManager::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    if (!m_pDevice) return;
    if (stream >= StreamCount) {
        m_pDevice->SetStreamSource(stream, buffer, offset, stride);
        return;
    }
    StreamBinding& slot = m_streams[stream];
    // All three values must match; the same buffer at offset 1024 instead of 0 is a new binding.
    if (slot.known && slot.buffer == buffer && slot.offset == offset && slot.stride == stride
            && m_bOwnsDevice)
        return;
    m_pDevice->SetStreamSource(stream, buffer, offset, stride);
    slot = StreamBinding {buffer, offset, stride, true};
}

void CResourceManager::SetIndices(IDirect3DIndexBuffer9* indices)
{
    if (!m_pDevice) return;
    // ForgetBindings leaves m_pIndices as it was, so the pointer means nothing unless the flag is
    // set.
    if (m_bIndicesKnown && m_pIndices == indices && m_bOwnsDevice) return;
    m_pDevice->SetIndices(indices);
    m_pIndices = indices;
    m_bIndicesKnown = true;
}

void CResourceManager::SetVertexShader(IDirect3DVertexShader9* shader)
{
    if (!m_pDevice) return;
    if (m_bVertexShaderKnown && m_pVertexShader == shader && m_bOwnsDevice) return;
    m_pDevice->SetVertexShader(shader);
    m_pVertexShader = shader;
    m_bVertexShaderKnown = true;
}

void CResourceManager::SetPixelShader(IDirect3DPixelShader9* shader)
{
    if (!m_pDevice) return;
    if (m_bPixelShaderKnown && m_pPixelShader == shader && m_bOwnsDevice) return;
    m_pDevice->SetPixelShader(shader);
    m_pPixelShader = shader;
    m_bPixelShaderKnown = true;
}

void CResourceManager::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    if (!m_pDevice) return;
    // A declaration and an FVF replace each other on the device, so one tag says which was set
    // last. After SetFVF(f), SetVertexDeclaration(d), SetFVF(f), the last call is sent although
    // m_fvf still equals f.
    if (m_vertexInput == VertexInput::Declaration && m_pDeclaration == declaration && m_bOwnsDevice) return;
    m_pDevice->SetVertexDeclaration(declaration);
    m_pDeclaration = declaration;
    m_vertexInput = VertexInput::Declaration;
}

void CResourceManager::SetFVF(DWORD fvf)
{
    if (!m_pDevice) return;
    if (m_vertexInput == VertexInput::FVF && m_fvf == fvf && m_bOwnsDevice) return;
    m_pDevice->SetFVF(fvf);
    m_fvf = fvf;
    m_vertexInput = VertexInput::FVF;
}

void CResourceManager::SetMaterial(const D3DMATERIAL9* material)
{
    if (!m_pDevice || !material) return;
    // The comparison is by bytes, so 0.0 and -0.0 count as different, which costs only an extra
    // call.
    if (m_bMaterialKnown && std::memcmp(&m_material, material, sizeof(m_material)) == 0 && m_bOwnsDevice)
        return;
    m_pDevice->SetMaterial(material);
    m_material = *material;
    m_bMaterialKnown = true;
}

HRESULT CResourceManager::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitives, const void* vertices, UINT stride)
{
    if (!m_pDevice) return D3DERR_INVALIDCALL;
    // While the cache owns the device, state setters only mark cells; without this flush the draw
    // would use the old states.
    ApplyStates();
    const HRESULT hr = m_pDevice->DrawPrimitiveUP(type, primitives, vertices, stride);
    // Done even when the draw fails. Otherwise setting the same buffer again would be dropped and
    // the next draw would find stream 0 empty.
    m_streams[0].known = false;
    return hr;
}

HRESULT CResourceManager::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT vertexCount, UINT primitives,
        const void* indices, D3DFORMAT indexFormat, const void* vertices, UINT stride)
{
    if (!m_pDevice) return D3DERR_INVALIDCALL;
    ApplyStates();
    const HRESULT hr = m_pDevice->DrawIndexedPrimitiveUP(
            type, 0, vertexCount, primitives, indices, indexFormat, vertices, stride);
    m_streams[0].known = false;
    m_bIndicesKnown = false;
    return hr;
}

namespace {

// True when the registers already hold the data; otherwise stores it and
// returns false. Registers past the bank are never known.
template <class Bank> bool KeepConstants(Bank& bank, UINT first, const float* data, UINT count, bool passAll)
{
    const UINT registers = sizeof(bank.known) / sizeof(bank.known[0]);
    // Subtracting avoids the wrap that first + count could have. In a bank of 256, first 250 and
    // count 10 gives 10 > 6: registers 250 to 255 become unknown and the caller sends all ten.
    if (first >= registers || count > registers - first) {
        for (UINT r = first; r < registers; ++r) bank.known[r] = false;
        return false;
    }
    bool same = !passAll;
    // One register that is unknown or differs makes the whole range go out again. With passAll the
    // loop is skipped and the data is stored and sent regardless.
    for (UINT r = 0; r < count && same; ++r)
        same = bank.known[first + r] && std::memcmp(bank.values[first + r], data + 4 * r, 4 * sizeof(float)) == 0;
    if (same) return true;
    std::memcpy(bank.values[first], data, size_t(count) * 4 * sizeof(float));
    for (UINT r = 0; r < count; ++r) bank.known[first + r] = true;
    return false;
}

} // namespace

void CResourceManager::SetVertexShaderConstantF(UINT first, const float* data, UINT count)
{
    if (!m_pDevice || !data) return;
    if (KeepConstants(m_vertexConstants, first, data, count, !m_bOwnsDevice)) return;
    m_pDevice->SetVertexShaderConstantF(first, data, count);
}

void CResourceManager::SetPixelShaderConstantF(UINT first, const float* data, UINT count)
{
    if (!m_pDevice || !data) return;
    if (KeepConstants(m_pixelConstants, first, data, count, !m_bOwnsDevice)) return;
    m_pDevice->SetPixelShaderConstantF(first, data, count);
}
