/*
 * Helpers that fill in Direct3D 9 structures, load resources and do small pieces of geometry,
 * keeping no state of their own. Creation results come back as HRESULTs, and the caller owns what
 * it receives. A loaded texture and the shader constants also pass through CResourceManager, so
 * its records match the device. The colour key works in two steps: the key is first converted to
 * the texture's format, then matching texels are replaced in locked memory. The cursor rotation
 * only scales the mouse position and leaves the trackball maths to the point version.
 */
#include "DrawingUtils/D3DUtil.h"

#include "Graphics/ResourceManager.h"

#include <algorithm>
#include <cmath>

void D3DUtil_InitLight(D3DLIGHT9& light, D3DLIGHTTYPE type, float x, float y, float z)
{
    ZeroMemory(&light, sizeof(light));
    light.Type = type;
    light.Diffuse.r = light.Diffuse.g = light.Diffuse.b = 1.0f;
    light.Position = D3DXVECTOR3(x, y, z);
    D3DXVECTOR3 direction(x, y, z);
    D3DXVec3Normalize(reinterpret_cast<D3DXVECTOR3*>(&light.Direction), &direction);
    light.Range = 1000.0f;
}

HRESULT D3DUtil_CreateTexture(
        IDirect3DDevice9* device, const char* fileName, IDirect3DTexture9** texture, D3DFORMAT format)
{
    const HRESULT hr = D3DXCreateTextureFromFileExA(device, fileName, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
            format, D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_FILTER_TRIANGLE, 0, nullptr, nullptr, texture);
    // Registered only on success, as a failed load leaves no texture to count.
    if (SUCCEEDED(hr)) CResourceManager::Instance()->RegisterTexture(*texture);
    return hr;
}

namespace {

// The key in the texel layout of the format; false for formats without one.
bool KeyInFormat(D3DFORMAT format, D3DCOLOR key, DWORD* texel)
{
    // The 16-bit formats ignore the key's alpha and match opaque texels only, while A8R8G8B8
    // compares all four channels. Key 0xFFFF00FF becomes 0xFC1F in A1R5G5B5 and 0xFF0F in
    // A4R4G4B4. The dropped low bits make neighbouring colours share one key.
    const DWORD r = (key >> 16) & 0xFF, g = (key >> 8) & 0xFF, b = key & 0xFF;
    switch (format) {
    case D3DFMT_A8R8G8B8: *texel = key; return true;
    case D3DFMT_A1R5G5B5: *texel = 0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); return true;
    case D3DFMT_A4R4G4B4: *texel = 0xF000 | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4); return true;
    default: return false;
    }
}

template <class T> void ClearKey(const D3DLOCKED_RECT& locked, UINT width, UINT height, T key)
{
    for (UINT y = 0; y < height; ++y) {
        // Rows are stepped by Pitch in bytes, since a locked row can be longer than width texels.
        // T must be as wide as one texel.
        T* row = reinterpret_cast<T*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        std::replace(row, row + width, key, T(0));
    }
}

} // namespace

HRESULT D3DUtil_SetColorKey(IDirect3DTexture9* texture, D3DCOLOR key)
{
    if (!texture) return E_FAIL;
    D3DSURFACE_DESC desc;
    HRESULT hr = texture->GetLevelDesc(0, &desc);
    if (FAILED(hr)) return hr;
    DWORD texelKey = 0;
    // Checked before the lock, so an unsupported format returns with nothing locked.
    if (!KeyInFormat(desc.Format, key, &texelKey)) return E_FAIL;

    D3DLOCKED_RECT locked;
    hr = texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    if (desc.Format == D3DFMT_A8R8G8B8)
        ClearKey<DWORD>(locked, desc.Width, desc.Height, texelKey);
    else
        ClearKey<WORD>(locked, desc.Width, desc.Height, WORD(texelKey));
    texture->UnlockRect(0);
    return S_OK;
}

HRESULT D3DUtil_CreateVertexShader(IDirect3DDevice9* device, const char* fileName, IDirect3DVertexShader9** shader)
{
    ID3DXBuffer* code = nullptr;
    HRESULT hr = D3DXAssembleShaderFromFileA(fileName, nullptr, nullptr, 0, &code, nullptr);
    if (FAILED(hr)) return hr;
    hr = device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), shader);
    // Released whether or not the creation succeeded; Direct3D keeps its own copy of the code.
    code->Release();
    return hr;
}

D3DXMATRIX D3DUtil_GetCubeMapViewMatrix(DWORD face)
{
    static const D3DXVECTOR3 kLook[6] = {
            {1, 0, 0},
            {-1, 0, 0},
            {0, 1, 0},
            {0, -1, 0},
            {0, 0, 1},
            {0, 0, -1},
    };
    // The two y faces need an up vector along z, because (0, 1, 0) is parallel to their view
    // direction and would leave the look-at matrix without a side axis. A face of 6 or more gets
    // the identity.
    static const D3DXVECTOR3 kUp[6] = {
            {0, 1, 0},
            {0, 1, 0},
            {0, 0, -1},
            {0, 0, 1},
            {0, 1, 0},
            {0, 1, 0},
    };
    const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    if (face < 6) D3DXMatrixLookAtLH(&view, &eye, &kLook[face], &kUp[face]);
    return view;
}

D3DXQUATERNION D3DUtil_GetRotationFromPoint(float sx, float sy, float radius)
{
    // The centre already is the front point, and the cross product below would give no axis.
    if (sx == 0.0f && sy == 0.0f) return D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    const float d = std::sqrt(sx * sx + sy * sy);
    // On the ball near its centre, on a hyperbolic sheet further out.
    const float sz = d < radius * 0.70710678f ? std::sqrt(radius * radius - d * d) : radius * radius / (2.0f * d);
    const D3DXVECTOR3 p1(sx, sy, sz);
    const D3DXVECTOR3 p2(0.0f, 0.0f, radius);
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &p1, &p2);
    const D3DXVECTOR3 diff = p2 - p1;
    // Half the chord between the two points over the radius is the sine of half the angle. With
    // radius 1 and the point (0.6, 0), sz is 0.8, the chord 0.632 and the angle about 0.644
    // radians, or 36.9 degrees. Points far out on the sheet can exceed 1, which asin doesn't
    // accept, hence the limit.
    const float t = std::min(1.0f, D3DXVec3Length(&diff) / (2.0f * radius));
    D3DXQUATERNION rotation;
    D3DXQuaternionRotationAxis(&rotation, &axis, 2.0f * std::asin(t));
    return rotation;
}

D3DXQUATERNION D3DUtil_GetRotationFromCursor(HWND window, float radius)
{
    RECT client;
    POINT cursor;
    if (!GetClientRect(window, &client) || !GetCursorPos(&cursor) || !ScreenToClient(window, &cursor))
        return D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    const LONG width = client.right - client.left, height = client.bottom - client.top;
    // An empty client area, as in a minimised window, would divide by zero below.
    if (width <= 0 || height <= 0) return D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    // In a client area 800 pixels wide, cursor x 600 gives 0.5. A cursor outside the window gives
    // values beyond -1 to 1, which still yield a rotation.
    const float sx = 2.0f * float(cursor.x) / float(width) - 1.0f;
    const float sy = 2.0f * float(cursor.y) / float(height) - 1.0f;
    return D3DUtil_GetRotationFromPoint(sx, sy, radius);
}

void D3DUtil_SetVertexShaderMatrix(IDirect3DDevice9*, UINT reg, const D3DXMATRIX& matrix)
{
    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &matrix);
    CResourceManager::Instance()->SetVertexShaderConstantF(reg, &transposed._11, 4);
}
